// Values of the boss kinds that their behaviour relies on.
#include "tree.h"

void tune_boss_kinds(std::vector<KindSpec>& kinds) {}

void tune_boss_row(const KindSpec& s, int variant, int frame, RowValues& r) {}
