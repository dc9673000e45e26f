// Values of the effect kinds that their behaviour relies on.
#include "tree.h"

void tune_effect_kinds(std::vector<KindSpec>& kinds) {}

void tune_effect_row(const KindSpec& s, int variant, int frame, RowValues& r) {}
