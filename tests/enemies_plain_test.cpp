// The enemy dispatcher (lock-on, inline kinds, first-run rule) and the plain
// enemies that move, jump and react.
#include <cmath>

#include "enemies_support.h"
#include "shell/loading.h"
#include "stage/play_state.h"

namespace {

class EnemyPlainTest : public EnemyTest {};

// Centre of a 32 x 32 enemy at (cx, cy).
int enemy_at(int kind, float cx, float cy, int param = 0, int dir = 0) {
  return EnemyTest::add_enemy(kind, cx - 16, cy - 16, param, dir);
}

TEST_F(EnemyPlainTest, LockOnPicksTheNearestEnemyAheadWithinReach) {
  struct Case {
    int pdir, weapon;
    float dx, dy;
    int hp;
    bool locked;
  };
  const Case cases[] = {
      {1, 1, 120, 0, 5, true},    {1, 1, 399.5f, 0, 5, true}, {1, 1, 400, 0, 5, false},
      {1, 1, 0, 0, 5, false},     {1, 1, -120, 0, 5, false},  {0, 1, -120, 0, 5, true},
      {0, 1, 120, 0, 5, false},   {1, 1, 120, 49.5f, 5, true}, {1, 1, 120, 50, 5, false},
      {1, 1, 120, 0, 0, true},    {1, 1, 120, 0, -1, false},  {1, 0, 120, 0, 5, false},
      {1, 2, 120, 0, 5, false},   {2, 1, 120, 0, 5, false},
  };
  for (const Case& c : cases) {
    reset_objects();
    place_object(category_player, 0, 600, 400, 0, c.pdir, 0, 0, 255, 1.0);
    put_player(600, 400);
    player.weapon = static_cast<int8_t>(c.weapon);
    play.lock_on_target = 0;
    int s = enemy_at(4, 600 + c.dx, 400 + c.dy);
    obj(s).hp = c.hp;
    run(s);
    EXPECT_EQ(play.lock_on_target, c.locked ? s : 0)
        << "dir " << c.pdir << " weapon " << c.weapon << " dx " << c.dx << " dy " << c.dy;
  }
}

TEST_F(EnemyPlainTest, LockOnPrefersTheNearerWhateverTheSlotOrder) {
  player.weapon = 1;
  put_player(600, 400);
  for (int order = 0; order < 2; ++order) {
    reset_objects();
    place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
    put_player(600, 400);
    int a = enemy_at(4, order ? 900 : 720, 400);
    int b = enemy_at(4, order ? 720 : 900, 400);
    play.lock_on_target = 0;
    run(a);
    run(b);
    EXPECT_EQ(play.lock_on_target, order ? b : a);
  }
  // Two at the same x: the lower slot stays.
  reset_objects();
  place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
  put_player(600, 400);
  int a = enemy_at(4, 720, 400);
  int b = enemy_at(4, 720, 400);
  play.lock_on_target = 0;
  run(a);
  run(b);
  EXPECT_EQ(play.lock_on_target, a);
}

TEST_F(EnemyPlainTest, InlineSwitchLampAndBossSixShot) {
  int sw = enemy_at(65, 500, 300);
  obj(sw).hp = -3;
  run(sw);
  EXPECT_EQ(obj(sw).hp, 30);

  int lamp = enemy_at(66, 500, 300);
  play.switch_timer = 119;
  run(lamp);
  EXPECT_EQ(obj(lamp).variant, 1);
  play.switch_timer = 120;
  run(lamp);
  EXPECT_EQ(obj(lamp).variant, 0);

  set_anim_row(category_boss, 6, 0, 96, 96, 40);
  spawn_object(category_boss, 8, 600, 100, 6, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  int b6 = objects.last_spawned_slot;
  ASSERT_EQ(objects.boss6_slot, b6);
  int shot = enemy_at(79, 500, 300);
  obj(b6).hp = -1;  // below zero is not "exactly 0"
  run(shot);
  EXPECT_GT(obj(shot).hp, 0);
  obj(b6).hp = 0;
  run(shot);
  EXPECT_EQ(obj(shot).hp, 0);
}

TEST_F(EnemyPlainTest, RecordsSpawnedIntoLowerSlotsSkipTheirFirstFrameStep) {
  set_anim_row(category_enemy, 93, 0, 16, 16, 1, 4, 2);
  set_anim_row(category_enemy, 92, 0, 32, 32, 5);
  put_player(200, 400);
  int spawner = add_enemy(92, 700, 300, 0, 0, 10);
  ASSERT_EQ(spawner, 10);
  steps(91);  // timer 90: three darts
  // Slots 8 and 9 lie below the spawner: no speed-up; slot 11 runs this frame.
  ASSERT_EQ(obj(8).kind, 93);
  ASSERT_EQ(obj(11).kind, 93);
  EXPECT_EQ(obj(8).param, 1);
  EXPECT_FLOAT_EQ(obj(8).vx[0], 4.0f);
  EXPECT_EQ(obj(11).param, 2);
  EXPECT_FLOAT_EQ(obj(11).vx[0], 8.0f);
  EXPECT_FLOAT_EQ(obj(11).vy[0], 4.0f);
  step();
  EXPECT_FLOAT_EQ(obj(8).vx[0], 4.0f);
  EXPECT_EQ(obj(spawner).variant, 1);
}

TEST_F(EnemyPlainTest, LungerHangsUntilTheTimeAndReach) {
  put_player(600, 400);
  int near = enemy_at(82, 890, 400);
  int far = enemy_at(82, 300, 400);  // exactly 300 away: never
  steps(121);                          // timers 0..120
  EXPECT_EQ(obj(near).variant, 0);
  step();  // timer 121
  EXPECT_EQ(obj(near).variant, 1);
  EXPECT_EQ(obj(near).timer, 0);
  EXPECT_FLOAT_EQ(obj(near).vx[0], 12.0f);  // the player is to its left
  EXPECT_FLOAT_EQ(obj(near).vy[0], -2.0f);
  EXPECT_EQ(obj(far).variant, 0);
  // It keeps rising while below y 200, then hangs again.
  float vy = obj(near).vy[0];
  step();
  EXPECT_FLOAT_EQ(obj(near).vy[0], vy - 2);
  while (obj(near).variant == 1 && frame < 400) step();
  EXPECT_LT(obj(near).cy[0], 200);
  EXPECT_FLOAT_EQ(obj(near).vx[0], 0.0f);
  EXPECT_FLOAT_EQ(obj(near).vy[0], 0.0f);
}

TEST_F(EnemyPlainTest, TurnAndDashFliesWhereThePlayerWasAtTheStart) {
  put_player(600, 700);
  int s = enemy_at(29, 600, 100);
  step();
  put_player(100, 100);  // the player moves away: the course is already fixed
  steps(30);
  EXPECT_EQ(obj(s).timer, 30);
  EXPECT_NEAR(obj(s).vy[0], 12.0f, 1e-4);
  EXPECT_NEAR(obj(s).vx[0], 0.0f, 1e-4);
}

TEST_F(EnemyPlainTest, LeaperTakesItsAwakeRowsHitPoints) {
  set_anim_row(category_enemy, 39, 0, 32, 32, 3, 0, 0, 1.0f);
  set_anim_row(category_enemy, 39, 1, 32, 32, 7, 5, -9, 1.0f);
  put_player(600, 400);
  int s = enemy_at(39, 800, 400);
  obj(s).hp = 1;  // hit before it woke
  step();
  EXPECT_EQ(obj(s).variant, 0);
  put_player(700, 400);
  step();
  EXPECT_EQ(obj(s).variant, 1);
  EXPECT_EQ(obj(s).hp, 7);
  EXPECT_FLOAT_EQ(obj(s).vx[0], 5.0f);
  obj(s).jump_count = 0;
  step();
  EXPECT_FLOAT_EQ(obj(s).vy[0], -9.0f);
  EXPECT_EQ(obj(s).jump_count, 1);
}

TEST_F(EnemyPlainTest, AlternatingBouncerStartsItsSideAfresh) {
  put_player(200, 400);
  enemies.hop_side[8] = 1;  // left by the slot's previous occupant
  int s = enemy_at(74, 600, 400);
  ASSERT_EQ(s, 8);
  step();
  EXPECT_EQ(enemies.hop_side[8], 0);
  EXPECT_FLOAT_EQ(obj(s).vx[0], 4.0f);
  obj(s).jump_count = 0;
  step();
  EXPECT_EQ(enemies.hop_side[8], 1);
  EXPECT_FLOAT_EQ(obj(s).vx[0], -4.0f);
  EXPECT_FLOAT_EQ(obj(s).vy[0], -10.0f);
}

TEST_F(EnemyPlainTest, SwooperSlopeAndItsGuard) {
  set_anim_row(category_enemy, 86, 0, 32, 32, 3, 4, 3);
  put_player(600, 400);
  int s = enemy_at(86, 1000, 200);
  objects.current_slot = s;
  obj(s).timer = 0;
  update_enemy_86();
  EXPECT_FLOAT_EQ(obj(s).vy[0], 2.0f);  // 200 down over 100 frames

  // No horizontal speed, or straight above the player: no slope, vy stays.
  int still = enemy_at(86, 1000, 200);
  obj(still).vx[0] = 0;
  obj(still).timer = 0;
  objects.current_slot = still;
  update_enemy_86();
  EXPECT_FLOAT_EQ(obj(still).vy[0], 3.0f);
  int above = enemy_at(86, 600, 200);
  obj(above).timer = 0;
  objects.current_slot = above;
  update_enemy_86();
  EXPECT_FLOAT_EQ(obj(above).vy[0], 3.0f);

  // Once past the player while descending it pulls up.
  obj(s).timer = 5;
  set_enemy_box(obj(s), 560, 380, 32, 32);
  objects.current_slot = s;
  update_enemy_86();
  EXPECT_EQ(obj(s).variant, 1);
  EXPECT_FLOAT_EQ(obj(s).vy[0], -2.0f);
}

TEST_F(EnemyPlainTest, SummonAimsWithAWrappedDegreeIndex) {
  put_player(300, 0);
  player_obj().cy[0] = -0.0f;  // straight left with a negative zero: atan2 gives -pi
  int s = enemy_at(80, 700, 0);
  obj(s).cy[0] = 0.0f;
  obj(s).timer = 40;
  objects.current_slot = s;
  update_enemy_80();
  EXPECT_EQ(obj(s).variant, 1);
  // Just short of a whole turn: the last entry of the tables, never past it.
  EXPECT_FLOAT_EQ(obj(s).vx[0], static_cast<float>(cos_table[359] * 8));
  EXPECT_FLOAT_EQ(obj(s).vy[0], static_cast<float>(sin_table[359] * 8));
}

TEST_F(EnemyPlainTest, GhostAlphaByDistance) {
  put_player(600, 400);
  const struct {
    float dx;
    int alpha;
  } cases[] = {{299, 255}, {-299, 255}, {350, 127}, {400, 0}, {401, 0}};
  for (const auto& c : cases) {
    int s = enemy_at(90, 600 + c.dx, 400);
    objects.current_slot = s;
    update_enemy_90();
    EXPECT_EQ(obj(s).alpha, c.alpha) << c.dx;
    free_object(s);
  }
}

TEST_F(EnemyPlainTest, DartSpreadsByTwoSeparateDraws) {
  set_anim_row(category_enemy, 14, 0, 32, 32, 1, 10, 0);
  put_player(600, 400);
  int s = enemy_at(14, 900, 400);
  const int draws[] = {20, 40};
  script_random(draws, 2);
  step();
  EXPECT_EQ(scripted_random_left(), 0);
  // Straight left: a = pi. r1 = 0 gives vx = 10; r2 = 20 steps of 3.14/180.
  EXPECT_NEAR(obj(s).vx[0], 10.0f, 1e-4);
  EXPECT_NEAR(obj(s).vy[0], std::sin(3.141592653589793 + 20 * 0.017444444444444446) * 10, 1e-4);
}

TEST_F(EnemyPlainTest, ChargerWakesByChanceThenCharges) {
  set_anim_row(category_enemy, 58, 0, 32, 32, 3);
  set_anim_row(category_enemy, 58, 2, 32, 32, 3, 7);
  put_player(900, 400);
  int s = enemy_at(58, 600, 400);
  steps(121);  // timers 0..120: no draw yet
  const int draws[] = {1, 0};
  script_random(draws, 2);
  step();  // 121: draw 1, no
  EXPECT_EQ(obj(s).variant, 0);
  step();  // 122: draw 0, wakes
  EXPECT_EQ(obj(s).variant, 1);
  EXPECT_EQ(obj(s).timer, 0);
  steps(60);
  EXPECT_EQ(obj(s).variant, 2);
  EXPECT_EQ(obj(s).dir, 1);
  EXPECT_FLOAT_EQ(obj(s).vx[0], -7.0f);
}

TEST_F(EnemyPlainTest, RevivingWalkerGetsUpOnItsTimers) {
  int s = enemy_at(77, 600, 400, 0, 1);
  obj(s).variant = 1;
  obj(s).hp = 1;
  obj(s).timer = 179;
  step();
  EXPECT_EQ(obj(s).variant, 2);
  steps(60);
  EXPECT_EQ(obj(s).variant, 0);
  EXPECT_EQ(obj(s).hp, 2);
  EXPECT_FLOAT_EQ(obj(s).vx[0], -3.0f);
}

TEST_F(EnemyPlainTest, OrbiterCirclesTheBossAndEnds) {
  set_anim_row(category_boss, 11, 0, 96, 96, 40);
  spawn_object(category_boss, 8, 592, 252, 11, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  ASSERT_EQ(objects.last_spawned_slot, 8);
  int s = enemy_at(127, 100, 100, 2);
  obj(s).timer = 9;
  objects.current_slot = s;
  update_enemy_127();
  int th = (120 + 27) % 360;
  EXPECT_FLOAT_EQ(obj(s).left[0], static_cast<float>(640 + 40 * cos_table[th] - 14));
  EXPECT_FLOAT_EQ(obj(s).top[0], static_cast<float>(300 - 40 * sin_table[th] - 14));
  EXPECT_FLOAT_EQ(obj(s).right[0] - obj(s).left[0], 14.0f);
  obj(s).timer = 1199;
  update_enemy_127();
  EXPECT_GT(obj(s).hp, 0);
  obj(s).timer = 1200;
  update_enemy_127();
  EXPECT_EQ(obj(s).hp, 0);

  // The weaver turns into its second pose once worn down.
  int w = enemy_at(127, 700, 300, 0, 1);
  obj(w).hp = 490;
  obj(w).timer = 50;
  objects.current_slot = w;
  update_enemy_127();
  EXPECT_EQ(obj(w).variant, 1);
  EXPECT_EQ(obj(w).hp, 999);
  EXPECT_FLOAT_EQ(obj(w).vx[0], -3.0f);
}

TEST_F(EnemyPlainTest, TurnerGoesVerticalThenTurnsAtThePlayersHeight) {
  set_anim_row(category_enemy, 98, 0, 32, 32, 3, 6);
  put_player(200, 200);
  int s = enemy_at(98, 800, 400);
  obj(s).timer = 28;
  const int draws[] = {0};
  script_random(draws, 1);
  step();  // timer 29: below the player, turns upward
  EXPECT_EQ(obj(s).param, 1);
  EXPECT_FLOAT_EQ(obj(s).vx[0], 0.0f);
  EXPECT_FLOAT_EQ(obj(s).vy[0], -6.0f);
  EXPECT_DOUBLE_EQ(obj(s).angle, 4.71238911151886);
  set_enemy_box(obj(s), 784, 181, 32, 32);  // cy 197: within 5 of the player
  obj(s).vy[0] = -6;
  objects.current_slot = s;
  update_enemy_98();
  EXPECT_FLOAT_EQ(obj(s).vx[0], 6.0f);
  EXPECT_FLOAT_EQ(obj(s).vy[0], 0.0f);
  EXPECT_DOUBLE_EQ(obj(s).angle, 0.0);
}

TEST_F(EnemyPlainTest, ReleasedStepperLeapsByParam) {
  put_player(200, 400);
  const float want[4][2] = {{2, -4}, {-2, -4}, {2, -8}, {-2, -8}};
  for (int p = 0; p < 4; ++p) {
    int s = enemy_at(96, 600, 400, p);
    step();
    EXPECT_FLOAT_EQ(obj(s).vx[0], want[p][0]) << p;
    EXPECT_FLOAT_EQ(obj(s).vy[0], want[p][1]) << p;
    free_object(s);
  }
}

TEST_F(EnemyPlainTest, WavesFadersAndTrailPieces) {
  // Kind 7 rises for 20 frames, sinks for 40, rises for 20.
  int w = enemy_at(7, 600, 400);
  obj(w).vy[0] = 0;
  steps(80);
  EXPECT_NEAR(obj(w).vy[0], 0.0f, 1e-4);
  // Kind 78 fades after 700 frames and ends after 720.
  int f = enemy_at(78, 600, 400);
  obj(f).timer = 700;
  step();
  EXPECT_EQ(obj(f).alpha, 245);
  obj(f).timer = 720;
  step();
  EXPECT_EQ(obj(f).hp, 0);
  // Kind 88 starts invisible and small, blinks and ends at 60.
  int t = enemy_at(88, 600, 400);
  step();
  EXPECT_EQ(obj(t).alpha, 30);
  EXPECT_NEAR(obj(t).scale, 0.15, 1e-9);
  step();
  EXPECT_EQ(obj(t).alpha, 128);
}


TEST_F(EnemyPlainTest, FarOffScreenEnemiesAreRemovedWithoutTraces) {
  const struct {
    float cx, cy;
    bool removed;
  } cases[] = {{2080, 300, false},  {2080.5f, 300, true}, {-500, 300, false},
               {-500.5f, 300, true}, {600, -1000, false}, {600, -1000.5f, true},
               {600, 1720, false},   {600, 1720.5f, true}};
  put_player(-3000, 400);  // out of reach of the chain anchor's launch
  for (const auto& c : cases) {
    for (int kind : {18, 27, 28, 65}) {
      int s = enemy_at(kind, c.cx, c.cy);
      run(s);
      bool kept = kind == 27 || kind == 28 || kind == 65;
      EXPECT_EQ(obj(s).hp <= 0, c.removed && !kept) << kind << " at " << c.cx << "," << c.cy;
      free_object(s);
    }
  }
  EXPECT_EQ(effects.size(), 0u);
  for (int s = 8; s < object_count; ++s) EXPECT_NE(obj(s).category, category_effect);
}

TEST_F(EnemyPlainTest, OffScreenRemovalLeavesTheFallenAlone) {
  // A key dropper already down when it drifts off: no second death action.
  int s = enemy_at(64, 3000, 300);
  obj(s).hp = 0;
  run(s);
  EXPECT_EQ(count_items(2), 0);
  // The walker that always gets up is removed for good far off screen.
  int w = enemy_at(77, -900, 300);
  run(w);
  EXPECT_LE(obj(w).hp, 0);
  EXPECT_EQ(obj(w).kind, 77);
  EXPECT_EQ(obj(w).variant, 0);
}

}  // namespace
