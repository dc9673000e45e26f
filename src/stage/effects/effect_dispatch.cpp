// The effect dispatcher: one routine per kind, the few one-line kinds inline,
// then the off-screen removal; and the helpers the routine files share.
#include <cmath>

#include "platform/sound.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "stage/effects/effects.h"
#include "stage/play_state.h"

EffectState effects;

namespace {

using Routine = void (*)();

// Routines by kind 0..120; nullptr where the kind has no routine of its own
// (it moves with its spawn velocity and gravity) or runs inline below.
struct RoutineTable {
  Routine r[121] = {};
  RoutineTable() {
    r[0] = update_effect_00;
    r[1] = update_effect_01;
    r[3] = update_effect_03;
    r[4] = update_effect_04;
    r[5] = update_effect_05;
    r[6] = update_effect_06;
    r[10] = update_effect_10;
    r[12] = update_effect_12;
    r[13] = update_effect_13;
    r[14] = update_effect_14;
    r[18] = update_effect_18;
    r[20] = update_effect_20;
    r[22] = update_effect_22;
    r[23] = update_effect_23;
    r[24] = update_effect_24;
    r[25] = update_effect_25;
    r[26] = update_effect_26;
    r[29] = update_effect_29;
    r[30] = update_effect_30;
    r[31] = update_effect_31;
    r[32] = update_effect_32;
    r[33] = update_effect_33;
    r[34] = update_effect_34;
    r[35] = update_effect_35;
    r[36] = update_effect_36;
    r[37] = update_effect_37;
    r[39] = update_effect_39;
    r[40] = update_effect_40;
    r[41] = update_effect_41;
    r[42] = update_effect_42;
    r[44] = update_effect_34;
    r[48] = update_effect_48;
    r[52] = update_effect_52;
    r[55] = update_effect_55;
    r[56] = update_effect_52;
    r[57] = update_effect_57;
    r[58] = update_effect_58;
    r[60] = update_effect_60;
    r[61] = update_effect_61;
    r[63] = update_effect_63;
    r[67] = update_effect_67;
    r[68] = update_effect_68;
    r[69] = update_effect_69;
    r[71] = update_effect_71;
    r[72] = update_effect_72;
    r[75] = update_effect_75;
    r[76] = update_effect_76;
    r[78] = update_effect_78;
    r[79] = update_effect_79;
    r[82] = update_effect_82;
    r[83] = update_effect_83;
    r[84] = update_effect_84;
    r[85] = update_effect_85;
    r[86] = update_effect_86;
    r[88] = update_effect_88;
    r[89] = update_effect_89;
    r[90] = update_effect_90;
    r[91] = update_effect_91;
    r[92] = update_effect_92;
    r[93] = update_effect_93;
    r[95] = update_effect_95;
    r[97] = update_effect_97;
    r[99] = update_effect_99;
    r[101] = update_effect_101;
    r[102] = update_effect_102;
    r[103] = update_effect_103;
    r[104] = update_effect_104;
    r[105] = update_effect_105;
    r[106] = update_effect_106;
    r[109] = update_effect_109;
    r[110] = update_effect_110;
    r[113] = update_effect_113;
    r[115] = update_effect_115;
    r[116] = update_effect_116;
    r[117] = update_effect_117;
    r[118] = update_effect_118;
    r[119] = update_effect_119;
    r[120] = update_effect_120;
  }
};
const RoutineTable routines;

// The kinds whose whole behaviour is one or two statements. Returns false
// when `kind` is not one of them.
bool run_inline(int kind, GameObject& o) {
  switch (kind) {
    case 21:  // short shot
      if (o.timer == 40) o.hp -= 999;
      return true;
    case 27:  // flash
      if (o.timer == 4) o.hp = 0;
      return true;
    case 38:  // shot
      if (o.timer == 1) o.vy[0] = static_cast<float>(2 * o.param - 3);
      return true;
    case 50:  // boss-gate curtain: forget it once it has slid off the left edge
      if (o.left[0] < -256.0f) run.boss_gate_slot = 0;
      return true;
    case 62:  // flash
      if (o.timer > 5) o.hp = 0;
      return true;
    case 64:  // timed object
      if (o.timer == 150) o.hp = 0;
      return true;
    case 70:  // timed object
      if (o.timer == 240) o.hp = 0;
      return true;
    case 77:  // growing flash
      if (o.timer < 10) o.scale += 0.1;
      return true;
    case 80:  // dash puff
      o.alpha -= 25;
      if (o.timer > 10) o.hp = 0;
      return true;
    case 87:  // attached marker: ends with its owner (an owner outside the table counts as gone)
      if (!fx_valid_slot(o.param) || obj(o.param).hp <= 0) o.hp = 0;
      return true;
    case 96:  // trail spark
      o.alpha -= 10;
      if (o.timer == 25) o.hp = 0;
      return true;
    case 100:  // weapon 6 shot
      if (o.timer >= 300) o.hp = 0;
      return true;
    case 108:  // spinning shot
      o.angle += 0.2617993950843811;
      return true;
    default: return false;
  }
}

}  // namespace

void run_effect_behaviour(int kind) {
  int slot = objects.current_slot;
  if (!fx_valid_slot(slot)) return;
  GameObject& o = obj(slot);
  if (kind >= 0 && kind <= 120) {
    if (kind == 11) {
      if (o.variant == 0)
        update_effect_11_homing();
      else
        update_effect_11_rising();
    } else if (!run_inline(kind, o) && routines.r[kind] != nullptr) {
      routines.r[kind]();
    }
  }
  // Off-screen removal, on the centre as the routine left it. Doors and the
  // boss-10 spokes stay wherever they are.
  if (kind == 12 || kind == 88) return;
  float x = o.cx[0], y = o.cy[0];
  if (x > static_cast<float>(loop.screen_w + 512) || x < -256.0f || y < -300.0f ||
      y > static_cast<float>(loop.screen_h + 300))
    o.hp = 0;
}

void reset_effect_state() { effects = EffectState{}; }

int door_accepts_contact(int slot) {
  if (!fx_valid_slot(slot)) return 0;
  const GameObject& o = obj(slot);
  if (o.category != category_effect || o.kind != 12) return 0;
  // The marker left where the final boss's first form fell: the second form
  // fights on in this room, and the room's own sequence (area clear) ends it.
  if (run.area_index == 25 && o.variant == 1) return 0;
  return 1;
}

void fx_sound(int n) {
  if (n < 0 || n >= 64) return;
  play_sound(sounds.se_handles[n], 1, 1);
}

void fx_spawn(float x, float y, int kind, int variant, int dir, int param, int alpha, double scale,
              int angle) {
  spawn_object(category_effect, 8, x, y, kind, variant, dir, 0, param, alpha, scale, angle, 1, 999);
}

void fx_collapse_onto(GameObject& o, float x, float y) {
  o.left[0] = o.right[0] = o.cx[0] = x;
  o.top[0] = o.bottom[0] = o.cy[0] = y;
}
