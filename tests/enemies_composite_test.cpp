// Composite enemies: owners create their parts, parts pin themselves to the
// owner and fall with it; the organ's firing order; the owner rules.
#include <string>
#include <utility>
#include <vector>

#include "enemies_support.h"
#include "shell/loading.h"
#include "stage/play_state.h"

namespace {

class EnemyCompositeTest : public EnemyTest {
 public:
  void SetUp() override {
    EnemyTest::SetUp();
    for (int k = 103; k <= 125; ++k) set_anim_row(category_enemy, k, 0, 32, 32, 20);
    for (int v = 1; v < 4; ++v) set_anim_row(category_enemy, 124, v, 32, 32, 20);
    set_anim_row(category_enemy, 123, 1, 32, 32, 20);
    put_player(200, 316);
  }
  // The order of the organ's pipes as they fire (one entry per volley of
  // four) and the frame of each volley.
  void organ_volleys(std::vector<int>& pipes, std::vector<int>& frames) const {
    for (const SpawnedEffect& e : effects) {
      if (e.kind != 110 || e.param != 0) continue;
      pipes.push_back(e.aux);
      frames.push_back(e.frame);
    }
  }
  // What the death action of a pipe does (it belongs to damage_object).
  static void kill_pipe(int slot) {
    obj(slot).hp = 0;
    play.part117_count -= 1;
    play.part117_alive[obj(slot).aux] = 0;
  }
};

TEST_F(EnemyCompositeTest, RingOfTwentyFiveTurnsAroundItsOwner) {
  int o = add_enemy(105, 600, 300);  // centre 616, 316
  step();
  EXPECT_EQ(count_enemies(103), 24);
  EXPECT_EQ(count_enemies(104), 1);
  EXPECT_EQ(obj(o + 22).kind, 104);  // k = 21, spawned at 252 degrees
  // Each member ran this frame (timer 0): the turn back by a full circle, one
  // step, then its place at radius 200.
  for (int k = 0; k < 25; ++k) {
    const GameObject& m = obj(o + 1 + k);
    int phi = static_cast<int>(std::fabs(m.angle) * 180.0 / 3.1415927410125732 + 90) % 360;
    EXPECT_FLOAT_EQ(m.left[0], static_cast<float>(616 + 200 * cos_table[phi])) << k;
    EXPECT_NEAR(m.right[0] - m.left[0], 40.0f, 1e-3);
    EXPECT_EQ(m.param, o);
  }
  // One turn in 500 frames.
  double a0 = obj(o + 1).angle;
  steps(500);
  EXPECT_NEAR(obj(o + 1).angle - a0, -2 * 3.14159265, 1e-3);
  obj(o).hp = 0;
  run(o + 1);
  EXPECT_EQ(obj(o + 1).hp, 0);
}

TEST_F(EnemyCompositeTest, ABrokenRingMemberStillOrbitsAndEndsWithItsRing) {
  int o = add_enemy(105, 600, 300);  // centre 616, 316
  step();
  // The member made at 0 degrees starts a quarter turn on, straight below
  // the owner (its box's corner on the circle of 200).
  const int m = o + 1;
  EXPECT_NEAR(obj(m).left[0], 616, 1e-3);
  EXPECT_NEAR(obj(m).top[0], 516, 1e-3);
  obj(m).kind = 106;  // broken by a shot: it keeps its place in the ring
  obj(m).hp = 1000;
  // 0.72 degrees a frame: a quarter turn later (frame 125) it is on the left.
  steps(125);
  EXPECT_EQ(obj(m).kind, 106);
  EXPECT_NEAR(obj(m).left[0], 416, 1e-3);
  EXPECT_NEAR(obj(m).top[0], 316, 1e-3);
  EXPECT_NEAR(obj(m).right[0] - obj(m).left[0], 40, 1e-3);
  EXPECT_NEAR(obj(m).bottom[0] - obj(m).top[0], 40, 1e-3);
  obj(o).hp = 0;
  step();
  EXPECT_EQ(obj(m).hp, 0);
}

TEST_F(EnemyCompositeTest, RingMembersShootRarelyAndOnlyNearThePlayer) {
  int o = add_enemy(105, 600, 300);
  step();
  put_player(700, 316);
  obj(o).frozen = 1000;  // keep the owner in place
  steps(9);              // timers 1..9
  std::vector<int> draws(24, 1);
  draws[3] = 0;
  script_random(draws.data(), 24);
  step();  // timer 10: every member of kind 103 draws, in slot order
  EXPECT_EQ(scripted_random_left(), 0);
  EXPECT_EQ(effect_frames(1).size(), 1u);
  // Far from the player the draws are still made, but nothing is fired.
  put_player(1000, 316);
  std::vector<int> zeros(24, 0);
  script_random(zeros.data(), 24);
  steps(10);
  EXPECT_EQ(scripted_random_left(), 0);
  EXPECT_EQ(effect_frames(1).size(), 1u);
  // On the other side the same: near it fires, at 200 it holds.
  for (float px : {417.0f, 416.0f}) {
    put_player(px, 316);
    script_random(draws.data(), 24);
    steps(10);
    EXPECT_EQ(scripted_random_left(), 0);
  }
  EXPECT_EQ(effect_frames(1).size(), 2u) << "one more shot, with the player 199 to the left";
}

TEST_F(EnemyCompositeTest, CoreFallsWithItsOwnerAndLeavesOneKey) {
  int o = add_enemy(111, 600, 300);
  step();
  ASSERT_EQ(obj(o + 1).kind, 109);
  ASSERT_EQ(obj(o + 2).kind, 110);
  ASSERT_EQ(obj(o + 3).kind, 108);
  // The boxes that shots hit and the player touches: the body 205 x 320,
  // the arms 25 wide, the upper 174 long, the lower 112.
  const GameObject& body = obj(o + 3);
  EXPECT_FLOAT_EQ(body.left[0], obj(o).left[0] + 10);
  EXPECT_FLOAT_EQ(body.right[0] - body.left[0], 205.0f);
  EXPECT_FLOAT_EQ(body.bottom[0] - body.top[0], 320.0f);
  EXPECT_FLOAT_EQ(obj(o + 1).left[0], obj(o).left[0] - 28);
  for (int arm = 1; arm <= 2; ++arm) {
    EXPECT_FLOAT_EQ(obj(o + arm).right[0] - obj(o + arm).left[0], 25.0f) << arm;
    EXPECT_FLOAT_EQ(obj(o + arm).bottom[0] - obj(o + arm).top[0], arm == 1 ? 174.0f : 112.0f);
  }
  // From 90 to 209 of every 240 frames the upper arm rises and the lower arm
  // sinks by 20 x (1 + the sine of three degrees a frame): 20 at frame 120,
  // 40 at frame 150; outside that span they rest at 135 above and 40 below.
  const struct {
    int timer;
    float upper, lower;  // their tops less the core's top
  } arms[] = {{89, -135, 40}, {120, -155, 60}, {150, -175, 80}, {180, -155, 60},
              {210, -135, 40}};
  for (const auto& a : arms) {
    while (obj(o).timer < a.timer) step();
    EXPECT_NEAR(obj(o + 1).top[0] - obj(o).top[0], a.upper, 1e-3) << a.timer;
    EXPECT_NEAR(obj(o + 2).top[0] - obj(o).top[0], a.lower, 1e-3) << a.timer;
  }
  obj(o).hp = 0;
  float bx = body.cx[0], by = body.cy[0];
  for (int s = o + 1; s <= o + 3; ++s) run(s);
  collect_effects();
  EXPECT_EQ(obj(o + 1).hp, 0);
  EXPECT_EQ(obj(o + 2).hp, 0);
  EXPECT_EQ(obj(o + 3).hp, 0);
  ASSERT_EQ(count_items(2), 1);
  for (int s = 8; s < object_count; ++s) {
    if (obj(s).category != category_item) continue;
    EXPECT_FLOAT_EQ(obj(s).left[0], bx);
    EXPECT_FLOAT_EQ(obj(s).top[0], by - 200);
    EXPECT_EQ(obj(s).dir, 0);      // drawn as the picture stands
    EXPECT_EQ(obj(s).variant, 0);  // the key's own animation row
    EXPECT_DOUBLE_EQ(obj(s).scale, 1.0);
    EXPECT_EQ(obj(s).alpha, 255);
  }
}

TEST_F(EnemyCompositeTest, CoreSetsItsPartsAndFiresItsVolley) {
  // Body and arms pinned round the core; on the even frames 130 to 168 of its
  // 240 a shot from 5 left of it and 10 above its centre, turned by a draw
  // of -5 to 4 degrees, with a sound each. The core bobs with the sine of
  // its timer, a degree a frame.
  KindCase volley = {.kind = 111, .sees = "sets its arms and body, then fires twenty",
                     .frames = 171,
                     .looks = {{.frame = 0, .vy = 0}, {.frame = 30, .vy = 0.5f},
                               {.frame = 90, .vy = 1}, {.frame = 170, .vy = 0.17365f}},
                     .made = {{.frame = 0, .category = 2, .kind = 109, .dx = -28, .dy = -135,
                               .param = own_slot},
                              {.frame = 0, .category = 2, .kind = 110, .dx = -28, .dy = 40,
                               .param = own_slot},
                              {.frame = 0, .category = 2, .kind = 108, .dx = 10, .dy = -132,
                               .param = own_slot}}};
  for (int i = 0; i < 20; ++i) {
    volley.draws.push_back(i % 10);
    volley.made.push_back({.frame = 130 + 2 * i, .kind = 108, .dx = -5, .dy = 6,
                           .angle = deg_index(i % 10 - 5) * deg_to_rad});
    volley.sounds.push_back({130 + 2 * i, 11});
  }
  run_case(volley);
}

TEST_F(EnemyCompositeTest, PartsMadeBelowTheirOwnerStandAFrameWhereTheyWereMade) {
  // Made into free slots below the owner (placed in slot 60, its box at 600,
  // 300), the parts run first on the next frame: for one frame they stand
  // where they were made.
  KindCase ring = {.kind = 105, .sees = "25 members on a circle of 200, every 12 degrees",
                   .slot = 60};
  for (int k = 0; k < 25; ++k)
    ring.made.push_back({.frame = 0, .category = 2, .kind = k == 21 ? 104 : 103,
                         .dx = static_cast<float>(616 + 200 * cos_table[12 * k]) - 600,
                         .dy = static_cast<float>(316 + 200 * sin_table[12 * k]) - 300,
                         .param = own_slot, .angle = 12 * k * deg_to_rad});
  KindCase crowns = {.kind = 112, .sees = "the sprayer 250 left and 80 up, the crowns 150 left",
                     .slot = 60,
                     .made = {{.frame = 0, .category = 2, .kind = 113, .dx = -250, .dy = -80,
                               .param = own_slot}}};
  for (int i = 0; i < 8; ++i)
    crowns.made.push_back(
        {.frame = 0, .category = 2, .kind = 114, .dx = -150, .dy = 40, .param = own_slot});
  for (int i = 0; i < 8; ++i)
    crowns.made.push_back(
        {.frame = 0, .category = 2, .kind = 115, .dx = -150, .dy = -161, .param = own_slot});
  KindCase organ = {.kind = 118, .sees = "nine pipes 100 left of its centre, the heart 110 up",
                    .slot = 60};
  for (int k = 0; k < 9; ++k)
    organ.made.push_back(
        {.frame = 0, .category = 2, .kind = 117, .dx = -84, .dy = 16, .param = own_slot});
  organ.made.push_back(
      {.frame = 0, .category = 2, .kind = 116, .dx = -84, .dy = -94, .param = own_slot});
  KindCase bar = {.kind = 119, .sees = "24 segments at its centre", .slot = 60};
  for (int p = 0; p < 24; ++p)
    bar.made.push_back({.frame = 0, .category = 2, .kind = 120, .dx = 16, .dy = 16, .param = p});
  const KindCase cases[] = {
      {.kind = 111, .sees = "10 left of it, the arms 20 above its top and 40 below it, the "
                            "body 177 above its centre",
       .slot = 60,
       .made = {{.frame = 0, .category = 2, .kind = 109, .dx = -10, .dy = -20, .param = own_slot},
                {.frame = 0, .category = 2, .kind = 110, .dx = -10, .dy = 40, .param = own_slot},
                {.frame = 0, .category = 2, .kind = 108, .dx = -10, .dy = -161,
                 .param = own_slot}}},
      ring, crowns, organ, bar,
  };
  for (const KindCase& c : cases) run_case(c);
}

TEST_F(EnemyCompositeTest, CrownCoreFallsOnceItsInnerCrownIsGone) {
  int o = add_enemy(112, 600, 300);
  step();
  EXPECT_EQ(count_enemies(113), 1);
  EXPECT_EQ(count_enemies(114), 8);
  EXPECT_EQ(count_enemies(115), 8);
  for (int s = 8; s < object_count; ++s)
    if (obj(s).kind == 115) obj(s).hp = 0;
  steps(60);  // timer 60: not yet
  EXPECT_GT(obj(o).hp, 0);
  step();
  EXPECT_EQ(obj(o).hp, 0);
}

TEST_F(EnemyCompositeTest, CrownsCircleTheCoreAndTheSprayerSprays) {
  constexpr int se_base = 100;
  fake_sound_handles(se_base, 200);
  int o = add_enemy(112, 600, 300);  // left 600, top 300
  headless_trace_clear();
  headless_trace_enable(true);
  std::vector<std::pair<int, int>> sounds;
  step();
  take_sounds(se_base, sounds);
  const int sprayer = o + 1, outer = o + 2, inner = o + 10;  // crowns: aux 0 to 7 in order
  ASSERT_EQ(obj(sprayer).kind, 113);
  ASSERT_EQ(obj(outer + 7).kind, 114);
  ASSERT_EQ(obj(inner + 7).kind, 115);
  // The sprayer 250 left of the core and 80 above it.
  EXPECT_FLOAT_EQ(obj(sprayer).left[0], 350);
  EXPECT_FLOAT_EQ(obj(sprayer).top[0], 220);
  // The outer crown (60 x 60) turns 2 degrees a frame on a circle of 130
  // about (400, 270), clockwise on the screen; the inner one (30 x 30) 4
  // degrees a frame on a circle of 100 about (415, 285), the other way.
  const struct {
    int frame, part, aux;
    float left, top, size;
  } places[] = {
      {0, outer, 0, 270, 270, 60},  {0, outer, 2, 400, 400, 60},  {0, outer, 4, 530, 270, 60},
      {0, outer, 6, 400, 140, 60},  {0, inner, 0, 315, 285, 30},  {0, inner, 2, 415, 185, 30},
      {0, inner, 4, 515, 285, 30},  {0, inner, 6, 415, 385, 30},  {45, outer, 0, 400, 400, 60},
      {45, outer, 2, 530, 270, 60}, {45, outer, 6, 270, 270, 60}, {45, inner, 0, 515, 285, 30},
      {45, inner, 2, 415, 385, 30}, {45, inner, 4, 315, 285, 30},
  };
  for (const auto& p : places) {
    while (frame < p.frame) step();
    const GameObject& c = obj(p.part + p.aux);
    SCOPED_TRACE("frame " + std::to_string(p.frame) + " kind " + std::to_string(c.kind) +
                 " aux " + std::to_string(p.aux));
    EXPECT_EQ(c.aux, p.aux);
    EXPECT_EQ(c.dir, 0);  // drawn as the pictures stand
    EXPECT_NEAR(c.left[0], p.left, 1e-3);
    EXPECT_NEAR(c.top[0], p.top, 1e-3);
    EXPECT_NEAR(c.right[0] - c.left[0], p.size, 1e-3);
    EXPECT_NEAR(c.bottom[0] - c.top[0], p.size, 1e-3);
  }
  // The sprayer: a stream of twenty from 90 above its top, one a frame with
  // a sound, on frames 89 to 108 of its 240; then on 179 a rain of twenty
  // from above the screen, up to 800 to its left.
  steps(88 - frame);
  EXPECT_TRUE(effects.empty());
  take_sounds(se_base, sounds);
  EXPECT_TRUE(sounds.empty());
  std::vector<int> draws;
  for (int i = 0; i < 20; ++i) draws.push_back(i % 5);
  for (int i = 0; i < 20; ++i) draws.push_back(40 * i), draws.push_back(i);
  script_random(draws.data(), static_cast<int>(draws.size()));
  for (int f = 89; f <= 179; ++f) {
    if (f == 179) obj(sprayer).vx[0] = -4;  // pushed 4 to the right: the rain follows
    step();
    take_sounds(se_base, sounds);
  }
  EXPECT_EQ(scripted_random_left(), 0);
  headless_trace_enable(false);
  ASSERT_EQ(effects.size(), 40u);
  ASSERT_EQ(sounds.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    const SpawnedEffect& e = effects[i];
    EXPECT_EQ(e.frame, 89 + i) << i;
    EXPECT_EQ(sounds[i], std::make_pair(89 + i, 11)) << i;
    EXPECT_EQ(e.kind, 109);
    EXPECT_EQ(e.left, 360 + i % 5) << i;  // the sprayer's centre less 6, and the draw
    EXPECT_EQ(e.top, 130);
    EXPECT_EQ(e.param, 0);
    EXPECT_EQ(e.dir, 0);
  }
  for (int i = 0; i < 20; ++i) {
    const SpawnedEffect& e = effects[20 + i];
    EXPECT_EQ(e.frame, 179);
    EXPECT_EQ(e.kind, 109);
    EXPECT_EQ(e.left, 430 - 40 * i) << i;  // 60 right of its centre, less the draw
    EXPECT_EQ(e.top, -20 - i) << i;
    EXPECT_EQ(e.param, 1);
    EXPECT_EQ(e.dir, 0);
  }
  // An inner crown piece worn below 10 hit points shows its damaged pose,
  // and keeps it.
  const int piece = inner + 3;
  const struct {
    int hp, variant;
  } wear[] = {{10, 0}, {9, 1}, {20, 1}};
  for (const auto& w : wear) {
    obj(piece).hp = w.hp;
    run(piece);
    EXPECT_EQ(obj(piece).variant, w.variant) << w.hp;
  }
  // The sprayer lives while the core does, and falls with it leaving a key
  // where it stands.
  EXPECT_GT(obj(sprayer).hp, 0);
  EXPECT_EQ(count_items(2), 0);
  obj(o).hp = 0;
  run(sprayer);
  collect_effects();
  EXPECT_EQ(obj(sprayer).hp, 0);
  // Both crowns fall with it in the same frame.
  for (int k = 0; k < 8; ++k) {
    run(outer + k);
    run(inner + k);
    EXPECT_EQ(obj(outer + k).hp, 0) << "outer crown " << k;
    EXPECT_EQ(obj(inner + k).hp, 0) << "inner crown " << k;
  }
  ASSERT_EQ(count_items(2), 1);
  for (int s = 8; s < object_count; ++s) {
    if (obj(s).category != category_item) continue;
    EXPECT_FLOAT_EQ(obj(s).left[0], 370);
    EXPECT_FLOAT_EQ(obj(s).top[0], 236);
    EXPECT_EQ(obj(s).dir, 0);
  }
}

TEST_F(EnemyCompositeTest, OrganFiresUpAndDownItsPipes) {
  add_enemy(118, 600, 300);
  fake_sound_handles(100, 200);
  headless_trace_clear();
  headless_trace_enable(true);
  std::vector<std::pair<int, int>> heard;
  for (int f = 0; f < 900; ++f) {
    step();
    take_sounds(100, heard);
  }
  headless_trace_enable(false);
  std::vector<int> pipes, frames;
  organ_volleys(pipes, frames);
  // Each volley is heard once, as it leaves.
  std::vector<std::pair<int, int>> volleys_heard;
  for (int f : frames) volleys_heard.push_back({f, 11});
  EXPECT_EQ(heard, volleys_heard);
  const std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0};
  ASSERT_GE(pipes.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(pipes[i], want[i]) << i;
  // Each pipe fires from its own place on the organ's curve: 115 to 175
  // left of the controller's centre, 27 pixels apart downward.
  const int pipe_left[9] = {501, 471, 454, 446, 441, 446, 454, 471, 501};
  int seen = 0;
  for (const SpawnedEffect& e : effects) {
    if (e.kind != 110 || seen >= 36) continue;
    const int k = seen++ / 4;
    EXPECT_EQ(e.aux, k);
    EXPECT_EQ(e.param, (seen - 1) % 4);
    EXPECT_EQ(e.left, pipe_left[k]) << k;
    EXPECT_EQ(e.top, 200 + 27 * k) << k;
  }
  EXPECT_EQ(seen, 36);
  // A volley every 21 frames; after the top one and after the bottom one a
  // pause of 9 x 16 + 30 frames on top of that.
  for (size_t i = 1; i < want.size(); ++i)
    EXPECT_EQ(frames[i] - frames[i - 1], i == 9 || i == 18 ? 195 : 21) << i;
}

TEST_F(EnemyCompositeTest, OrganSkipsDeadPipesAndShortensItsPause) {
  int o = add_enemy(118, 600, 300);
  step();
  kill_pipe(o + 1 + 3);
  kill_pipe(o + 1 + 5);
  steps(700);
  std::vector<int> pipes, frames;
  organ_volleys(pipes, frames);
  const std::vector<int> want = {0, 1, 2, 4, 6, 7, 8, 8, 7, 6, 4, 2};
  ASSERT_GE(pipes.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(pipes[i], want[i]) << i;
  EXPECT_EQ(frames[7] - frames[6], 20 + 142 + 1);
}

TEST_F(EnemyCompositeTest, OrganNeverStalls) {
  // The chosen pipe dies before it can fire: the organ goes on.
  int o = add_enemy(118, 600, 300);
  steps(120);  // timers 0..119: the first choice is made at 119
  ASSERT_EQ(enemies.organ_next, 0);
  kill_pipe(o + 1);
  steps(300);
  std::vector<int> pipes, frames;
  organ_volleys(pipes, frames);
  ASSERT_GE(pipes.size(), 3u);
  EXPECT_EQ(pipes[0], 1);

  // Only the top pipe left: it is still reached from the bottom.
  reset_objects();
  effects.clear();
  place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
  o = add_enemy(118, 600, 300);
  step();
  for (int k = 0; k < 8; ++k) kill_pipe(o + 1 + k);
  steps(1500);
  pipes.clear();
  frames.clear();
  organ_volleys(pipes, frames);
  EXPECT_GE(pipes.size(), 5u);
  for (int p : pipes) EXPECT_EQ(p, 8);
}

TEST_F(EnemyCompositeTest, OrganEndsWithItsLastPipeAndTheHeartLeavesAKey) {
  int o = add_enemy(118, 600, 300);
  step();
  ASSERT_EQ(obj(o + 10).kind, 116);
  // The heart, 80 x 220, 100 left of the controller's centre and 110 above.
  EXPECT_FLOAT_EQ(obj(o + 10).left[0], 516);
  EXPECT_FLOAT_EQ(obj(o + 10).top[0], 206);
  EXPECT_FLOAT_EQ(obj(o + 10).right[0], 596);
  EXPECT_FLOAT_EQ(obj(o + 10).bottom[0], 426);
  EXPECT_EQ(obj(o + 10).dir, 0);  // the heart is made facing left, like the pipes
  EXPECT_EQ(obj(o + 1).dir, 0);
  for (int k = 0; k < 9; ++k) kill_pipe(o + 1 + k);
  step();
  EXPECT_EQ(obj(o).hp, 0);
  EXPECT_EQ(obj(o + 10).hp, 0);
  EXPECT_EQ(count_items(2), 1);
}

TEST_F(EnemyCompositeTest, FireBarOfThreeArms) {
  int o = add_enemy(119, 600, 300);  // centre 616, 316
  step();
  EXPECT_EQ(count_enemies(120), 24);
  const GameObject& outer = obj(o + 1 + 7);  // param 7: radius 480, arm 0
  EXPECT_FLOAT_EQ(outer.left[0], static_cast<float>(596 + 480 * cos_table[0]));
  const GameObject& second_arm = obj(o + 1 + 8);  // param 8: radius 60, 120 degrees on
  EXPECT_FLOAT_EQ(second_arm.top[0], static_cast<float>(296 + 60 * sin_table[120]));
  EXPECT_NEAR(outer.angle, -0.2, 1e-9);
  // Each segment pulses by a tenth of its size with the sine of 20 degrees a
  // frame: full size at frame 0, 1 + 0.1 sin 80 at frame 4, 1 + 0.1 sin 260
  // at frame 13.
  EXPECT_NEAR(outer.scale, 1.0, 1e-6);
  steps(4);
  EXPECT_NEAR(outer.scale, 1.0984808, 1e-5);
  steps(9);
  EXPECT_NEAR(outer.scale, 0.9015192, 1e-5);
  obj(o).hp = 0;
  for (int s = o + 1; s <= o + 24; ++s) run(s);
  EXPECT_EQ(count_enemies(120), 24);
  for (int s = o + 1; s <= o + 24; ++s) EXPECT_EQ(obj(s).hp, 0);
}

TEST_F(EnemyCompositeTest, GridLeavesSuccessorsOnlyFromTwoCorners) {
  int o = add_enemy(125, 600, 300);
  step();
  ASSERT_EQ(count_enemies(124), 4);
  EXPECT_EQ(obj(o + 4).variant, 3);
  EXPECT_FLOAT_EQ(obj(o + 4).left[0], 616 - 256 + 512);
  obj(o).frozen = 10000;
  // An owner down to its last hit point keeps its corners.
  obj(o).hp = 1;
  step();
  EXPECT_EQ(count_enemies(124), 4);
  for (int s = o + 1; s <= o + 4; ++s) EXPECT_GT(obj(s).hp, 0);
  obj(o).hp = 20;
  steps(123);  // timer 124
  EXPECT_EQ(count_enemies(123), 2);
  int first = -1;
  for (int s = 8; s < object_count; ++s)
    if (obj(s).kind == 123 && first < 0) first = s;
  ASSERT_GE(first, 0);
  EXPECT_EQ(obj(first).variant, 0);
  EXPECT_EQ(obj(first).param, o);
  auto live_successors = [] {
    int n = 0;
    for (int s = 8; s < object_count; ++s)
      if (obj(s).category == category_enemy && obj(s).kind == 123 && obj(s).hp > 0) ++n;
    return n;
  };
  // Both successors end 60 frames on, on the frame the first leaves its own.
  steps(59);
  EXPECT_EQ(count_enemies(122), 0);
  EXPECT_EQ(live_successors(), 2);
  step();
  EXPECT_EQ(count_enemies(122), 1);
  EXPECT_EQ(live_successors(), 0);
  steps(2);
  EXPECT_EQ(live_successors(), 0);
}

TEST_F(EnemyCompositeTest, PartsCountABadOrReplacedOwnerAsDead) {
  // A part placed with an owner slot outside the enemy range (0 is the player).
  int p = add_enemy(109, 600, 300, 0);
  step();
  EXPECT_EQ(obj(p).hp, 0);
  EXPECT_GT(player_obj().hp, 0);

  // A fire-bar segment whose owner's slot now holds another kind of enemy.
  int owner = add_enemy(119, 600, 300);
  step();
  int seg = owner + 1;
  obj(owner).kind = 4;  // freed and taken by a plain enemy
  run(seg);
  EXPECT_EQ(obj(seg).hp, 0);

  // A ring member whose owner is gone ends without drawing for a shot.
  int member = add_enemy(103, 600, 300, 2);
  const int zero[] = {0};
  script_random(zero, 1);
  obj(member).timer = 10;
  run(member);
  EXPECT_EQ(obj(member).hp, 0);
  EXPECT_EQ(scripted_random_left(), 1);
  script_random(nullptr, 0);

  // A grid corner, the pieces of both crowns, the organ's body and a pipe
  // whose owner is gone: each ends where it stands, the body leaving no key.
  for (int kind : {124, 114, 115, 116, 117}) {
    int g = add_enemy(kind, 600, 300, 300);
    run(g);
    EXPECT_EQ(obj(g).hp, 0) << kind;
    EXPECT_FLOAT_EQ(obj(g).left[0], 600.0f) << kind;
  }
  EXPECT_EQ(count_items(2), 0);
}

}  // namespace
