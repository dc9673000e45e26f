// The shooters: when each fires, where the effect goes, and with which
// variant, direction and param.
#include <string>
#include <utility>
#include <vector>

#include "enemies_support.h"

namespace {

// Adds nothing to EnemyTest; it only gathers the shooter tests under their own fixture name, so
// every test below starts from whatever EnemyTest sets up.
class EnemyShooterTest : public EnemyTest {};

// A change of the shooter's look on a frame: its pose (variant) and facing
// after that frame, and whether its animation started over then.
struct Pose {
  // frame is the game's frame counter read after the step that made the change; variant and dir
  // are also read after that step.
  int frame, variant, dir;
  // True only when the step left anim_tick and anim_frame both at 0, after the loop had set them
  // to 3 and 1 just before it.
  bool restarts;
  // All four fields take part, so a missing or extra restart fails a row just as a wrong pose or
  // facing does.
  bool operator==(const Pose& o) const {
    return frame == o.frame && variant == o.variant && dir == o.dir && restarts == o.restarts;
  }
};

// A 32 x 32 shooter at (600, 300) (centre 616, 316) with the player's centre
// at (px, 316): 200 is well to its left, 900 well to its right.
struct Schedule {
  // kind and param go to add_enemy, and frames is how many steps the row runs; px is only the
  // player's centre x, since its y stays 316.
  int kind, frames, param;
  float px;
  // Listed in the order the effects vector records them; entries that give fewer fields leave the
  // rest at their defaults.
  std::vector<SpawnedEffect> shots;  // frame, kind, left, top, variant, dir, param
  // Left empty, a row expects no change at all. Rows with the player on the right start with {0,
  // 0, 1, false} because the shooter turns to face it on frame 0 without restarting.
  std::vector<Pose> poses = {};      // every change, in order
  // Pairs as take_sounds reports them against the same base passed to fake_sound_handles, so 21
  // here is a sound number, not a handle.
  std::vector<std::pair<int, int>> sounds = {};  // (frame, sound effect)
};

// `count` shots like `e`, the first on frame `first`, then every `every`.
std::vector<SpawnedEffect> shots_every(SpawnedEffect e, int first, int every, int count) {
  // Builds the list by value from the copy e, overwriting only its frame. For example, first 155,
  // every 3, count 12 gives frames 155, 158, …, 188.
  std::vector<SpawnedEffect> v;
  for (int i = 0; i < count; ++i) {
    e.frame = first + i * every;
    v.push_back(e);
  }
  return v;
}

// Each row runs one enemy in slot 8 for its frame count and checks every effect it spawns, every
// change of pose and every sound, all against the row.
TEST_F(EnemyShooterTest, FireSchedules) {
  // Both values are far from the shooter's centre x of 616, so neither sits inside the 48-pixel
  // band where the lookers face ahead.
  constexpr float left = 200, right = 900;
  // For kind 85 the fan's left is its centre minus 64 (552) or plus 64 (680), depending on which
  // side the player stands.
  const Schedule table[] = {
      {10, 160, 0, left,
       {{29, 16, 602, 302, 0, 0, 0}, {79, 16, 602, 302, 0, 0, 0}, {89, 16, 602, 302, 0, 0, 0},
        {149, 16, 602, 302, 0, 0, 0}, {159, 16, 602, 302, 0, 0, 0}}},
      // Closes at 40 of its 140, opens at 109 and fires three, toward the
      // player; closes again at 180.
      {12, 181, 0, left,
       {{109, 17, 608, 308, 0, 0, 0}, {114, 17, 608, 308, 0, 0, 0}, {119, 17, 608, 308, 0, 0, 0}},
       {{40, 0, 0, true}, {109, 1, 0, true}, {180, 0, 0, true}}},
      {12, 181, 0, right,
       {{109, 17, 608, 308, 0, 1, 0}, {114, 17, 608, 308, 0, 1, 0}, {119, 17, 608, 308, 0, 1, 0}},
       {{0, 0, 1, false}, {40, 0, 1, true}, {109, 1, 1, true}, {180, 0, 1, true}}},
      {33, 61, 0, left, {{0, 27, 544, 302}, {30, 27, 544, 302}, {60, 27, 544, 302}}},
      {35, 60, 0, left, {{49, 29, 600, 300}, {54, 29, 600, 300}, {59, 29, 600, 300}}},
      {36, 60, 0, left,
       {{49, 30, 604, 300, 0, 0, 0}, {54, 30, 604, 300, 0, 0, 1}, {59, 30, 604, 300, 0, 0, 2}}},
      {36, 60, 0, right,
       {{49, 30, 604, 300, 0, 1, 0}, {54, 30, 604, 300, 0, 1, 1}, {59, 30, 604, 300, 0, 1, 2}},
       {{0, 0, 1, false}}},
      {72, 150, 0, left, {{59, 65, 592, 305}, {149, 65, 592, 305}}},
      {34, 61, 0, left, {{0, 28, 592, 302, 0}, {30, 28, 592, 302, 1}, {60, 28, 592, 302, 2}}},
      // Opens at 240, fans five 64 pixels ahead of its centre, closes at 301.
      {85, 302, 0, left,
       {{241, 83, 552, 304, 0, 0, 0}, {244, 83, 552, 304, 0, 0, 1}, {247, 83, 552, 304, 0, 0, 2},
        {250, 83, 552, 304, 0, 0, 3}, {253, 83, 552, 304, 0, 0, 4}},
       {{240, 1, 0, true}, {301, 0, 0, true}},
       {{241, 21}}},
      {85, 302, 0, right,
       {{241, 83, 680, 304, 0, 1, 0}, {244, 83, 680, 304, 0, 1, 1}, {247, 83, 680, 304, 0, 1, 2},
        {250, 83, 680, 304, 0, 1, 3}, {253, 83, 680, 304, 0, 1, 4}},
       {{0, 0, 1, false}, {240, 1, 1, true}, {301, 0, 1, true}},
       {{241, 21}}},
      {94, 61, 0, left, {{0, 86, 616, 324}, {60, 86, 616, 324}}},
      {101, 180, 1, left, {{179, 104, 596, 348, 0, 0, 8}}, {}, {{179, 11}}},
      // Param 0: its box moves 16 up and left first, the shot goes 124 above.
      {101, 180, 0, left, {{179, 104, 580, 176, 0, 0, 8}}, {}, {{179, 11}}},
      {52, 121, 0, left, {{40, 1, 600, 308, 0, 0, 8}}},  // the wave has carried it 8 down
      // Fires 10 ahead of its centre, toward the player.
      {73, 91, 0, left, {{0, 66, 594, 316, 0, 0, 0}, {90, 66, 594, 316, 0, 0, 0}}},
      {73, 91, 0, right, {{0, 66, 614, 316, 0, 1, 0}, {90, 66, 614, 316, 0, 1, 0}},
       {{0, 0, 1, false}}},
      // Three poses in 200 frames, twelve shots from the last.
      {22, 200, 0, left, shots_every({0, 21, 592, 292}, 155, 3, 12),
       {{110, 1, 0, true}, {140, 2, 0, true}, {199, 0, 0, true}}},
      // Opens and fires 16 ahead every 240 frames, closes 60 frames later.
      {83, 421, 0, right, {{180, 82, 632, 322}, {420, 82, 632, 322}},
       {{0, 0, 1, false}, {180, 1, 1, true}, {240, 0, 1, true}, {420, 1, 1, true}}},
      {83, 241, 0, left, {{180, 82, 600, 322}}, {{180, 1, 0, true}, {240, 0, 0, true}}},
      // With the player well past it: wakes, opens 10 frames later, fires
      // every 30 with params counting 1, 2, 3, 0.
      {45, 121, 0, right,
       {{30, 38, 614, 308, 0, 1, 1}, {60, 38, 614, 308, 0, 1, 2}, {90, 38, 614, 308, 0, 1, 3},
        {120, 38, 614, 308, 0, 1, 0}},
       {{0, 1, 1, false}, {10, 2, 1, false}}},
      {45, 121, 0, left, {}},
  };
  // The same base goes to fake_sound_handles and take_sounds, so the numbers read back match the
  // table's sound numbers.
  constexpr int se_base = 100;
  for (const Schedule& s : table) {
    // Labels any failure with the row's kind, its param and the player's side, measured against
    // the centre x of 616.
    SCOPED_TRACE("kind " + std::to_string(s.kind) + " param " + std::to_string(s.param) +
                 (s.px < 616 ? ", player to its left" : ", player to its right"));
    // Each row starts afresh: slot 8's volley variant carries over between occupants, as
    // VolleyVariantCarriesOverToTheNextOccupant shows, so it is zeroed here too.
    reset_objects();
    enemies.volley_variant[8] = 0;
    effects.clear();
    // Starts at -1 because the first step is recorded as frame 0, as the rows' frame-0 pose
    // changes and shots show.
    frame = -1;
    fake_sound_handles(se_base, 200);
    // The player object is placed first; put_player then sets its centre to (px, 316).
    place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
    put_player(s.px, 316);
    // The table's expectations and the volley reset above both assume slot 8, so a different slot
    // stops the row at once.
    const int me = add_enemy(s.kind, 600, 300, s.param);
    ASSERT_EQ(me, 8);
    // The trace is cleared and kept on only while the row's frames run.
    headless_trace_clear();
    headless_trace_enable(true);
    std::vector<Pose> poses;
    std::vector<std::pair<int, int>> sounds;
    for (int f = 0; f < s.frames; ++f) {
      // Fetched anew each frame; the reference is still used after step() to compare the pose
      // before and after.
      GameObject& o = obj(me);
      const int variant = o.variant, dir = o.dir;
      // Setting non-zero values every frame makes a restart show up as both being back at 0 after
      // the step.
      o.anim_tick = 3;  // as the drawing leaves a running animation
      o.anim_frame = 1;
      step();
      take_sounds(se_base, sounds);
      const bool restarts = o.anim_tick == 0 && o.anim_frame == 0;
      // Logs a change of variant or dir, or a restart even when the pose stays the same, stamped
      // with the frame the step just ran.
      if (o.variant != variant || o.dir != dir || restarts)
        poses.push_back({frame, o.variant, o.dir, restarts});
    }
    headless_trace_enable(false);
    // Checking the count first keeps the indexing into s.shots below within range.
    ASSERT_EQ(effects.size(), s.shots.size());
    for (size_t i = 0; i < effects.size(); ++i) {
      const SpawnedEffect& g = effects[i];
      EXPECT_EQ(g, s.shots[i]) << "shot " << i << " frame " << g.frame << " kind " << g.kind
                               << " at " << g.left << "," << g.top << " dir " << g.dir
                               << " param " << g.param;
      EXPECT_DOUBLE_EQ(g.scale, 1.0) << "shot " << i << ": drawn at its own size";
    }
    // As with shots, the count is asserted before indexing s.poses.
    ASSERT_EQ(poses.size(), s.poses.size()) << "changes of pose";
    for (size_t i = 0; i < poses.size(); ++i)
      EXPECT_EQ(poses[i], s.poses[i]) << "pose change " << i << ": frame " << poses[i].frame
                                      << " variant " << poses[i].variant << " dir "
                                      << poses[i].dir << " restarts " << poses[i].restarts;
    // Compared as whole vectors, so order, frames and numbers must all match.
    EXPECT_EQ(sounds, s.sounds) << "sound effects (frame, number)";
  }
}

// Every shooter without a test of its own: a small scene each, and when it
// fires, what, and where (relative to its own box: left 600, top 300 unless
// it moved), with which variant, direction and param.
TEST_F(EnemyShooterTest, EachKindFiresOnItsSchedule) {
  // Expected effects shared by several rows; their offsets dx and dy are relative to the box's
  // left 600 and top 300.
  std::vector<Made> gusts, drops, sparks, wakes, rises;
  // The kind 21 row runs 80 frames and expects a gust every 8 frames, the last on frame 79, which
  // fits ten gusts from frame 7.
  repeat_made(gusts, {.kind = 20, .dx = -32, .dy = 4, .dir = 1}, 7, 8, 10);
  repeat_made(drops, {.kind = 35, .dx = 4, .dy = -384, .alpha = 128}, 0, 50, 3);
  repeat_made(wakes, {.kind = 59, .dx = 12, .dy = -4}, 0, 60, 3);
  repeat_made(rises, {.kind = 44, .dx = 0, .dy = 16}, 49, 50, 2);
  // Kind 85 facing right fans out 64 right of its centre.
  std::vector<Made> fan_right;
  // Five shots, 3 frames apart, with params 0 to 4. dx 80 puts their left at 680, the same as the
  // FireSchedules row for kind 85 facing right.
  for (int i = 0; i < 5; ++i)
    fan_right.push_back({.frame = 241 + 3 * i, .kind = 83, .dx = 80, .dy = 4, .dir = 1, .param = i});
  // Rows with no px put the player on the shooter's left, as the kind 3 and kind 6 rows facing
  // left show. For kind 40, px 416.5 is 199.5 left of centre 616 and it wakes, while 416 is 200
  // away and it sleeps. Its frame-1 cx of 618.97 is 616 plus 2.97, and cy 313.625 is 316 minus
  // 2.375. For kind 54 and 55, 568 (48 left) looks ahead, 567 (49 left) looks left and 665 (49
  // right) looks right. Kind 101's angle is pi as a float, widened to double.
  const KindCase cases[] = {
      {.kind = 85, .sees = "fires its fan to the right, the player to its right", .px = 900,
       .frames = 302, .made = fan_right, .sounds = {{241, 21}}},
      {.kind = 6, .sees = "faces the player; after 121 quiet frames fires by chance",
       .px = 900, .draws = {95, 96}, .frames = 130,
       .looks = {{.frame = 121, .dir = 1, .timer = 121}, {.frame = 122, .timer = 0}},
       .made = {{.frame = 122, .kind = 13, .dir = 1}}},
      {.kind = 3, .sees = "faces a player on its left; after 121 quiet frames fires that way",
       .dir = 1, .draws = {96}, .frames = 122,
       .looks = {{.frame = 0, .dir = 0}, {.frame = 121, .dir = 0, .timer = 0}},
       .made = {{.frame = 121, .kind = 10, .dx = 0, .dy = 0, .dir = 0}}},
      {.kind = 6, .sees = "faces a player on its left and fires that way", .dir = 1,
       .draws = {96}, .frames = 122, .looks = {{.frame = 0, .dir = 0}},
       .made = {{.frame = 121, .kind = 13, .dir = 0}}},
      {.kind = 15, .sees = "wakes with the player less than 200 ahead, fires every 60",
       .px = 466, .frames = 121, .looks = {{.frame = 0, .variant = 1}}, .made = wakes},
      {.kind = 15, .sees = "sleeps with the player 200 ahead", .px = 416, .frames = 61,
       .looks = {{.frame = 60, .variant = 0}}},
      {.kind = 15, .sees = "wakes with the player anywhere to its right", .px = 1016,
       .looks = {{.frame = 0, .variant = 1}}, .made = {{.frame = 0, .kind = 59, .dx = 12, .dy = -4}}},
      {.kind = 21, .sees = "waves and blows a gust every 8 frames", .dir = 1, .frames = 80,
       .looks = {{.frame = 19, .vy = 2}, {.frame = 59, .vy = -2}, {.frame = 79, .vy = 0}},
       .made = gusts},
      // The riser: its row's gravity (0.95 of it) is what its own lift undoes.
      {.kind = 40, .sees = "wakes with the player 199.5 to its left: stops, fires, kicks right "
                           "and up, then every 70 frames",
       .px = 416.5f, .gravity = 0.95f, .frames = 71,
       .looks = {{.frame = 0, .vx = -2.97f, .vy = -2.375f, .variant = 1},
                 {.frame = 1, .vx = -2.94f, .vy = -2.375f, .cx = 618.97f, .cy = 313.625f}},
       .made = {{.frame = 0, .kind = 34, .dx = 16, .dy = 16},
                {.frame = 70, .kind = 34, .dx = 16, .dy = 16}}},
      {.kind = 40, .sees = "sleeps with the player 200 to its left", .px = 416,
       .gravity = 0.95f, .frames = 2,
       .looks = {{.frame = 1, .vx = 0, .vy = 0, .cx = 616, .cy = 316, .variant = 0}}},
      {.kind = 40, .sees = "wakes with the player 199.5 to its right", .px = 815.5f,
       .gravity = 0.95f, .looks = {{.frame = 0, .variant = 1}},
       .made = {{.frame = 0, .kind = 34, .dx = 16, .dy = 16}}},
      {.kind = 40, .sees = "sleeps with the player 200 to its right", .px = 816,
       .gravity = 0.95f, .looks = {{.frame = 0, .vx = 0, .variant = 0}}},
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
      // Kind 55 looks by the player's side, like kind 54 (2 left, 1 right,
      // 0 within 48), and faces the player, right at its own x; its pose
      // changes without its animation starting over.
      {.kind = 55, .sees = "at the player's x faces right, aims a shot every 90", .px = 616,
       .frames = 90, .looks = {{.frame = 0, .variant = 0, .dir = 1}},
       .made = {{.frame = 89, .kind = 1, .dx = 16, .dy = 24, .param = 8}}},
      {.kind = 55, .sees = "looks left at a player well left of it, aims the same shot",
       .px = 200, .frames = 90, .looks = {{.frame = 0, .variant = 2, .dir = 0, .restarted = 0}},
       .made = {{.frame = 89, .kind = 1, .dx = 16, .dy = 24, .param = 8}}},
      {.kind = 55, .sees = "looks left with the player 49 to its left", .px = 567,
       .looks = {{.frame = 0, .variant = 2, .dir = 0}}},
      {.kind = 55, .sees = "looks ahead with the player 48 to its left", .px = 568,
       .looks = {{.frame = 0, .variant = 0, .dir = 0}}},
      {.kind = 55, .sees = "looks ahead with the player 48 to its right", .px = 664,
       .looks = {{.frame = 0, .variant = 0, .dir = 1}}},
      {.kind = 55, .sees = "looks right with the player 49 to its right", .px = 665,
       .looks = {{.frame = 0, .variant = 1, .dir = 1}}},
      {.kind = 55, .sees = "looks right at a player well right of it, aims the same shot",
       .px = 900, .frames = 90, .looks = {{.frame = 0, .variant = 1, .dir = 1, .restarted = 0}},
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
      {.kind = 101, .sees = "with a param it is turned half round", .param = 1,
       .looks = {{.frame = 0, .angle = 3.1415927410125732}}},
      {.kind = 101, .sees = "with param 0 it stands as drawn, 16 up and left",
       .looks = {{.frame = 0, .cx = 600, .cy = 300, .angle = 0}}},
      // Its row's 5 hit points: a hit of 2 takes it below 5.
      {.kind = 61, .sees = "hit below 5 it flinches for 6 frames and answers from its corner",
       .kill_at = 10, .hit = 2, .frames = 18,
       .looks = {{.frame = 9, .variant = 0, .dir = 0},
                 {.frame = 10, .variant = 1, .timer = 0, .restarted = 1},
                 {.frame = 15, .variant = 1, .restarted = 0},
                 {.frame = 16, .variant = 0, .timer = 0, .restarted = 1},
                 {.frame = 17, .variant = 0, .restarted = 0}},
       .made = {{.frame = 10, .kind = 53}}, .sounds = {{10, 3}}},
      {.kind = 97, .sees = "puts its effect around itself once, owned by it", .frames = 3,
       .made = {{.frame = 0, .kind = 87, .dx = -48, .dy = -48, .param = own_slot}}},
  };
  // run_case drives each row from its scene fields and checks its looks, effects and sounds.
  for (const KindCase& c : cases) run_case(c);
}

// The turret draws nothing over its first 121 frames. It then uses both scripted draws across two
// steps and fires on the second, resetting its timer to 0.
TEST_F(EnemyShooterTest, TurretWaitsThenFiresOnFiveChancesInOneHundredAndOne) {
  put_player(900, 316);
  int s = add_enemy(3, 600, 300);
  steps(121);  // timers 0..120: no draw at all
  EXPECT_TRUE(effects.empty());
  const int draws[] = {95, 96};
  script_random(draws, 2);
  steps(2);
  // Zero left proves both draws were used, one per step.
  EXPECT_EQ(scripted_random_left(), 0);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, 10);
  EXPECT_EQ(effects[0].left, 600);  // cx - 16
  EXPECT_EQ(effects[0].dir, 1);     // faces the player on its right
  EXPECT_EQ(obj(s).timer, 0);
}

// The lookers turn their eyes after the player every frame as it walks
// past them and back: left, ahead, right, ahead, left.
TEST_F(EnemyShooterTest, LookersFollowThePlayerPastThem) {
  // Each entry moves the player and then steps once. 600 is 16 left of centre and 630 is 14 right,
  // both within 48, so the looker faces ahead. 560 is 56 left, so it looks left.
  const struct {
    float px;
    // dir55 is checked only for kind 55. At 616, exactly the looker's own x, it faces right.
    int variant, dir55;
  } walk[] = {{200, 2, 0}, {600, 0, 0}, {616, 0, 1}, {700, 1, 1}, {1000, 1, 1},
              {630, 0, 1}, {560, 2, 0}, {100, 2, 0}};
  for (int kind : {54, 55}) {
    SCOPED_TRACE(kind);
    reset_objects();
    place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
    const int s = add_enemy(kind, 600, 300);  // centre 616, 316
    for (const auto& w : walk) {
      put_player(w.px, 316);
      step();
      EXPECT_EQ(obj(s).variant, w.variant) << "player at " << w.px;
      if (kind == 55) {
        EXPECT_EQ(obj(s).dir, w.dir55) << "player at " << w.px;
      }
    }
  }
}

// With the player at the same x as both enemies, kind 3 turns to 0 while kind 36 turns to 1.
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
  // The extra arguments place the shooter in slot 20, as the assert confirms.
  int s = add_enemy(22, 600, 300, 0, 0, 20);
  ASSERT_EQ(s, 20);
  // Runs frames 0 to 188: the twelve shots land on frames 155 to 188, three frames apart, and each
  // takes a slot above 20.
  steps(189);
  ASSERT_EQ(effect_frames(21).size(), 12u);
  EXPECT_EQ(effects.front().frame, 155);
  EXPECT_EQ(effects.back().frame, 188);
  for (const SpawnedEffect& e : effects) EXPECT_GT(e.slot, 20);
  // Variant 2 is the pose FireSchedules shows from frame 140 until frame 199.
  EXPECT_EQ(obj(s).variant, 2);
}

// Slot 8's volley variant is set to 2 before the enemy arrives. The three shots then take 2, 0 and
// 1, and the value after them is 2 again, left for the slot's next occupant.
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

// seen_hp holds the last hit points the slot reacted to. The enemy reacts only when its hit points
// differ from that and are below 5.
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
  // The flinch pose lasts 6 frames, matching the kind 61 row's return to variant 0 on frame 16.
  steps(6);
  EXPECT_EQ(obj(s).variant, 0);
  obj(s).hp = 7;
  step();
  obj(s).hp = 6;
  step();
  EXPECT_EQ(effects.size(), 1u);  // 5 or more never reacts
  // It answers from its own corner toward the player, on either side.
  put_player(900, 316);
  obj(s).hp = 4;
  step();
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].left, 600);
  EXPECT_EQ(effects[0].top, 300);
  EXPECT_EQ(effects[0].dir, 0);
  EXPECT_EQ(effects[1].left, 600);
  EXPECT_EQ(effects[1].top, 300);
  EXPECT_EQ(effects[1].dir, 1);
  EXPECT_EQ(obj(s).dir, 1);
}

// The burst comes only when its own routine runs with hp at 0. Setting current_slot and calling
// run directly skips a full step, and collect_effects then gathers what that run spawned.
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
    // Four kind 22 effects with params 0 to 3, all with their left at 604.
    EXPECT_EQ(effects[p].param, p);
    EXPECT_EQ(effects[p].left, 604);
  }
}

TEST_F(EnemyShooterTest, AmbushWaitsUntilThePlayerIsWellPast) {
  put_player(870, 316);  // player left 850: 250 past the enemy's left
  int s = add_enemy(45, 600, 300);
  // With the player at 870, a hundred frames pass without the ambush waking.
  steps(100);
  EXPECT_EQ(obj(s).variant, 0);
  // One more pixel wakes it. Thirty frames later it is in variant 2 and has fired once, param 1,
  // toward the player on its right, as in the table's kind 45 row.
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
  // Kind 73 with param 1 and the player on its left; after 5 frames its speed is positive.
  int s = add_enemy(73, 600, 300, 1);
  steps(5);
  float vx = obj(s).vx[0];
  EXPECT_GT(vx, 0.0f);
  // With the player's hp at 0, three more steps leave vx exactly where it was.
  player_obj().hp = 0;
  steps(3);
  EXPECT_FLOAT_EQ(obj(s).vx[0], vx);
}

TEST_F(EnemyShooterTest, RiserDriftsAgainstGravity) {
  put_player(200, 316);
  int s = add_enemy(40, 600, 300);
  // With vy cleared, one asleep step leaves vy at -0.475.
  obj(s).vy[0] = 0;
  step();
  EXPECT_FLOAT_EQ(obj(s).vy[0], -0.475f);
  put_player(700, 316);
  // On waking, its speed is cleared and one frame of drift gives vx 0.03, the same step per frame
  // as -2.97 to -2.94 in the kind 40 table row.
  step();  // wakes: speed cleared, then the drift
  EXPECT_EQ(obj(s).variant, 1);
  EXPECT_FLOAT_EQ(obj(s).vx[0], 0.03f);
}

}  // namespace
