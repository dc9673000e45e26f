// Values of the boss kinds that their behaviour relies on.
#include "tree.h"

// Every boss stands still unless its routine moves it (a base speed would
// make it walk off at spawn), falls back to the floor after its leaps, and
// has enough hit points in its spawn pose to go through every band of the
// pattern choice (51 or more, 21 to 50, 20 and less).
void tune_boss_kinds(std::vector<KindSpec>& kinds) {
  for (KindSpec& s : kinds) {
    if (s.category != 3 || s.kind < 1 || s.kind > 14) continue;
    s.speed_x = 0;
    s.speed_y = 0;
    s.hp = 60;
    s.gravity = 1.0;
  }
}

// The hit box is 64 x 60 inside the 96 x 96 picture: a boss standing on a
// room floor at y 672 has its top at 612, where boss 3's low teleports and
// the final boss's ground spawns put things. The picture is lifted so that
// its bottom stays on the floor. The final boss's last form (kind 14,
// variant 1) floats where it is placed, cannot be shot, and counts down 96
// seconds, long enough to reach its tenth phase.
void tune_boss_row(const KindSpec& s, int variant, int frame, RowValues& r) {
  (void)frame;
  if (s.kind < 1 || s.kind > 14) return;
  r.w = 64;
  r.h = 60;
  r.offset_y = -18;
  if (s.kind == 14 && variant == 1) {
    r.hp = 96;
    r.gravity = 0.0;
    r.hittable = 0;
  }
}
