// Values of the enemy kinds that their behaviour relies on.
#include "tree.h"

void tune_enemy_kinds(std::vector<KindSpec>& kinds) {}

void tune_enemy_row(const KindSpec& s, int variant, int frame, RowValues& r) {}
