// Boss behaviours: the pattern choice, the skeleton's timing and each boss's
// schedule of spawns, moves and poses, driven call by call on a boss record
// in slot 8 with a scripted random source.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/anim_tables.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/trophies.h"
#include "stage/bosses/bosses.h"
#include "stage/contacts.h"
#include "stage/player.h"
#include "stage_support.h"

namespace {

// What one call spawned.
struct Spawned {
  int t;  // the boss's timer as the call began
  int slot, category, kind, variant, dir, param, alpha, aux, traces;
  float left, top;
  int angle;  // whole degrees as stored
  double scale;
};

class BossTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    loop.screen_h = 720;
    init_colours();
    fake_sound_handles(100, 200);
    // Every effect and enemy kind gets a small row, so spawns have a box.
    for (int k = 0; k < 128; k++)
      for (int v = 0; v < 8; v++) {
        set_anim_row(category_effect, k, v, 16, 16, 1, 4);
        set_anim_row(category_enemy, k, v, 32, 32, 1, 2);
      }
    GameObject& p = player_obj();
    p.category = category_player;
    p.hp = 3;
    place_player(200, 612);
    play.boss_fight_started = 1;
  }

  void place_player(float cx, float cy) { centre_player_on(cx, cy); }

  // A boss of `kind` in slot 8 as the fight starts: idle, timer 0, pose 0,
  // a 64 x 60 box with its top at `top`.
  GameObject& make_boss(int kind, int hp, float left = 1000, float top = 612) {
    for (int v = 0; v < 8; v++) set_anim_row(category_boss, kind, v, 64, 60, hp, 0, 0, 1.0f);
    obj(8).category = category_free;
    spawn_object(category_boss, 8, left, top, kind, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
    GameObject& b = obj(8);
    b.timer = 0;
    b.state = 0;
    b.prev_state = 0;
    return b;
  }

  GameObject& boss() { return obj(8); }

  // One stage-frame call of the boss: timer and gravity as the stage frame
  // gives them, the centre recomputed, then the routine. Everything the call
  // spawned is logged and taken off the table again.
  std::vector<Spawned> step() {
    GameObject& b = boss();
    b.cx[0] = (b.left[0] + b.right[0]) * 0.5f;
    b.cy[0] = (b.top[0] + b.bottom[0]) * 0.5f;
    b.timer += 1;
    b.vy[0] += b.gravity_factor * 0.5f;
    const int t = b.timer;
    bool was_free[object_count];
    for (int s = 0; s < object_count; s++) was_free[s] = obj(s).category == category_free;
    objects.current_slot = 8;
    run_boss_behaviour(b.kind);
    std::vector<Spawned> out;
    for (int s = 0; s < object_count; s++) {
      GameObject& o = obj(s);
      if (!was_free[s] || o.category == category_free) continue;
      out.push_back({t, s, o.category, o.kind, o.variant, o.dir, o.param, o.alpha, o.aux,
                     o.traces, o.left[0], o.top[0],
                     static_cast<int>(std::lround(o.angle / deg_to_rad)), o.scale});
      if (keep_spawns) continue;
      o.category = category_free;
      o.kind = 0;
      o.aux = 0;
    }
    log.insert(log.end(), out.begin(), out.end());
    return out;
  }

  void steps(int n) {
    for (int i = 0; i < n; i++) step();
  }

  // Starts pattern `n` so that the next step runs its t = 0.
  void start_pattern(int n) {
    boss().state = n;
    boss().timer = -1;
  }

  // Runs the pattern now running to its end; the number of calls taken.
  int run_to_end(int limit = 5000) {
    for (int i = 1; i <= limit; i++) {
      step();
      if (boss().state == 0) return i;
    }
    return -1;
  }

  std::vector<Spawned> of(int category, int kind) const {
    std::vector<Spawned> v;
    for (const Spawned& s : log)
      if (s.category == category && s.kind == kind) v.push_back(s);
    return v;
  }

  static std::vector<int> times(const std::vector<Spawned>& v) {
    std::vector<int> t;
    for (const Spawned& s : v) t.push_back(s.t);
    return t;
  }

  static int sounds_played(int n) {
    int count = 0;
    const std::string call = "play_sound(" + std::to_string(100 + n) + ", 1, 1)";
    for (const std::string& line : headless_trace())
      if (line == call) count++;
    return count;
  }

  // Whether damage_player hurts the player at all (one hit, undone again).
  bool damage_routine_ready() {
    GameObject& p = player_obj();
    const int before = save_data.damage_count[run.save_slot];
    damage_player(0, 1, no_attacker);
    const bool ready = save_data.damage_count[run.save_slot] != before;
    save_data.damage_count[run.save_slot] = before;
    p.category = category_player;
    p.hp = 3;
    p.invincible = 0;
    p.invincible_timer = 0;
    p.traces = 0;
    play.death_flag = 0;
    return ready;
  }

  std::vector<Spawned> log;
  bool keep_spawns = false;
};

// ---- the choice and the skeleton ----

TEST(BossChoiceTest, StandardChoiceByHitPointsAndLastPattern) {
  struct Case {
    int hp, prev, next;
  };
  const Case cases[] = {
      {100, 0, 2}, {100, 2, 1}, {100, 1, 2}, {51, 2, 1}, {51, 3, 2},  {50, 2, 3},
      {50, 3, 1},  {35, 1, 2},  {21, 4, 2},  {20, 2, 3}, {20, 3, 4},  {20, 4, 1},
      {10, 1, 2},  {1, 4, 1},   {1, 0, 2},   {0, 2, 0},  {-5, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_standard(c.hp, c.prev), c.next) << "hp " << c.hp << " prev " << c.prev;
}

TEST_F(BossTest, IdlePhaseFlashesAt59AndChoosesAt119WithTheFirstStepInTheSameCall) {
  GameObject& b = make_boss(1, 60);
  steps(58);
  EXPECT_TRUE(of(category_effect, 3).empty());
  step();  // t = 59
  ASSERT_EQ(of(category_effect, 3).size(), 1u);
  EXPECT_EQ(b.variant, 1);
  EXPECT_EQ(of(category_effect, 3)[0].alpha, 128);
  steps(59);  // t = 118
  EXPECT_EQ(b.state, 0);
  step();  // t = 119: pattern 2 starts with t = 0
  EXPECT_EQ(b.state, 2);
  EXPECT_EQ(b.timer, 0);
  EXPECT_EQ(b.variant, 2);
  step();  // t = 1: the first volley and hop
  EXPECT_EQ(of(category_effect, 18).size(), 1u);
  EXPECT_FLOAT_EQ(b.vy[0], -10.0f);
}

// The skeleton every boss shares, one row per kind: the charge flash of the
// idle phase at t 59 (where, how many, with which pose; a flash spawned in
// pose 1 restarts it), whether it also comes in pose 2 while idle, at t 59 (and 179)
// of a pattern in the rest pose, and in the idle phase after pattern 2 at 35
// hit points (boss 2's leap is next, bosses 5 and 6 keep it for the idle
// phase after their volleys); whether it turns to the player while each
// pattern runs; and the dust puff at t 10 of the patterns that
// raise it, also while boss 2's leap is next or boss 7's fade runs. The boss
// has its box at (300, 612) to (364, 672), centre (332, 642); the player is
// to its right (dir 1) or to its left (dir 0).
TEST_F(BossTest, EveryBossFlashesAndRaisesDustOnItsSkeleton) {
  struct Point {
    float x, y;
  };
  struct Case {
    int kind;
    std::vector<Point> flash_right, flash_left;  // the flashes (left, top)
    int pose;                 // the pose the flash leaves (0: none taken)
    bool in_pose_2;           // a flash while idle in pose 2
    int pattern;              // a pattern that runs past t 59
    bool in_pattern;          // a flash at its t 59 and 179 in the rest pose
    bool after_volley;        // a flash after pattern 2 at 35 hit points
    std::vector<int> dust;    // the patterns that raise dust
    Point dust_right, dust_left;
    bool dust_held;           // dust while boss 2's leap is next or boss 7 fades
    int keeps_facing_in = 0;  // the pattern during which it does not turn
  };
  const std::vector<int> none;
  const Case cases[] = {
      {1, {{322, 647}}, {{342, 647}}, 1, false, 1, true, true, {1, 2, 3}, {347, 627}, {317, 627}, true},
      {2, {{312, 637}, {352, 637}}, {{312, 637}, {352, 637}}, 1, false, 2, true, false, {1, 2, 3, 4}, {352, 632},
       {312, 632}, false},
      {3, {{322, 647}}, {{342, 647}}, 1, false, 4, true, true, {1, 2, 3}, {347, 627}, {317, 627}, true},
      {4, {{347, 617}}, {{317, 617}}, 1, false, 1, true, true, {1, 2, 3, 4}, {347, 627}, {317, 627}, true},
      {5, {{317, 627}}, {{347, 627}}, 1, false, 2, true, false, {2}, {347, 627}, {317, 627}, true},
      {6, {{317, 627}}, {{347, 627}}, 1, false, 2, true, false, {2}, {347, 627}, {317, 627}, true},
      {7, {{307, 612}}, {{357, 612}}, 1, false, 3, true, true, {2, 3, 4}, {347, 627}, {317, 627}, false, 1},
      {8, {{307, 612}}, {{357, 612}}, 1, false, 1, true, true, {1, 2, 3, 4}, {347, 627}, {317, 627}, false, 1},
      {9, {{332, 622}}, {{332, 622}}, 1, true, 2, false, true, none, {}, {}, false, 1},
      {10, {{332, 622}}, {{332, 622}}, 1, true, 2, false, true, none, {}, {}, false, 1},
      {11, {{332, 622}}, {{332, 622}}, 0, true, 2, false, true, none, {}, {}, false, 1},
      {12, {{332, 622}}, {{332, 622}}, 0, true, 2, false, true, none, {}, {}, false, 3},
      {13, {{332, 622}}, {{332, 622}}, 0, true, 2, false, true, none, {}, {}, false},
      {14, {{332, 622}}, {{332, 622}}, 0, true, 2, false, true, none, {}, {}, false, 3},
  };
  // A fresh boss of the row's kind, the player on one side.
  auto fresh = [&](const Case& c, bool left) -> GameObject& {
    reset_boss_state();
    play.boss7_fade_timer = 0;
    play.boss6_phase = 1;
    GameObject& b = make_boss(c.kind, 60, 300, 612);
    place_player(left ? 100 : 1000, 612);
    log.clear();
    return b;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("boss " + std::to_string(c.kind));
    for (bool left : {false, true}) {
      SCOPED_TRACE(left ? "player on the left" : "player on the right");
      // The idle phase: one flash moment, at t 59, and no dust.
      GameObject& b = fresh(c, left);
      for (int t = 1; t <= 118; t++) {
        b.anim_tick = 7;  // the drawing runs the pose on between calls
        b.anim_frame = 2;
        step();
        if (t == 59) {
          EXPECT_EQ(b.variant, c.pose) << "the flash's pose";
          EXPECT_EQ(b.anim_tick, c.pose == 1 ? 0 : 7) << "the pose restarted only when taken";
          EXPECT_EQ(b.anim_frame, c.pose == 1 ? 0 : 2) << "the pose restarted only when taken";
        }
      }
      EXPECT_EQ(b.dir, left ? 0 : 1);
      const std::vector<Spawned> flashes = of(category_effect, 3);
      const std::vector<Point>& want = left ? c.flash_left : c.flash_right;
      ASSERT_EQ(flashes.size(), want.size());
      for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(flashes[i].t, 59);
        EXPECT_FLOAT_EQ(flashes[i].left, want[i].x) << "flash " << i;
        EXPECT_FLOAT_EQ(flashes[i].top, want[i].y) << "flash " << i;
        EXPECT_EQ(flashes[i].alpha, 128);
      }
      EXPECT_TRUE(of(category_effect, 6).empty()) << "no dust while idle";

      // Dust at t 10 of each pattern, none at t 9.
      for (int p = 1; p <= 4; p++) {
        GameObject& d = fresh(c, left);
        boss_state.boss7_dash_left = 1000;  // boss 7's dash does not stop here
        d.state = p;
        d.timer = 8;
        d.dir = left ? 0 : 1;
        set_pose(d, 2);
        step();
        step();
        const std::vector<Spawned> dust = of(category_effect, 6);
        const bool raises = std::find(c.dust.begin(), c.dust.end(), p) != c.dust.end();
        ASSERT_EQ(dust.size(), raises ? 1u : 0u) << "pattern " << p;
        if (!raises) continue;
        const Point& at = left ? c.dust_left : c.dust_right;
        EXPECT_EQ(dust[0].t, 10) << "pattern " << p;
        EXPECT_FLOAT_EQ(dust[0].left, at.x) << "pattern " << p;
        EXPECT_FLOAT_EQ(dust[0].top, at.y) << "pattern " << p;
        EXPECT_EQ(dust[0].alpha, 256);
      }
    }
    // The player crosses to its left while a pattern runs: it turns to
    // face it, except in the pattern that keeps its facing.
    for (int p = 1; p <= 4; p++) {
      GameObject& f = fresh(c, true);
      boss_state.boss7_dash_left = 1000;
      f.state = p;
      f.timer = 20;
      f.dir = 1;
      step();
      EXPECT_EQ(f.dir, p == c.keeps_facing_in ? 1 : 0) << "facing in pattern " << p;
    }
    // Idle in pose 2 at t 59.
    GameObject& b = fresh(c, false);
    set_pose(b, 2);
    b.timer = 58;
    step();
    EXPECT_EQ(of(category_effect, 3).size(), c.in_pose_2 ? c.flash_right.size() : 0u) << "idle in pose 2";
    // A pattern at its t 59 and 179, in the rest pose.
    for (int t : {59, 179}) {
      GameObject& q = fresh(c, false);
      q.state = c.pattern;
      q.timer = t - 1;
      step();
      EXPECT_EQ(of(category_effect, 3).size(), c.in_pattern ? c.flash_right.size() : 0u)
          << "pattern " << c.pattern << " at t " << t;
    }
    // The idle phase after pattern 2 at 35 hit points.
    GameObject& r = fresh(c, false);
    r.hp = 35;
    r.prev_state = 2;
    steps(118);
    EXPECT_EQ(of(category_effect, 3).size(), c.after_volley ? c.flash_right.size() : 0u) << "after pattern 2";
    // Dust while boss 2's leap is next and boss 7 fades.
    if (c.dust.empty()) continue;
    GameObject& h = fresh(c, false);
    boss_state.boss2_next_pattern = 3;
    play.boss7_fade_timer = 50;
    h.state = c.dust[0];
    h.timer = 9;
    step();
    EXPECT_EQ(of(category_effect, 6).size(), c.dust_held ? 1u : 0u) << "dust held back";
  }
}

TEST_F(BossTest, ALeapStartsInTheChoiceCall) {
  GameObject& b = make_boss(1, 30);
  b.prev_state = 2;
  b.timer = 118;
  step();
  EXPECT_EQ(b.state, 3);
  EXPECT_FLOAT_EQ(b.vy[0], -17.0f);
  EXPECT_EQ(b.variant, 4);
}

TEST_F(BossTest, NoPatternStartsAtZeroHitPoints) {
  GameObject& b = make_boss(4, 60);
  b.hp = 0;
  b.timer = 118;
  step();
  EXPECT_EQ(b.state, 0);
  EXPECT_EQ(b.timer, 0);
}

TEST_F(BossTest, BeatenBossesOfTheFirstKindsStillTakeTheChoicePose) {
  // Bosses 1, 3, 7 and 8 take pose 2 at the choice unless pattern 4 starts;
  // a choice that starts nothing (0 hit points or fewer) is no pattern 4.
  struct Case {
    int kind, hp, prev, state, variant;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 2},   {1, -7, 2, 0, 2},  {3, 0, 0, 0, 2},  {3, -1, 3, 0, 2},
      {7, 0, 0, 0, 2},   {7, -20, 4, 0, 2}, {8, 0, 0, 0, 2},  {8, -3, 2, 0, 2},
      {1, 10, 3, 4, 1},  {3, 10, 3, 4, 1},  {7, 10, 3, 4, 1}, {8, 10, 3, 4, 1},
  };
  for (const Case& c : cases) {
    GameObject& b = make_boss(c.kind, 60);
    b.hp = c.hp;
    b.prev_state = c.prev;
    set_pose(b, 1);
    b.timer = 118;
    step();
    EXPECT_EQ(b.state, c.state) << c.kind << " hp " << c.hp;
    EXPECT_EQ(b.timer, 0) << c.kind << " hp " << c.hp;
    if (c.state == 0) EXPECT_EQ(b.variant, c.variant) << c.kind << " hp " << c.hp;
    else EXPECT_NE(b.variant, 2) << c.kind << " hp " << c.hp;
  }
}

TEST_F(BossTest, AFreshBossRecordOpensWithPatternTwoWhateverTheRecordHeld) {
  for (int v = 0; v < 8; v++) set_anim_row(category_boss, 3, v, 64, 60, 60, 0, 0, 1.0f);
  // The record comes back from a fight that ended on pattern 2, not freed:
  // the boss spawned over it after a restart opens with pattern 2 again.
  obj(8).prev_state = 2;
  spawn_object(category_boss, 8, 1000, 612, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  GameObject& b = obj(8);
  EXPECT_EQ(b.prev_state, 0);
  b.timer = 118;
  step();
  EXPECT_EQ(b.state, 2);
}

TEST_F(BossTest, LockOnSearchTakesTheBossOnlyInFrontWithinTheBand) {
  struct Case {
    int weapon, pdir;
    float pcx, dy;
    int hp, target, expect;
  };
  // The boss's centre is at x 1032.
  const Case cases[] = {
      {1, 1, 700, 0, 60, 0, 8},    {0, 1, 700, 0, 60, 0, 0},    {1, 1, 700, 49, 60, 0, 8},
      {1, 1, 700, 50, 60, 0, 0},   {1, 1, 633, 0, 60, 0, 8},    {1, 1, 632, 0, 60, 0, 0},
      {1, 1, 1032, 0, 60, 0, 0},   {1, 0, 1100, 0, 60, 0, 8},   {1, 0, 700, 0, 60, 0, 0},
      {1, 2, 700, 0, 60, 0, 0},    {1, 1, 700, 0, 0, 0, 8},     {1, 1, 700, 0, -1, 0, 0},
      {1, 1, 700, 0, 60, 20, 20},  // a nearer target found this frame stays
  };
  for (const Case& c : cases) {
    GameObject& b = make_boss(15, 60);
    b.hp = c.hp;
    b.cx[0] = 1032;
    b.cy[0] = 642;
    obj(20).cx[0] = 900;
    player.weapon = static_cast<int8_t>(c.weapon);
    player_obj().dir = c.pdir;
    place_player(c.pcx, 642 + c.dy);
    play.lock_on_target = c.target;
    objects.current_slot = 8;
    run_boss_behaviour(15);  // no routine, the search all the same
    EXPECT_EQ(play.lock_on_target, c.expect)
        << "weapon " << c.weapon << " dir " << c.pdir << " x " << c.pcx << " dy " << c.dy;
  }
}

TEST_F(BossTest, ARoomsBossCanBeReplacedByAnyKindForTheRunner) {
  set_anim_row(category_boss, 5, 4, 64, 60, 77, 0, 0, 1.0f);
  GameObject& b = make_boss(6, 60);
  b.state = 3;
  b.prev_state = 2;
  b.timer = 40;
  replace_room_boss(5);
  EXPECT_EQ(b.category, category_boss);
  EXPECT_EQ(b.kind, 5);
  EXPECT_EQ(b.variant, 4);
  EXPECT_EQ(b.hp, 77);
  EXPECT_EQ(b.traces, 100);
  EXPECT_FLOAT_EQ(b.left[0], 1040);
  EXPECT_FLOAT_EQ(b.top[0], 580);
  EXPECT_EQ((std::vector<int>{b.state, b.prev_state, b.timer}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(obj(9).category, category_free);
  // Every kind in the pose and at the place of its own room (kind 5, which
  // has none, as the first bosses).
  struct Room {
    int kind, variant;
    float left;
  };
  const Room rooms[] = {{1, 4, 1040},  {2, 4, 1040},  {3, 4, 1040},  {4, 4, 1040},  {6, 0, 1040},
                        {7, 4, 1040},  {8, 4, 1040},  {9, 0, 1040},  {10, 0, 1040}, {11, 0, 1040},
                        {12, 0, 1040}, {13, 0, 1020}, {14, 0, 1040}};
  for (const Room& r : rooms) {
    replace_room_boss(r.kind);
    EXPECT_EQ(b.kind, r.kind);
    EXPECT_EQ(b.variant, r.variant) << "kind " << r.kind;
    EXPECT_FLOAT_EQ(b.left[0], r.left) << "kind " << r.kind;
    EXPECT_FLOAT_EQ(b.top[0], 580) << "kind " << r.kind;
  }
  // No kind outside 1 to 14 replaces it.
  for (int kind : {0, 15}) {
    replace_room_boss(kind);
    EXPECT_EQ(b.kind, 14) << "kind " << kind;
    EXPECT_EQ(b.category, category_boss);
  }
  // The last form as the first form's fall places it: in the middle of the
  // screen, unseen at first, the fight on.
  set_anim_row(category_boss, 14, 1, 64, 60, 30, 0, 0, 1.0f);
  play.boss_fight_started = 0;
  play.talk_mode = 1;
  replace_room_boss(14, 1);
  EXPECT_EQ(play.talk_mode, 0);  // the talk is over
  EXPECT_EQ((std::vector<int>{b.category, b.kind, b.variant, b.alpha, play.boss_fight_started}),
            (std::vector<int>{category_boss, 14, 1, 0, 1}));
  EXPECT_FLOAT_EQ(b.left[0], 640);
  EXPECT_FLOAT_EQ(b.top[0], 344);
  // Outside a boss room nothing changes.
  b.category = category_effect;
  b.kind = 3;
  replace_room_boss(5);
  EXPECT_EQ(b.kind, 3);
  replace_room_boss(15);
  EXPECT_EQ(b.kind, 3);
}

// ---- bosses 1 to 7 ----

TEST_F(BossTest, Boss1RainsSeventyNineEnemiesWithTheDirectionDrawnFirst) {
  GameObject& b = make_boss(1, 30);
  start_pattern(3);
  const int script[] = {1, 500, 0, 640};
  steps(81);  // up to t = 80
  script_random(script, 4);
  EXPECT_EQ(run_to_end(), 80);
  std::vector<Spawned> rain = of(category_enemy, 9);
  ASSERT_EQ(rain.size(), 79u);
  EXPECT_EQ(rain.front().t, 81);
  EXPECT_EQ(rain.back().t, 159);
  EXPECT_EQ(rain[0].dir, 1);
  EXPECT_FLOAT_EQ(rain[0].left, 500);
  EXPECT_EQ(rain[1].dir, 0);
  EXPECT_FLOAT_EQ(rain[1].left, 640);
  EXPECT_FLOAT_EQ(rain[0].top, 98);
  EXPECT_EQ(b.prev_state, 3);
  EXPECT_EQ(b.variant, 0);
}

// The boss's centre is (1032, 642). The sight's tip moves out 10 pixels a
// frame toward the player, its height 10 times the truncated t x sin a; the
// beam runs from 30 pixels above to 30 below the line to the far end fixed
// at t 159, 1590 pixels out.
TEST_F(BossTest, Boss1LaserDrawsItsSightThenAFlickeringBeam) {
  struct Case {
    const char* name;
    float px, py;
    int tip_x, tip_y;  // at t 100
    int end_x, end_y;
  };
  const Case cases[] = {
      {"straight to the left", 200, 642, 32, 642, -558, 642},
      // cos and sin 0.7071: the tip at 1032 + trunc(707.1), 642 + 10 x 70.
      {"down to the right", 1332, 942, 1739, 1342, 2156, 1766},
  };
  char white[16];
  snprintf(white, sizeof white, "0x%06X", static_cast<unsigned>(loop.color_white) & 0xFFFFFFu);
  auto line = [&](int x1, int y1, int x2, int y2) {
    return "draw_line(" + std::to_string(x1) + ", " + std::to_string(y1) + ", " + std::to_string(x2) + ", " +
           std::to_string(y2) + ", " + white + ", 1)";
  };
  headless_trace_enable(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_boss(1, 10);
    place_player(c.px, c.py);
    start_pattern(4);
    // The lines drawn in one call, without the blend state the trace adds,
    // sorted.
    auto lines_in_step = [&] {
      headless_trace_clear();
      step();
      std::vector<std::string> lines;
      for (const std::string& l : headless_trace())
        if (l.rfind("draw_line(", 0) == 0) lines.push_back(l.substr(0, l.find(" [")));
      std::sort(lines.begin(), lines.end());
      return lines;
    };
    // Every line of the sight with its tip at (x, y), of the beam to (x, y).
    auto sight_to = [&](int x, int y) {
      std::vector<std::string> v;
      for (int i = 0; i <= 9; i++) {
        v.push_back(line(x, y + i, 1032, 642));
        v.push_back(line(x, y - i, 1032, 642));
      }
      std::sort(v.begin(), v.end());
      return v;
    };
    auto beam_to = [&](int x, int y) {
      std::vector<std::string> v;
      for (int i = 0; i <= 29; i++) {
        v.push_back(line(x, y + i, 1032, 642 + i));
        v.push_back(line(x, y - i, 1032, 642 - i));
      }
      std::sort(v.begin(), v.end());
      return v;
    };
    EXPECT_EQ(lines_in_step(), sight_to(1032, 642));  // t = 0
    steps(99);                                         // t = 99
    EXPECT_EQ(lines_in_step(), sight_to(c.tip_x, c.tip_y));  // t = 100
    steps(58);                                               // t = 158
    EXPECT_EQ(lines_in_step().size(), 20u);  // t = 159: the far end is fixed
    EXPECT_EQ(boss_state.laser_end_x, c.end_x);
    EXPECT_EQ(boss_state.laser_end_y, c.end_y);
    EXPECT_EQ(lines_in_step(), beam_to(c.end_x, c.end_y));  // t = 160
    EXPECT_EQ(lines_in_step().size(), 0u);                  // t = 161
    place_player(100, 100);  // the beam does not follow any more
    EXPECT_EQ(lines_in_step(), beam_to(c.end_x, c.end_y));
    EXPECT_EQ(boss_state.laser_end_x, c.end_x);
  }
}

TEST_F(BossTest, Boss1BeamHitsAlongItsLineOnlyALivePlayer) {
  struct Case {
    const char* name;
    float px, py;
    int t, invincible, category, hp;
    bool hit;
    int end_x = -558, end_y = 642;  // the beam's far end
  };
  // The beam runs from the boss's centre (1032, 642) to (-558, 642), or up
  // to the left to (-390, -69), 1590 pixels out with a slope of one half:
  // (32, 142) lies on that line, 30 pixels below it is within reach (26.8
  // pixels from the line), 70 below is not (62.6).
  const Case cases[] = {
      {"on the line", 400, 642, 250, 0, category_player, 3, true},
      {"40 px off", 400, 682, 250, 0, category_player, 3, false},
      {"behind the boss", 1200, 642, 250, 0, category_player, 3, true},
      {"before the test starts", 400, 642, 200, 0, category_player, 3, false},
      {"first frame", 400, 642, 201, 0, category_player, 3, true},
      {"last frame", 400, 642, 320, 0, category_player, 3, true},
      {"invincible", 400, 642, 250, 1, category_player, 3, false},
      {"dead and freed", 400, 642, 250, 0, category_free, 0, false},
      {"on a slanted beam", 32, 142, 250, 0, category_player, 3, true, -390, -69},
      {"30 px under a slanted beam", 32, 172, 250, 0, category_player, 3, true, -390, -69},
      {"70 px under a slanted beam", 32, 212, 250, 0, category_player, 3, false, -390, -69},
      {"behind the boss on a slanted beam", 1432, 842, 250, 0, category_player, 3, true, -390, -69},
  };
  // A damage routine that hurts no one must fail here, not pass unseen.
  ASSERT_TRUE(damage_routine_ready()) << "damage_player took no hit point";
  for (const Case& c : cases) {
    GameObject& b = make_boss(1, 10);
    b.state = 4;
    b.timer = c.t - 1;
    boss_state.laser_end_x = c.end_x;
    boss_state.laser_end_y = c.end_y;
    GameObject& p = player_obj();
    place_player(c.px, c.py);
    p.invincible = c.invincible;
    p.category = c.category;
    p.hp = c.hp;
    const int before = save_data.damage_count[run.save_slot];
    step();
    EXPECT_EQ(save_data.damage_count[run.save_slot] - before, c.hit ? 1 : 0) << c.name;
    p.invincible = 0;
    p.category = category_player;
    p.hp = 3;
    p.traces = 0;
    play.death_flag = 0;
  }
}

TEST_F(BossTest, Boss2CountsItsStreamAndSkipsTheFlashBeforeItsLeap) {
  GameObject& b = make_boss(2, 60);
  start_pattern(2);
  EXPECT_EQ(run_to_end(), 181);
  std::vector<Spawned> shots = of(category_effect, 24);
  ASSERT_EQ(shots.size(), 15u);
  for (int i = 0; i < 15; i++) {
    EXPECT_EQ(shots[i].param, i);
    EXPECT_EQ(shots[i].t, 40 + 10 * i);
  }
  EXPECT_EQ(boss_state.boss2_shot_count, 0);
  // At 35 hit points after pattern 2 the leap comes next: no flash, no dust.
  b.hp = 35;
  log.clear();
  steps(119);
  EXPECT_EQ(boss_state.boss2_next_pattern, 3);
  EXPECT_TRUE(of(category_effect, 3).empty());
  EXPECT_EQ(b.state, 3);
  run_to_end();
  EXPECT_EQ(of(category_effect, 6).size(), 1u);  // only the landing puff at 180
  EXPECT_EQ(of(category_effect, 25).size(), 29u);
}

TEST_F(BossTest, Boss2TrapLineWalksFromTheBossAndResetsItsDrift) {
  GameObject& b = make_boss(2, 10);
  start_pattern(4);
  std::vector<int> script(60, 30);  // a drift of 0 on every step
  script[0] = 0;                    // the first step drifts +30
  script_random(script.data(), 60);
  run_to_end();
  std::vector<Spawned> traps = of(category_effect, 26);
  ASSERT_EQ(traps.size(), 60u);
  EXPECT_FLOAT_EQ(traps[0].left, b.left[0]);
  EXPECT_FLOAT_EQ(traps[0].top, b.top[0] - 2);
  EXPECT_FLOAT_EQ(traps[1].left, b.left[0] - 24);
  EXPECT_FLOAT_EQ(traps[59].top, b.top[0] - 2);
  EXPECT_EQ(boss_state.boss2_drift, 0);
}

TEST_F(BossTest, Boss3TeleportsOnItsScheduleWithTheBoxOfItsPose) {
  GameObject& b = make_boss(3, 10);
  set_anim_row(category_boss, 3, 3, 80, 50, 10, 0, 0, 1.0f);
  b.gravity_factor = 1.0f;
  start_pattern(4);
  step();
  EXPECT_EQ(b.variant, 3);
  EXPECT_FLOAT_EQ(b.gravity_factor, 0.0f);
  struct Move {
    int t;
    float left, top;
  };
  const Move moves[] = {{72, 240, 200}, {144, 240, 612}, {216, 1040, 200}, {628, 1040, 612}};
  for (const Move& m : moves) {
    while (b.timer < m.t - 1) step();
    step();
    EXPECT_FLOAT_EQ(b.left[0], m.left) << m.t;
    EXPECT_FLOAT_EQ(b.top[0], m.top) << m.t;
    EXPECT_FLOAT_EQ(b.right[0], m.left + 80) << m.t;
    EXPECT_FLOAT_EQ(b.bottom[0], m.top + 50) << m.t;
  }
  run_to_end();
  EXPECT_EQ(b.timer, 0);
  EXPECT_FLOAT_EQ(b.gravity_factor, 1.0f);
  std::vector<Spawned> marks = of(category_effect, 33);
  EXPECT_EQ(marks.size(), 17u);
}

TEST_F(BossTest, Boss3PausesNineteenCallsAfterItsThrowWithoutAFlash) {
  GameObject& b = make_boss(3, 10);
  b.prev_state = 2;
  start_pattern(3);
  EXPECT_EQ(run_to_end(), 31);
  EXPECT_EQ(b.timer, 100);
  log.clear();
  steps(18);
  EXPECT_EQ(b.state, 0);
  step();
  EXPECT_EQ(b.state, 4);
  EXPECT_TRUE(of(category_effect, 3).empty());
}

TEST_F(BossTest, Boss4ClosesDelayedShotsRoundThePlayerAndDrawsItsRisersOnce) {
  GameObject& b = make_boss(4, 60);
  place_player(300, 500);
  start_pattern(1);
  run_to_end();
  std::vector<Spawned> shots = of(category_effect, 39);
  ASSERT_EQ(shots.size(), 20u);
  EXPECT_EQ((std::vector<int>{shots[0].t, shots[4].t, shots[5].t, shots[19].t}),
            (std::vector<int>{1, 21, 71, 231}));
  // Each set of five from the player's right over its head to its left.
  const float pl = player_obj().left[0], pt = player_obj().top[0];
  const float round[5][2] = {{200, 0}, {135, -135}, {0, -200}, {-135, -135}, {-200, 0}};
  for (int i = 0; i < 20; i++) {
    EXPECT_EQ(shots[i].variant, i % 5) << "shot " << i;
    EXPECT_FLOAT_EQ(shots[i].left, pl + round[i % 5][0]) << "shot " << i;
    EXPECT_FLOAT_EQ(shots[i].top, pt + round[i % 5][1]) << "shot " << i;
  }
  // None while the player has no hit points.
  log.clear();
  player_obj().hp = 0;
  start_pattern(1);
  run_to_end();
  EXPECT_TRUE(of(category_effect, 39).empty());
  // The risers: r drawn once.
  log.clear();
  const int r = 2;
  script_random(&r, 1);
  start_pattern(3);
  EXPECT_EQ(run_to_end(), 6);
  std::vector<Spawned> risers = of(category_effect, 42);
  ASSERT_EQ(risers.size(), 3u);
  EXPECT_EQ((std::vector<int>{risers[0].param, risers[1].param, risers[2].param}),
            (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(b.variant, 0);
}

TEST_F(BossTest, Boss5AlternatesItsPatternsWhateverItsHitPoints) {
  GameObject& b = make_boss(5, 0);
  b.hp = -3;
  std::vector<int> order;
  for (int i = 0; i < 4; i++) {
    while (b.state == 0) step();
    order.push_back(b.state);
    EXPECT_EQ(b.prev_state, b.state);
    run_to_end();
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1, 2, 1}));
}

TEST_F(BossTest, Boss5BurstsComeInThreesWithASoundOnTheFirst) {
  make_boss(5, 60);
  headless_trace_enable(true);
  start_pattern(2);
  EXPECT_EQ(run_to_end(), 240);
  EXPECT_EQ(of(category_effect, 77).size(), 30u);
  EXPECT_EQ(sounds_played(11), 10);
  EXPECT_EQ(sounds_played(0), 4);
}

TEST_F(BossTest, Boss6RunsItsPhasesAndStopsChoosingWhenBeaten) {
  GameObject& b = make_boss(6, 60);
  play.boss6_phase = 0;
  auto next_pattern = [&] {
    b.timer = 118;
    step();
    const int s = b.state;
    run_to_end();
    return s;
  };
  EXPECT_EQ(next_pattern(), 1);
  EXPECT_EQ(play.boss6_phase, 1);
  EXPECT_EQ(b.prev_state, 0);  // pattern 1 leaves it
  std::vector<Spawned> satellites = of(category_enemy, 81);
  ASSERT_EQ(satellites.size(), 4u);
  EXPECT_EQ(satellites[0].slot, 256);
  EXPECT_EQ(satellites[3].param, 3);
  EXPECT_EQ(play.satellite_angle[2], 180);
  EXPECT_EQ(next_pattern(), 2);
  b.hp = 40;
  EXPECT_EQ(next_pattern(), 3);
  EXPECT_EQ(next_pattern(), 2);
  b.hp = 20;
  EXPECT_EQ(next_pattern(), 4);
  EXPECT_EQ(play.boss6_phase, 2);
  EXPECT_EQ(next_pattern(), 2);
  EXPECT_EQ(next_pattern(), 3);
  b.hp = 0;
  b.timer = 118;
  step();
  EXPECT_EQ(b.state, 0);
}

TEST_F(BossTest, Boss6VolleysGrowWithThePlayersSpreadAndAreCutAtTheEnd) {
  struct Case {
    int spread, shots;
  };
  // n = 8: six volleys of 8; n = 32: volleys overlap and the end cuts the last.
  const Case cases[] = {{0, 48}, {3, 32 * 5 + 25}};
  for (const Case& c : cases) {
    make_boss(6, 60);
    log.clear();
    player_obj().shot_spread = c.spread;
    start_pattern(2);
    EXPECT_EQ(run_to_end(), 301);
    std::vector<Spawned> shots = of(category_enemy, 79);
    ASSERT_EQ(static_cast<int>(shots.size()), c.shots) << c.spread;
    EXPECT_EQ(shots[1].t, 2);
    EXPECT_EQ(shots[0].traces, 0);
    EXPECT_EQ(shots[0].dir, 1 - boss().dir);
  }
}

TEST_F(BossTest, Boss6SummonsGoRoundTheQuartersWithHeightDrawnFirst) {
  make_boss(6, 60);
  boss_state.boss6_quadrant = 0;
  const int script[] = {10, 20, 10, 20, 10, 20, 10, 20};
  script_random(script, 8);
  start_pattern(3);
  steps(80);
  std::vector<Spawned> s = of(category_enemy, 80);
  ASSERT_EQ(s.size(), 4u);
  const float expect[4][2] = {{80, 70}, {660, 70}, {80, 360}, {660, 360}};
  for (int q = 0; q < 4; q++) {
    EXPECT_FLOAT_EQ(s[q].left, expect[q][0]) << q;
    EXPECT_FLOAT_EQ(s[q].top, expect[q][1]) << q;
    EXPECT_EQ(s[q].alpha, 15);
  }
}

// The dash runs at the player, 100 pixels away, keeps its facing and stops
// once 40 pixels past it; the stop's flash lies 65 pixels to the left of the
// boss's centre and 35 above it when it faces left, 5 to the left when it
// faces right.
TEST_F(BossTest, Boss7DashStopsFortyPixelsPastThePlayerAndPausesThirtyOneCalls) {
  struct Case {
    float boss_left, player_cx, away_cx;  // the player 100 px off, then far behind
    float vx;
    int dir;
    float flash_left, flash_top;
  };
  // Centres (1032, 642) and (332, 642).
  const Case cases[] = {{1000, 932, 1500, 12, 0, 967, 607}, {300, 432, 10, -12, 1, 327, 607}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir == 0 ? "facing left" : "facing right");
    log.clear();
    GameObject& b = make_boss(7, 60, c.boss_left);
    place_player(c.player_cx, 642);
    b.dir = c.dir;  // the idle phase before it turned the boss to the player
    b.state = 1;
    b.timer = -1;
    set_pose(b, 2);
    step();
    EXPECT_FLOAT_EQ(b.vx[0], c.vx);
    EXPECT_EQ(b.dir, c.dir);
    place_player(c.away_cx, 642);  // facing stays during the dash
    int t = 0;
    while (b.variant != 3 && t < 100) {
      step();
      t++;
    }
    EXPECT_EQ(t, 11);  // 12 x 12 > 140 first at t = 11
    EXPECT_EQ(b.dir, c.dir);
    EXPECT_FLOAT_EQ(b.vx[0], 0.0f);
    const std::vector<Spawned> stop = of(category_effect, 62);
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_FLOAT_EQ(stop[0].left, c.flash_left);
    EXPECT_FLOAT_EQ(stop[0].top, c.flash_top);
    EXPECT_EQ(stop[0].dir, c.dir);
    EXPECT_EQ(stop[0].alpha, 128);
    EXPECT_EQ(run_to_end(), 31);
  }
}

TEST_F(BossTest, Boss7FadeLastsSixHundredCallsAndStopsTheDust) {
  GameObject& b = make_boss(7, 10);
  start_pattern(4);
  step();
  EXPECT_EQ(b.alpha, 15);
  EXPECT_EQ(play.boss7_fade_timer, 600);
  log.clear();
  // The fade runs on through the marching flashes, held at t 0 to 39, a
  // pattern that raises dust on every tenth frame: none while it fades.
  for (int i = 0; i < 599; i++) {
    b.state = 2;
    b.timer = i % 40 - 1;
    step();
  }
  EXPECT_EQ(b.alpha, 15);
  EXPECT_EQ(of(category_effect, 63).size(), 120u) << "the pattern ran";
  EXPECT_TRUE(of(category_effect, 6).empty());
  // The call in which the fade ends shows the boss again and raises dust.
  b.state = 2;
  b.timer = 9;
  step();
  EXPECT_EQ(b.alpha, 255);
  EXPECT_EQ(play.boss7_fade_timer, 0);
  EXPECT_EQ(times(of(category_effect, 6)), std::vector<int>{10});
}

// ---- bosses 8 to 13 ----

TEST_F(BossTest, Boss8FanAimsItsFirstShotAtThePlayer) {
  struct Case {
    float px, py;
    int angles[7];
  };
  // Boss centre (1032, 642); the first shot's angle is 180 - theta, theta
  // truncated from the aim in degrees (just short of 180 and 90 with the
  // single-precision pi); then 30, 60 and 90 degrees to either side, the
  // nearer pair first, each turned into 0 to 359.
  const Case cases[] = {{500, 642, {1, 31, 331, 61, 301, 91, 271}},
                        {1500, 642, {180, 210, 150, 240, 120, 270, 90}},
                        {1032, 900, {91, 121, 61, 151, 31, 181, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("player at x " + std::to_string(c.px) + ", y " + std::to_string(c.py));
    make_boss(8, 60);
    log.clear();
    place_player(c.px, c.py);
    start_pattern(1);
    step();
    std::vector<Spawned> fan = of(category_effect, 71);
    ASSERT_EQ(fan.size(), 7u);
    for (int i = 0; i < 7; i++) {
      EXPECT_EQ(fan[i].angle, c.angles[i]) << "shot " << i;
      EXPECT_FLOAT_EQ(fan[i].left, 1022) << "shot " << i;
      EXPECT_FLOAT_EQ(fan[i].top, 612) << "shot " << i;
    }
  }
}

TEST_F(BossTest, Boss8FanSoundsThreeTimes) {
  make_boss(8, 60);
  place_player(500, 642);
  headless_trace_enable(true);
  start_pattern(1);
  std::vector<int> at;
  int calls = 0;
  while (calls < 400) {
    headless_trace_clear();
    const int t = boss().timer + 1;
    step();
    calls++;
    for (int i = 0; i < sounds_played(11); i++) at.push_back(t);
    if (boss().state == 0) break;
  }
  EXPECT_EQ(calls, 301);
  EXPECT_EQ(at, (std::vector<int>{0, 90, 180}));
}

// The leap's landing puff at 180 lies 20 pixels to the side the boss faces
// of its centre x 1032, its top 20 below the boss's 612: x 1012 facing left,
// 1052 facing right; beside the walking dust of every tenth call, 15 pixels
// to that side.
TEST_F(BossTest, Boss8LeapEndsWithADustPuffBesideIt) {
  struct Case {
    float px;
    float walk, left;  // the walking puff's left, the landing puff's
  };
  for (const Case& c : {Case{500, 1017, 1012}, Case{1500, 1047, 1052}}) {
    make_boss(8, 60);
    log.clear();
    place_player(c.px, 642);
    start_pattern(4);
    EXPECT_EQ(run_to_end(), 231);
    std::vector<Spawned> at_180;
    for (const Spawned& d : of(category_effect, 6))
      if (d.t == 180) at_180.push_back(d);
    ASSERT_EQ(at_180.size(), 2u) << c.px;
    // The walking puff first, at 30 pixels to the side less 15.
    EXPECT_FLOAT_EQ(at_180[0].left, c.walk) << c.px;
    EXPECT_FLOAT_EQ(at_180[1].left, c.left) << c.px;
    EXPECT_FLOAT_EQ(at_180[1].top, 632) << c.px;
  }
}

TEST_F(BossTest, Boss8PairsAndSpiralThenBothStepsRestart) {
  GameObject& b = make_boss(8, 60);
  play.boss7_fade_timer = 5;
  start_pattern(2);
  EXPECT_EQ(run_to_end(), 301);
  EXPECT_EQ(of(category_effect, 72).size(), 50u);
  // Each pair is two shots back to back.
  EXPECT_EQ(of(category_effect, 72)[0].angle, 0);
  EXPECT_EQ(of(category_effect, 72)[1].angle, 180);
  EXPECT_EQ(of(category_effect, 72)[3].angle, 210);
  std::vector<Spawned> spiral = of(category_effect, 73);
  EXPECT_EQ(spiral.size(), 61u);
  EXPECT_EQ(spiral[1].angle, 344);
  EXPECT_EQ(boss_state.boss8_pair_step, 0);
  EXPECT_EQ(boss_state.boss8_spiral_step, 0);
  EXPECT_TRUE(of(category_effect, 6).empty());  // no dust while boss 7's fade runs
  EXPECT_EQ(b.variant, 0);
  start_pattern(3);
  step();
  ASSERT_EQ(of(category_enemy, 78).size(), 1u);
  EXPECT_EQ(of(category_enemy, 78)[0].angle, 340);
}

TEST_F(BossTest, Boss9KeepsTheFlashPoseForItsStreamAndUsesTwoHeightBands) {
  GameObject& b = make_boss(9, 10);
  b.prev_state = 3;  // pattern 4 next
  b.timer = 58;
  step();
  EXPECT_EQ(b.variant, 1);
  std::vector<int> script(21, 0);
  script_random(script.data(), 21);
  steps(60);
  EXPECT_EQ(b.state, 4);
  run_to_end();
  EXPECT_EQ(b.variant, 1);
  std::vector<Spawned> shots = of(category_effect, 72);
  ASSERT_EQ(shots.size(), 21u);
  EXPECT_FLOAT_EQ(shots[0].left, 1312);
  // The bands alternate: 90 above the centre at t = 0, 40, 80 ..., 180 at
  // t = 20, 60 ...
  for (size_t i = 0; i < shots.size(); i++)
    EXPECT_FLOAT_EQ(shots[i].top, b.cy[0] - (i % 2 == 0 ? 90 : 180)) << "t " << shots[i].t;
  EXPECT_EQ(shots[0].param, 1);
}

TEST_F(BossTest, Boss10ScattersSpokesAndBurstsOnItsSchedule) {
  GameObject& b = make_boss(10, 60);
  std::vector<int> script(43, 1);
  script[0] = 0;
  script_random(script.data(), 43);
  start_pattern(1);
  EXPECT_EQ(run_to_end(), 201);
  std::vector<Spawned> scatter = of(category_effect, 119);
  ASSERT_EQ(scatter.size(), 43u);
  EXPECT_EQ(scatter[0].t, 33);
  EXPECT_EQ(scatter[0].variant, 0);
  EXPECT_EQ(scatter[1].variant, 1);
  EXPECT_EQ(scatter[42].aux, 42);
  EXPECT_EQ(b.variant, 0);
  start_pattern(3);
  run_to_end();
  // The bursts at fixed points of the 1280-wide screen, 240 and 480 in
  // from either side, upper row first, each 40 calls after the last.
  std::vector<Spawned> bursts = of(category_effect, 90);
  ASSERT_EQ(bursts.size(), 8u);
  const float points[8][2] = {{240, 180}, {1040, 180}, {240, 360}, {1040, 360},
                              {480, 180}, {800, 180},  {480, 360}, {800, 360}};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(bursts[i].t, 40 * i) << "burst " << i;
    EXPECT_FLOAT_EQ(bursts[i].left, points[i][0]) << "burst " << i;
    EXPECT_FLOAT_EQ(bursts[i].top, points[i][1]) << "burst " << i;
    EXPECT_EQ(bursts[i].alpha, 0) << "burst " << i;
  }
  start_pattern(4);
  run_to_end();
  std::vector<Spawned> spokes = of(category_effect, 88);
  ASSERT_EQ(spokes.size(), 72u);
  EXPECT_EQ((std::vector<int>{spokes[12].t, spokes[12].variant, spokes[12].param}),
            (std::vector<int>{20, 1, 12}));
  EXPECT_EQ(spokes[71].param, 23);
  // Every spoke member starts unseen at the corner; its own routine places
  // it on its spoke.
  for (size_t i = 0; i < spokes.size(); i++) {
    EXPECT_EQ(spokes[i].variant, i % 24 < 12 ? 0 : 1) << "spoke " << i;
    EXPECT_EQ(spokes[i].param, static_cast<int>(i % 24)) << "spoke " << i;
    EXPECT_FLOAT_EQ(spokes[i].left, 0) << "spoke " << i;
    EXPECT_FLOAT_EQ(spokes[i].top, 0) << "spoke " << i;
    EXPECT_EQ(spokes[i].alpha, 0) << "spoke " << i;
  }
}

TEST_F(BossTest, Boss11AnswersEveryFrameItsHitPointsChanged) {
  GameObject& b = make_boss(11, 60);
  b.dir = 1;  // it keeps the facing it has through this pattern
  headless_trace_enable(true);
  start_pattern(1);
  step();  // t = 0: nothing to compare with
  const int hps[] = {60, 58, 58, 57, 0};
  for (int hp : hps) {
    b.hp = hp;
    step();
  }
  EXPECT_EQ(times(of(category_effect, 107)), (std::vector<int>{2, 4}));
  // Each answer comes from 20 left of its box's corner, facing its way,
  // with a sound.
  for (const Spawned& e : of(category_effect, 107)) {
    EXPECT_FLOAT_EQ(e.left, 980);
    EXPECT_FLOAT_EQ(e.top, 612);
    EXPECT_EQ(e.dir, 1);
  }
  EXPECT_EQ(sounds_played(11), 2);
  b.hp = 60;
  run_to_end();
  EXPECT_EQ(b.timer, 0);
  // A hit taken between two of these patterns is not answered when the
  // next one starts: only a change while it runs is.
  log.clear();
  b.hp = 52;
  start_pattern(1);
  steps(3);
  b.hp = 51;
  step();
  EXPECT_EQ(times(of(category_effect, 107)), (std::vector<int>{3}));
}

TEST_F(BossTest, Boss12FirstPatternLastsLongerWithEachHoverLevel) {
  struct Case {
    int h, end, pairs;
  };
  const Case cases[] = {{0, 79, 12}, {1, 117, 19}, {2, 155, 25}, {3, 193, 31}};
  for (const Case& c : cases) {
    make_boss(12, 60);
    log.clear();
    player.hover_level = static_cast<int8_t>(c.h);
    start_pattern(1);
    EXPECT_EQ(run_to_end() - 1, c.end) << c.h;
    EXPECT_EQ(static_cast<int>(of(category_effect, 115).size()), 2 * c.pairs) << c.h;
  }
}

TEST_F(BossTest, Boss12GlidesToTheOtherHalfAndRestoresGravity) {
  GameObject& b = make_boss(12, 60);
  start_pattern(3);
  steps(21);
  EXPECT_FLOAT_EQ(b.vx[0], 4.0f);  // right half: x -= 4 moves it left
  EXPECT_FLOAT_EQ(b.gravity_factor, 0.0f);
  run_to_end();
  EXPECT_FLOAT_EQ(b.vx[0], 0.0f);
  EXPECT_FLOAT_EQ(b.gravity_factor, 1.0f);
  EXPECT_EQ(of(category_effect, 116).size(), 5u * 200u);
}

TEST_F(BossTest, Boss13SineStepRunsOnceMoreAfterEachEnd) {
  GameObject& b = make_boss(13, 60);
  struct Case {
    int pattern;
    float vy;
  };
  boss_state.boss13_rise = 0;
  const int rise = 2;
  for (const Case& c : {Case{1, -2.8f}, Case{2, -5.6f}, Case{3, -8.0f}, Case{4, -8.0f}}) {
    if (c.pattern == 2) script_random(&rise, 1);
    start_pattern(c.pattern);
    run_to_end();
    EXPECT_NEAR(b.vy[0], c.vy, 1e-4) << c.pattern;
    EXPECT_FLOAT_EQ(b.vx[0], 0.0f);
  }
  EXPECT_EQ(boss_state.boss13_rise, 2);
  EXPECT_EQ(scripted_random_left(), 0);
}

TEST_F(BossTest, Boss13FansFillTheReservedSlotsButNeverThePlayers) {
  make_boss(13, 60);
  player_obj().category = category_free;  // the player has died
  player_obj().hp = 0;
  start_pattern(2);
  steps(32);  // t = 31: the first fan
  std::vector<Spawned> fan = of(category_effect, 114);
  ASSERT_EQ(fan.size(), 7u);
  EXPECT_EQ(fan[0].slot, 1);
  EXPECT_EQ(fan[6].slot, 7);
  for (const Spawned& s : log) EXPECT_NE(s.slot, 0);
  // Four shots up to 30 degrees one way and three down to 330 the other.
  std::vector<int> angles;
  for (const Spawned& s : fan) angles.push_back(s.angle);
  EXPECT_EQ(angles, (std::vector<int>{0, 10, 20, 30, 330, 340, 350}));
}

// ---- the final boss ----

TEST_F(BossTest, FinalFansAimOncePerSeriesAndForgetTheAimAtTheEnd) {
  GameObject& b = make_boss(14, 60);
  boss_state.final_aim_angle[0] = 1.0;  // left over from a fight cut short
  auto degrees = [](double dy, double dx) {
    return deg_index(static_cast<int>(std::atan2(dy, dx) * 180.0 / 3.1415927410125732));
  };
  place_player(500, 500);
  start_pattern(1);
  steps(151);  // t = 150: the first volley of series 0
  const float cy = b.cy[0];
  EXPECT_EQ(boss_state.final_aim_angle[0], std::atan2(double{500.0f - cy}, 532.0));
  place_player(1032, 100);
  run_to_end();
  std::vector<Spawned> shots = of(category_effect, 117);
  ASSERT_EQ(shots.size(), 600u);
  // Series 0 keeps the aim of its first volley; series 1 aims anew.
  EXPECT_EQ(shots[0].angle, degrees(double{500.0f - cy}, 532.0));
  EXPECT_EQ(shots[20 * 9].angle, shots[0].angle);
  EXPECT_EQ(shots[20 * 9].param, 9);
  EXPECT_EQ(shots[200].angle, degrees(double{100.0f - cy}, 0.0));
  EXPECT_EQ(shots[200].angle, 271);  // just short of straight up
  for (double a : boss_state.final_aim_angle) EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b.variant, 0);
}

TEST_F(BossTest, FinalMortarsFollowTheRecordedPositions) {
  GameObject& b = make_boss(14, 60);
  for (int k = 0; k < 8; k++) play.mortar_target_x[k] = 100 + 50 * k;
  start_pattern(2);
  EXPECT_EQ(run_to_end(), 1206);
  std::vector<Spawned> m = of(category_effect, 118);
  ASSERT_EQ(m.size(), 9u);
  EXPECT_FLOAT_EQ(m[0].left, b.cx[0] - 32);
  for (int k = 1; k <= 8; k++) {
    EXPECT_EQ(m[k].t, 150 * k);
    EXPECT_EQ(m[k].param, k);
    EXPECT_FLOAT_EQ(m[k].left, play.mortar_target_x[k - 1] - 30.0f);
  }
}

TEST_F(BossTest, FinalLeapSpreadsPillarsFromTheMiddle) {
  make_boss(14, 30);
  start_pattern(3);
  run_to_end();
  std::vector<Spawned> p = of(category_effect, 63);
  ASSERT_EQ(p.size(), 16u);
  EXPECT_FLOAT_EQ(p[0].left, 620 + 80);
  EXPECT_FLOAT_EQ(p[1].left, 620 - 80);
  EXPECT_FLOAT_EQ(p[15].left, 620 - 780);
  EXPECT_EQ(p[0].variant, 1);
  EXPECT_EQ(of(category_enemy, 78).size(), 6u);
}

// ---- what each remaining pattern puts on the screen ----

TEST_F(BossTest, Boss1LaserKeepsThePoseItHadUntilTheBeamFires) {
  // At 10 hit points after pattern 3 the laser comes next; the charge flash
  // at t = 59 left pose 1, which the laser keeps until its beam.
  GameObject& b = make_boss(1, 10);
  b.prev_state = 3;
  steps(118);  // t = 118
  ASSERT_EQ(b.variant, 1);
  ASSERT_EQ(b.state, 0);
  b.anim_tick = 7;  // the drawing ran the flash pose on
  b.anim_frame = 2;
  step();  // t = 119: the choice
  ASSERT_EQ(b.state, 4);
  EXPECT_EQ(b.variant, 1);
  EXPECT_EQ(b.anim_tick, 7) << "the animation is not restarted";
  EXPECT_EQ(b.anim_frame, 2);
  steps(159);  // t = 159: the far end is fixed, still the old pose
  EXPECT_EQ(b.variant, 1);
  step();  // t = 160: the beam
  EXPECT_EQ(b.variant, 2);
  EXPECT_EQ(b.anim_tick, 0);

  // Every other pattern takes pose 2 at the choice: after the laser, the
  // volley (pattern 1).
  run_to_end();
  steps(119);
  ASSERT_EQ(b.state, 1);
  EXPECT_EQ(b.variant, 2);
  EXPECT_EQ(b.anim_tick, 0);
}

// One row per kind of object a pattern sends out, the pattern started as a
// fight starts it: a whole idle phase, then the choice (hit points and the
// last pattern set so that it picks the row's pattern), whose call runs the
// pattern's t = 0. The boss has its box at (300, 612) to (364, 672), so its
// centre is (332, 642), in the left half of the screen (rows whose last
// column says so put it at 916, centre 948, in the right half). Each row runs
// twice: with the player to its right, centred on (1000, 612), so that it
// faces right (dir 1), and mirrored, with the player to its left, centred on
// (100, 612), so that it faces left; the mirrored expectations are the
// row's mirror column (empty: the same on both sides). Checked on both runs: when the pattern ends, the objects of one
// kind it sends out (when, and where the first and the last appear), every
// pose the pattern takes (a row restarted counts, so a pose set on every frame
// shows), every sound with its frame, how the boss leaps or hangs, and the
// timer from which the idle phase after it counts.
TEST_F(BossTest, EachPatternSendsItsObjectsOnItsSchedule) {
  struct Speed {
    int t;
    float vx, vy;  // NAN: not checked
  };
  struct PoseAt {
    int t, variant;
    bool operator==(const PoseAt& o) const { return t == o.t && variant == o.variant; }
  };
  struct SoundAt {
    int t, n;
    bool operator==(const SoundAt& o) const { return t == o.t && n == o.n; }
    bool operator<(const SoundAt& o) const { return t != o.t ? t < o.t : n < o.n; }
  };
  // With the player on the boss's left: what differs (-2 or NAN: the same).
  struct Mirror {
    int dir = -2, variant = -2, angle = -2;
    float left = NAN, top = NAN, last_left = NAN, last_top = NAN;
  };
  struct Case {
    const char* name;
    int kind, pattern, length;  // the t at which the pattern ends
    int category, spawn;        // what it sends out
    std::vector<int> at;        // t of each object sent out, one entry each
    float left, top;            // where the first appears
    int dir, variant, alpha, traces;  // of the first; -1: not checked
    int sound, sounds;                // the sound and how often it plays
    std::vector<int> params = {};     // of the first objects sent out
    std::vector<int> random = {};     // the random source's first results
    std::vector<Speed> speeds = {};   // the boss's speed after the call at t
    float last_left = NAN, last_top = NAN;  // where the last appears
    std::vector<PoseAt> poses = {};   // every pose taken, from the choice on
    std::vector<SoundAt> heard = {};  // every sound played, from the choice on
    int angle = -1;                   // of the first, in degrees; -1: not checked
    Mirror mirrored = {};
    int idle_from = 0;                // the timer the end leaves
    float boss_left = 300;            // where the boss's box begins
    std::vector<int> variants = {};   // of the first objects sent out
    double scale = 1.0;               // of the first
  };
  auto every = [](int from, int to, int step, int times = 1) {
    std::vector<int> v;
    for (int t = from; t <= to; t += step)
      for (int i = 0; i < times; i++) v.push_back(t);
    return v;
  };
  auto cat = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Sound n at each of the frames.
  auto heard = [](int n, const std::vector<int>& ts) {
    std::vector<SoundAt> v;
    for (int t : ts) v.push_back({t, n});
    return v;
  };
  auto both = [](std::vector<SoundAt> a, const std::vector<SoundAt>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const float no = NAN;
  const int E = category_effect, N = category_enemy;
  const std::vector<int> boss3_jumps = {0,   72,  144, 216, 267, 318, 369, 420, 447,
                                        474, 501, 528, 548, 568, 588, 608, 628};
  const std::vector<int> boss4_shots = {1,   6,   11,  16,  21,  71,  76,  81,  86,  91,
                                        141, 146, 151, 156, 161, 211, 216, 221, 226, 231};
  const std::vector<int> boss5_bursts = {0, 20, 40, 65, 80, 110, 140, 155, 210, 225};
  std::vector<int> boss5_burst_shots;
  for (int b : boss5_bursts) boss5_burst_shots = cat(boss5_burst_shots, {b, b + 1, b + 2});
  std::vector<int> boss6_volleys;
  for (int v = 0; v < 6; v++) boss6_volleys = cat(boss6_volleys, every(50 * v, 50 * v + 14, 2));
  const std::vector<int> sine_shots = {15, 17, 19, 45, 47, 49, 75, 77, 79, 105, 107, 109, 135, 137, 139};
  const std::vector<PoseAt> boss2_leap_poses = {{0, 3}, {180, 6}, {230, 0}};
  const auto boss2_leap_heard = both(heard(0, {0}), heard(11, every(61, 89, 1)));
  const std::vector<PoseAt> boss5_leap_poses = {{40, 1}, {90, 2}, {250, 0}};
  const auto boss5_leap_heard = both(heard(0, {0}), heard(21, {100}));
  const auto boss5_burst_heard = both(heard(11, boss5_bursts), heard(0, {1, 70, 161, 230}));
  const auto boss8_spiral_heard = heard(11, every(0, 300, 5));
  const auto boss8_leap_heard = both(both(heard(0, {0}), heard(11, every(65, 105, 5))), heard(21, every(65, 105, 5)));
  const std::vector<int> final_volleys = cat(cat(every(150, 177, 3), every(210, 237, 3)), every(270, 297, 3));
  const auto final_fan_heard = both(heard(0, {0}), heard(11, final_volleys));
  const auto final_leap_heard = both(both(heard(0, {0}), heard(11, every(154, 189, 5))), heard(11, {159, 249}));
  const Case cases[] = {
      {"boss 1 volley", 1, 1, 120, E, 18, {1, 26, 51, 76}, 300, 606, 1, -1, -1, -1, 11, 4, {}, {}, {}, no, no,
       {{0, 2}, {120, 0}}, heard(11, {1, 26, 51, 76}), -1, {.dir = 0}},
      {"boss 1 volley and hops", 1, 2, 120, E, 18, {1, 26, 51, 76}, 300, 606, 1, -1, -1, -1, 0, 2, {}, {},
       {{1, no, -10}, {51, no, -10}}, no, no, {{0, 2}, {120, 0}},
       both(heard(11, {1, 26, 51, 76}), heard(0, {1, 51})), -1, {.dir = 0}},
      // The rain: its direction is drawn, so it does not follow the facing.
      {"boss 1 rain", 1, 3, 160, N, 9, every(81, 159, 1), 500, 98, 1, -1, -1, -1, 11, 79, {}, {1, 500},
       {{0, no, -17}, {36, no, 0}, {159, no, 0}}, no, no, {{0, 4}, {140, 1}, {160, 0}},
       both(heard(0, {0}), heard(11, every(81, 159, 1)))},
      // The laser keeps the flash's pose until its beam, and raises no dust.
      {"boss 1 laser", 1, 4, 320, E, 6, {}, 0, 0, -1, -1, -1, -1, 13, 1, {}, {}, {}, no, no,
       {{160, 2}, {320, 0}}, both(heard(12, {0}), heard(13, {160}))},
      {"boss 2 short stream", 2, 1, 60, E, 23, every(36, 60, 6), 300, 624, 1, -1, -1, -1, 11, 5, {1, 0}, {1, 0}, {},
       no, no, {{0, 2}, {60, 0}}, heard(11, every(36, 60, 6)), -1, {.dir = 0}},
      {"boss 2 counted stream", 2, 2, 180, E, 24, every(40, 180, 10), 300, 612, 1, -1, -1, -1, 11, 15, {0, 1, 2},
       {}, {}, no, no, {{0, 2}, {180, 0}}, heard(11, every(40, 180, 10)), -1, {.dir = 0}},
      {"boss 2 leap and shells", 2, 3, 230, E, 25, every(61, 89, 1), 300, 612, -1, -1, -1, -1, 11, 29, {}, {},
       {{0, no, -17}, {36, no, 0}}, no, no, boss2_leap_poses, boss2_leap_heard},
      {"boss 2 leap flash", 2, 3, 230, E, 3, {35}, 332, 637, -1, -1, 128, -1, 0, 1, {}, {}, {}, no, no,
       boss2_leap_poses, boss2_leap_heard},
      // No walking dust before or during the leap: only the landing puff.
      {"boss 2 landing puff", 2, 3, 230, E, 6, {180}, 352, 632, -1, -1, 256, -1, 0, 1, {}, {}, {}, no, no,
       boss2_leap_poses, boss2_leap_heard, -1, {.left = 312}, 0, 300, {}, 0.0},
      {"boss 2 trap line", 2, 4, 160, E, 26, every(0, 118, 2), 300, 580, -1, -1, -1, -1, 9, 60, {}, {30}, {}, no,
       no, {{0, 2}, {160, 0}}, heard(9, every(0, 118, 2))},
      {"boss 3 row of droppers", 3, 1, 50, N, 29, every(0, 50, 2), 110, 200, -1, -1, -1, -1, 11, 26, {}, {}, {},
       1110, 200, {{0, 2}, {50, 0}}, heard(11, every(0, 50, 2))},
      {"boss 3 dashers", 3, 2, 97, N, 38, every(0, 96, 12), 300, 612, 1, -1, -1, -1, 21, 9,
       {0, 1, 2, 3, 4, 6, 7, 8, 9}, {}, {}, no, no, {{0, 2}, {97, 0}}, heard(21, every(0, 96, 12)), -1,
       {.dir = 0}},
      {"boss 3 throw", 3, 3, 30, E, 31, {2}, 300, 612, 1, -1, -1, -1, 11, 1, {}, {}, {}, no, no,
       {{0, 2}, {30, 0}}, heard(11, {2}), -1, {.dir = 0}, 100},
      // The first mark shows the side it faces; the moves up to t 318
      // restart its pose.
      {"boss 3 teleports", 3, 4, 629, E, 33, boss3_jumps, 300, 612, -1, 2, -1, -1, 11, 17, {}, {}, {}, 1040, 612,
       {{0, 3}, {72, 3}, {144, 3}, {216, 3}, {267, 3}, {318, 3}, {629, 0}}, heard(11, boss3_jumps), -1,
       {.variant = 0}},
      // Round the player's box (980, 580) to (1020, 644), or (80, 580) on
      // the left, from its right over the top to its left.
      {"boss 4 delayed shots", 4, 1, 240, E, 39, boss4_shots, 1180, 580, -1, 0, -1, -1, 11, 20, {}, {}, {}, 780,
       580, {{0, 2}, {240, 0}}, heard(11, boss4_shots), -1, {.left = 280, .last_left = -120}},
      {"boss 4 hoppers", 4, 2, 120, E, 41, {0, 40, 80, 120}, 268, 612, -1, -1, -1, -1, 11, 4, {}, {}, {}, no, no,
       {{0, 2}, {120, 0}}, heard(11, {0, 40, 80, 120})},
      {"boss 4 risers", 4, 3, 5, E, 42, {0, 0, 0}, 300, 612, -1, -1, -1, -1, 21, 1, {3, 4, 5}, {1}, {}, no, no,
       {{0, 2}, {5, 0}}, heard(21, {0})},
      // The draw goes up to 2: the third set of three is the last.
      {"boss 4 risers, the last set", 4, 3, 5, E, 42, {0, 0, 0}, 300, 612, -1, -1, -1, -1, 21, 1, {6, 7, 8}, {9},
       {}, no, no, {{0, 2}, {5, 0}}, heard(21, {0})},
      {"boss 4 summon", 4, 4, 1, N, 46, {0}, 300, 612, -1, -1, -1, -1, 21, 1, {}, {}, {}, no, no,
       {{0, 2}, {1, 0}}, heard(21, {0})},
      {"boss 5 leap and sliding shots", 5, 1, 250, E, 75, every(100, 180, 10), 326, 636, -1, -1, -1, -1, 21, 1,
       {}, {}, {{0, no, -17}, {36, no, 0}, {200, no, 0}}, no, no, boss5_leap_poses, boss5_leap_heard},
      {"boss 5 leap flash", 5, 1, 250, E, 3, {40}, 317, 627, -1, -1, 128, -1, 21, 1, {}, {}, {}, no, no,
       boss5_leap_poses, boss5_leap_heard, -1, {.left = 347}},
      {"boss 5 leap dust", 5, 1, 250, E, 6, every(100, 180, 10), 347, 627, -1, -1, 256, -1, 21, 1, {}, {}, {}, no,
       no, boss5_leap_poses, boss5_leap_heard, -1, {.left = 317}, 0, 300, {}, 0.0},
      {"boss 5 bursts", 5, 2, 239, E, 77, boss5_burst_shots, 332, 582, 1, -1, -1, -1, 11, 10, {}, {},
       {{1, no, -15}, {70, no, -15}, {161, no, -15}, {230, no, -15}}, no, no, {{0, 2}, {239, 0}},
       boss5_burst_heard, -1, {.dir = 0}, 0, 300, {}, 0.0},
      {"boss 5 burst dust", 5, 2, 239, E, 6, every(10, 230, 10), 347, 627, -1, -1, 256, -1, 11, 10, {}, {}, {}, no,
       no, {{0, 2}, {239, 0}}, boss5_burst_heard, -1, {.left = 317}, 0, 300, {}, 0.0},
      {"boss 6 satellites", 6, 1, 60, N, 81, {0, 0, 0, 0}, 332, 642, -1, -1, -1, -1, -1, 0, {0, 1, 2, 3}, {}, {},
       no, no, {{60, 0}}, {}},
      // Aimed at the player: trunc(-2.57) and trunc(-172.63) degrees, the
      // facing passed reversed.
      {"boss 6 volleys", 6, 2, 300, N, 79, boss6_volleys, 318, 628, 0, -1, -1, 0, 11, 6, {}, {}, {{50, no, -20}},
       no, no, {{0, 2}, {300, 0}}, both(heard(11, every(0, 250, 50)), heard(0, {50})), 358,
       {.dir = 1, .angle = 188}},
      {"boss 6 quarter summons", 6, 3, 300, N, 80, every(19, 299, 20), 80, 70, -1, -1, 15, 0, -1, 0, {}, {10, 20},
       {}, no, no, {{300, 0}}, {}},
      {"boss 6 swingers", 6, 4, 100, N, 57, {9, 19, 29, 39}, 99, 200, -1, -1, -1, -1, -1, 0, {}, {}, {}, 999, 200,
       {{100, 0}}, {}},
      {"boss 6 last summons", 6, 4, 100, N, 80, every(19, 99, 20), 80, 70, -1, -1, 15, 1, -1, 0, {}, {10, 20}, {},
       no, no, {{100, 0}}, {}},
      {"boss 7 marching flashes", 7, 2, 40, E, 63, every(0, 40, 5), 332, 642, -1, -1, -1, -1, 11, 9, {}, {}, {},
       1132, 642, {{0, 3}, {40, 0}}, heard(11, every(0, 40, 5)), -1, {.last_left = -468}},
      {"boss 7 edge attack", 7, 3, 160, E, 64, every(0, 160, 4), 1280, 500, 1, -1, 128, -1, 21, 41, {}, {100}, {},
       no, no, {{0, 3}, {160, 0}}, heard(21, every(0, 160, 4)), -1, {.dir = 0, .left = -24}, 58},
      {"boss 7 fade", 7, 4, 1, E, 6, {}, 0, 0, -1, -1, -1, -1, 6, 1, {}, {}, {}, no, no, {{1, 0}}, heard(6, {0})},
      // The first shot of the fan at the player: 180 - trunc(-2.57) and
      // 180 - trunc(-172.63) degrees.
      {"boss 8 fan", 8, 1, 300, E, 71, {0, 0, 0, 0, 0, 0, 0}, 322, 612, 0, 0, -1, -1, 11, 3, {}, {}, {}, no, no,
       {{0, 2}, {300, 0}}, heard(11, {0, 90, 180}), 182, {.angle = 352}},
      {"boss 8 pairs", 8, 2, 300, E, 72, every(0, 144, 6, 2), 308, 618, 1, -1, 192, -1, 11, 61, {}, {}, {}, no, no,
       {{0, 3}, {300, 0}}, boss8_spiral_heard, 0, {.dir = 0}},
      {"boss 8 spiral", 8, 2, 300, E, 73, every(0, 300, 5), 330, 640, 1, -1, -1, -1, 11, 61, {}, {}, {}, no, no,
       {{0, 3}, {300, 0}}, boss8_spiral_heard, 0, {.dir = 0}},
      {"boss 8 fader", 8, 3, 40, N, 78, {0}, 308, 618, 1, -1, 192, -1, 11, 1, {}, {}, {}, no, no,
       {{0, 3}, {40, 0}}, heard(11, {0}), 340, {.dir = 0}},
      {"boss 8 leap and swarm", 8, 4, 230, N, 73, every(65, 105, 5), 302, 612, -1, -1, -1, -1, 21, 9, {1, 1}, {},
       {{0, no, -17}, {36, no, 0}, {200, no, 0}}, no, no, {{0, 3}, {230, 0}}, boss8_leap_heard},
      {"boss 8 leap flash", 8, 4, 230, E, 3, {35}, 332, 637, -1, -1, 128, -1, 21, 9, {}, {}, {}, no, no,
       {{0, 3}, {230, 0}}, boss8_leap_heard},
      {"boss 9 trail makers", 9, 1, 120, N, 89, {1, 41, 81}, 1000, 672, -1, -1, -1, -1, 12, 3, {}, {}, {}, no, no,
       {{0, 0}}, heard(12, {1, 41, 81}), -1, {.left = 100}},
      {"boss 9 swoopers", 9, 2, 120, N, 86, every(30, 100, 10), 300, 626, 1, -1, -1, -1, 21, 8, {}, {},
       {{0, no, -17}, {35, no, -5}, {115, no, -5}}, no, no, {{0, 0}}, heard(21, every(30, 100, 10)), -1,
       {.dir = 0}},
      {"boss 9 updraft", 9, 3, 240, E, 85, {0}, 88, 56, -1, -1, -1, -1, 12, 4, {}, {}, {}, no, no, {{0, 0}},
       heard(12, {1, 61, 121, 181})},
      {"boss 9 stream", 9, 4, 480, E, 72, every(0, 400, 20), 1312, 552, -1, -1, -1, -1, 11, 21, {1}, {0}, {}, no,
       no, {}, heard(11, every(0, 400, 20))},
      {"boss 10 scatter", 10, 1, 200, E, 119, every(33, 159, 3), 316, 626, -1, -1, -1, -1, 21, 43, {}, {},
       {{0, no, -20}, {13, no, 0}, {199, no, 0}}, no, no, {{200, 0}}, heard(21, every(33, 159, 3))},
      // Three jumpers a time: the first in its own pose, the other two in
      // the second, each with its own param.
      {"boss 10 aimed jumpers", 10, 2, 120, E, 89, every(15, 95, 40, 3), 332, 642, -1, 0, -1, -1, 11, 3,
       {0, 1, 2, 0}, {}, {}, no, no, {{120, 0}}, heard(11, {1, 41, 81}), -1, {}, 0, 300, {0, 1, 1, 0, 1, 1}},
      {"boss 10 cluster rings", 10, 2, 120, E, 71, every(1, 81, 40, 12), 332, 642, -1, 3, -1, -1, 11, 3, {}, {},
       {}, no, no, {{120, 0}}, heard(11, {1, 41, 81})},
      {"boss 10 bursts", 10, 3, 640, E, 90, every(0, 280, 40), 240, 180, -1, -1, 0, -1, -1, 0, {}, {}, {}, 800,
       360, {{640, 0}}, {}},
      {"boss 10 spokes", 10, 4, 120, E, 88, every(0, 100, 20, 12), 0, 0, -1, 0, 0, -1, 11, 6,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}, no, no, {{120, 0}}, heard(11, every(0, 100, 20))},
      {"boss 11 counter unhit", 11, 1, 120, E, 107, {}, 0, 0, -1, -1, -1, -1, 11, 0, {}, {}, {}, no, no, {}, {}},
      {"boss 11 chains", 11, 2, 240, E, 106, every(30, 30, 1, 36), 332, 642, -1, -1, -1, -1, 11, 1, {0, 1, 2, 3},
       {}, {{0, no, -18}, {30, no, 0}, {100, no, 0}, {180, no, 0}, {181, no, 0.5f}}, no, no, {}, heard(11, {30})},
      {"boss 11 path shots", 11, 3, 240, E, 105, every(1, 159, 2), 332, 656, -1, -1, -1, -1, 11, 8,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, {}, {}, no, no, {},
       heard(11, every(1, 141, 20))},
      {"boss 11 companion", 11, 4, 10, N, 107, {0}, 228, 612, -1, -1, -1, -1, 16, 1, {}, {}, {}, no, no, {},
       heard(16, {0})},
      // Each pair: 24 below the boss's top, then 4 below.
      {"boss 12 pairs", 12, 1, 79, E, 115, every(2, 35, 3, 2), 318, 636, 1, -1, -1, -1, 11, 12, {}, {}, {}, 318, 616,
       {}, heard(11, every(2, 35, 3)), -1, {.dir = 0}},
      {"boss 12 flyers", 12, 2, 420, N, 127, every(39, 239, 40), 318, 628, 1, 1, -1, -1, 21, 6, {0, 0}, {}, {}, no,
       no, {}, heard(21, every(39, 239, 40)), -1, {.dir = 0}},
      {"boss 12 aimed shots", 12, 2, 420, E, 1, {119, 239}, 328, 638, -1, -1, -1, -1, 21, 6, {8, 8}, {}, {}, no, no,
       {}, heard(21, every(39, 239, 40))},
      // The glide keeps the facing it had when it began.
      {"boss 12 glide", 12, 3, 620, E, 116, every(21, 618, 3, 5), 326, 636, 1, -1, -1, -1, 11, 200,
       {0, 1, 2, 3, 4, 0}, {}, {{0, no, -6}, {20, -4, 0}, {619, -4, 0}}, no, no, {},
       heard(11, every(21, 618, 3)), -1, {.dir = 0}},
      {"boss 12 orbiters", 12, 4, 20, N, 127, {1, 1, 1, 1}, 278, 628, -1, 1, -1, -1, 16, 1, {1, 3, 2, 4}, {}, {},
       no, no, {}, heard(16, {1})},
      {"boss 13 shots on a sine", 13, 1, 155, E, 111, sine_shots, 344, 612, 1, -1, -1, -1, 11, 15, {}, {},
       {{0, -5, -2.8f}}, no, no, {}, heard(11, sine_shots), -1, {.dir = 0, .left = 304}},
      {"boss 13 shots on a sine from the right", 13, 1, 155, E, 111, sine_shots, 960, 612, 1, -1, -1, -1, 11, 15, {},
       {}, {{0, 5, -2.8f}}, no, no, {}, heard(11, sine_shots), -1, {.dir = 0, .left = 920}, 0, 916},
      {"boss 13 fans", 13, 2, 240, E, 114, every(31, 238, 3, 7), 330, 642, 1, -1, -1, -1, 11, 70, {}, {1},
       {{0, no, -2.8f}, {30, no, 0}}, no, no, {}, heard(11, every(31, 238, 3)), 0, {.dir = 0}},
      {"boss 13 droppers", 13, 3, 520, N, 121, every(96, 384, 16), 88, -30, -1, -1, -1, -1, 11, 19, {}, {},
       {{60, no, 0}}, 1240, -30, {}, heard(11, every(96, 384, 16))},
      // From the right half of the screen (centre 948) the other way.
      {"boss 13 droppers from the right", 13, 3, 520, N, 121, every(96, 384, 16), 1160, -30, -1, -1, -1, -1, 11, 19,
       {}, {}, {{60, no, 0}}, 8, -30, {}, heard(11, every(96, 384, 16)), -1, {}, 0, 916},
      {"boss 13 triggers", 13, 4, 320, E, 113, every(96, 240, 12), 326, 638, 1, -1, -1, -1, 21, 13, {}, {},
       {{0, no, -8}, {5, no, -12}, {10, no, -8}, {60, no, 0}, {319, no, 0}}, no, no, {},
       heard(21, every(96, 240, 12)), -1, {.dir = 0}},
      // Four fans of five at right angles, the first shot of each volley at
      // the player: trunc(-177.43) and trunc(-7.37) degrees; each volley of a
      // series one step faster (its param) than the one before.
      {"final boss fans", 14, 1, 390, E, 117,
       cat(cat(every(150, 177, 3, 20), every(210, 237, 3, 20)), every(270, 297, 3, 20)), 300, 612, -1, -1, -1,
       -1, 11, 30, cat(std::vector<int>(20, 0), std::vector<int>(20, 1)), {}, {{0, no, -17}, {36, no, 0}, {389, no, 0}}, no, no, {{390, 0}}, final_fan_heard, 183,
       {.angle = 353}},
      {"final boss fans' flash", 14, 1, 390, E, 3, {35}, 332, 637, -1, -1, 128, -1, 11, 30, {}, {}, {}, no, no,
       {{390, 0}}, final_fan_heard},
      {"final boss fans' dust", 14, 1, 390, E, 6, {150}, 352, 612, -1, -1, 256, -1, 11, 30, {}, {}, {}, no, no,
       {{390, 0}}, final_fan_heard, -1, {.left = 312}, 0, 300, {}, 0.0},
      {"final boss mortars", 14, 2, 1205, E, 118, cat({0}, every(150, 1200, 150)), 300, 608, -1, -1, -1, -1, -1, 0,
       {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, no, no, {}, {}},
      // Pillars from the middle (620) out, 80 to 780 pixels to either side.
      {"final boss pillars", 14, 3, 390, E, 63, every(154, 189, 5, 2), 700, 612, -1, 1, -1, -1, 11, 10, {}, {},
       {{0, no, -17}, {36, no, 0}}, -160, 612, {{390, 0}}, final_leap_heard},
      {"final boss faders", 14, 3, 390, N, 78, {159, 159, 159, 249, 249, 249}, 308, 618, -1, 1, -1, -1, 11, 10, {},
       {}, {}, no, no, {{390, 0}}, final_leap_heard, 183, {.angle = 353}},
      {"final boss leap dust", 14, 3, 390, E, 6, {150}, 352, 632, -1, -1, 256, -1, 11, 10, {}, {}, {}, no, no,
       {{390, 0}}, final_leap_heard, -1, {.left = 312}, 0, 300, {}, 0.0},
      // The ring turns 6 degrees a frame: the last at 354 degrees, 200
      // pixels from (976, 588), or from (76, 588) on the left.
      {"final boss ring", 14, 4, 300, E, 26, every(0, 239, 1), 1176, 588, -1, -1, -1, -1, 9, 240, {1}, {}, {},
       1174.904f, 567.094f, {}, heard(9, every(0, 239, 1)), -1, {.left = 276, .last_left = 274.904f}},
  };
  // The hit points and the last pattern with which the choice picks pattern
  // 1, 2, 3 or 4 (boss 6 by its phase: 0 for pattern 1, else 1).
  const int choice_hp[4] = {60, 60, 35, 10};
  const int choice_prev[4] = {2, 0, 2, 3};
  headless_trace_enable(true);
  for (const Case& c : cases) {
    for (int side = 0; side < 2; side++) {
      const bool mirrored = side == 1;
      SCOPED_TRACE(std::string(c.name) + (mirrored ? ", the player on the left" : ", the player on the right"));
      const Mirror& m = c.mirrored;
      auto pick = [&](int right, int left) { return mirrored && left != -2 ? left : right; };
      auto pickf = [&](float right, float left) { return mirrored && !std::isnan(left) ? left : right; };
      reset_boss_state();
      play.boss7_fade_timer = 0;
      player.hover_level = 0;
      GameObject& b = make_boss(c.kind, 60, c.boss_left, 612);
      place_player(mirrored ? 100 : 1000, 612);
      player_obj().invincible = 1;  // the laser's hits are another test's
      b.hp = choice_hp[c.pattern - 1];
      b.prev_state = choice_prev[c.pattern - 1];
      play.boss6_phase = c.pattern == 1 ? 0 : 1;
      steps(118);  // the idle phase up to t = 118
      log.clear();
      if (!c.random.empty()) script_random(c.random.data(), static_cast<int>(c.random.size()));
      std::vector<PoseAt> poses;
      std::vector<SoundAt> sounds;
      size_t next_speed = 0;
      int calls = 0;
      while (calls <= c.length + 1) {
        // The pattern's t of this call: 0 for the choice's call.
        const int t_seen = calls == 0 ? 0 : b.timer + 1;
        const int variant_before = b.variant;
        b.anim_tick = 7;  // the drawing runs the pose on between calls
        b.anim_frame = 2;
        headless_trace_clear();
        step();
        calls++;
        if (calls == 1) {
          EXPECT_EQ(b.state, c.pattern) << "the choice starts the pattern";
          if (b.state != c.pattern) break;
          for (Spawned& s : log) s.t = 0;
        }
        if (b.variant != variant_before || b.anim_tick != 7 || b.anim_frame != 2) {
          poses.push_back({t_seen, b.variant});
          EXPECT_EQ(b.anim_tick, 0) << "a pose taken at t " << t_seen << " starts from its first frame";
          EXPECT_EQ(b.anim_frame, 0) << "a pose taken at t " << t_seen << " starts from its first frame";
        }
        for (const std::string& line : headless_trace()) {
          int handle = 0, mode = 0, from_top = 0;
          if (sscanf(line.c_str(), "play_sound(%d, %d, %d)", &handle, &mode, &from_top) == 3 && handle >= 100 &&
              handle < 164)
            sounds.push_back({t_seen, handle - 100});
        }
        const int t = b.timer;
        if (next_speed < c.speeds.size() && b.state != 0 && t == c.speeds[next_speed].t) {
          const Speed& sp = c.speeds[next_speed++];
          if (!std::isnan(sp.vx)) {
            EXPECT_FLOAT_EQ(b.vx[0], sp.vx) << "vx at t " << sp.t;
          }
          if (!std::isnan(sp.vy)) {
            EXPECT_FLOAT_EQ(b.vy[0], sp.vy) << "vy at t " << sp.t;
          }
        }
        if (b.state == 0) break;
      }
      EXPECT_EQ(calls, c.length + 1) << "the pattern ends at t " << c.length;
      EXPECT_EQ(b.timer, c.idle_from) << "the idle phase after it";
      // Boss 6's pattern 1 leaves the last pattern as it found it.
      EXPECT_EQ(b.prev_state, c.kind == 6 && c.pattern == 1 ? choice_prev[0] : c.pattern);
      EXPECT_EQ(next_speed, c.speeds.size());
      EXPECT_EQ(poses, c.poses) << "the poses taken";
      std::vector<SoundAt> want_sounds = c.heard;
      std::sort(want_sounds.begin(), want_sounds.end());
      std::sort(sounds.begin(), sounds.end());
      EXPECT_EQ(sounds, want_sounds) << "the sounds played";
      if (c.sound >= 0) {
        EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [&](const SoundAt& s) { return s.n == c.sound; }),
                  c.sounds)
            << "sound " << c.sound;
      }
      const std::vector<Spawned> sent = of(c.category, c.spawn);
      EXPECT_EQ(times(sent), c.at);
      if (sent.empty()) continue;
      EXPECT_FLOAT_EQ(sent[0].left, pickf(c.left, m.left));
      EXPECT_FLOAT_EQ(sent[0].top, pickf(c.top, m.top));
      const int dir = pick(c.dir, m.dir);
      if (dir >= 0) {
        EXPECT_EQ(sent[0].dir, dir);
      }
      const int variant = pick(c.variant, m.variant);
      if (variant >= 0) {
        EXPECT_EQ(sent[0].variant, variant);
      }
      const int angle = pick(c.angle, m.angle);
      if (angle >= 0) {
        EXPECT_EQ(sent[0].angle, angle);
      }
      for (size_t i = 0; i < c.params.size() && i < sent.size(); i++) {
        EXPECT_EQ(sent[i].param, c.params[i]) << "object " << i;
      }
      for (size_t i = 0; i < c.variants.size() && i < sent.size(); i++) {
        EXPECT_EQ(sent[i].variant, c.variants[i]) << "object " << i;
      }
      if (!std::isnan(c.last_left)) {
        EXPECT_NEAR(sent.back().left, pickf(c.last_left, m.last_left), 0.01);
        EXPECT_NEAR(sent.back().top, pickf(c.last_top, m.last_top), 0.01);
      }
      if (c.alpha >= 0) {
        EXPECT_EQ(sent[0].alpha, c.alpha);
      }
      if (c.traces >= 0) {
        EXPECT_EQ(sent[0].traces, c.traces);
      }
      EXPECT_DOUBLE_EQ(sent[0].scale, c.scale);
    }
  }
}

// How each boss moves through a whole pattern: its speeds after every call,
// from the pattern's first call to its last before the end (the stage frame
// adds half a pixel of gravity before each call while the boss falls). The
// leaps, hops and hangs, boss 12's glide to the other half and boss 13's
// sine, from either half of the screen where the boss looks at its side.
TEST_F(BossTest, EachPatternMovesTheBossFrameByFrame) {
  struct Row {
    const char* what;
    int kind, pattern, length;
    float boss_left;
    int rise;  // boss 13's draw at the start of its pattern 2
    // The speeds the call at t leaves, from those of the call before.
    double (*vx)(int t);
    double (*vy)(int t, double before);
  };
  auto falls = [](double before) { return before + 0.5; };
  static double (*const fall)(double) = falls;
  auto still = [](int) { return 0.0; };
  static double (*const no_vx)(int) = still;
  auto sine = [](int d) { return sin_table[((d % 360) + 360) % 360]; };
  static double (*const sin_deg)(int) = sine;
  const Row rows[] = {
      {"boss 1 hops twice", 1, 2, 120, 300, 0, no_vx,
       [](int t, double v) { return t == 1 || t == 51 ? -10.0 : fall(v); }},
      {"boss 1 leaps and hangs", 1, 3, 160, 300, 0, no_vx,
       [](int t, double v) { return t == 0 ? -17.0 : t >= 36 ? 0.0 : fall(v); }},
      {"boss 2 leaps and hangs", 2, 3, 230, 300, 0, no_vx,
       [](int t, double v) { return t == 0 ? -17.0 : t >= 36 ? 0.0 : fall(v); }},
      {"boss 5 leaps and hangs", 5, 1, 250, 300, 0, no_vx,
       [](int t, double v) { return t == 0 ? -17.0 : t >= 36 ? 0.0 : fall(v); }},
      {"boss 5 hops four times", 5, 2, 239, 300, 0, no_vx,
       [](int t, double v) { return t == 1 || t == 70 || t == 161 || t == 230 ? -15.0 : fall(v); }},
      {"boss 6 jumps once", 6, 2, 300, 300, 0, no_vx,
       [](int t, double v) { return t == 50 ? -20.0 : fall(v); }},
      {"boss 8 leaps and hangs", 8, 4, 230, 300, 0, no_vx,
       [](int t, double v) { return t == 0 ? -17.0 : t >= 36 ? 0.0 : fall(v); }},
      {"boss 9 leaps and flaps", 9, 2, 120, 300, 0, no_vx, [](int t, double v) {
         return t == 0 ? -17.0 : t >= 35 && t <= 115 && t % 20 == 15 ? -5.0 : fall(v);
       }},
      {"boss 10 leaps and hangs", 10, 1, 200, 300, 0, no_vx,
       [](int t, double v) { return t == 0 ? -20.0 : t >= 13 ? 0.0 : fall(v); }},
      // Weightless from 30 to 180.
      {"boss 11 leaps and floats", 11, 2, 240, 300, 0, no_vx, [](int t, double v) {
         return t == 0 ? -18.0 : t >= 30 && t <= 180 ? 0.0 : fall(v);
       }},
      {"boss 12 rises and glides right", 12, 3, 620, 300, 0,
       [](int t) { return t < 20 ? 0.0 : -4.0; },
       [](int t, double) { return t < 20 ? -6.0 : 0.0; }},
      {"boss 12 rises and glides left", 12, 3, 620, 900, 0,
       [](int t) { return t < 20 ? 0.0 : 4.0; },
       [](int t, double) { return t < 20 ? -6.0 : 0.0; }},
      {"boss 13 bobs rightward", 13, 1, 155, 300, 0, [](int) { return -5.0; },
       [](int t, double) { return -4 * (sin_deg(18 * t) + 0.7); }},
      {"boss 13 bobs leftward", 13, 1, 155, 900, 0, [](int) { return 5.0; },
       [](int t, double) { return -4 * (sin_deg(18 * t) + 0.7); }},
      {"boss 13 climbs by its draw, then hangs", 13, 2, 240, 300, 3, no_vx,
       [](int t, double) { return t < 30 ? -4 * (0.7 * 3 + sin_deg(18 * t)) : 0.0; }},
      {"boss 13 climbs fast, then hangs", 13, 3, 520, 300, 0, no_vx,
       [](int t, double) { return t < 60 ? -4 * (sin_deg(18 * t) + 2.0) : 0.0; }},
      {"boss 13 climbs fast, then hangs to trigger", 13, 4, 320, 300, 0, no_vx,
       [](int t, double) { return t < 60 ? -4 * (sin_deg(18 * t) + 2.0) : 0.0; }},
      {"final boss leaps and hangs for its fans", 14, 1, 390, 300, 0, no_vx,
       [](int t, double v) { return t == 0 ? -17.0 : t >= 36 ? 0.0 : fall(v); }},
      {"final boss leaps and hangs for its pillars", 14, 3, 390, 300, 0, no_vx,
       [](int t, double v) { return t == 0 ? -17.0 : t >= 36 ? 0.0 : fall(v); }},
  };
  for (const Row& r : rows) {
    for (float player_x : {100.0f, 1180.0f}) {
      SCOPED_TRACE(std::string(r.what) + (player_x < 640 ? ", the player left" : ", the player right"));
      reset_boss_state();
      GameObject& b = make_boss(r.kind, 60, r.boss_left, 612);
      place_player(player_x, 612);
      player_obj().invincible = 1;
      play.boss6_phase = 1;
      if (r.kind == 13 && r.pattern == 2) script_random(&r.rise, 1);
      start_pattern(r.pattern);
      double vy = b.vy[0];
      for (int t = 0; t < r.length; t++) {
        step();
        ASSERT_EQ(b.timer, t);
        ASSERT_EQ(b.state, r.pattern);
        vy = r.vy(t, vy);
        EXPECT_NEAR(b.vx[0], r.vx(t), 1e-4) << "t " << t;
        EXPECT_NEAR(b.vy[0], vy, 1e-4) << "t " << t;
      }
    }
  }
}

class FinalFormTest : public BossTest {
 protected:
  // The last form as the boss-beaten sequence places it: alpha 0, `hp`
  // seconds of survival.
  GameObject& make_last_form(int seconds) {
    set_anim_row(category_boss, 14, 1, 64, 60, seconds);
    place_object(category_boss, 1, 640, 344, 14, 0, 8, 0, 0, 1.0);
    GameObject& b = obj(8);
    b.gravity_factor = 0.0f;
    b.vy[0] = 0.0f;
    return b;
  }
};

TEST_F(FinalFormTest, EntranceFadesInUnderItsTextAndStartsTheMusicAt360) {
  GameObject& b = make_last_form(100);
  headless_trace_enable(true);
  // The text in every frame, a hum (sound 6) every 20 frames, the music at
  // t = 360 only.
  int texts = 0;
  std::vector<int> hums, music;
  for (int t = 1; t <= 360; t++) {
    headless_trace_clear();
    step();
    for (const std::string& l : headless_trace()) texts += l.rfind("draw_text(610, 280, ", 0) == 0;
    if (sounds_played(6) == 1) hums.push_back(t);
    if (trace_find("play_sound(226, 3, 1)") >= 0) music.push_back(t);
  }
  EXPECT_EQ(b.alpha, 128);
  EXPECT_EQ(texts, 360);
  std::vector<int> want_hums;
  for (int t = 20; t <= 360; t += 20) want_hums.push_back(t);
  EXPECT_EQ(hums, want_hums);
  EXPECT_EQ(music, std::vector<int>{360});
  EXPECT_TRUE(log.empty());
  headless_trace_clear();
  steps(58);  // t = 418
  EXPECT_EQ(b.hp, 100);
  step();
  EXPECT_EQ(b.hp, 99);
  EXPECT_EQ(trace_find("draw_text("), -1);
  // Rings: the first at t = 365 in phase 0, then every 40.
  std::vector<Spawned> rings = of(category_effect, 108);
  ASSERT_EQ(rings.size(), 16u);
  EXPECT_EQ(rings[0].t, 365);
  EXPECT_EQ(rings[8].t, 405);
  EXPECT_EQ(rings[7].variant, 7);
}

TEST_F(FinalFormTest, PhasesRaiseTheRingRateAndSummonInPairs) {
  GameObject& b = make_last_form(100);
  b.timer = 5759;
  boss_state.final_phase = 8;
  // The ring's turn is never reset: a retry of the fight goes on from where
  // the last one left it.
  boss_state.final_ring_angle = 300;
  step();  // t = 5760: phase 9
  EXPECT_EQ(boss_state.final_phase, 9);
  steps(44);
  EXPECT_EQ(of(category_effect, 108).size(), 16u);
  for (const Spawned& s : of(category_effect, 108)) EXPECT_EQ(s.t % 22, 5);
  // Each volley turns the ring by phase + 1 thirds of a degree, 10 in phase
  // 9: 310 / 3 then 320 / 3, the eight shots 45 degrees apart from the
  // boss's centre less 10.
  {
    const std::vector<Spawned> ring = of(category_effect, 108);
    for (size_t i = 0; i < ring.size(); i++) {
      SCOPED_TRACE("shot " + std::to_string(i));
      const int k = static_cast<int>(i % 8);
      EXPECT_EQ(ring[i].angle, ((i < 8 ? 103 : 106) + 45 * k) % 360);
      EXPECT_EQ(ring[i].variant, k);
      EXPECT_FLOAT_EQ(ring[i].left, b.cx[0] - 10);
      EXPECT_FLOAT_EQ(ring[i].top, b.cy[0] - 10);
    }
    EXPECT_EQ(boss_state.final_ring_angle, 320);
  }
  EXPECT_TRUE(of(category_enemy, 95).empty());  // none in phase 9
  log.clear();
  b.timer = 5160 - 1;
  step();  // phase 8
  steps(120);
  std::vector<Spawned> s = of(category_enemy, 95);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].t % 120, 59);
  EXPECT_EQ(s[0].dir, 1);
  EXPECT_FLOAT_EQ(s[0].left, 100);
  EXPECT_FLOAT_EQ(s[1].left, 1148);
  // Each summon comes with its sound.
  headless_trace_enable(true);
  for (int i = 0; i < 2; i++) {
    b.timer = 5160 + 58 + 60 * i;  // t 5219, then 5279
    headless_trace_clear();
    step();
    EXPECT_EQ(sounds_played(21), 1) << "summon " << i;
  }
}

// Every phase summons its own kind, one from each side per 120 frames with a
// sound, none in the first and the last; every ring comes with its sound.
TEST_F(FinalFormTest, EachPhaseSummonsItsKindFromBothSides) {
  struct Case {
    int phase, kind;
    float left_x, right_x;
  } cases[] = {{0, 0, 0, 0},        {1, 8, 92, 1156},    {2, 8, 92, 1156},   {3, 30, 100, 1148},
               {4, 30, 100, 1148},  {5, 42, 100, 1148},  {6, 42, 100, 1148}, {7, 95, 100, 1148},
               {8, 95, 100, 1148},  {9, 0, 0, 0}};
  headless_trace_enable(true);
  for (const Case& c : cases) {
    SCOPED_TRACE("phase " + std::to_string(c.phase));
    GameObject& b = make_last_form(1000);
    log.clear();
    headless_trace_clear();
    boss_state.final_phase = c.phase;
    b.timer = 1080;  // t 1081 to 1200: no phase mark
    steps(120);
    std::vector<Spawned> summoned;
    for (const Spawned& s : log)
      if (s.category == category_enemy) summoned.push_back(s);
    EXPECT_EQ(sounds_played(21), static_cast<int>(summoned.size()));
    if (c.kind == 0) {
      EXPECT_TRUE(summoned.empty());
    } else {
      ASSERT_EQ(summoned.size(), 2u);
      const float left[2] = {c.left_x, c.right_x};
      for (int i = 0; i < 2; i++) {
        SCOPED_TRACE("summon " + std::to_string(i));
        EXPECT_EQ(summoned[i].kind, c.kind);
        EXPECT_EQ(summoned[i].t, i == 0 ? 1139 : 1199);
        EXPECT_EQ(summoned[i].dir, 1 - i);
        EXPECT_FLOAT_EQ(summoned[i].left, left[i]);
        EXPECT_FLOAT_EQ(summoned[i].top, 128.0f);
      }
    }
    const size_t rings = of(category_effect, 108).size();
    EXPECT_EQ(rings % 8, 0u);
    EXPECT_GT(rings, 0u);
    EXPECT_EQ(sounds_played(11), static_cast<int>(rings / 8));
  }
}

// The phase rises every 600 frames from 960 on, each mark on its own frame
// (not one before), three of them with helpers.
TEST_F(FinalFormTest, PhaseMarksComeOnTheirFramesWithTheirHelpers) {
  struct Helper {
    float left, top;
  };
  struct Mark {
    int t, phase, kind;
    std::vector<Helper> helpers;
  };
  const Mark marks[] = {{10, 0, 0, {}},
                        {960, 1, 0, {}},
                        {1560, 2, 10, {{348, 64}, {860, 64}}},
                        {2160, 3, 0, {}},
                        {2760, 4, 25, {{104, 32}, {616, 32}, {1128, 32}}},
                        {3360, 5, 0, {}},
                        {3960, 6, 21, {{1230, 600}}},
                        {4560, 7, 0, {}},
                        {5160, 8, 0, {}},
                        {5760, 9, 0, {}}};
  for (const Mark& m : marks) {
    SCOPED_TRACE("t " + std::to_string(m.t));
    GameObject& b = make_last_form(1000);
    log.clear();
    boss_state.final_phase = -1;
    b.timer = m.t - 2;
    step();
    EXPECT_EQ(boss_state.final_phase, -1) << "one frame early";
    step();
    EXPECT_EQ(boss_state.final_phase, m.phase);
    for (int kind : {10, 25, 21}) {
      const std::vector<Spawned> h = of(category_enemy, kind);
      ASSERT_EQ(h.size(), kind == m.kind ? m.helpers.size() : 0u) << "enemy " << kind;
      for (size_t i = 0; i < h.size(); i++) {
        EXPECT_EQ(h[i].t, m.t);
        EXPECT_FLOAT_EQ(h[i].left, m.helpers[i].left) << "helper " << i;
        EXPECT_FLOAT_EQ(h[i].top, m.helpers[i].top) << "helper " << i;
      }
    }
  }
}

TEST_F(FinalFormTest, SurvivingEndsTheGameOnceWithTheKillTrophy) {
  GameObject& b = make_last_form(1);
  save_data.kill_count[run.save_slot] = 1499;
  keep_spawns = true;
  boss_spawn_enemy(30, 100, 100);
  const int enemy = objects.last_spawned_slot;
  obj(enemy).hp = 5;
  headless_trace_enable(true);
  b.timer = 418;
  step();  // t = 419: the last second
  EXPECT_LE(b.hp, 0);
  EXPECT_EQ(play.boss_dead, 1);
  EXPECT_EQ(obj(enemy).hp, 0);
  EXPECT_EQ(of(category_effect, 11).size(), 100u);
  EXPECT_EQ(save_data.kill_count[run.save_slot], 1500);
  EXPECT_EQ(save_data.trophies[7], 1);
  EXPECT_EQ(trophy_state.trophy_new[7], 1);
  EXPECT_GE(trace_find("stop_sound(226)"), 0);
  EXPECT_EQ(sounds_played(4), 1);
}

TEST_F(FinalFormTest, AFormKilledByAHitIsCountedOnlyByTheHit) {
  GameObject& b = make_last_form(50);
  b.timer = 1000;
  // The hit counted the kill and set boss_dead in this frame already.
  b.hp = -3;
  play.boss_dead = 1;
  save_data.kill_count[run.save_slot] = 10;
  step();
  EXPECT_EQ(play.boss_dead, 1);
  EXPECT_EQ(save_data.kill_count[run.save_slot], 10);
  EXPECT_TRUE(of(category_effect, 11).empty());
  // Even if the hit left the first form's value, the fight ends.
  b.hp = -3;
  play.boss_dead = 2;
  step();
  EXPECT_EQ(play.boss_dead, 1);
}

// ---- the demo tree's bosses and rooms ----

class BossDemoTreeTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    root = std::string(KORR_BUILD_DIR) + "/demo";
    if (!std::filesystem::exists(root + "/img/chara/Boss")) GTEST_SKIP() << "no demo tree";
  }
  std::string root;
};

TEST_F(BossDemoTreeTest, BossesReachEveryPatternBandAndTheLastFormEveryPhase) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(root.c_str()), 0);
  for (int kind = 1; kind <= 14; kind++) {
    char path[64];
    snprintf(path, sizeof path, "img/chara/Boss/Boss%02dAnime.csv", kind);
    read_anim_csv(kind, category_boss, path);
  }
  ASSERT_EQ(chdir(cwd), 0);
  for (int kind = 1; kind <= 14; kind++) {
    const AnimFrame& f = anim.animation_table[category_boss][kind][boss_spawn_variant(kind)][0];
    EXPECT_GE(f.hp, 51) << kind;
    EXPECT_EQ(f.speed_x, 0) << kind;
    EXPECT_EQ(f.height, 60) << kind;  // stands with its top at 612 on the floor
    EXPECT_FLOAT_EQ(f.gravity_factor, 1.0f) << kind;
    EXPECT_GT(anim.animation_table[category_boss][kind][5][0].frame_count, 0) << kind;
  }
  // The last form: past t = 5760 (phase 9) before its time runs out.
  const AnimFrame& last = anim.animation_table[category_boss][14][1][0];
  EXPECT_GT(359 + 60 * last.hp, 5760);
  EXPECT_FLOAT_EQ(last.gravity_factor, 0.0f);
  EXPECT_EQ(last.hittable, 0);
}

TEST_F(BossDemoTreeTest, BossRoomsHaveAFloorAt672BetweenTwoWalls) {
  for (int room = 13; room <= 34; room++) {
    if (room == 26) continue;
    std::ifstream in(root + "/img/block/BlockPosition" + std::to_string(room) + ".csv");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream lines(text);
    std::string line;
    for (int h = 0; h < 3; h++) std::getline(lines, line);
    int floor_min = 1 << 30, floor_max = -1, walls = 0;
    while (std::getline(lines, line)) {
      int x = 0, y = 0;
      if (sscanf(line.c_str(), "%d,%d", &x, &y) != 2) continue;
      if (y == 672) {
        floor_min = std::min(floor_min, x);
        floor_max = std::max(floor_max, x);
      }
      if (y < 672 && (x <= 767 - 32 || x >= 767 + 1280)) walls++;
    }
    EXPECT_LE(floor_min, 767) << room;
    EXPECT_GE(floor_max + 32, 767 + 1280) << room;
    EXPECT_GE(walls, 2 * 21) << room;
  }
}

}  // namespace
