// The final boss. Its first form fights on the pattern skeleton: cross fans,
// mortars that follow the player, a leap with pillars and faders, and a ring
// of capture traps. Its last form is a survival timer of ten phases: rings of
// shots and summons that grow denser until its time runs out.
#include <cmath>
#include <initializer_list>

#include "platform/sound.h"
#include "platform/text.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/save_file.h"
#include "shell/run_state.h"
#include "shell/sound_catalogue.h"
#include "shell/trophies.h"
#include "stage/bosses/bosses.h"
#include "stage/play_state.h"

namespace {

void clear_aim() {
  for (double& a : boss_state.final_aim_angle) a = 0.0;
}

// One volley of fan series k: four fans of five shots at right angles,
// aimed once per series at its first volley.
void cross_volley(GameObject& o, int k, int first) {
  const int t = o.timer;
  const GameObject& p = player_obj();
  double& aim = boss_state.final_aim_angle[k];
  if (aim == 0.0) aim = aim_atan2(p.cy[0] - o.cy[0], o.cx[0] - p.cx[0]);
  boss_sound(11);
  const double a = aim * 180.0 / pi_single;
  for (int g = 0; g < 4; g++) {
    for (double offset : {0.0, -28.0, 28.0, -14.0, 14.0}) {
      boss_spawn_effect(117, o.left[0], o.top[0],
                        {.param = (t - first) / 3, .angle = static_cast<int>(a + offset + 90 * g)});
    }
  }
}

void pattern_1(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    leap(o, -17.0f);
    // A fight cut short mid-pattern must not leave its aim to the next one.
    clear_aim();
  }
  if (t == 35) charge_flash(o.cx[0], o.top[0] + 25);
  if (t >= 36) o.vy[0] = 0.0f;
  if (t == 150) dust_puff(o.cx[0] + 40 * o.dir - 20, 612);
  for (int k = 0; k < 3; k++) {
    const int first = 150 + 60 * k;
    if (t >= first && t <= first + 27 && (t - first) % 3 == 0) cross_volley(o, k, first);
  }
  if (t == 390) {
    clear_aim();
    end_pattern_at_rest(o);
  }
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  if (t == 0) boss_spawn_effect(118, o.cx[0] - 32, o.bottom[0] - 64, {.param = 0});
  if (t >= 150 && t <= 1200 && t % 150 == 0) {
    const int k = t / 150;
    boss_spawn_effect(118, static_cast<float>(play.mortar_target_x[k - 1] - 30), o.bottom[0] - 64,
                      {.param = k});
  }
  if (t == 1205) end_pattern(o);
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  if (t == 0) leap(o, -17.0f);
  if (t == 35) charge_flash(o.cx[0], o.top[0] + 25);
  if (t >= 36) o.vy[0] = 0.0f;
  if (t == 150) dust_puff(o.cx[0] + 40 * o.dir - 20, o.top[0] + 20);
  if (t >= 154 && t <= 189 && (t - 154) % 5 == 0) {
    const float mid = loop.screen_w * 0.5f - 20;
    const float spread = static_cast<float>(20 * t - 3000);
    boss_spawn_effect(63, mid + spread, 612, {.variant = 1});
    boss_spawn_effect(63, mid - spread, 612, {.variant = 1});
    boss_sound(11);
  }
  if (t == 159 || t == 249) {
    const GameObject& p = player_obj();
    const double phi = aim_atan2(p.cy[0] - o.cy[0], o.cx[0] - p.cx[0]) / pi_single * 180.0;
    for (double offset : {0.0, 20.0, 340.0})
      boss_spawn_enemy(78, o.cx[0] - 24, o.cy[0] - 24,
                       {.variant = 1, .angle = static_cast<int>(phi + offset)});
    boss_sound(11);
  }
  if (t == 390) {
    end_pattern_at_rest(o);
  }
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t < 240) {
    const GameObject& p = player_obj();
    const int d = deg_index(6 * t);
    boss_spawn_effect(26, static_cast<float>(p.cx[0] - 24 + 200 * cos_table[d]),
                      static_cast<float>(p.cy[0] - 24 + 200 * sin_table[d]), {.param = 1});
    boss_sound(9);
  }
  if (t == 300) end_pattern(o);
}

// ---- the last form ----

struct Summon {
  int kind;
  float left_x, right_x;
};

// By phase 0..9; kind 0 summons nothing.
constexpr Summon summons[10] = {{0, 0, 0},        {8, 92, 1156},    {8, 92, 1156},
                                {30, 100, 1148},  {30, 100, 1148},  {42, 100, 1148},
                                {42, 100, 1148},  {95, 100, 1148},  {95, 100, 1148},
                                {0, 0, 0}};

void phase_marks(int t) {
  int& phase = boss_state.final_phase;
  switch (t) {
    case 10: phase = 0; break;
    case 960: phase = 1; break;
    case 1560:
      phase = 2;
      boss_spawn_enemy(10, 348, 64);
      boss_spawn_enemy(10, 860, 64);
      break;
    case 2160: phase = 3; break;
    case 2760:
      phase = 4;
      for (float x : {104.0f, 616.0f, 1128.0f}) boss_spawn_enemy(25, x, 32);
      break;
    case 3360: phase = 5; break;
    case 3960:
      boss_spawn_enemy(21, 1230, 600);
      phase = 6;
      break;
    case 4560: phase = 7; break;
    case 5160: phase = 8; break;
    case 5760: phase = 9; break;
    default: break;
  }
}

// The form's time has run out (or a hit ended it): the fight is won.
void survived(GameObject& o) {
  // A form killed by a hit was already counted by the damage; count it once.
  const bool counted_elsewhere = play.boss_dead != 0;
  play.boss_dead = 1;
  for (int s = 8; s < object_count; s++)
    if (obj(s).category == category_enemy) obj(s).hp = 0;
  if (!counted_elsewhere)
    for (int i = 0; i < 100; i++) boss_spawn_effect(11, o.cx[0], o.cy[0]);
  stop_all_bgm();
  boss_sound(4);
  if (counted_elsewhere) return;
  save_data.kill_count[run.save_slot]++;
  check_kill_trophy();
}

}  // namespace

void update_boss_14() {
  GameObject& o = current_boss();
  if (o.state != 3) face_player(o);
  if (o.timer % 120 == 59 && o.state == 0) charge_flash(o.cx[0], o.top[0] + 10);
  standard_choice(o);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}

void update_boss_14_form2() {
  GameObject& o = current_boss();
  const int t = o.timer;
  phase_marks(t);
  if (t <= 360) {
    if (t > 232) o.alpha++;
    draw_text(static_cast<int>(loop.screen_w * 0.5 - 30), static_cast<int>(loop.screen_h * 0.5 - 80),
              cp932("まだだ…"), loop.color_white);
    if (t == 360) play_sound(sounds.bgm_handles[26], 3, 1);
    if (t % 20 == 0) boss_sound(6);
    return;
  }
  if (t % 60 == 59) o.hp--;
  if (o.hp <= 0) {
    survived(o);
    // The summoned enemies are gone: nothing new is fired or summoned in
    // the frame the fight is won.
    return;
  }
  const int phase = boss_state.final_phase;
  if (t % (2 * (20 - phase)) == 5) {
    boss_state.final_ring_angle += phase + 1;
    for (int k = 0; k < 8; k++)
      boss_spawn_effect(108, o.cx[0] - 10, o.cy[0] - 10,
                        {.variant = k, .angle = boss_state.final_ring_angle / 3 + 45 * k});
    boss_sound(11);
  }
  const Summon& s = summons[phase >= 0 && phase <= 9 ? phase : 0];
  if (s.kind != 0 && t % 120 == 59) {
    boss_spawn_enemy(s.kind, s.left_x, 128, {.dir = 1});
    boss_sound(21);
  }
  if (s.kind != 0 && t % 120 == 119) {
    boss_spawn_enemy(s.kind, s.right_x, 128, {.dir = 0});
    boss_sound(21);
  }
}
