// The shooters: when each fires, where the effect goes, and with which
// variant, direction and param.
#include <vector>

#include "enemies_support.h"

namespace {

class EnemyShooterTest : public EnemyTest {
 public:
  // A 32 x 32 shooter at (600, 300) (centre 616, 316) run for `frames`
  // frames with the player to its left; the effects it fired.
  std::vector<SpawnedEffect> fire(int kind, int frames, int param = 0) {
    put_player(200, 316);
    add_enemy(kind, 600, 300, param);
    steps(frames);
    return effects;
  }
};

struct Schedule {
  int kind, frames, param;
  std::vector<SpawnedEffect> shots;  // frame, kind, left, top, variant, dir, param
};

TEST_F(EnemyShooterTest, FireSchedules) {
  const Schedule table[] = {
      {10, 160, 0,
       {{29, 16, 602, 302, 0, 0, 0}, {79, 16, 602, 302, 0, 0, 0}, {89, 16, 602, 302, 0, 0, 0},
        {149, 16, 602, 302, 0, 0, 0}, {159, 16, 602, 302, 0, 0, 0}}},
      {12, 140, 0,
       {{109, 17, 608, 308, 0, 0, 0}, {114, 17, 608, 308, 0, 0, 0}, {119, 17, 608, 308, 0, 0, 0}}},
      {33, 61, 0, {{0, 27, 544, 302}, {30, 27, 544, 302}, {60, 27, 544, 302}}},
      {35, 60, 0, {{49, 29, 600, 300}, {54, 29, 600, 300}, {59, 29, 600, 300}}},
      {36, 60, 0, {{49, 30, 604, 300, 0, 0, 0}, {54, 30, 604, 300, 0, 0, 1}, {59, 30, 604, 300, 0, 0, 2}}},
      {72, 150, 0, {{59, 65, 592, 305}, {149, 65, 592, 305}}},
      {85, 302, 0,
       {{241, 83, 552, 304, 0, 0, 0}, {244, 83, 552, 304, 0, 0, 1}, {247, 83, 552, 304, 0, 0, 2},
        {250, 83, 552, 304, 0, 0, 3}, {253, 83, 552, 304, 0, 0, 4}}},
      {94, 61, 0, {{0, 86, 616, 324}, {60, 86, 616, 324}}},
      {101, 180, 1, {{179, 104, 596, 348, 0, 0, 8}}},
      {52, 121, 0, {{40, 1, 600, 308, 0, 0, 8}}},  // the wave has carried it 8 down
  };
  for (const Schedule& s : table) {
    reset_objects();
    effects.clear();
    frame = -1;
    place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
    std::vector<SpawnedEffect> got = fire(s.kind, s.frames, s.param);
    ASSERT_EQ(got.size(), s.shots.size()) << "kind " << s.kind;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], s.shots[i]) << "kind " << s.kind << " shot " << i << " frame " << got[i].frame
                                    << " at " << got[i].left << "," << got[i].top << " param "
                                    << got[i].param;
  }
}

// Every shooter without a test of its own: a small scene each, and when it
// fires, what, and where (relative to its own box: left 600, top 300 unless
// it moved), with which variant, direction and param.
TEST_F(EnemyShooterTest, EachKindFiresOnItsSchedule) {
  std::vector<Made> gusts, drops, sparks, wakes, rises;
  repeat_made(gusts, {.kind = 20, .dx = -32, .dy = 4, .dir = 1}, 7, 8, 10);
  repeat_made(drops, {.kind = 35, .dx = 4, .dy = -384, .alpha = 128}, 0, 50, 3);
  repeat_made(wakes, {.kind = 59, .dx = 12, .dy = -4}, 0, 60, 3);
  repeat_made(rises, {.kind = 44, .dx = 0, .dy = 16}, 49, 50, 2);
  // Kind 85 facing right fans out 64 right of its centre.
  std::vector<Made> fan_right;
  for (int i = 0; i < 5; ++i)
    fan_right.push_back({.frame = 241 + 3 * i, .kind = 83, .dx = 80, .dy = 4, .dir = 1, .param = i});
  const KindCase cases[] = {
      {.kind = 85, .sees = "fires its fan to the right, the player to its right", .px = 900,
       .frames = 302, .made = fan_right, .sounds = {{241, 21}}},
      {.kind = 6, .sees = "faces the player; after 121 quiet frames fires by chance",
       .px = 900, .draws = {95, 96}, .frames = 130,
       .looks = {{.frame = 121, .dir = 1, .timer = 121}, {.frame = 122, .timer = 0}},
       .made = {{.frame = 122, .kind = 13, .dir = 1}}},
      {.kind = 15, .sees = "wakes with the player less than 200 ahead, fires every 60",
       .px = 466, .frames = 121, .looks = {{.frame = 0, .variant = 1}}, .made = wakes},
      {.kind = 15, .sees = "sleeps with the player 200 ahead", .px = 416, .frames = 61,
       .looks = {{.frame = 60, .variant = 0}}},
      {.kind = 21, .sees = "waves and blows a gust every 8 frames", .dir = 1, .frames = 80,
       .looks = {{.frame = 19, .vy = 2}, {.frame = 59, .vy = -2}, {.frame = 79, .vy = 0}},
       .made = gusts},
      {.kind = 41, .sees = "drops a half-seen effect from 384 above every 50 frames",
       .frames = 101, .made = drops},
      {.kind = 43, .sees = "fires once at 120 and is gone at 240, leaving nothing", .dir = 1,
       .frames = 242,
       .looks = {{.frame = 239, .alive = 1}, {.frame = 240, .alive = 0}},
       .made = {{.frame = 120, .kind = 36, .dir = 1}}},
      {.kind = 46, .sees = "rises for its first frames and fires every 50", .boss = 1,
       .frames = 100,
       .looks = {{.frame = 0, .vy = -0.05f}, {.frame = 58, .vy = -2.95f},
                 {.frame = 70, .vy = -2.95f, .alive = 1}},
       .made = rises},
      {.kind = 46, .sees = "ends with the boss", .setup = [](int) { obj(8).hp = 0; },
       .boss = 1, .frames = 1, .looks = {{.frame = 0, .alive = 0}}},
      {.kind = 54, .sees = "looks left at a player left of it, aims a shot every 90",
       .frames = 90, .looks = {{.frame = 0, .variant = 2}},
       .made = {{.frame = 89, .kind = 1, .dx = 16, .dy = 2, .param = 8}}},
      {.kind = 54, .sees = "looks ahead with the player 48 to its left", .px = 568,
       .looks = {{.frame = 0, .variant = 0}}},
      {.kind = 54, .sees = "looks right with the player 49 to its right", .px = 665,
       .looks = {{.frame = 0, .variant = 1}}},
      {.kind = 55, .sees = "at the player's x faces right, aims a shot every 90", .px = 616,
       .frames = 90, .looks = {{.frame = 0, .variant = 0, .dir = 1}},
       .made = {{.frame = 89, .kind = 1, .dx = 16, .dy = 24, .param = 8}}},
      {.kind = 62, .sees = "drops an effect every 60 frames, a little to the side by chance",
       .draws = {3, 0}, .frames = 120,
       .made = {{.frame = 59, .kind = 54, .dx = 3, .dy = 40},
                {.frame = 119, .kind = 54, .dx = 0, .dy = 40}}},
      {.kind = 83, .sees = "fires ahead every 240 frames, the player to its right", .px = 900,
       .frames = 421,
       .looks = {{.frame = 179, .variant = 0, .dir = 1}, {.frame = 180, .variant = 1, .timer = 0},
                 {.frame = 239, .variant = 1}, {.frame = 240, .variant = 0, .timer = 0}},
       .made = {{.frame = 180, .kind = 82, .dx = 32, .dy = 22},
                {.frame = 420, .kind = 82, .dx = 32, .dy = 22}}},
      {.kind = 83, .sees = "fires ahead to the left", .frames = 181,
       .made = {{.frame = 180, .kind = 82, .dx = 0, .dy = 22}}},
      {.kind = 97, .sees = "puts its effect around itself once, owned by it", .frames = 3,
       .made = {{.frame = 0, .kind = 87, .dx = -48, .dy = -48, .param = own_slot}}},
  };
  for (const KindCase& c : cases) run_case(c);
}

TEST_F(EnemyShooterTest, TurretWaitsThenFiresOnFiveChancesInOneHundredAndOne) {
  put_player(900, 316);
  int s = add_enemy(3, 600, 300);
  steps(121);  // timers 0..120: no draw at all
  EXPECT_TRUE(effects.empty());
  const int draws[] = {95, 96};
  script_random(draws, 2);
  steps(2);
  EXPECT_EQ(scripted_random_left(), 0);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, 10);
  EXPECT_EQ(effects[0].left, 600);  // cx - 16
  EXPECT_EQ(effects[0].dir, 1);     // faces the player on its right
  EXPECT_EQ(obj(s).timer, 0);
}

TEST_F(EnemyShooterTest, FacingAtTheSameX) {
  put_player(616, 316);
  int turret = add_enemy(3, 600, 300);
  int thrower = add_enemy(36, 600, 300);
  step();
  EXPECT_EQ(obj(turret).dir, 0);
  EXPECT_EQ(obj(thrower).dir, 1);
}

TEST_F(EnemyShooterTest, ShotsSearchFromTheirOwnSlot) {
  put_player(200, 316);
  int s = add_enemy(22, 600, 300, 0, 0, 20);
  ASSERT_EQ(s, 20);
  steps(189);
  ASSERT_EQ(effect_frames(21).size(), 12u);
  EXPECT_EQ(effects.front().frame, 155);
  EXPECT_EQ(effects.back().frame, 188);
  for (const SpawnedEffect& e : effects) EXPECT_GT(e.slot, 20);
  EXPECT_EQ(obj(s).variant, 2);
}

TEST_F(EnemyShooterTest, VolleyVariantCarriesOverToTheNextOccupant) {
  put_player(200, 316);
  enemies.volley_variant[8] = 2;
  int s = add_enemy(34, 600, 300);
  ASSERT_EQ(s, 8);
  steps(61);
  ASSERT_EQ(effects.size(), 3u);
  EXPECT_EQ(effects[0].variant, 2);
  EXPECT_EQ(effects[1].variant, 0);
  EXPECT_EQ(effects[2].variant, 1);
  EXPECT_EQ(enemies.volley_variant[8], 2);
}

TEST_F(EnemyShooterTest, ReactsOnlyToAChangeOfLowHitPoints) {
  put_player(200, 316);
  set_anim_row(category_enemy, 61, 0, 32, 32, 3);
  enemies.seen_hp[8] = 3;  // the slot's previous occupant ended with 3
  int s = add_enemy(61, 600, 300);
  step();
  EXPECT_TRUE(effects.empty());  // 3 as seen: no reaction
  obj(s).hp = 2;
  step();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, 53);
  EXPECT_EQ(obj(s).variant, 1);
  steps(6);
  EXPECT_EQ(obj(s).variant, 0);
  obj(s).hp = 7;
  step();
  obj(s).hp = 6;
  step();
  EXPECT_EQ(effects.size(), 1u);  // 5 or more never reacts
}

TEST_F(EnemyShooterTest, BurstsOnlyWhenItsRoutineFindsItDead) {
  put_player(200, 316);
  int s = add_enemy(24, 600, 300);
  step();
  EXPECT_TRUE(effects.empty());
  obj(s).hp = 0;
  objects.current_slot = s;
  run(s);
  collect_effects();
  ASSERT_EQ(effects.size(), 4u);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(effects[p].kind, 22);
    EXPECT_EQ(effects[p].param, p);
    EXPECT_EQ(effects[p].left, 604);
  }
}

TEST_F(EnemyShooterTest, AmbushWaitsUntilThePlayerIsWellPast) {
  put_player(870, 316);  // player left 850: 250 past the enemy's left
  int s = add_enemy(45, 600, 300);
  steps(100);
  EXPECT_EQ(obj(s).variant, 0);
  put_player(871, 316);
  step();
  EXPECT_EQ(obj(s).variant, 1);
  steps(30);
  EXPECT_EQ(obj(s).variant, 2);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, 38);
  EXPECT_EQ(effects[0].param, 1);
  EXPECT_EQ(effects[0].dir, 1);
}

TEST_F(EnemyShooterTest, HomerStopsSteeringWhenThePlayerIsDown) {
  put_player(200, 316);
  int s = add_enemy(73, 600, 300, 1);
  steps(5);
  float vx = obj(s).vx[0];
  EXPECT_GT(vx, 0.0f);
  player_obj().hp = 0;
  steps(3);
  EXPECT_FLOAT_EQ(obj(s).vx[0], vx);
}

TEST_F(EnemyShooterTest, RiserDriftsAgainstGravity) {
  put_player(200, 316);
  int s = add_enemy(40, 600, 300);
  obj(s).vy[0] = 0;
  step();
  EXPECT_FLOAT_EQ(obj(s).vy[0], -0.475f);
  put_player(700, 316);
  step();  // wakes: speed cleared, then the drift
  EXPECT_EQ(obj(s).variant, 1);
  EXPECT_FLOAT_EQ(obj(s).vx[0], 0.03f);
}

}  // namespace
