// Values of the player kinds that their behaviour relies on.
#include "tree.h"

void tune_player_kinds(std::vector<KindSpec>& kinds) {}

void tune_player_row(const KindSpec& s, int variant, int frame, RowValues& r) {}
