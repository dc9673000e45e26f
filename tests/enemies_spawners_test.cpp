// Spawners, the chain and its triangle, the shared counters and the
// satellites of boss kind 6.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "enemies_support.h"
#include "shell/loading.h"
#include "stage/physics.h"
#include "stage/play_state.h"
#include "stage/stage.h"

namespace {

class EnemySpawnerTest : public EnemyTest {};

TEST_F(EnemySpawnerTest, WalkerDropsHoppersOnlyWhileFewerThanThirtyLive) {
  set_anim_row(category_enemy, 5, 0, 16, 16, 1);
  set_anim_row(category_enemy, 37, 0, 32, 32, 5, 2);
  put_player(200, 316);
  for (int i = 0; i < 29; ++i) add_enemy(5, 2000, 300);  // far right: never run here
  for (int s = 8; s < object_count; ++s)
    if (obj(s).kind == 5) obj(s).category = category_enemy, obj(s).frozen = 1000;
  int w = add_enemy(37, 600, 300);
  const int draws[] = {4, 4, 4, 4, 4};
  script_random(draws, 5);
  steps(97);  // timer 96: the 30th hopper
  EXPECT_EQ(count_enemies(5), 30);
  // Dropped 28 left of the walker's corner (a draw of 4), at its centre's height.
  ASSERT_EQ(obj(w + 1).kind, 5);
  EXPECT_FLOAT_EQ(obj(w + 1).left[0], obj(w).left[0] - 28);
  EXPECT_FLOAT_EQ(obj(w + 1).top[0], obj(w).cy[0]);
  steps(30);  // 102..120: no more, and no draws made
  EXPECT_EQ(count_enemies(5), 30);
  EXPECT_EQ(scripted_random_left(), 4);
  // The cycle starts over at 122 walking away from its facing.
  EXPECT_EQ(obj(w).timer, 4);
  EXPECT_EQ(obj(w).variant, 0);
  EXPECT_FLOAT_EQ(obj(w).vx[0], 2.0f);
}

TEST_F(EnemySpawnerTest, PathFlierCourses) {
  const double h = 1.5707963705062866, pi = 3.1415927410125732, t = 4.71238911151886;
  // The course by param, with a row speed of 4 (the speed of the fixed
  // turns) and of 6 (where the row's speed is kept, turned, it shows).
  const struct {
    int param;
    float vx, vy, vx6, vy6;
    double angle;
  } cases[] = {{1, 4, 4, 6, 4, 0},       {2, 4, 4, 4, 6, h},      {3, 0, 4, 0, 6, h},
               {4, -4, 4, -4, 6, h},     {5, -4, 4, -6, 4, pi},   {6, -4, 0, -6, 0, pi},
               {7, -4, -4, -6, -4, pi},  {8, 4, -4, 4, -6, t},    {9, 0, 0, 0, 0, 0},
               {10, -4, -4, -4, -6, t},  {11, 4, -4, 6, -4, 0},   {12, 4, 0, 6, 0, 0}};
  put_player(100, 316);
  for (int speed : {4, 6}) {
    set_anim_row(category_enemy, 99, 0, 32, 32, 5, speed);
    for (const auto& c : cases) {
      int s = add_enemy(99, 600, 300, c.param);
      obj(s).timer = 0;
      objects.current_slot = s;
      update_enemy_99();
      EXPECT_FLOAT_EQ(obj(s).vx[0], speed == 4 ? c.vx : c.vx6) << c.param << " speed " << speed;
      EXPECT_FLOAT_EQ(obj(s).vy[0], speed == 4 ? c.vy : c.vy6) << c.param << " speed " << speed;
      EXPECT_DOUBLE_EQ(obj(s).angle, c.angle) << c.param;
      for (int k = 8; k < object_count; ++k) free_object(k);
    }
  }
}

TEST_F(EnemySpawnerTest, PathFlierWaitsForThePlayerAndTrailsOnlyOnScreen) {
  set_anim_row(category_enemy, 99, 0, 32, 32, 5, 4);
  set_anim_row(category_enemy, 100, 0, 8, 8, 1);
  put_player(400, 316);
  int s = add_enemy(99, 600, 300, 9);  // cx 616: 216 right of the player
  steps(6);
  EXPECT_FLOAT_EQ(obj(s).vy[0], 0.0f);
  EXPECT_EQ(count_enemies(100), 2);  // timers 0 and 3
  put_player(467, 316);               // 149 left of it
  step();
  EXPECT_FLOAT_EQ(obj(s).vy[0], -8.0f);
  EXPECT_DOUBLE_EQ(obj(s).angle, 4.71238911151886);  // turned to fly up
  // Outside the window no trail is laid.
  set_enemy_box(obj(s), 1400, 300, 32, 32);
  int before = count_enemies(100);
  steps(6);
  EXPECT_EQ(count_enemies(100), before);
  // The window's side edges are open: a centre exactly 100 outside the
  // screen lays nothing, one pixel inside lays a piece every third frame.
  const struct {
    float cx;
    int pieces;  // in three frames
  } edges[] = {{1380, 0}, {1379, 1}, {-100, 0}, {-99, 1}};
  for (const auto& e : edges) {
    set_enemy_box(obj(s), e.cx - 16, 300, 32, 32);
    before = count_enemies(100);
    steps(3);
    EXPECT_EQ(count_enemies(100) - before, e.pieces) << e.cx;
  }
}

TEST_F(EnemySpawnerTest, ChainLaunchesStopsAndSpansItsTriangle) {
  set_anim_row(category_enemy, 27, 0, 32, 32, 5);
  set_anim_row(category_enemy, 28, 0, 16, 16, 5);
  put_player(900, 316);
  int a = add_enemy(27, 600, 300);
  step();
  EXPECT_EQ(play.chain_launched[a], 0);  // 284 away
  put_player(800, 316);
  step();
  ASSERT_EQ(play.chain_launched[a], 1);
  int l1 = a + 1, l2 = a + 2;
  ASSERT_EQ(obj(l1).kind, 28);
  ASSERT_EQ(obj(l2).kind, 28);
  EXPECT_EQ(obj(l1).aux, a);
  EXPECT_FLOAT_EQ(obj(a).vx[0], -40.0f);
  EXPECT_NEAR(obj(l1).vx[0], 20.0f, 1e-4);
  EXPECT_NEAR(obj(l1).vy[0], 34.641f, 1e-3);
  EXPECT_NEAR(obj(l2).vy[0], -34.641f, 1e-3);
  steps(4);  // chain_timer 5: all three stop
  EXPECT_EQ(play.chain_timer[a], 5);
  EXPECT_FLOAT_EQ(obj(a).vx[0], 0.0f);
  EXPECT_FLOAT_EQ(obj(l2).vy[0], 0.0f);
  steps(5);  // chain_timer 10: no triangle yet
  EXPECT_EQ(play.chain_triangle_x[a][0], 0.0f);
  step();
  EXPECT_EQ(play.chain_triangle_x[a][0], std::trunc(obj(a).cx[0]));
  EXPECT_EQ(play.chain_triangle_y[a][1], std::trunc(obj(l1).cy[0]));
  EXPECT_EQ(play.chain_triangle_x[a][2], std::trunc(obj(l2).cx[0]));
  EXPECT_LT(play.chain_triangle_y[a][2], play.chain_triangle_y[a][0]);

  // A link worn down to its last hit point holds the chain.
  const float corner = play.chain_triangle_x[a][0];
  obj(l2).hp = 1;
  run(l2);
  EXPECT_EQ(play.chain_triangle_x[a][0], corner);
  EXPECT_EQ(play.chain_launched[a], 1);
  EXPECT_EQ(obj(l2).aux, a);
  EXPECT_GT(obj(a).hp, 0);
  EXPECT_GT(obj(l1).hp, 0);

  // A link shot down ends the chain and its triangle in that frame, and
  // takes the anchor and the other link with it: silently (a blow far past
  // their hit points counts no kill), each leaving a pickup that homes on the
  // player, where it stood.
  set_anim_row(category_effect, 11, 0, 16, 16, 1);
  const float anchor_x = obj(a).cx[0], link_x = obj(l1).cx[0];
  fake_sound_handles(100, 200);
  headless_trace_clear();
  headless_trace_enable(true);
  obj(l2).hp = 0;
  run(l2);
  std::vector<std::pair<int, int>> heard;
  take_sounds(100, heard);
  headless_trace_enable(false);
  EXPECT_TRUE(heard.empty());
  collect_effects();
  ASSERT_EQ(effects.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(effects[i].kind, 11);
    EXPECT_EQ(effects[i].variant, 0);
  }
  EXPECT_NEAR(effects[0].x, anchor_x, 1e-3);
  EXPECT_NEAR(effects[1].x, link_x, 1e-3);
  EXPECT_EQ(play.chain_triangle_x[a][0], 0.0f);
  EXPECT_EQ(play.chain_launched[a], 0);
  EXPECT_EQ(play.chain_timer[a], 0);
  EXPECT_EQ(obj(l1).aux, 0);
  EXPECT_EQ(obj(l2).aux, 0);
  EXPECT_LE(obj(a).hp, 0);
  EXPECT_LE(obj(l1).hp, 0);
}

TEST_F(EnemySpawnerTest, AnchorTakesOnlyItsOwnLinks) {
  set_anim_row(category_enemy, 27, 0, 32, 32, 5);
  set_anim_row(category_enemy, 28, 0, 16, 16, 5);
  set_anim_row(category_enemy, 120, 0, 16, 16, 5);
  put_player(800, 316);
  // A fire-bar segment whose aux happens to name the anchor's slot.
  spawn_object(category_enemy, 8, 100, 100, 120, 0, 0, 9, 0, 255, 1.0, 0, 1, 999);
  int other = objects.last_spawned_slot;
  ASSERT_EQ(other, 8);
  obj(other).frozen = 1000;  // keep it out of the pass
  int a = add_enemy(27, 600, 300);
  ASSERT_EQ(a, 9);
  step();  // launch
  EXPECT_FLOAT_EQ(obj(other).vx[0], 0.0f);
  EXPECT_FLOAT_EQ(obj(other).vy[0], 0.0f);
  EXPECT_EQ(enemies.chain_links[a], 2);
  steps(11);
  EXPECT_EQ(play.chain_triangle_x[a][1], std::trunc(obj(a + 1).cx[0]));
  EXPECT_EQ(play.chain_triangle_x[a][2], std::trunc(obj(a + 2).cx[0]));
}

TEST_F(EnemySpawnerTest, ChainKilledWhileFrozenStillEndsItsTriangle) {
  set_anim_row(category_enemy, 27, 0, 32, 32, 5);
  set_anim_row(category_enemy, 28, 0, 16, 16, 5);
  // A new chain anchored at (600, 300), the player in reach, run for a few
  // frames.
  auto fresh_chain = [&](int frames) {
    reset_objects();
    place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
    put_player(800, 316);
    int anchor = add_enemy(27, 600, 300);
    // Nothing left in its slot of a chain before (a case that failed).
    play.chain_launched[anchor] = play.chain_timer[anchor] = 0;
    for (int k = 0; k < 3; ++k)
      play.chain_triangle_x[anchor][k] = play.chain_triangle_y[anchor][k] = 0;
    steps(frames);
    return anchor;
  };
  put_player(800, 316);
  int a = add_enemy(27, 600, 300);
  steps(13);
  ASSERT_NE(play.chain_triangle_x[a][0], 0.0f);
  // The anchor is shot dead inside a freeze: its routine never runs again.
  obj(a).frozen = 3;
  obj(a).hp = 0;
  step();  // freed; the pass notices the orphaned chain
  EXPECT_EQ(play.chain_triangle_x[a][0], 0.0f);
  EXPECT_EQ(play.chain_launched[a], 0);
  EXPECT_EQ(obj(a + 1).aux, 0);
  EXPECT_EQ(obj(a + 2).aux, 0);

  // A frozen link killed: the pass ends the chain for it.
  a = fresh_chain(13);
  ASSERT_NE(play.chain_triangle_x[a][0], 0.0f);
  obj(a + 2).frozen = 3;
  obj(a + 2).hp = 0;
  put_player(1200, 316);  // out of the anchor's reach
  run(a);
  EXPECT_EQ(play.chain_triangle_x[a][0], 0.0f);
  EXPECT_EQ(obj(a + 1).aux, 0);

  // The whole chain frozen and a link shot dead, its record freed before a
  // pass saw it dead: the pass that finds one link of two ends the chain in
  // that frame, the frozen anchor and the other link with it, and the
  // triangle is not there to hurt or be drawn.
  a = fresh_chain(13);
  ASSERT_NE(play.chain_triangle_x[a][0], 0.0f);
  for (int s = a; s <= a + 2; ++s) obj(s).frozen = 1000;
  obj(a + 2).hp = 0;
  step();
  ASSERT_EQ(obj(a + 2).category, category_free);
  EXPECT_EQ(play.chain_triangle_x[a][0], 0.0f);
  EXPECT_EQ(play.chain_launched[a], 0);
  EXPECT_LE(obj(a).hp, 0);
  EXPECT_LE(obj(a + 1).hp, 0);
  EXPECT_EQ(obj(a + 1).aux, 0);

  // The whole chain frozen and one other enemy the only one running, frame
  // after frame: the anchor shot dead still takes its triangle with it.
  a = fresh_chain(13);
  ASSERT_NE(play.chain_triangle_x[a][0], 0.0f);
  int other = add_enemy(4, 900, 100);
  ASSERT_GT(other, a + 2);
  for (int s = a; s <= a + 2; ++s) obj(s).frozen = 1000;
  steps(2);
  obj(a).hp = 0;
  step();
  EXPECT_EQ(play.chain_triangle_x[a][0], 0.0f);
  EXPECT_EQ(play.chain_launched[a], 0);

  // Shot dead inside the frame, by a shot that meets the frozen anchor after
  // movement and before the routines: the triangle is gone by the end of that
  // same frame, not a frame later when the dead record is freed. With the
  // whole chain frozen (another enemy running), and with the anchor alone.
  set_anim_row(category_enemy, 27, 0, 32, 32, 5).hittable = 1;
  set_anim_row(category_effect, 0, 0, 8, 8, 1);
  for (bool whole_chain : {true, false}) {
    SCOPED_TRACE(whole_chain ? "whole chain frozen" : "anchor alone frozen");
    a = fresh_chain(13);
    ASSERT_NE(play.chain_triangle_x[a][0], 0.0f);
    if (whole_chain) {
      ASSERT_GT(add_enemy(4, 900, 100), a + 2);
      for (int s = a; s <= a + 2; ++s) obj(s).frozen = 1000;
    } else {
      obj(a).frozen = 1000;
    }
    player_obj().shot_power = 5;  // the anchor's hit points
    spawn_object(category_effect, 8, obj(a).cx[0] - 4, obj(a).cy[0] - 4, 0, 0, 0, 0, 0, 255, 1.0,
                 0, 1, 999);
    between_movement_and_routines = resolve_shots_against_targets;
    step();
    between_movement_and_routines = nullptr;
    ASSERT_EQ(obj(a).kind, 27);
    ASSERT_LE(obj(a).hp, 0);  // killed this frame, its record not yet freed
    EXPECT_EQ(play.chain_triangle_x[a][0], 0.0f);
    EXPECT_EQ(play.chain_triangle_y[a][0], 0.0f);
    EXPECT_EQ(play.chain_launched[a], 0);
    EXPECT_LE(obj(a + 1).hp, 0);
    EXPECT_LE(obj(a + 2).hp, 0);
  }

  // Shot dead inside a freeze three frames after the launch, before its
  // triangle is spanned: the links still go with it.
  a = fresh_chain(3);
  ASSERT_EQ(play.chain_launched[a], 1);
  ASSERT_EQ(play.chain_triangle_x[a][0], 0.0f);
  obj(a).frozen = 3;
  obj(a).hp = 0;
  step();
  EXPECT_EQ(play.chain_launched[a], 0);
  EXPECT_LE(obj(a + 1).hp, 0);
  EXPECT_LE(obj(a + 2).hp, 0);
}

TEST_F(EnemySpawnerTest, BouncerPausesAtTheTopAndResumesAfterThirty) {
  set_anim_row(category_enemy, 50, 0, 32, 32, 5, 3, 0, 1.0f);
  put_player(200, 316);
  int s = add_enemy(50, 600, 300);
  obj(s).jump_count = 0;
  enemies.bouncer_count = 31;
  step();  // bounce: vy -10 + gravity
  EXPECT_FLOAT_EQ(obj(s).vx[0], 3.0f);
  // Twenty frames later vy is exactly 0: the draw is made there only.
  const int draws[] = {5};
  script_random(draws, 1);
  steps(19);
  EXPECT_EQ(scripted_random_left(), 1);
  enemies.bouncer_count = 31;  // the least count that lets it fire
  step();
  EXPECT_EQ(scripted_random_left(), 0);
  // Eight shots from its corner, one per direction, none mirrored.
  ASSERT_EQ(effect_frames(1).size(), 8u);
  int dirs_seen = 0;
  for (const SpawnedEffect& e : effects) {
    if (e.kind != 1) continue;
    EXPECT_EQ(e.dir, 0);
    EXPECT_FLOAT_EQ(e.x, obj(s).left[0] + 6);
    dirs_seen |= 1 << e.param;
  }
  EXPECT_EQ(dirs_seen, 0xff);
  EXPECT_EQ(obj(s).gravity_factor, 0.0f);
  EXPECT_EQ(enemies.bouncer_count, 1);
  EXPECT_DOUBLE_EQ(enemies.bouncer_saved_vx, 3.0);
  steps(29);
  EXPECT_FLOAT_EQ(obj(s).vx[0], 0.0f);
  EXPECT_EQ(obj(s).gravity_factor, 0.0f);
  step();  // finds 30
  EXPECT_EQ(obj(s).gravity_factor, 1.0f);
  EXPECT_FLOAT_EQ(obj(s).vx[0], 3.0f);
}

TEST_F(EnemySpawnerTest, DashersShareOneCount) {
  set_anim_row(category_enemy, 53, 0, 32, 32, 5, 6);
  put_player(200, 316);
  int a = add_enemy(53, 600, 300);
  int b = add_enemy(53, 700, 300);
  obj(b).vx[0] = 0;
  obj(a).timer = 58;
  obj(b).timer = 10;
  obj(a).dir = 1;
  const int draws[] = {1};
  script_random(draws, 1);
  step();  // a shoots: the count restarts for both
  EXPECT_EQ(effect_frames(1).size(), 1u);
  EXPECT_EQ(obj(a).dir, 0);  // turned to the player on its left as it shot
  EXPECT_EQ(enemies.dasher_count, 2);  // b counted after it
  // Each frame adds two: a (first in the pass) finds 30 fifteen frames on.
  const int dash[] = {1};
  script_random(dash, 1);
  steps(14);
  EXPECT_FLOAT_EQ(obj(a).vx[0], 0.0f);
  step();
  EXPECT_FLOAT_EQ(obj(a).vx[0], 6.0f);
  EXPECT_FLOAT_EQ(obj(b).vx[0], 0.0f);
}

// The spawners with shared counters and chance without a test of their own:
// a small scene each, what they make and when (relative to their own box),
// how they move and what their end leaves.
TEST_F(EnemySpawnerTest, EachKindMakesWhatItShould) {
  // Each anchor starts with its slot's chain state clear, as area set-up leaves it.
  auto fresh_anchor = [](int s) {
    set_anim_row(category_enemy, 28, 0, 16, 16, 5);
    play.chain_launched[s] = 0;
    play.chain_timer[s] = 0;
  };
  std::vector<Made> bursts;
  for (int f = 99; f < 2400; f += 100) {
    bursts.push_back({.frame = f, .kind = 45, .dx = 0, .dy = 6});
    bursts.push_back({.frame = f, .kind = 45, .dx = 0, .dy = 22});
    bursts.push_back({.frame = f, .kind = 45, .dx = 16, .dy = -14});
    bursts.push_back({.frame = f, .kind = 45, .dx = 16, .dy = 42});
  }
  bursts.push_back({.frame = 2400, .kind = 11, .dx = 16, .dy = 16, .variant = 1});
  // Kind 89's pieces: from its 21st frame every third one, at its centre's
  // height, 40 left of its own left on a sideways wave of 20 (12 degrees a
  // frame), twenty in all; each has run its first frame, blinking at 30.
  std::vector<Made> sparkles;
  for (int f = 21; f < 80; f += 3)
    sparkles.push_back({.frame = f, .category = 2, .kind = 88,
                        .dx = static_cast<float>(20 * cos_table[12 * f % 360]) - 40, .dy = 16,
                        .alpha = 30});
  const KindCase cases[] = {
      // Its bounce speed is its row's, whatever its facing: placed facing
      // right it drifts right until it first stands, then goes left.
      {.kind = 50, .sees = "placed facing right, each bounce sends it left at its row's speed",
       .dir = 1, .speed_x = 3, .gravity = 1.0f,
       .setup = [](int) { enemies.bouncer_count = 100; }, .landings = {3}, .frames = 5,
       .looks = {{.frame = 2, .vx = -3, .cx = 625}, {.frame = 3, .vx = 3, .vy = -10},
                 {.frame = 4, .vx = 3, .vy = -9.5f, .cx = 625}}},
      {.kind = 89, .sees = "from frame 21 a piece every third frame on a wave, gone at 80",
       .setup = [](int) { set_anim_row(category_enemy, 88, 0, 8, 8, 1); }, .frames = 81,
       .looks = {{.frame = 79, .alive = 1}, {.frame = 80, .alive = 0}},
       .made = sparkles},
      {.kind = 56, .sees = "keeps pace with the player, bursts four ways every 100 frames, "
                           "turns up or down 50 after, ends at 2400 leaving rising traces",
       .px = 216, .setup = [](int) {
          enemies.burst_count = 0;
          player_obj().vx[0] = 3;
        },
       .frames = 2401,
       .looks = {{.frame = 0, .vx = -3}, {.frame = 1, .vx = 0, .cx = 619},
                 {.frame = 50, .vy = 4}, {.frame = 99, .vy = 0, .cy = 512},
                 {.frame = 149, .vy = -4}, {.frame = 199, .vy = 0, .cy = 312},
                 {.frame = 2399, .alive = 1}, {.frame = 2400, .alive = 0}},
       .made = bursts},
      {.kind = 56, .sees = "ends at 2400 with its last hit point left", .px = 216, .hp = 1,
       .setup = [](int s) {
          enemies.burst_count = 0;
          obj(s).hp = 1;
          obj(s).timer = 2398;
        },
       .frames = 2, .looks = {{.frame = 0, .alive = 1}, {.frame = 1, .alive = 0}},
       .made = {{.frame = 1, .kind = 11, .dx = 16, .dy = 16, .variant = 1}}},
      {.kind = 56, .sees = "holds its burst while the shared count is 50, turning instead",
       .px = 216, .setup = [](int s) {
          enemies.burst_count = 0;
          obj(s).timer = 48;
        },
       .frames = 51, .looks = {{.frame = 50, .vy = 4, .timer = 99}}},
      {.kind = 56, .sees = "turns up toward a player above it in the middle band",
       .px = 216, .py = 200, .setup = [](int s) {
          enemies.burst_count = 0;
          obj(s).timer = 48;
        },
       .frames = 51, .looks = {{.frame = 50, .vy = -4, .timer = 99}}},
      {.kind = 56, .sees = "within 256 of the bottom it turns up, whatever the player",
       .px = 216, .py = 700, .ey = 465, .setup = [](int s) {
          enemies.burst_count = 0;
          obj(s).timer = 48;
        },
       .frames = 51, .looks = {{.frame = 50, .vy = -4, .timer = 99}}},
      {.kind = 56, .sees = "at 256 above the bottom it turns toward a player below",
       .px = 216, .py = 700, .ey = 464, .setup = [](int s) {
          enemies.burst_count = 0;
          obj(s).timer = 48;
        },
       .frames = 51, .looks = {{.frame = 50, .vy = 4, .timer = 99}}},
      {.kind = 56, .sees = "above 128 it turns down, whatever the player",
       .px = 216, .py = 20, .ey = 127, .setup = [](int s) {
          enemies.burst_count = 0;
          obj(s).timer = 48;
        },
       .frames = 51, .looks = {{.frame = 50, .vy = 4, .timer = 99}}},
      {.kind = 56, .sees = "at 128 it turns toward a player above",
       .px = 216, .py = 20, .ey = 128, .setup = [](int s) {
          enemies.burst_count = 0;
          obj(s).timer = 48;
        },
       .frames = 51, .looks = {{.frame = 50, .vy = -4, .timer = 99}}},
      {.kind = 59, .sees = "faces the player; by chance every 40 frames after 60 it "
                           "releases a kind-60 enemy its way and rests 60 frames",
       .px = 900, .setup = [](int) { set_anim_row(category_enemy, 60, 0, 16, 16, 1); },
       .draws = {1, 0}, .frames = 200,
       .looks = {{.frame = 0, .dir = 1}, {.frame = 118, .variant = 0, .restarted = 0},
                 {.frame = 119, .variant = 1, .timer = 0, .restarted = 1},
                 {.frame = 178, .variant = 1, .restarted = 0},
                 {.frame = 179, .variant = 0, .timer = 0, .restarted = 1}},
       .made = {{.frame = 119, .category = 2, .kind = 60, .dx = 6, .dy = -28, .dir = 1}}},
      {.kind = 59, .sees = "faces a player on its left and releases its kind-60 enemy that way",
       .dir = 1, .setup = [](int) { set_anim_row(category_enemy, 60, 0, 16, 16, 1); },
       .draws = {1, 0}, .frames = 120,
       .looks = {{.frame = 0, .dir = 0}, {.frame = 119, .variant = 1, .dir = 0}},
       .made = {{.frame = 119, .category = 2, .kind = 60, .dx = 6, .dy = -28, .dir = 0}}},
      {.kind = 92, .sees = "faces a player on its left", .dir = 1,
       .setup = [](int) { set_anim_row(category_enemy, 93, 0, 8, 8, 1); }, .frames = 2,
       .looks = {{.frame = 0, .dir = 0}, {.frame = 1, .dir = 0}}},
      // Kind 99 with param 9 waits for a player less than 150 to its left
      // or anywhere to its right; then it flies up, laying its trail.
      {.kind = 99, .sees = "flies up at once with the player well to its right", .px = 1016,
       .param = 9, .speed_x = 4,
       .setup = [](int) { set_anim_row(category_enemy, 100, 0, 8, 8, 1); },
       .looks = {{.frame = 0, .vx = 0, .vy = -8, .angle = 4.71238911151886}},
       .made = {{.frame = 0, .category = 2, .kind = 100, .dx = 10, .dy = 12}}},
      // Kind 53 turns to the player as it shoots: right at its own x.
      {.kind = 53, .sees = "turns right to a player at its own x as it shoots", .px = 616,
       .setup = [](int) { enemies.dasher_count = 100; }, .draws = {0, 1}, .frames = 120,
       .looks = {{.frame = 59, .dir = 0}, {.frame = 119, .vx = 0, .dir = 1}},
       .made = {{.frame = 119, .kind = 1, .param = 8}}},
      {.kind = 53, .sees = "turns right to a player on its right as it shoots", .px = 900,
       .setup = [](int) { enemies.dasher_count = 100; }, .draws = {1}, .frames = 60,
       .looks = {{.frame = 59, .vx = 0, .dir = 1}}, .made = {{.frame = 59, .kind = 1, .param = 8}}},
      // Kind 27 launches its links with the player within 200 either side.
      {.kind = 27, .sees = "launches with the player 199 to its left", .px = 417,
       .setup = fresh_anchor,
       .looks = {{.frame = 0, .vx = -40, .vy = 0}},
       .made = {{.frame = 0, .category = 2, .kind = 28}, {.frame = 0, .category = 2, .kind = 28}}},
      {.kind = 27, .sees = "waits with the player 200 to its left", .px = 416,
       .setup = fresh_anchor,
       .looks = {{.frame = 0, .vx = 0, .vy = 0}}},
      // Jumps at 60 and opens at 92, when a jump at 8 against gravity 0.5
      // would peak and come down (its own fall is not simulated here).
      {.kind = 37, .sees = "walks, jumps at 60, opens at 92 and drops five hoppers 28 left "
                           "of its corner at its centre's height, walks on again at 122",
       .speed_x = 2, .setup = [](int) { set_anim_row(category_enemy, 5, 0, 16, 16, 1); },
       .draws = {4, 4, 4, 4, 4}, .frames = 124,
       .looks = {{.frame = 0, .vx = 2, .variant = 0},
                 {.frame = 59, .vx = 2, .variant = 0, .restarted = 0},
                 {.frame = 60, .vx = 0, .vy = -8, .variant = 1, .restarted = 1},
                 {.frame = 91, .variant = 1, .restarted = 0},
                 {.frame = 92, .variant = 2, .restarted = 1},
                 {.frame = 93, .variant = 2, .restarted = 0},
                 {.frame = 121, .vx = 0, .variant = 2},
                 {.frame = 122, .vx = 2, .variant = 0, .timer = 0, .restarted = 1},
                 {.frame = 123, .variant = 0, .restarted = 0}},
       .made = {{.frame = 96, .category = 2, .kind = 5, .dx = -28, .dy = 16},
                {.frame = 102, .category = 2, .kind = 5, .dx = -28, .dy = 16},
                {.frame = 108, .category = 2, .kind = 5, .dx = -28, .dy = 16},
                {.frame = 114, .category = 2, .kind = 5, .dx = -28, .dy = 16},
                {.frame = 120, .category = 2, .kind = 5, .dx = -28, .dy = 16}}},
      {.kind = 17, .sees = "every 120 frames a kind-18 enemy at its own corner",
       .setup = [](int) { set_anim_row(category_enemy, 18, 0, 16, 16, 1); }, .frames = 240,
       .made = {{.frame = 119, .category = 2, .kind = 18},
                {.frame = 239, .category = 2, .kind = 18}}},
      {.kind = 19, .sees = "every 120 frames a kind-20 enemy 16 ahead and 12 down, its way",
       .dir = 1, .setup = [](int) { set_anim_row(category_enemy, 20, 0, 16, 16, 1); },
       .frames = 235,
       .made = {{.frame = 114, .category = 2, .kind = 20, .dx = -16, .dy = 12, .dir = 1},
                {.frame = 234, .category = 2, .kind = 20, .dx = -16, .dy = 12, .dir = 1}}},
      {.kind = 47, .sees = "every 12 frames a piece of debris 9 in from its left, at its top",
       .setup = [](int) { set_anim_row(category_enemy, 48, 0, 8, 8, 1); }, .draws = {75, 75},
       .frames = 25,
       .made = {{.frame = 0, .category = 2, .kind = 48, .dx = 9},
                {.frame = 12, .category = 2, .kind = 48, .dx = 9},
                {.frame = 24, .category = 2, .kind = 48, .dx = 9}}},
      {.kind = 51, .sees = "four kind-52 enemies 4 in from its left, 5 frames apart from 100",
       .setup = [](int) { set_anim_row(category_enemy, 52, 0, 8, 8, 1); }, .frames = 116,
       .made = {{.frame = 100, .category = 2, .kind = 52, .dx = 4},
                {.frame = 105, .category = 2, .kind = 52, .dx = 4},
                {.frame = 110, .category = 2, .kind = 52, .dx = 4},
                {.frame = 115, .category = 2, .kind = 52, .dx = 4}}},
      {.kind = 129, .sees = "a kind-128 enemy at its centre every 10 frames, gone at 60",
       .setup = [](int) { set_anim_row(category_enemy, 128, 0, 8, 8, 1); }, .frames = 61,
       .looks = {{.frame = 59, .alive = 1}, {.frame = 60, .alive = 0}},
       .made = {{.frame = 0, .category = 2, .kind = 128, .dx = 16, .dy = 16},
                {.frame = 10, .category = 2, .kind = 128, .dx = 16, .dy = 16},
                {.frame = 20, .category = 2, .kind = 128, .dx = 16, .dy = 16},
                {.frame = 30, .category = 2, .kind = 128, .dx = 16, .dy = 16},
                {.frame = 40, .category = 2, .kind = 128, .dx = 16, .dy = 16},
                {.frame = 50, .category = 2, .kind = 128, .dx = 16, .dy = 16},
                {.frame = 60, .category = 2, .kind = 128, .dx = 16, .dy = 16}}},
      {.kind = 68, .sees = "every 70 frames opens for 10 and drops a kind-69 enemy",
       .setup = [](int) { set_anim_row(category_enemy, 69, 0, 16, 16, 1); }, .frames = 141,
       .looks = {{.frame = 59, .variant = 0, .restarted = 0},
                 {.frame = 60, .variant = 1, .timer = 0, .restarted = 1},
                 {.frame = 69, .variant = 1, .restarted = 0},
                 {.frame = 70, .variant = 0, .timer = 0, .restarted = 1},
                 {.frame = 129, .variant = 0, .restarted = 0},
                 {.frame = 130, .variant = 1, .timer = 0, .restarted = 1},
                 {.frame = 140, .variant = 0, .timer = 0, .restarted = 1}},
       .made = {{.frame = 60, .category = 2, .kind = 69, .dx = -4, .dy = 0},
                {.frame = 130, .category = 2, .kind = 69, .dx = -4, .dy = 0}}},
      {.kind = 92, .sees = "walking, faces the player; 90 frames on it throws three darts "
                           "from 40 above its centre, rests 120 frames, and again",
       .px = 900, .speed_x = 2,
       .setup = [](int) { set_anim_row(category_enemy, 93, 0, 8, 8, 1); }, .frames = 301,
       .looks = {{.frame = 0, .dir = 1}, {.frame = 89, .variant = 0, .restarted = 0},
                 {.frame = 90, .variant = 1, .timer = 0, .restarted = 1},
                 {.frame = 209, .variant = 1, .restarted = 0},
                 {.frame = 210, .cx = 194, .variant = 0, .timer = 0, .restarted = 1},
                 {.frame = 299, .variant = 0}, {.frame = 300, .variant = 1, .timer = 0}},
       .made = {{.frame = 90, .category = 2, .kind = 93, .dx = 16, .dy = -24, .param = 1},
                {.frame = 90, .category = 2, .kind = 93, .dx = -9, .dy = -24, .param = 0},
                {.frame = 90, .category = 2, .kind = 93, .dx = 41, .dy = -24, .param = 2},
                {.frame = 300, .category = 2, .kind = 93, .dx = 16, .dy = -24, .param = 1},
                {.frame = 300, .category = 2, .kind = 93, .dx = -9, .dy = -24, .param = 0},
                {.frame = 300, .category = 2, .kind = 93, .dx = 41, .dy = -24, .param = 2}}},
  };
  for (const KindCase& c : cases) run_case(c);
}

TEST_F(EnemySpawnerTest, CountersOutliveAreas) {
  // A scrolling area and a boss room, each set up the way a restart does.
  fake_sound_handles(100, 200, 300);
  for (int area : {3, 14}) {
    SCOPED_TRACE("area " + std::to_string(area));
    enemies.bouncer_count = 12;
    enemies.bouncer_saved_vx = 2.5;
    enemies.dasher_count = 7;
    enemies.burst_count = 40;
    // What the set-up does clear, to show that it ran.
    play.chain_launched[40] = 1;
    play.chain_timer[40] = 9;
    play.chain_triangle_x[40][1] = 99;
    play.satellite_alive[2] = 1;
    play.satellite_timer[2] = 100;
    ::run.area_index = area;
    restart_area();
    EXPECT_EQ(::run.area_index, area);
    EXPECT_EQ(play.chain_launched[40], 0);
    EXPECT_EQ(play.chain_timer[40], 0);
    EXPECT_EQ(play.chain_triangle_x[40][1], 0);
    if (area >= 13) {
      EXPECT_EQ(play.satellite_alive[2], 0);
      EXPECT_EQ(play.satellite_timer[2], 0);
    }
    EXPECT_EQ(enemies.bouncer_count, 12);
    EXPECT_DOUBLE_EQ(enemies.bouncer_saved_vx, 2.5);
    EXPECT_EQ(enemies.dasher_count, 7);
    EXPECT_EQ(enemies.burst_count, 40);
  }
}

TEST_F(EnemySpawnerTest, SatellitesCircleBossSixAndComeBack) {
  set_anim_row(category_boss, 6, 0, 96, 96, 40);
  set_anim_row(category_enemy, 81, 0, 0, 0, 5);
  set_anim_row(category_enemy, 81, 1, 60, 60, 3);
  spawn_object(category_boss, 8, 552, 252, 6, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  play.satellite_angle[1] = 90;
  spawn_object(category_enemy, 256, 0, 0, 81, 0, 0, 0, 1, 255, 1.0, 0, 1, 999);
  int m = objects.last_spawned_slot;
  fake_sound_handles(100, 200);
  headless_trace_clear();
  headless_trace_enable(true);
  std::vector<std::pair<int, int>> heard;
  step();
  take_sounds(100, heard);
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 16}}));  // it appears with a sound
  EXPECT_FLOAT_EQ(obj(m).cx[0], 600.0f + static_cast<float>(70 * cos_table[90]));
  EXPECT_FLOAT_EQ(obj(m).cy[0], 370.0f);
  EXPECT_EQ(play.satellite_angle[1], 97);
  EXPECT_EQ(play.satellite_alive[1], 1);
  int sat = 128;
  ASSERT_EQ(obj(sat).kind, 81);
  EXPECT_EQ(obj(sat).variant, 1);
  EXPECT_EQ(obj(sat).param, 1);
  EXPECT_DOUBLE_EQ(obj(sat).scale, 0.0);
  EXPECT_EQ(obj(sat).dir, 0);  // drawn as the picture stands
  step();  // the satellite (lower slot) used the angle before the marker moved it
  EXPECT_FLOAT_EQ(obj(sat).cx[0], static_cast<float>(600 + 70 * cos_table[97]));
  EXPECT_NEAR(obj(sat).scale, 0.1, 1e-9);
  EXPECT_FLOAT_EQ(obj(sat).right[0] - obj(sat).left[0], 60.0f);
  // Centred on its place on the circle, 97 degrees on: 70 x sin 97 below
  // the boss's centre (600, 300).
  EXPECT_NEAR(obj(sat).cy[0], 369.48f, 0.01f);
  EXPECT_NEAR(obj(sat).top[0], 339.48f, 0.01f);
  // It grows by a tenth a frame while its timer is below 18 (from 1 at its
  // first frame), to 1.7, and then keeps that size while it spins on.
  steps(16);
  EXPECT_NEAR(obj(sat).scale, 1.7, 1e-6);
  EXPECT_NEAR(obj(sat).angle, 17 * 0.174445, 1e-6);
  steps(20);
  EXPECT_NEAR(obj(sat).scale, 1.7, 1e-6);
  EXPECT_NEAR(obj(sat).angle, 37 * 0.174445, 1e-6);
  // Shot down: back 300 frames later.
  free_object(sat);
  play.satellite_alive[1] = 0;
  play.satellite_timer[1] = 300;
  steps(299);
  EXPECT_EQ(count_enemies(81), 1);
  take_sounds(100, heard);
  step();
  EXPECT_EQ(count_enemies(81), 2);
  take_sounds(100, heard);
  headless_trace_enable(false);
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 16}, {frame, 16}}));
  // The boss at exactly 0: marker and satellite end.
  obj(8).hp = 0;
  step();
  for (int s = 8; s < object_count; ++s)
    if (obj(s).kind == 81) {
      EXPECT_EQ(obj(s).hp, 0);
    }
}

TEST_F(EnemySpawnerTest, SatelliteWithABadIndexEndsItself) {
  int s = add_enemy(81, 300, 300, 7);
  step();
  EXPECT_EQ(obj(s).hp, 0);
}

TEST_F(EnemySpawnerTest, SpawnerSchedules) {
  put_player(200, 316);
  const struct {
    int kind, frames, child, count;
  } cases[] = {{17, 240, 18, 2}, {19, 240, 20, 2}, {47, 25, 48, 3}, {51, 120, 52, 4},
               {68, 141, 69, 2}, {129, 70, 128, 7}, {89, 81, 88, 20}};
  for (const auto& c : cases) {
    for (int k = 8; k < object_count; ++k) free_object(k);
    set_anim_row(category_enemy, c.child, 0, 8, 8, 1);
    int s = add_enemy(c.kind, 600, 300);
    for (int i = 0; i < c.frames; ++i) {
      step();
      // Children stay put so that none drifts off.
      for (int k = 8; k < object_count; ++k)
        if (obj(k).kind == c.child) obj(k).frozen = 1000;
    }
    EXPECT_EQ(count_enemies(c.child), c.count) << c.kind;
    (void)s;
  }
}

}  // namespace
