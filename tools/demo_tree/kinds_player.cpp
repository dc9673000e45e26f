// Values of the player kinds that their behaviour relies on.
#include "tree.h"

void tune_player_kinds(std::vector<KindSpec>& kinds) {}

// The hit box of every pose is 40 x 56 inside the 40 x 64 picture: a head
// bump seats the box one pixel taller than its row, and the layouts leave
// 64 pixels under blocks at head height, so the player still walks under
// them afterwards. No pose hurts (the contact check meets the player too).
void tune_player_row(const KindSpec& s, int variant, int frame, RowValues& r) {
  (void)s;
  (void)variant;
  (void)frame;
  r.h = 56;
  r.harmful = 0;
}
