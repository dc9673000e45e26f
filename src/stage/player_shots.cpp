// The player's shots: both characters' basic volleys, the eight special
// weapons, the EXTRA orbs and the pose after a shot press.
#include <algorithm>
#include <cmath>

#include "shell/sound_catalogue.h"
#include "shell/anim_tables.h"
#include "shell/loading.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "stage/objects.h"
#include "stage/physics.h"
#include "stage/play_state.h"
#include "stage/player.h"

namespace {


// Spawn angles of character 0's spread volley.
constexpr int shot_angle_table[5] = {0, 353, 7, 346, 14};

// Every player shot is spawned as an effect object; the direction, param and angle pass straight
// through, and alpha and scale default to fully opaque and unscaled.
void shot(float x, float y, int kind, int variant, int dir, int param, int angle,
          int alpha = 255, double scale = 1.0) {
  spawn_object(category_effect, 8, x, y, kind, variant, dir, 0, param, alpha, scale, angle, 1,
               999);
}


}  // namespace

// The geometric tests run before the weapon test, and "nearer" compares only x against the current
// target. Example: the player faces right (dir 1) at x 100 and the target is at x 300. A candidate
// at x 250 is 150 ahead and lies left of 300, so it replaces the target.
void offer_lock_on(int slot) {
  if (slot < 0 || slot >= object_count) return;
  const GameObject& o = obj(slot);
  const GameObject& p = player_obj();
  if (o.hp < 0) return;
  // The test is written negated, so a NaN distance is rejected as well.
  if (!(std::fabs(o.cy[0] - p.cy[0]) < 50)) return;
  if (player.weapon != 1) return;
  float ahead;
  // A facing other than 0 or 1 offers no target.
  if (p.dir == 0)
    ahead = p.cx[0] - o.cx[0];
  else if (p.dir == 1)
    ahead = o.cx[0] - p.cx[0];
  else
    return;
  // Both bounds are exclusive, so an object exactly level with the player or exactly 400 ahead is
  // skipped.
  if (!(ahead > 0 && ahead < 400)) return;
  const int t = play.lock_on_target;
  // A target of 0 or out of range counts as none, so the first object that passes becomes the
  // target without a comparison.
  if (t > 0 && t < object_count) {
    const float tx = obj(t).cx[0];
    // A tie is not nearer, so the target found first is kept.
    const bool nearer = p.dir == 0 ? o.cx[0] > tx : o.cx[0] < tx;
    if (!nearer) return;
  }
  play.lock_on_target = slot;
}

bool lock_on_slot_holds_foe(int slot) {
  if (slot < 0 || slot >= object_count) return false;
  const int c = obj(slot).category;
  return c == category_enemy || c == category_boss;
}

namespace {

// The last volley row: the spread grows with every install, the volleys have
// five rows.
int volley_rows(const GameObject& p) { return std::clamp(p.shot_spread, 0, 4); }

// Gives one to five shots, one per row. Mode 0 spreads them by the angle table. Mode 1 fires every
// shot at angle 0 with the row as param.
void basic_volley_character0(const GameObject& p) {
  const int d = p.dir;
  const int l = p.shot_level;
  // The start moves 2 pixels per level toward the facing and 4 per level upward. For example,
  // level 2 facing right gives cx+4-8 and cy-16.
  const float x = p.cx[0] - 8.0f + static_cast<float>(2 * (2 * d - 1) * l);
  const float y = p.cy[0] - static_cast<float>(4 * l) - 8.0f;
  for (int i = 0; i <= volley_rows(p); ++i) {
    if (player.shot_mode == 0)
      shot(x, y, 0, l, d, 0, shot_angle_table[i]);
    else
      shot(x, y, 0, l, d, i, 0);
  }
  play_se(1);
}

// One shot of character 1's volley: spawn angle, and whether it faces back.
struct VolleyShot {
  int angle;
  bool back;
};

// Every shot takes kind 79 during EXTRA and 55 otherwise.
void basic_volley_character1(const GameObject& p) {
  play_se(1);
  const int d = p.dir;
  const int l = p.shot_level;
  const bool extra = play.extra_timer != 0;
  const int kind = extra ? 79 : 55;
  // During EXTRA the shots take the level of the EXTRA segment (never below 0).
  const int variant = extra ? std::max(0, player.meter_levels[5] - 1) : l;
  const int rows = volley_rows(p);

  if (player.shot_mode == 0) {
    // An angle of -1 marks an empty place, so row 0 fires one shot forward and row 1 adds one
    // facing back.
    static const VolleyShot plain[5][2] = {{{0, false}, {-1, false}},
                                           {{0, true}, {-1, false}},
                                           {{90, false}, {270, false}},
                                           {{225, false}, {225, true}},
                                           {{45, false}, {45, true}}};
    static const VolleyShot during_extra[5][2] = {{{0, false}, {0, true}},
                                                  {{90, false}, {270, false}},
                                                  {{225, false}, {225, true}},
                                                  {{45, false}, {45, true}},
                                                  {{-1, false}, {-1, false}}};
    // During EXTRA the volley starts at a fixed offset that ignores facing and level.
    const float x = extra ? p.cx[0] - 32.0f : p.cx[0] - 8.0f + static_cast<float>(2 * (2 * d - 1) * l);
    const float y = extra ? p.cy[0] - 13.0f : p.cy[0] - static_cast<float>(4 * l) - 8.0f;
    for (int i = 0; i <= rows; ++i) {
      for (const VolleyShot& v : (extra ? during_extra : plain)[i]) {
        if (v.angle < 0) continue;
        // A back shot takes the opposite facing (1 - d).
        shot(x, y, kind, variant, v.back ? 1 - d : d, 0, v.angle);
      }
    }
    return;
  }
  // Spread mode 1: the shots start on a circle of radius 60 and orbit outward.
  struct Ring {
    int position;
    int angle;
  };
  static const Ring ring[4][2] = {
      {{270, 0}, {90, 180}}, {{0, 90}, {180, 270}}, {{45, 135}, {225, 315}}, {{315, 45}, {135, 225}}};
  const float side = static_cast<float>(2 * d - 1);
  // The ring has four rows, so a spread of 4 fires the same eight shots as a spread of 3.
  for (int i = 0; i <= rows && i < 4; ++i) {
    for (const Ring& r : ring[i]) {
      // Position indexes the cos and sin tables, and x is mirrored by side, so the ring flips with
      // facing.
      const float x = p.cx[0] - 8.0f + 60.0f * static_cast<float>(cos_table[r.position]) * side;
      const float y = p.cy[0] - static_cast<float>(4 * l) - 8.0f +
                      60.0f * static_cast<float>(sin_table[r.position]);
      shot(x, y, kind, variant, d, 1, r.angle);
    }
  }
}

// The special weapon in use; false when it did not fire.
bool fire_special(const GameObject& p, int weapon) {
  // With no traces nothing fires, whichever weapon is chosen.
  if (p.traces == 0) return false;
  const int d = p.dir;
  const int l = p.shot_level;
  const float front_x = p.cx[0] - 8.0f + static_cast<float>(2 * (2 * d - 1) * l);
  const float near_x = p.cx[0] - 8.0f + static_cast<float>(4 * d - 2);
  switch (weapon) {
    case 1: {
      const int t = play.lock_on_target;
      if (t <= 0 || t >= object_count) return false;
      spend_weapon_traces();
      shot(obj(t).cx[0], obj(t).cy[0], 92, 0, 0, 0, 0);
      return true;
    }
    case 2:
      // Only the first press spends traces. The second press just signals the shot that is out and
      // reports no shot.
      if (play.weapon2_state != 0) {
        // A second press tells the shot that is out to split.
        play.weapon2_state = 2;
        play_se(4);
        return false;
      }
      spend_weapon_traces();
      shot(front_x, p.cy[0] - 8.0f, 93, 0, d, 0, 0);
      play.weapon2_state = 1;
      play_se(1);
      return true;
    case 3:
      if (play.weapon3_active != 0) return false;
      spend_weapon_traces();
      shot(front_x, p.cy[0] - 8.0f, 94, 0, d, 0, 0);
      // From skill 3 upward the flag is never set, so weapon 3 can fire again at once.
      if (skill_level(2) < 3) play.weapon3_active = 1;
      play_se(1);
      return true;
    case 4: {
      spend_weapon_traces();
      play_se(1);
      const bool full = skill_level(3) >= 3;
      shot(near_x, p.cy[0] - 24.0f, 97, full ? 1 : 0, d, 0, 0, 255, full ? 1.0 : 0.0);
      return true;
    }
    case 5:
      spend_weapon_traces();
      // Below skill 3 the shot starts 5 pixels further left.
      if (skill_level(4) >= 3)
        shot(near_x, p.cy[0], 99, 0, d, 0, 0);
      else
        shot(p.cx[0] - 13.0f + static_cast<float>(4 * d - 2), p.cy[0], 99, 0, d, 0, 0);
      return true;
    case 6:
      spend_weapon_traces();
      // Facing right gives cx-21, facing left cx+5. The skill level becomes the variant.
      shot(p.cx[0] + 5.0f - static_cast<float>(26 * d), p.cy[0] - 24.0f, 100, skill_level(5), d,
           0, 0);
      play_se(1);
      return true;
    case 7:
      spend_weapon_traces();
      shot(near_x, p.cy[0] + 24.0f, 101, 0, 0, 0, 0);
      play_se(12);
      return true;
    case 8: {
      spend_weapon_traces();
      // New blades replace the ones already out.
      for (int s = 0; s < object_count; ++s)
        if (obj(s).category == category_effect && obj(s).kind == 103) obj(s).hp = 0;
      // Example: at skill 0, three blades go out on each side 48 pixels apart. The forward blades
      // get params 0 to 2, the ones behind get 3 to 5.
      const int n = skill_level(7) + 3;
      const float step = static_cast<float>(96 * d - 48);
      for (int i = 0; i < n; ++i)
        shot(p.cx[0] - 8.0f + step * static_cast<float>(i + 1), p.cy[0] - 8.0f, 103, 0, 0, i, 0);
      for (int i = 0; i < n; ++i)
        shot(p.cx[0] - 8.0f - step * static_cast<float>(i + 1), p.cy[0] - 8.0f, 103, 1, 0, n + i,
             0);
      return true;
    }
    default:
      return false;
  }
}

// Facing right puts the half-transparent orbs at cx-108, facing left at cx+52. EXTRA level 2 adds
// a second pair angled 340 and 20.
void extra_orbs(const GameObject& p) {
  const int d = p.dir;
  const float x = p.cx[0] + 52.0f - static_cast<float>(160 * d);
  const float y1 = p.top[0] - 22.0f;
  const float y2 = p.top[0] + 48.0f;
  shot(x, y1, 69, 0, d, 0, 0, 128);
  shot(x, y2, 69, 0, d, 0, 0, 128);
  if (player.meter_levels[5] == 2) {
    shot(x, y1, 69, 0, d, 0, 340, 128);
    shot(x, y2, 69, 0, d, 0, 20, 128);
  }
}

// A standing player is switched to the shooting state first, so the walking and in-air checks
// below apply only to a player already moving. Character 0 leaves effect 52 while walking and
// turns into the in-air shooting pose. Character 1 places effect 56 at the offset of its first
// animation frame.
void shot_pose(GameObject& p, int c) {
  const bool standing = p.state == player_standing;
  if (standing) {
    p.state = player_shooting;
    p.timer = 0;
    p.anim_tick = 0;
    p.anim_frame = 0;
  }
  if (c == 0) {
    if (p.state == player_walking) {
      place_object(category_effect, 0, p.left[0], p.top[0], 52, p.dir, 1, 0, 255, 1.0);
    } else if (p.state == player_in_air) {
      p.state = player_shooting_in_air;
    }
  } else if (!standing && (p.state == player_walking || p.state == player_in_air)) {
    const AnimFrame& f = anim.animation_table[category_player][1][0][0];
    place_object(category_effect, 0, p.cx[0] + static_cast<float>(f.offset_x),
                 p.cy[0] + static_cast<float>(f.offset_y), 56, p.dir, 1, 0, 255, 1.0);
  }
}

}  // namespace

// The EXTRA orbs go out with any press by character 0 while the timer runs, even when a special
// weapon did not fire. The pose is always updated.
void fire_player_weapon() {
  GameObject& p = player_obj();
  const int c = slot_character();
  const int weapon = player.weapon;
  if (weapon == 0) {
    if (c == 0)
      basic_volley_character0(p);
    else
      basic_volley_character1(p);
  } else {
    fire_special(p, weapon);
  }
  if (c == 0 && play.extra_timer != 0) extra_orbs(p);
  shot_pose(p, c);
}

// Each use costs 10 traces. Once 10 or fewer remain, the weapon is lost, for example 25, 15, 5,
// then 0 with the basic shot and cursor 4. The meter selection is updated after the change.
void spend_weapon_traces() {
  GameObject& p = player_obj();
  if (p.traces > 10) {
    p.traces -= 10;
  } else {
    // The last traces are spent: back to the basic shot.
    p.traces = 0;
    player.weapon = 0;
    player.weapon_cursor = 4;
  }
  update_meter_selection();
}
