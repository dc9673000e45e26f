// The enemy dispatcher (lock-on, inline kinds, first-run rule) and the plain
// enemies that move, jump and react.
#include <cmath>

#include "enemies_support.h"
#include "shell/loading.h"
#include "stage/play_state.h"

namespace {

// Empty fixture: the tests use EnemyTest's helpers and state unchanged, only under their own suite
// name.
class EnemyPlainTest : public EnemyTest {};

// Centre of a 32 x 32 enemy at (cx, cy).
int enemy_at(int kind, float cx, float cy, int param = 0, int dir = 0) {
  // Subtracts half the 32-pixel size so add_enemy gets the box's top-left corner: enemy_at(4, 720,
  // 400) asks for a box at (704, 384). param and dir pass straight through, and the slot add_enemy
  // picks is returned so the caller can index obj() with it.
  return EnemyTest::add_enemy(kind, cx - 16, cy - 16, param, dir);
}

// One kind-4 enemy is placed at an offset from the player at (600, 400), and a single update of
// that enemy must set the lock exactly when the row says so.
TEST_F(EnemyPlainTest, LockOnPicksTheNearestEnemyAheadWithinReach) {
  // One scene: the player's facing and weapon, the enemy centre's offset from the player, the
  // enemy's hit points, and whether a lock is expected.
  struct Case {
    int pdir, weapon;
    float dx, dy;
    int hp;
    bool locked;
  };
  // The rows pin each edge. With dir 1 the target must lie strictly to the right, so dx 0 and -120
  // fail, and dir 0 mirrors that. dir 2 locks nothing. The horizontal gap must stay below 400
  // (399.5 locks, 400 does not) and the vertical gap below 50 (49.5 against 50). hp 0 still counts
  // while -1 does not, and only weapon 1 locks.
  const Case cases[] = {
      {1, 1, 120, 0, 5, true},    {1, 1, 399.5f, 0, 5, true}, {1, 1, 400, 0, 5, false},
      {1, 1, 0, 0, 5, false},     {1, 1, -120, 0, 5, false},  {0, 1, -120, 0, 5, true},
      {0, 1, 120, 0, 5, false},   {1, 1, 120, 49.5f, 5, true}, {1, 1, 120, 50, 5, false},
      {1, 1, 120, 0, 0, true},    {1, 1, 120, 0, -1, false},  {1, 0, 120, 0, 5, false},
      {1, 2, 120, 0, 5, false},   {2, 1, 120, 0, 5, false},
  };
  // reset_objects empties the slots for every row, so no target from an earlier row is left to
  // compete and the enemy takes the same slot each time.
  for (const Case& c : cases) {
    reset_objects();
    // The player object gets the row's facing, and put_player sets the position the distances are
    // measured from.
    place_object(category_player, 0, 600, 400, 0, c.pdir, 0, 0, 255, 1.0);
    put_player(600, 400);
    // The cast matches the weapon field's narrow type. The rows only use 0, 1 and 2.
    player.weapon = static_cast<int8_t>(c.weapon);
    // Cleared first, so a non-zero result can only come from this row's update.
    play.lock_on_target = 0;
    int s = enemy_at(4, 600 + c.dx, 400 + c.dy);
    obj(s).hp = c.hp;
    // Only this slot is driven, so the lock can come from nowhere else.
    run(s);
    // A lock stores the enemy's slot number and no lock leaves 0. The streamed values name the
    // failing row.
    EXPECT_EQ(play.lock_on_target, c.locked ? s : 0)
        << "dir " << c.pdir << " weapon " << c.weapon << " dx " << c.dx << " dy " << c.dy;
  }
}

// Two enemies 120 and 300 pixels ahead are updated in slot order, both within reach, and the
// nearer must win whether it runs first or second. Facing right they sit at 720 and 900, facing
// left at 480 and 300.
TEST_F(EnemyPlainTest, LockOnPrefersTheNearerWhateverTheSlotOrder) {
  player.weapon = 1;
  put_player(600, 400);
  // Facing either way; the enemies' centre histories hold what the area
  // reset left there, which must not count.
  for (int dir : {1, 0}) {
    const float near_x = dir == 1 ? 720 : 480;
    const float far_x = dir == 1 ? 900 : 300;
    // order 0 gives the near position to the first slot a, order 1 gives it to the second slot b.
    for (int order = 0; order < 2; ++order) {
      // The trace reads as facing then order: 11 is facing right with the far enemy in the first
      // slot.
      SCOPED_TRACE(dir * 10 + order);
      reset_objects();
      place_object(category_player, 0, 600, 400, 0, dir, 0, 0, 255, 1.0);
      put_player(600, 400);
      int a = enemy_at(4, order ? far_x : near_x, 400);
      int b = enemy_at(4, order ? near_x : far_x, 400);
      // cx[1] holds each enemy's previous centre. -50 is behind a right-facing player and 650 away
      // from a left-facing one, so a lock taken from these values would break the expectation, and
      // only the current centres may decide.
      obj(a).cx[1] = obj(b).cx[1] = -50.0f;
      play.lock_on_target = 0;
      // a runs before b. With order 1 the far enemy locks first and the near one must replace it;
      // with order 0 the far one must not displace the near.
      run(a);
      run(b);
      EXPECT_EQ(play.lock_on_target, order ? b : a);
    }
  }
  // Two at the same x: the lower slot stays.
  reset_objects();
  place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
  put_player(600, 400);
  // Both sit 120 ahead, at exactly the same distance.
  int a = enemy_at(4, 720, 400);
  int b = enemy_at(4, 720, 400);
  play.lock_on_target = 0;
  run(a);
  run(b);
  // The second enemy, no nearer than the first, leaves the lock on a, so a tie never replaces the
  // current target.
  EXPECT_EQ(play.lock_on_target, a);
}

// Four inline kinds, each checked on single updates.
TEST_F(EnemyPlainTest, InlineSwitchLampAndBossSixShot) {
  // Kind 65's hit points are expected back at 30 after an update, even from -3.
  int sw = enemy_at(65, 500, 300);
  obj(sw).hp = -3;
  run(sw);
  EXPECT_EQ(obj(sw).hp, 30);

  // The lamp follows play.switch_timer: variant 1 at 119, variant 0 at 120.
  int lamp = enemy_at(66, 500, 300);
  play.switch_timer = 119;
  run(lamp);
  EXPECT_EQ(obj(lamp).variant, 1);
  play.switch_timer = 120;
  run(lamp);
  EXPECT_EQ(obj(lamp).variant, 0);

  // Boss 6 gets an animation row before it is spawned. The assertion checks that the spawn
  // recorded its slot in objects.boss6_slot before the shot is tested against that boss.
  set_anim_row(category_boss, 6, 0, 96, 96, 40);
  spawn_object(category_boss, 8, 600, 100, 6, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  int b6 = objects.last_spawned_slot;
  ASSERT_EQ(objects.boss6_slot, b6);
  // Kind 79 lives while the boss sits at -1 and ends on the update after the boss reaches 0.
  int shot = enemy_at(79, 500, 300);
  obj(b6).hp = -1;  // below zero is not "exactly 0"
  run(shot);
  EXPECT_GT(obj(shot).hp, 0);
  obj(b6).hp = 0;
  run(shot);
  EXPECT_EQ(obj(shot).hp, 0);
  // The companion (kind 80) ends with the boss the same way.
  int companion = enemy_at(80, 500, 300);
  obj(b6).hp = -1;
  run(companion);
  EXPECT_GT(obj(companion).hp, 0);
  obj(b6).hp = 0;
  run(companion);
  EXPECT_EQ(obj(companion).hp, 0);
}

// Kind 92 sits in slot 10, and when its timer reaches 90 it fills slots with kind-93 darts: 8 and
// 9 below it, 11 above. A dart's first update doubles its row's 4 and 2 (param 2 ends at 8 and 4).
// The slots below the spawner were already passed this frame, and the test expects them to keep
// the row's speed for good rather than make the change up on the next frame.
TEST_F(EnemyPlainTest, RecordsSpawnedIntoLowerSlotsSkipTheirFirstFrameStep) {
  set_anim_row(category_enemy, 93, 0, 16, 16, 1, 4, 2);
  set_anim_row(category_enemy, 92, 0, 32, 32, 5);
  put_player(200, 400);
  // The last argument asks for slot 10, which the assertion confirms, leaving 8 and 9 free beneath
  // it.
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
  // On the next frame slot 8 gets its ordinary update and still holds 4, so the skipped
  // first-frame change is never applied. By now the spawner's variant has moved to 1.
  step();
  EXPECT_FLOAT_EQ(obj(8).vx[0], 4.0f);
  EXPECT_EQ(obj(spawner).variant, 1);
}

// Kind 82 waits out 121 frames, then lunges at a player within 300 pixels. The near one is 290 to
// the player's right and goes; the far one is exactly 300 to the left and must stay. With the
// player level, the opening climb is the fixed 2, each later frame takes 2 more off vy, and once
// above y 200 both speeds are zeroed and it hangs again.
TEST_F(EnemyPlainTest, LungerHangsUntilTheTimeAndReach) {
  put_player(600, 400);
  // 290 to the right of the player, inside the 300 reach.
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
  // One frame later vy has dropped by a further 2.
  step();
  EXPECT_FLOAT_EQ(obj(near).vy[0], vy - 2);
  while (obj(near).variant == 1 && frame < 400) step();
  // The loop above ends when variant returns to 0, bounded at frame 400 so a lunge that never ends
  // stops the test instead of hanging it.
  EXPECT_LT(obj(near).cy[0], 200);
  EXPECT_FLOAT_EQ(obj(near).vx[0], 0.0f);
  EXPECT_FLOAT_EQ(obj(near).vy[0], 0.0f);
}

// Kind 29 fixes its dash course on its first frame. The player starts 600 pixels straight below,
// then moves up and to the left, yet 30 frames later the dash still points straight down at 12.
TEST_F(EnemyPlainTest, TurnAndDashFliesWhereThePlayerWasAtTheStart) {
  put_player(600, 700);
  int s = enemy_at(29, 600, 100);
  step();
  put_player(100, 100);  // the player moves away: the course is already fixed
  steps(30);
  // Timer 30 is the frame the dash starts. The tolerances allow for the cosine of a whole-degree
  // angle near 90 not being exactly 0.
  EXPECT_EQ(obj(s).timer, 30);
  EXPECT_NEAR(obj(s).vy[0], 12.0f, 1e-4);
  EXPECT_NEAR(obj(s).vx[0], 0.0f, 1e-4);
}

// Kind 39 has two rows: asleep with 3 hit points, and awake with 7, speed 5 and jump speed -9.
// Placed 200 from the player it stays asleep. At 100 away it wakes, and waking replaces whatever
// hit points it had, 1 here, with the awake row's 7 and takes the row's speed.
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
  // With jump_count at 0, the next update jumps at the row's -9 and counts the jump.
  obj(s).jump_count = 0;
  step();
  EXPECT_FLOAT_EQ(obj(s).vy[0], -9.0f);
  EXPECT_EQ(obj(s).jump_count, 1);
}

// hop_side lives outside the object record, indexed by slot, so a new kind-74 enemy in slot 8
// finds the 1 left there. Its first update must set it back to 0 and hop with vx 4. The next
// update with jump_count cleared flips it to 1, with vx -4 and the jump speed -10.
TEST_F(EnemyPlainTest, AlternatingBouncerStartsItsSideAfresh) {
  put_player(200, 400);
  enemies.hop_side[8] = 1;  // left by the slot's previous occupant
  // The assertion ties the hop_side index used above to the slot this enemy actually got.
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

// update_enemy_86 is called directly with current_slot set, so each call is one update of one
// enemy and no other slot moves. The row's speeds are 4 across and 3 down. On timer 0 it sets a
// slope: from 400 pixels right of the player at 4 a frame it needs 100 frames, and 200 pixels of
// drop spread over them gives vy 2.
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

  // Once past the player while descending it pulls up, in a pose of its
  // own from that pose's first frame.
  obj(s).timer = 5;
  // The box at (560, 380) puts the centre at (576, 396), left of the player, while this enemy
  // flies left descending at 2. The turn flips vy to -2 and resets anim_tick and anim_frame from 3
  // and 1 to 0.
  obj(s).anim_tick = 3;
  obj(s).anim_frame = 1;
  set_enemy_box(obj(s), 560, 380, 32, 32);
  objects.current_slot = s;
  update_enemy_86();
  EXPECT_EQ(obj(s).variant, 1);
  EXPECT_FLOAT_EQ(obj(s).vy[0], -2.0f);
  EXPECT_EQ(obj(s).anim_tick, 0);
  EXPECT_EQ(obj(s).anim_frame, 0);

  // Past the player: any descent at all turns it, level flight does not.
  const struct {
    float vy;
    int variant;
    float vy_after;
  } passes[] = {{0.5f, 1, -0.5f}, {0.0f, 0, 0.0f}, {-1.0f, 0, -1.0f}};
  for (const auto& c : passes) {
    int p = enemy_at(86, 576, 396);  // left of the player, flying left
    // A positive vx flies left, away from the player it has already passed.
    obj(p).vx[0] = 4;
    obj(p).vy[0] = c.vy;
    obj(p).timer = 5;
    objects.current_slot = p;
    update_enemy_86();
    EXPECT_EQ(obj(p).variant, c.variant) << c.vy;
    EXPECT_FLOAT_EQ(obj(p).vy[0], c.vy_after) << c.vy;
    // Each row takes a fresh enemy, and freeing it keeps them from piling up across rows.
    free_object(p);
  }
}

// The player is 400 pixels straight left and both heights are zero. Timer 40 is the frame this
// kind stops fading and flies, so this single call switches variant to 1 and sets the speeds from
// the aim angle. The expected speeds are the tables' entries at 359 times 8.
TEST_F(EnemyPlainTest, SummonAimsWithAWrappedDegreeIndex) {
  put_player(300, 0);
  player_obj().cy[0] = -0.0f;  // straight left with a negative zero: atan2 gives -pi
  int s = enemy_at(80, 700, 0);
  // Kept at positive zero, distinct from the player's -0.0.
  obj(s).cy[0] = 0.0f;
  obj(s).timer = 40;
  objects.current_slot = s;
  update_enemy_80();
  EXPECT_EQ(obj(s).variant, 1);
  // Just short of a whole turn: the last entry of the tables, never past it.
  EXPECT_FLOAT_EQ(obj(s).vx[0], static_cast<float>(cos_table[359] * 8));
  EXPECT_FLOAT_EQ(obj(s).vy[0], static_cast<float>(sin_table[359] * 8));
}

// Kind 90's alpha follows the horizontal distance on each update: fully opaque within 299 on
// either side, 127 at 350 (halfway to 400), and 0 from 400 on. Every case starts at 64, so the
// expected value must be set fresh and not only lowered.
TEST_F(EnemyPlainTest, GhostAlphaByDistance) {
  put_player(600, 400);
  const struct {
    float dx;
    int alpha;
  } cases[] = {{299, 255}, {-299, 255}, {350, 127}, {400, 0}, {401, 0}};
  for (const auto& c : cases) {
    int s = enemy_at(90, 600 + c.dx, 400);
    obj(s).alpha = 64;  // as an earlier frame, farther off, left it
    objects.current_slot = s;
    update_enemy_90();
    EXPECT_EQ(obj(s).alpha, c.alpha) << c.dx;
    free_object(s);
  }
}

// Kind 14 takes two scripted draws on its first update to spread its aim, and scripted_random_left
// at 0 shows both were used. Pi plus 20 × 0.01744 is about pi + 0.349, so vy comes to about -3.42,
// while vx stays at the row's 10.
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

// Kind 58 draws nothing until its timer passes 120, then wakes on a draw of 0 with the player 300
// away. Once awake its timer starts over. 60 frames later it takes its third row, faces the player
// on its right (dir 1) and charges at the row's 7, shown as -7 because a positive vx moves left.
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

// Kind 77 is put down in variant 1 with timer 179. The next update moves it to variant 2, and 60
// frames after that it stands again with hp 2, a fresh timer and vx -3, moving right as dir 1
// faces.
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
  EXPECT_EQ(obj(s).timer, 0);  // up again, its timer starts over
  EXPECT_FLOAT_EQ(obj(s).vx[0], -3.0f);
}

// Boss 11 is spawned into slot 8 with a 96 by 96 box at (592, 252), so its centre is (640, 300).
// Kind 127 with param 2 and timer 9 is expected on a circle of radius 40 round that centre, at
// table degree 147. Sin is subtracted because y grows downward. Its box is 14 wide, with left and
// top 14 short of the circle point. It lives until its timer reaches 1200.
TEST_F(EnemyPlainTest, OrbiterCirclesTheBossAndEnds) {
  set_anim_row(category_boss, 11, 0, 96, 96, 40);
  spawn_object(category_boss, 8, 592, 252, 11, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  ASSERT_EQ(objects.last_spawned_slot, 8);
  int s = enemy_at(127, 100, 100, 2);
  obj(s).timer = 9;
  objects.current_slot = s;
  update_enemy_127();
  // 120 + 27 = 147. The modulo keeps the index inside the 360-entry tables.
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

// Kind 98 flies level until timer 29. Then, with a scripted draw of 0, it turns vertical toward
// the player's height: from 200 below the player it climbs at the row's 6, and param 1 marks the
// vertical leg. Once its centre is within 5 of the player's height (197 against 200), it turns
// level toward the player, here left at +6, and its angle goes back to 0.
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

// Kind 96's first update picks a leap from param: even params go left at 2 and odd ones right,
// params 0 and 1 rise at 4, and 2 and 3 rise at 8.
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
  // Landed, it faces the player and steps toward it at 3 on even frames of
  // the first 15 of every 20, and stands otherwise; in the air it keeps its
  // speed.
  int s = enemy_at(96, 600, 400);
  // Timer 3 is odd, 15 and 16 fall in the last five frames of the 20, and 22 is 2 into the next
  // round. A player at 200 is to the left, one at 1000 to the right. Rows with jump_count 1 keep
  // the 7 yet still turn toward the player.
  const struct {
    int timer;
    float px;
    int jump_count;
    float vx;  // positive: to the left
    int dir;
  } frames[] = {{3, 200, 0, 0, 0},  {4, 200, 0, 3, 0},  {6, 200, 0, 3, 0},  {14, 200, 0, 3, 0},
                {15, 200, 0, 0, 0}, {16, 200, 0, 0, 0}, {22, 200, 0, 3, 0}, {4, 1000, 0, -3, 1},
                {15, 1000, 0, 0, 1}, {4, 200, 1, 7, 0}, {4, 1000, 1, 7, 1}};
  for (const auto& f : frames) {
    put_player(f.px, 400);
    obj(s).timer = f.timer;
    obj(s).jump_count = f.jump_count;
    // Each row starts at vx 7 and the opposite facing, so a kept speed or an unchanged dir shows
    // against the expected values.
    obj(s).vx[0] = 7.0f;
    obj(s).dir = 1 - f.dir;
    run(s);
    EXPECT_FLOAT_EQ(obj(s).vx[0], f.vx) << f.timer << " player at " << f.px;
    EXPECT_EQ(obj(s).dir, f.dir) << f.timer << " player at " << f.px;
  }
}

// At 0.3 a frame, kind 7's 80-frame round nets zero from a start of 0. Then 20 rising frames reach
// -6 and one sinking frame brings it to -5.7.
TEST_F(EnemyPlainTest, WavesFadersAndTrailPieces) {
  // Kind 7 rises for 20 frames, sinks for 40, rises for 20.
  int w = enemy_at(7, 600, 400);
  obj(w).vy[0] = 0;
  steps(80);
  EXPECT_NEAR(obj(w).vy[0], 0.0f, 1e-4);
  steps(21);  // the next round: 20 frames of rising, one of sinking
  EXPECT_NEAR(obj(w).vy[0], -5.7f, 1e-4);
  // Kind 78 fades after 700 frames and ends after 720.
  int f = enemy_at(78, 600, 400);
  // Entering at timer 700, this update takes 10 off the alpha (255 to 245). Entering at 720, the
  // enemy ends.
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
  obj(t).timer = 59;
  run(t);
  EXPECT_GT(obj(t).hp, 0);
  obj(t).timer = 60;
  run(t);
  EXPECT_EQ(obj(t).hp, 0);
}

// Every plain kind without a test of its own: a small scene each, and what a
// player sees in its first frames. Positions are centres; speeds are the
// record's (a positive vx moves left).
TEST_F(EnemyPlainTest, EachKindInItsFirstFrames) {
  // Zeroes both speeds, for scenes whose expected values must come from the update alone.
  auto still = [](int s) { obj(s).vx[0] = obj(s).vy[0] = 0; };
  const float r2 = 5 * 0.70710678f;  // a speed of 5 along a diagonal
  // Degrees to radians, for the cosines and sines of whole-degree angles in the expected values.
  const double deg = 3.141592653589793 / 180;
  // Each KindCase names a kind, a scene (player, enemy position, facing, param, row speeds,
  // gravity, landings, scripted draws) and the values expected on given frames, along with
  // expected spawns under made and sounds as frame and id pairs. The expected centres show the
  // enemy starts at (616, 316) unless ex or ey move it: kind 23 jumps with the player at 715, 99
  // to the right, but not at 716.
  const KindCase cases[] = {
      {.kind = 5, .sees = "hops at its row's vertical speed each time it stands", .speed_y = 8,
       .gravity = 1.0f, .landings = {0, 3}, .frames = 4,
       .looks = {{.frame = 0, .vy = -8, .restarted = 1},
                 {.frame = 1, .vy = -7.5f, .cy = 308, .restarted = 0},
                 {.frame = 2, .vy = -7, .restarted = 0}, {.frame = 3, .vy = -8, .restarted = 1}}},
      {.kind = 11, .sees = "sinks 20 frames, rises 40, sinks 20, and again", .frames = 101,
       .looks = {{.frame = 0, .vy = 0.3f}, {.frame = 19, .vy = 6, .cy = 373},
                 {.frame = 59, .vy = -6}, {.frame = 79, .vy = 0}, {.frame = 99, .vy = 6},
                 {.frame = 100, .vy = 5.7f}}},
      {.kind = 13, .sees = "drifts up and right for 20 frames, then down and left for 40",
       .frames = 101,
       .looks = {{.frame = 19, .vx = -4, .vy = -4, .cx = 654, .cy = 278},
                 {.frame = 59, .vx = 4, .vy = 4}, {.frame = 79, .vx = 0, .vy = 0},
                 {.frame = 100, .vx = -3.8f, .vy = -3.8f}}},
      {.kind = 16, .sees = "flies straight at the player at its row's speed", .px = 316,
       .py = 16, .speed_x = 5, .setup = still, .frames = 2,
       .looks = {{.frame = 0, .vx = r2, .vy = -r2},
                 {.frame = 1, .vx = r2, .vy = -r2, .cx = 616 - r2, .cy = 316 - r2}}},
      {.kind = 23, .sees = "jumps at 10 when standing within 99 pixels of the player",
       .px = 715, .landings = {0}, .frames = 2,
       .looks = {{.frame = 0, .vy = -10}, {.frame = 1, .vy = -10, .cy = 306}}},
      {.kind = 23, .sees = "stays down with the player 100 pixels away", .px = 716,
       .landings = {0}, .frames = 2, .looks = {{.frame = 1, .vy = 0, .cy = 316}}},
      {.kind = 23, .sees = "jumps as well within 99 pixels on its left", .px = 517,
       .landings = {0}, .frames = 1, .looks = {{.frame = 0, .vy = -10}}},
      {.kind = 23, .sees = "stays down with the player 100 pixels to its left", .px = 516,
       .landings = {0}, .frames = 2, .looks = {{.frame = 1, .vy = 0, .cy = 316}}},
      {.kind = 25, .sees = "drops once the player is below it within 99 pixels", .px = 666,
       .setup = [](int) { set_anim_row(category_enemy, 25, 1, 32, 32, 5, 0, 0, 1.0f); },
       .frames = 3,
       .looks = {{.frame = 0, .vy = 0, .variant = 1, .restarted = 1},
                 {.frame = 2, .vy = 1, .cy = 316.5f, .restarted = 0}}},
      {.kind = 25, .sees = "hangs with the player 100 pixels away", .px = 716, .frames = 3,
       .looks = {{.frame = 2, .vy = 0, .cy = 316, .variant = 0, .restarted = 0}}},
      {.kind = 25, .sees = "drops as well with the player 99 pixels to its left", .px = 517,
       .setup = [](int) { set_anim_row(category_enemy, 25, 1, 32, 32, 5, 0, 0, 1.0f); },
       .looks = {{.frame = 0, .variant = 1, .restarted = 1}}},
      {.kind = 25, .sees = "hangs with the player 100 pixels to its left", .px = 516,
       .frames = 2, .looks = {{.frame = 1, .vy = 0, .variant = 0}}},
      // An eighth of the 40 up to the player and 2 more: 7 up, and 2 more
      // each frame; 160 up after 10 frames, too soon to hang, 187 after 11.
      {.kind = 82, .sees = "hangs 120 frames, lunges at 12 toward a player within 300 rising "
                           "ever faster, hangs again above 200",
       .px = 400, .py = 276, .frames = 134,
       .looks = {{.frame = 120, .vx = 0, .vy = 0, .variant = 0, .restarted = 0},
                 {.frame = 121, .vx = 12, .vy = -7, .variant = 1, .timer = 0, .restarted = 1},
                 {.frame = 131, .vx = 12, .cy = 156, .variant = 1, .restarted = 0},
                 {.frame = 132, .vx = 0, .vy = 0, .cy = 129, .variant = 0, .timer = 0,
                  .restarted = 1},
                 {.frame = 133, .vx = 0, .vy = 0, .cy = 129, .variant = 0}}},
      {.kind = 82, .sees = "faces a player on its right and lunges at 12 to the right", .px = 832,
       .py = 276, .frames = 122,
       .looks = {{.frame = 0, .dir = 1}, {.frame = 120, .vx = 0, .variant = 0, .dir = 1},
                 {.frame = 121, .vx = -12, .vy = -7, .variant = 1, .dir = 1, .timer = 0}}},
      {.kind = 82, .sees = "hangs on with the player 300 to its right", .px = 916, .frames = 125,
       .looks = {{.frame = 124, .vx = 0, .vy = 0, .variant = 0, .dir = 1}}},
      {.kind = 30, .sees = "hops 4 its way, then dives at 16 after 30 frames", .dir = 1,
       .gravity = 1.0f, .frames = 33,
       .looks = {{.frame = 0, .vx = -4, .vy = -4}, {.frame = 30, .vx = -4, .vy = 11, .cx = 736},
                 {.frame = 31, .vx = 0, .vy = 16}, {.frame = 32, .vx = 0, .vy = 16}}},
      {.kind = 30, .sees = "facing left it hops 4 to the left", .frames = 1,
       .looks = {{.frame = 0, .vx = 4, .vy = -4}}},
      {.kind = 38, .sees = "hops back 3 up param - 5, dashes forward at 12 on frame 20",
       .param = 1, .frames = 22,
       .looks = {{.frame = 0, .vx = -3, .vy = -4}, {.frame = 19, .vx = -3, .vy = -4},
                 {.frame = 20, .vx = 12, .vy = 0, .cx = 676, .cy = 236},
                 {.frame = 21, .cx = 664, .cy = 236}},
       .sounds = {{20, 11}}},
      {.kind = 38, .sees = "facing right it hops back left, dashes right on frame 20", .dir = 1,
       .param = 1, .frames = 21,
       .looks = {{.frame = 0, .vx = 3, .vy = -4}, {.frame = 20, .vx = -12, .vy = 0}},
       .sounds = {{20, 11}}},
      {.kind = 42, .sees = "speeds toward the player by 1 a frame, held to 8 from frame 11",
       .frames = 21,
       .looks = {{.frame = 0, .vx = 1, .vy = 0}, {.frame = 10, .vx = 11},
                 {.frame = 11, .vx = 8}, {.frame = 20, .vx = 8, .vy = 0, .cx = 478}}},
      {.kind = 42, .sees = "speeds toward a player on its right, held to -8 from frame 11",
       .px = 1016, .frames = 12,
       .looks = {{.frame = 0, .vx = -1, .vy = 0}, {.frame = 10, .vx = -11},
                 {.frame = 11, .vx = -8, .vy = 0}}},
      {.kind = 42, .sees = "falls on a player below, gravity and all, held to 8 from frame 11",
       .px = 616, .py = 716, .gravity = 1.0f, .frames = 13,
       .looks = {{.frame = 0, .vx = 0, .vy = 1.5f}, {.frame = 10, .vy = 16.5f, .cy = 398.5f},
                 {.frame = 11, .vx = 0, .vy = 8}, {.frame = 12, .vy = 8, .cy = 423}}},
      {.kind = 42, .sees = "climbs toward a player above, held to -8 from frame 11", .px = 616,
       .py = -84, .frames = 12,
       .looks = {{.frame = 0, .vx = 0, .vy = -1}, {.frame = 10, .vy = -11},
                 {.frame = 11, .vx = 0, .vy = -8}}},
      {.kind = 48, .sees = "thrown up at 10 and sideways by chance on its second frame",
       .gravity = 1.0f, .draws = {100}, .frames = 3,
       .looks = {{.frame = 0, .vx = 0, .vy = 0.5f}, {.frame = 1, .vx = 2.5f, .vy = -10},
                 {.frame = 2, .vx = 2.5f, .vy = -9.5f, .cx = 613.5f}}},
      {.kind = 49, .sees = "sinks at 2 to the height of a player ahead of it, then stops",
       .px = 416, .py = 400, .ey = 300, .frames = 44,
       .looks = {{.frame = 0, .vy = 2, .variant = 2}, {.frame = 41, .vy = 2, .variant = 2},
                 {.frame = 42, .vy = 0, .cy = 384, .variant = 0},
                 {.frame = 43, .vy = 0, .cy = 384}}},
      {.kind = 49, .sees = "rises at 2 toward a player above", .px = 500, .py = 100,
       .frames = 2, .looks = {{.frame = 1, .vy = -2, .cy = 314, .variant = 1}}},
      {.kind = 49, .sees = "ignores a player 300 pixels behind", .px = 316, .py = 100,
       .frames = 2, .looks = {{.frame = 1, .vy = 0, .cy = 316, .variant = 0}}},
      {.kind = 49, .sees = "follows the height of a player anywhere to its right", .px = 1016,
       .py = 100, .frames = 2, .looks = {{.frame = 1, .vy = -2, .cy = 314, .variant = 1}}},
      {.kind = 57, .sees = "swings sideways at 50 x cos(25 t), a shot every 180 frames",
       .boss = 6, .frames = 181,
       .looks = {{.frame = 0, .vx = 50}, {.frame = 1, .vx = float(50 * std::cos(25 * deg))},
                 {.frame = 6, .vx = float(50 * std::cos(150 * deg))},
                 {.frame = 15, .vx = float(50 * std::cos(15 * deg))}},
       .made = {{.frame = 179, .kind = 75, .dx = 10, .dy = 10, .param = 1}}},
      {.kind = 57, .sees = "goes on while boss 6 is down to its last hit point",
       .setup = [](int) { obj(8).hp = 1; }, .boss = 6, .frames = 2,
       .looks = {{.frame = 0, .vx = 50, .alive = 1}, {.frame = 1, .alive = 1}}},
      {.kind = 57, .sees = "ends the frame boss 6 has no hit points left",
       .setup = [](int) { obj(8).hp = 0; }, .boss = 6, .frames = 1, .looks = {{.frame = 0, .alive = 0}}},
      {.kind = 70, .sees = "a touched spring throws the player up at 10", .px = 600, .py = 400,
       .ex = 600, .ey = 440, .frames = 1,
       .looks = {{.frame = 0, .alpha = 60, .player_vy = -10}}, .sounds = {{0, 19}}},
      {.kind = 70, .sees = "an untouched spring only dims", .frames = 1,
       .looks = {{.frame = 0, .alpha = 60, .player_vy = 0}}},
      {.kind = 71, .sees = "a touched spring throws the player down at 15", .px = 600,
       .py = 400, .ex = 600, .ey = 360, .frames = 1,
       .looks = {{.frame = 0, .alpha = 60, .player_vy = 15}}, .sounds = {{0, 19}}},
      {.kind = 84, .sees = "each landing: a hop at its row's speeds toward the player",
       .px = 900, .speed_x = 3, .speed_y = 9,
       .setup = [](int s) { obj(s).variant = 1; }, .landings = {0}, .frames = 2,
       .looks = {{.frame = 0, .vx = -3, .vy = -9, .variant = 0, .dir = 1, .restarted = 1},
                 {.frame = 1, .vx = -3, .vy = -9, .cx = 616, .cy = 307, .restarted = 0}}},
      {.kind = 84, .sees = "each landing: a hop toward a player on its left", .dir = 1,
       .speed_x = 3, .speed_y = 9, .landings = {0}, .frames = 1,
       .looks = {{.frame = 0, .vx = 3, .vy = -9, .variant = 0, .dir = 0, .restarted = 1}}},
      {.kind = 58, .sees = "wakes by chance after 120 frames within 500, charges at its "
                           "third row's speed 60 frames later",
       .setup = [](int) { set_anim_row(category_enemy, 58, 2, 32, 32, 5, 6); }, .draws = {0},
       .frames = 183,
       .looks = {{.frame = 120, .vx = 0, .variant = 0},
                 {.frame = 121, .vx = 0, .variant = 1, .timer = 0, .restarted = 1},
                 {.frame = 180, .vx = 0, .variant = 1, .restarted = 0},
                 {.frame = 181, .vx = 6, .variant = 2, .dir = 0, .timer = 0, .restarted = 1},
                 {.frame = 182, .vx = 6, .variant = 2, .restarted = 0}}},
      // Summoned half-seen by boss 6; straight left of it, the player.
      {.kind = 80, .sees = "fades in by 6 a frame for 40 frames, then flies at the player at 8",
       .setup = [](int s) { obj(s).alpha = 15; }, .boss = 6, .frames = 42,
       .looks = {{.frame = 0, .vx = 0, .alpha = 21}, {.frame = 39, .vx = 0, .variant = 0, .alpha = 255},
                 {.frame = 40, .vx = 8, .vy = 0, .variant = 1, .alpha = 255},
                 {.frame = 41, .vx = 8, .vy = 0, .alpha = 255}}},
      {.kind = 87, .sees = "jumps at 12 every 120 frames on the ground", .landings = {125},
       .frames = 246,
       .looks = {{.frame = 119, .vy = 0, .variant = 0, .restarted = 0},
                 {.frame = 120, .vy = -12, .variant = 1, .restarted = 1},
                 {.frame = 124, .variant = 1, .restarted = 0},
                 {.frame = 125, .variant = 0, .timer = 0, .restarted = 1},
                 {.frame = 244, .variant = 0}, {.frame = 245, .vy = -12, .variant = 1}}},
      {.kind = 91, .sees = "wakes within 99 pixels, then bobs toward the player at 1.5",
       .px = 696, .py = 216,
       // Where the player was a frame ago does not count, only where it is.
       .setup = [](int) { player_obj().cy[1] = 416; }, .frames = 17,
       .looks = {{.frame = 0, .vx = 0, .vy = 0, .variant = 1, .dir = 1, .restarted = 1},
                 {.frame = 1, .vx = -1.5f, .vy = -1.5f, .restarted = 0}, {.frame = 7, .vy = -1.5f},
                 {.frame = 8, .vx = -1.5f, .vy = 0.5f}, {.frame = 15, .vy = 0.5f},
                 {.frame = 16, .vy = -1.5f}}},
      {.kind = 91, .sees = "sleeps with the player 100 pixels away", .px = 716, .frames = 3,
       .looks = {{.frame = 2, .vx = 0, .vy = 0, .variant = 0, .dir = 1}}},
      {.kind = 91, .sees = "wakes with the player 99 to its left and below, bobs toward it",
       .px = 517, .py = 416, .dir = 1, .frames = 9,
       .looks = {{.frame = 0, .vx = 0, .vy = 0, .variant = 1, .dir = 0},
                 {.frame = 1, .vx = 1.5f, .vy = 1.5f}, {.frame = 7, .vy = 1.5f},
                 {.frame = 8, .vx = 1.5f, .vy = -0.5f}}},
      {.kind = 91, .sees = "sleeps with the player 100 pixels to its left", .px = 516,
       .frames = 3, .looks = {{.frame = 2, .vx = 0, .vy = 0, .variant = 0, .dir = 0}}},
      {.kind = 95, .sees = "steps toward the player at 2, 15 frames of 20; shot, it leaves "
                           "four leapers and a pickup",
       .setup = [](int) { set_anim_row(category_enemy, 96, 0, 16, 16, 1); }, .kill_at = 21,
       .frames = 22,
       .looks = {{.frame = 0, .vx = 2, .dir = 0}, {.frame = 14, .vx = 2},
                 {.frame = 15, .vx = 0}, {.frame = 19, .vx = 0},
                 {.frame = 20, .vx = 2, .cx = 586}, {.frame = 21, .alive = 0}},
       .made = {{.frame = 21, .category = 2, .kind = 96, .dx = 16, .dy = 8, .param = 0},
                {.frame = 21, .category = 2, .kind = 96, .dx = 16, .dy = 8, .param = 1},
                {.frame = 21, .category = 2, .kind = 96, .dx = 16, .dy = 8, .param = 2},
                {.frame = 21, .category = 2, .kind = 96, .dx = 16, .dy = 8, .param = 3},
                {.frame = 21, .kind = 11, .dx = 16, .dy = 16}},
       .sounds = {{21, 4}}},
      {.kind = 95, .sees = "steps toward a player on its right, 15 frames of 20", .px = 900,
       .frames = 21,
       .looks = {{.frame = 0, .vx = -2, .dir = 1}, {.frame = 14, .vx = -2},
                 {.frame = 15, .vx = 0, .dir = 1}, {.frame = 20, .vx = -2, .cx = 646}}},
      {.kind = 78, .sees = "fades by 10 a frame from frame 701, gone after 720", .frames = 722,
       .looks = {{.frame = 700, .alpha = 255}, {.frame = 701, .alpha = 245},
                 {.frame = 720, .alpha = 55, .alive = 1}, {.frame = 721, .alive = 0}}},
      {.kind = 100, .sees = "a trail piece fades by 4 after 180 frames and is gone after 243",
       .frames = 245,
       .looks = {{.frame = 180, .alpha = 255}, {.frame = 181, .alpha = 251},
                 {.frame = 243, .alpha = 3, .alive = 1}, {.frame = 244, .alive = 0}}},
      {.kind = 102, .sees = "flies left at 4 on a wave of 5", .px = 300, .frames = 19,
       .looks = {{.frame = 0, .vx = 4, .vy = 0}, {.frame = 6, .vy = 2.5f},
                 {.frame = 18, .vx = 4, .vy = 5}}},
      {.kind = 102, .sees = "well below the player its wave climbs", .px = 300, .ey = 516,
       .frames = 19, .looks = {{.frame = 0, .vy = -5}, {.frame = 18, .vy = 0}}},
      {.kind = 102, .sees = "well above the player its wave sinks", .px = 300, .ey = -84,
       .frames = 19, .looks = {{.frame = 0, .vy = 5}, {.frame = 18, .vy = 10}}},
      {.kind = 102, .sees = "in its second pose it waits 30 frames", .px = 300,
       .setup = [](int s) { obj(s).variant = 1; }, .frames = 32,
       .looks = {{.frame = 29, .vx = 0, .variant = 1}, {.frame = 30, .variant = 0},
                 {.frame = 31, .vx = 4}}},
      {.kind = 107, .sees = "rides 72 pixels left of the boss, flies off at 20 on frame 600",
       .ex = 900, .ey = 600, .boss = 11, .frames = 602,
       .looks = {{.frame = 0, .cx = 444, .cy = 216}, {.frame = 599, .vx = 0, .cx = 444},
                 {.frame = 600, .vx = 20}, {.frame = 601, .cx = 424, .cy = 216}},
       .sounds = {{600, 11}}},
      // Each turn on its frame and not one before; the round starts over at
      // 80, its first turn then taking the course it has (right) to up.
      {.kind = 126, .sees = "turns a quarter at set frames of its 80-frame round", .speed_x = 3,
       .frames = 91,
       .looks = {{.frame = 8, .vx = 3, .vy = 0}, {.frame = 9, .vx = 0, .vy = 3},
                 {.frame = 18, .vx = 0, .vy = 3}, {.frame = 19, .vx = -3, .vy = 0},
                 {.frame = 38, .vx = -3, .vy = 0, .cx = 643, .cy = 346},
                 {.frame = 39, .vx = 0, .vy = 3}, {.frame = 48, .vx = 0, .vy = 3},
                 {.frame = 49, .vx = 3, .vy = 0}, {.frame = 58, .vx = 3, .vy = 0},
                 {.frame = 59, .vx = 0, .vy = -3}, {.frame = 68, .vx = 0, .vy = -3},
                 {.frame = 69, .vx = -3, .vy = 0}, {.frame = 88, .vx = -3, .vy = 0},
                 {.frame = 89, .vx = 0, .vy = -3}, {.frame = 90, .vx = 0, .vy = -3}}},
      {.kind = 126, .sees = "with a param it flies level to the left at 8", .param = 1,
       .speed_y = 5, .frames = 10,
       .looks = {{.frame = 0, .vx = 8, .vy = 0}, {.frame = 9, .vx = 8, .vy = 0}}},
      // Its bob, -5 x sin(4 x timer), starts from the middle of the wave
      // on the frame it turns: a quarter wave (22 frames) on it is near its
      // top, three quarters on near its bottom.
      {.kind = 127, .sees = "worn down to 490 it turns to its second pose and bobs as it flies",
       .hp = 500, .kill_at = 40, .hit = 10, .frames = 108,
       .looks = {{.frame = 39, .variant = 0},
                 {.frame = 40, .vx = 3, .vy = 0, .variant = 1, .timer = 0},
                 {.frame = 62, .vx = 3, .vy = -4.99695f}, {.frame = 107, .vy = 4.99695f}},
       .sounds = {{40, 3}}},
      {.kind = 128, .sees = "a square wave at 12", .frames = 61,
       .looks = {{.frame = 0, .vx = 12, .vy = 0, .variant = 0}, {.frame = 9, .vx = 12},
                 {.frame = 10, .vx = 0, .vy = -12, .cx = 496, .variant = 1},
                 {.frame = 30, .vx = 12, .vy = 0, .variant = 1},
                 {.frame = 40, .vx = 0, .vy = 12, .variant = 0},
                 {.frame = 60, .vx = 12, .vy = 0}}},
      // Kind 86 aims on its first frame at the player's height where it
      // will cross the player's x (100 frames at 4: 1 down a frame), keeps
      // that course up to the player's x and pulls up only once past it.
      {.kind = 86, .sees = "from the right swoops down to the player and pulls up past it",
       .px = 616, .py = 316, .ex = 1020, .ey = 216, .speed_x = 4, .frames = 103,
       .looks = {{.frame = 0, .vx = 4, .vy = 1, .cx = 1016, .cy = 216, .variant = 0},
                 {.frame = 1, .vy = 1, .variant = 0},
                 {.frame = 100, .vx = 4, .vy = 1, .cx = 616, .cy = 316, .variant = 0},
                 {.frame = 101, .vy = -1, .cx = 612, .variant = 1, .restarted = 1},
                 {.frame = 102, .vy = -1, .cy = 316, .variant = 1, .restarted = 0}}},
      {.kind = 86, .sees = "from the left swoops down to the player and pulls up past it",
       .px = 616, .py = 316, .ex = 212, .ey = 216, .dir = 1, .speed_x = 4, .frames = 103,
       .looks = {{.frame = 0, .vx = -4, .vy = 1, .cx = 216, .cy = 216, .variant = 0},
                 {.frame = 1, .vy = 1, .variant = 0},
                 {.frame = 100, .vx = -4, .vy = 1, .cx = 616, .cy = 316, .variant = 0},
                 {.frame = 101, .vy = -1, .cx = 620, .variant = 1, .restarted = 1},
                 {.frame = 102, .vy = -1, .cy = 316, .variant = 1, .restarted = 0}}},
      {.kind = 130, .sees = "drifts at a random 0.5 step and spins by 0.1", .draws = {0},
       .frames = 10,
       .looks = {{.frame = 0, .vy = -1, .angle = 0.1}, {.frame = 9, .vy = -1, .cy = 307, .angle = 1.0}}},
      // Kind 29 stands 30 frames, then dashes at 12 to where the player was
      // when it came: left, right, up and up to the left, the last two by
      // the whole degree cut down (269, 314).
      {.kind = 29, .sees = "dashes left at a player on its left", .frames = 32,
       .looks = {{.frame = 29, .vx = 0, .vy = 0}, {.frame = 30, .vx = 12, .vy = 0},
                 {.frame = 31, .cx = 604, .cy = 316}}},
      {.kind = 29, .sees = "dashes right at a player on its right", .px = 1016, .frames = 32,
       .looks = {{.frame = 30, .vx = -12, .vy = 0}, {.frame = 31, .cx = 628, .cy = 316}}},
      {.kind = 29, .sees = "dashes up at a player above", .px = 616, .py = 16, .frames = 31,
       .looks = {{.frame = 30, .vx = float(12 * std::cos(269 * deg)),
                  .vy = float(12 * std::sin(269 * deg))}}},
      {.kind = 29, .sees = "dashes up and left at a player up and to its left", .px = 316,
       .py = 16, .frames = 31,
       .looks = {{.frame = 30, .vx = float(12 * std::cos(314 * deg)),
                  .vy = float(12 * std::sin(314 * deg))}}},
      // Kind 80 (boss 6's) flies at 8 toward where the player is at its
      // frame 40, by the whole degree cut down: straight left, right, down,
      // and up (269, not 270).
      {.kind = 80, .sees = "flies right at a player on its right", .px = 1016, .boss = 6,
       .frames = 42, .looks = {{.frame = 40, .vx = -8, .vy = 0, .variant = 1},
                               {.frame = 41, .cx = 624, .cy = 316}}},
      {.kind = 80, .sees = "flies down at a player below", .px = 616, .py = 616, .boss = 6,
       .frames = 42, .looks = {{.frame = 40, .vx = 0, .vy = 8, .variant = 1},
                               {.frame = 41, .cx = 616, .cy = 324}}},
      {.kind = 80, .sees = "flies up at a player above, a degree short of straight",
       .px = 616, .py = 16, .boss = 6, .frames = 41,
       .looks = {{.frame = 40, .vx = float(8 * std::cos(269 * deg)),
                  .vy = float(8 * std::sin(269 * deg)), .variant = 1}}},
      // Kind 39 wakes with the player within 150 on either side and leaps
      // its own way, not the player's.
      {.kind = 39, .sees = "wakes with the player 149 to its right, leaps the way it faces",
       .px = 765, .dir = 1,
       .setup = [](int) { set_anim_row(category_enemy, 39, 1, 32, 32, 7, 5, -9, 1.0f); },
       .looks = {{.frame = 0, .vx = -5, .variant = 1}}},
      {.kind = 39, .sees = "sleeps with the player 150 to its right", .px = 766,
       .setup = [](int) { set_anim_row(category_enemy, 39, 1, 32, 32, 7, 5, -9, 1.0f); },
       .looks = {{.frame = 0, .variant = 0}}},
      // Kind 74 faces the player as it bounces, whichever side.
      {.kind = 74, .sees = "bounces facing a player on its right", .px = 900, .landings = {0, 2},
       .frames = 3,
       .looks = {{.frame = 0, .vx = -4, .vy = -10, .dir = 1}, {.frame = 1, .vx = -4, .dir = 1},
                 {.frame = 2, .vx = 4, .vy = -10, .dir = 1}}},
      {.kind = 74, .sees = "bounces facing a player on its left", .dir = 1, .landings = {0},
       .looks = {{.frame = 0, .vx = -4, .vy = -10, .dir = 0}}},
      // Kind 98 goes vertical toward the player's height and turns toward
      // the player there: down, then right.
      {.kind = 98, .sees = "turns down toward a player below it, then right at its height",
       .px = 900, .py = 412, .speed_x = 6, .draws = {0}, .frames = 47,
       .looks = {{.frame = 28, .vx = 6, .vy = 0, .angle = 0},
                 {.frame = 29, .vx = 0, .vy = 6, .cx = 436, .angle = 1.5707964},
                 {.frame = 44, .vx = 0, .vy = 6, .cy = 406},
                 {.frame = 45, .vx = -6, .vy = 0, .cy = 412, .angle = 3.1415927410125732},
                 {.frame = 46, .vx = -6, .vy = 0, .cx = 442, .cy = 412}}},
  };
  // The cases run in table order, and each is identified by its kind and the .sees text.
  for (const KindCase& c : cases) run_case(c);
}

// Kinds 18, 27, 28 and 65 are placed at each edge of the kept area, once exactly on it and once
// half a pixel beyond: x from -500 to 2080 and y from -1000 to 1720 are kept. Beyond an edge only
// kind 18 loses its hit points. No removal may leave an effect behind.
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
      // These three kinds stay wherever they are, so the expectation calls for hp <= 0 exactly
      // when the point lies past an edge and the kind is 18.
      bool kept = kind == 27 || kind == 28 || kind == 65;
      EXPECT_EQ(obj(s).hp <= 0, c.removed && !kept) << kind << " at " << c.cx << "," << c.cy;
      free_object(s);
    }
  }
  // Both places an effect could appear are checked: the effects container and any object slot from
  // 8 up with category_effect.
  EXPECT_EQ(effects.size(), 0u);
  for (int s = 8; s < object_count; ++s) EXPECT_NE(obj(s).category, category_effect);
}

// Both enemies start past an edge: 3000 is beyond 2080 and -900 beyond -500.
TEST_F(EnemyPlainTest, OffScreenRemovalLeavesTheFallenAlone) {
  // A key dropper already down when it drifts off: no second death action.
  int s = enemy_at(64, 3000, 300);
  obj(s).hp = 0;
  run(s);
  // Kind 64 was already at 0 hit points, and count_items(2) staying at 0 shows that removal did
  // not repeat its drop.
  EXPECT_EQ(count_items(2), 0);
  // The walker that always gets up is removed for good far off screen.
  int w = enemy_at(77, -900, 300);
  run(w);
  // Kind 77 ends at or below 0 hit points with its kind and variant 0 unchanged, so it is not put
  // into the down pose it rises from.
  EXPECT_LE(obj(w).hp, 0);
  EXPECT_EQ(obj(w).kind, 77);
  EXPECT_EQ(obj(w).variant, 0);
}

}  // namespace
