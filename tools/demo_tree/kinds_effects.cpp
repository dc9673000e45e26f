// Values of the effect kinds that their behaviour relies on: the variants a
// routine sets, the base speeds of kinds that fly by them (and the zero
// speeds of kinds that start moving only while their speed is exactly 0),
// gravity where a kind falls or is marked by it, and which effects hurt.
#include <algorithm>
#include <initializer_list>

#include "tree.h"

namespace {

bool in(int k, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), k) != list.end();
}

}  // namespace

void tune_effect_kinds(std::vector<KindSpec>& kinds) {
  for (KindSpec& s : kinds) {
    if (s.category != 4) continue;
    const int k = s.kind;

    // Variants: the basic shots take the shot level as their variant, the
    // freeze field spins by variants 4 and 5, the delayed shot flies in one of
    // five directions.
    if (k == 0 || k == 55) s.variants = 8;
    if (k == 95) s.variants = 6;
    // The final boss's rings: eight spinning shots, shot k of variant k.
    if (k == 108) s.variants = 8;
    if (k == 39) s.variants = 5;

    // Harmless besides the player's shots, markers and pickups of the base
    // list: the ring of weapon 1, the charge flash and its sparks, emitters,
    // sources and launchers that only spawn the real shots, attached markers,
    // and the kinds whose touch has a rule of its own (capture, push, freeze,
    // the drop that pushes down).
    if (in(k, {3, 4, 18, 26, 27, 32, 35, 36, 82, 87, 91, 92, 113})) {
      s.harmful = 0;
      s.blockable = 0;
    }

    // Kinds that fly by their base speed (spawned with an angle, or turned
    // from their spawn speed).
    if (in(k, {71, 104, 105, 112})) s.speed_x = 6;
    // Boss 1's volley: the blinking emitter flies off with its spawn speed
    // (it has no end of its own, so it must leave the screen).
    if (k == 18) s.speed_x = 4;
    if (k == 90) s.speed_x = 8;  // the shards re-aim at a quarter or an eighth of it
    if (k == 84) s.speed_x = 2;
    if (in(k, {10, 21, 38, 67, 83, 89})) s.speed_x = 6;
    // Shots without a routine move only with their spawn velocity.
    if (in(k, {16, 17, 28, 45, 53, 54, 59, 65, 66, 72, 73, 107, 111})) s.speed_x = 4;
    // The final boss's rings and enemy 111's stream: spinning shots that fly
    // by their spawn angle and end only off screen.
    if (k == 108) s.speed_x = 4;
    // Boss 13's fans: seven every third frame for 200 frames, so they fly
    // fast enough to leave the screen before the table fills.
    if (k == 114) s.speed_x = 12;
    // Falling things.
    if (in(k, {10, 19, 30, 35, 43, 61, 109})) s.gravity = 1.0;
  }
}

void tune_effect_row(const KindSpec& s, int variant, int frame, RowValues& r) {
  (void)frame;
  // A burst fragment of variant 1 is marked as not yet thrown by gravity 1.0
  // (its routine clears it on the first call).
  if (s.kind == 24 && variant == 1) r.gravity = 1.0;
  // The mortar launcher only marks the spot; its shells hurt.
  if (s.kind == 118 && variant == 0) r.harmful = r.blockable = 0;
}
