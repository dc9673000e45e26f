// Player control: walking, ice, wind, dashing, hovering, jumping, the pose,
// the shots and weapons, the power meter and the talk pages.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound.h"
#include "platform/window.h"
#include "shell/catalogue_tables.h"
#include "shell/pad_input.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "stage/physics.h"
#include "stage/player.h"
#include "csv_test_support.h"
#include "sound_mp3_maker.h"
#include "stage_support.h"

namespace {

int se(int n) { return 100 + n; }
std::string se_call(int n) { return "play_sound(" + std::to_string(se(n)) + ", 1, 1)"; }
int count_calls(const std::string& prefix) {
  int n = 0;
  for (int i = trace_find(prefix); i >= 0; i = trace_find(prefix, i + 1)) ++n;
  return n;
}

class PlayerTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    for (int n = 0; n < 64; ++n) sounds.se_handles[n] = se(n);
    for (int n = 0; n < 32; ++n) sounds.voice_handles[n] = 300 + n;
    fixed.wind_strength = 3;
    run.area_index = 0;
    for (int c = 1; c <= 6; ++c)
      for (int k = 0; k < 128; ++k)
        for (int v = 0; v < 8; ++v) set_anim_row(c, k, v, 8, 8);
    GameObject& p = obj(0);
    p.category = category_player;
    p.left[0] = 500;
    p.top[0] = 300;
    p.right[0] = 532;
    p.bottom[0] = 348;
    p.cx[0] = 516;
    p.cy[0] = 324;
    p.speed_x = 4;
    p.speed_y = 10;
    p.max_jumps = 1;
    p.hp = 3;
    p.traces = 20;
    p.dir = 1;
    p.shot_power = 1;
    headless_trace_enable(true);
  }
  GameObject& p() { return obj(0); }
  // One frame of control with these hold counters.
  void hold(int left, int right, int up = 0, int down = 0) {
    pad.pad_hold[pad_left] = left;
    pad.pad_hold[pad_right] = right;
    pad.pad_hold[pad_up] = up;
    pad.pad_hold[pad_down] = down;
  }
  void action(int a, int counter) { pad.action_hold[a] = counter; }
  int count_effects(int kind) {
    int n = 0;
    for (int s = 0; s < object_count; ++s)
      if (obj(s).category == category_effect && obj(s).kind == kind) ++n;
    return n;
  }
};

// ---------------------------------------------------------------- walking

TEST_F(PlayerTest, LeftWinsAndTheBlockingWindowIsTheFirstTwoFramesOfAPress) {
  hold(1, 1);
  update_player_control();
  EXPECT_EQ(p().dir, 0);
  EXPECT_FLOAT_EQ(p().vx[0], -4.0f);
  EXPECT_EQ(p().state, player_walking);
  EXPECT_EQ(player.blocking_window, 1);
  hold(2, 0);
  update_player_control();
  EXPECT_EQ(player.blocking_window, 1);
  hold(3, 0);
  update_player_control();
  EXPECT_EQ(player.blocking_window, 0);
  hold(0, 1);
  update_player_control();
  EXPECT_EQ(player.blocking_window, 1);
  EXPECT_EQ(p().dir, 1);
  EXPECT_FLOAT_EQ(p().vx[0], 4.0f);
  hold(0, 0);
  update_player_control();
  EXPECT_EQ(player.blocking_window, 0);
  EXPECT_EQ(p().state, player_standing);
  EXPECT_FLOAT_EQ(p().vx[0], 0.0f);
}

TEST_F(PlayerTest, WindPushesTowardSmallerX) {
  p().wind = 1.0f;
  hold(1, 0);
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], -7.0f);
  hold(0, 1);
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], 1.0f);
  hold(0, 0);
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], -3.0f);
}

TEST_F(PlayerTest, IceBuildsUpSpeedAndSlides) {
  p().on_ice = 1;
  p().speed_x = 10;
  hold(0, 1);
  float vx = 0.0f;
  int frames = 0;
  while (p().vx[0] <= 12.0f && frames < 100) {
    update_player_control();
    vx = static_cast<float>(vx + 0.3);
    ++frames;
    if (p().vx[0] <= 12.0f) {
      EXPECT_FLOAT_EQ(p().vx[0], vx) << frames;
    }
  }
  EXPECT_FLOAT_EQ(p().vx[0], 13.0f);  // held at 1.3 times the walk speed
  // Released while walking: the state ends, and the speed falls by 0.1 a frame.
  hold(0, 0);
  update_player_control();
  EXPECT_EQ(p().state, player_standing);
  EXPECT_FLOAT_EQ(p().vx[0], 12.9f);
  p().vx[0] = 0.15f;
  update_player_control();
  EXPECT_NEAR(p().vx[0], 0.05f, 1e-6);
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], 0.0f);  // within 0.1: set to the wind's push
  p().vx[0] = -0.35f;
  update_player_control();
  EXPECT_NEAR(p().vx[0], -0.25f, 1e-6);
}

TEST_F(PlayerTest, ControlIsHeldBackInBossRoomsBeforeTheFightAndWhileHurt) {
  run.area_index = 14;
  hold(0, 1);
  action(2, 1);
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], 0.0f);
  EXPECT_EQ(p().jump_count, 0);
  EXPECT_EQ(player.blocking_window, 1);  // the window still opens
  play.boss_fight_started = 1;
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], 4.0f);
  EXPECT_EQ(p().jump_count, 1);

  p().state = player_hurt;
  p().vx[0] = 2.0f;
  p().jump_count = 0;
  hold(1, 0);
  action(2, 1);
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], 2.0f);
  EXPECT_EQ(p().jump_count, 0);
  EXPECT_EQ(p().dir, 1);
}

// ---------------------------------------------------------------- dash, hover, jump

TEST_F(PlayerTest, DashStartsOnAPressOfDownAndEndsOnRelease) {
  player.dash_level = 1;
  p().state = player_walking;
  hold(0, 0, 0, 1);
  update_player_control();
  EXPECT_EQ(p().state, player_dashing);
  EXPECT_EQ(p().dashing, 1);
  EXPECT_EQ(count_effects(80), 1);
  EXPECT_GE(trace_find(se_call(20)), 0);
  EXPECT_FLOAT_EQ(p().vx[0], 8.0f);  // 2 x walk speed forward with no direction held
  hold(0, 1, 0, 2);
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], 8.0f);  // (s) x (1 + dash level)
  // Turning round on the first frame of a press ends the dash.
  hold(1, 0, 0, 3);
  update_player_control();
  EXPECT_EQ(p().dashing, 0);
  EXPECT_FLOAT_EQ(p().vx[0], -4.0f);
  // Release of down after some dash time walks on.
  p().dashing = 1;
  p().dash_time = 5;
  p().state = player_dashing;
  hold(0, 1, 0, 0);
  update_player_control();
  EXPECT_EQ(p().dashing, 0);
  EXPECT_EQ(p().dash_time, 0);
  EXPECT_EQ(p().state, player_walking);
}

TEST_F(PlayerTest, HoverHoldsTheFallForALimitedTime) {
  player.hover_level = 1;
  p().state = player_in_air;
  p().jump_count = 1;
  int hovered = 0;
  for (int frame = 0; frame < 100; ++frame) {
    p().vy[0] = 2.0f;
    hold(0, 0, 1);
    action(2, frame + 2);
    update_player_control();
    if (p().hovering == 1) {
      EXPECT_FLOAT_EQ(p().vy[0], 1.5f);
      ++hovered;
    }
  }
  EXPECT_EQ(hovered, 60);
  EXPECT_EQ(p().hover_time, 60);
  // Only while falling faster than 1 a frame.
  p().hover_time = 0;
  p().vy[0] = 1.0f;
  update_player_control();
  EXPECT_EQ(p().hovering, 0);
  // Up held after the jump button is released keeps the hover; releasing up ends it.
  p().vy[0] = 2.0f;
  update_player_control();
  EXPECT_EQ(p().hovering, 1);
  action(2, 0);
  update_player_control();
  EXPECT_EQ(p().hovering, 1);
  hold(0, 0, 0);
  update_player_control();
  EXPECT_EQ(p().hovering, 0);
}

TEST_F(PlayerTest, JumpsUpToTheAllowedCount) {
  action(2, 1);
  update_player_control();
  EXPECT_EQ(p().jump_count, 1);
  EXPECT_FLOAT_EQ(p().vy[0], -10.0f);
  EXPECT_EQ(count_calls(se_call(0)), 1);
  action(2, 0);
  update_player_control();
  action(2, 1);
  p().vy[0] = -3.0f;
  update_player_control();
  EXPECT_FLOAT_EQ(p().vy[0], -3.0f);
  p().max_jumps = 2;
  update_player_control();
  EXPECT_EQ(p().jump_count, 2);
  action(2, 2);  // a held button does not jump again
  update_player_control();
  EXPECT_EQ(count_calls(se_call(0)), 2);
}

TEST_F(PlayerTest, NothingHappensWhileDeadFrozenOrAwaited) {
  hold(0, 1);
  play.death_timer = 1;
  update_player_control();
  play.death_timer = 0;
  play.awaiting_player = 1;
  update_player_control();
  play.awaiting_player = 0;
  p().frozen = 1;
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], 0.0f);
  EXPECT_EQ(player.blocking_window, 0);
}

// ---------------------------------------------------------------- pose

TEST_F(PlayerTest, PoseFollowsTheState) {
  p().state = player_shooting;
  p().prev_state = player_standing;
  p().timer = 9;
  select_player_pose();
  EXPECT_EQ(p().variant, 1);
  EXPECT_EQ(p().timer, 0);
  for (int t = 1; t <= 5; ++t) {
    p().timer = t;
    select_player_pose();
  }
  EXPECT_EQ(p().state, player_standing);  // after 5 frames
  select_player_pose();
  EXPECT_EQ(p().variant, 0);

  p().jump_count = 1;
  select_player_pose();
  EXPECT_EQ(p().state, player_in_air);
  p().state = player_shooting_in_air;
  select_player_pose();
  EXPECT_EQ(p().variant, 3);
  p().timer = 10;
  select_player_pose();
  EXPECT_EQ(p().state, player_shooting_in_air);
  p().timer = 11;
  select_player_pose();
  EXPECT_EQ(p().state, player_in_air);

  // Action 7 keeps the pose in the air.
  p().state = player_walking;
  action(7, 1);
  select_player_pose();
  EXPECT_EQ(p().state, player_walking);
  EXPECT_EQ(p().variant, 4);
  action(7, 0);
  select_player_pose();
  EXPECT_EQ(p().state, player_in_air);

  // Not the player in slot 0 (the start marker): left alone.
  p().category = category_effect;
  p().state = 3;
  p().variant = 0;
  select_player_pose();
  EXPECT_EQ(p().variant, 0);
}

// Entering a state starts its animation row from the top; a state without a
// row of its own keeps the row it had.
TEST_F(PlayerTest, EachStateEntersItsOwnPoseRow) {
  struct Case {
    int state, variant;
  } cases[] = {
      {player_standing, 0}, {player_walking, 4},  {player_dashing, 6},
      {player_in_air, 2},   {player_shooting, 1}, {player_shooting_in_air, 3},
      {player_hurt, 5},     {1, 7},               {5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    p().state = c.state;
    p().prev_state = -1;
    p().variant = 7;
    p().timer = 3;
    p().anim_tick = 2;
    p().anim_frame = 1;
    select_player_pose();
    EXPECT_EQ(p().variant, c.variant);
    EXPECT_EQ(p().state, c.state);
    EXPECT_EQ(p().prev_state, c.state);
    EXPECT_EQ(p().timer, 0);
    EXPECT_EQ(p().anim_tick, 0);
    EXPECT_EQ(p().anim_frame, 0);
    // Staying in the state keeps the row and the animation where they are.
    p().variant = 7;
    p().timer = 3;
    p().anim_tick = 2;
    p().anim_frame = 1;
    select_player_pose();
    EXPECT_EQ(p().variant, 7);
    EXPECT_EQ(p().timer, 3);
    EXPECT_EQ(p().anim_tick, 2);
    EXPECT_EQ(p().anim_frame, 1);
  }
}

// Off the ground the fall pose takes over every state but the shot in the air
// and the hurt pose; while action 7 is held the pose stays.
TEST_F(PlayerTest, OffTheGroundTheFallPoseTakesOverButNotFromAShotInTheAirOrAHurt) {
  struct Case {
    int state;
    bool action7;
    int after;
  } cases[] = {
      {player_standing, false, player_in_air},  {player_walking, false, player_in_air},
      {player_dashing, false, player_in_air},   {player_shooting, false, player_in_air},
      {player_shooting_in_air, false, player_shooting_in_air},
      {player_hurt, false, player_hurt},        {player_dashing, true, player_dashing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.action7);
    p().state = c.state;
    p().prev_state = c.state;
    p().timer = 0;
    p().jump_count = 1;
    action(7, c.action7 ? 5 : 0);
    select_player_pose();
    EXPECT_EQ(p().state, c.after);
  }
}

// ---------------------------------------------------------------- shots

TEST_F(PlayerTest, CharacterZerosVolleyFollowsTheSpread) {
  const int angles[] = {0, 353, 7, 346, 14};
  for (int spread : {0, 2, 4, 9}) {
    reset_objects();
    SetUp();
    p().shot_spread = spread;
    p().shot_level = 1;
    // Well into its standing animation.
    p().anim_frame = 3;
    p().anim_tick = 5;
    p().timer = 40;
    player.shot_mode = 0;
    action(3, 1);
    update_player_control();
    // The shooting pose starts at its first frame.
    EXPECT_EQ(p().anim_frame, 0);
    EXPECT_EQ(p().anim_tick, 0);
    EXPECT_EQ(p().timer, 0);
    int want = spread > 4 ? 5 : spread + 1;
    EXPECT_EQ(count_effects(0), want) << spread;
    for (int i = 0; i < want; ++i) {
      const GameObject& s = obj(8 + i);
      EXPECT_EQ(s.variant, 1);
      EXPECT_EQ(s.dir, 1);
      EXPECT_EQ(deg_from_radians(s.angle), angles[i]);
      EXPECT_FLOAT_EQ(s.left[0], 516.0f - 8.0f + 2.0f);
      EXPECT_FLOAT_EQ(s.top[0], 324.0f - 4.0f - 8.0f);
    }
    EXPECT_EQ(p().state, player_shooting);
  }
  // Spread mode 1: no angles, the row number as the wave's amplitude.
  reset_objects();
  SetUp();
  p().shot_spread = 2;
  player.shot_mode = 1;
  action(3, 1);
  update_player_control();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(obj(8 + i).param, i);
    EXPECT_DOUBLE_EQ(obj(8 + i).angle, 0.0);
  }
}

TEST_F(PlayerTest, CharacterOnesVolleys) {
  save_data.slots[0].character = 1;
  struct Case {
    int mode, spread, extra, shots;
  } cases[] = {{0, 0, 0, 1}, {0, 1, 0, 2}, {0, 4, 0, 8}, {0, 7, 0, 8},
               {0, 0, 1, 2}, {0, 4, 1, 8}, {1, 0, 0, 2}, {1, 4, 0, 8}};
  for (const Case& c : cases) {
    reset_objects();
    SetUp();
    save_data.slots[0].character = 1;
    p().shot_spread = c.spread;
    player.shot_mode = c.mode;
    play.extra_timer = c.extra;
    player.meter_levels[5] = 0;  // EXTRA with the segment's level already gone
    action(3, 1);
    update_player_control();
    const int kind = c.extra ? 79 : 55;
    EXPECT_EQ(count_effects(kind), c.shots) << c.mode << " " << c.spread << " " << c.extra;
    EXPECT_EQ(obj(8).variant, 0);
  }
  // Spread mode 0, row 1: the second shot faces back.
  reset_objects();
  SetUp();
  save_data.slots[0].character = 1;
  p().shot_spread = 1;
  action(3, 1);
  update_player_control();
  EXPECT_EQ(obj(8).dir, 1);
  EXPECT_EQ(obj(9).dir, 0);
  // At shot level 2 the volley starts 4 pixels further forward and 8 higher;
  // during EXTRA it starts at a fixed point left of and above the centre.
  struct Start {
    int dir, extra;
    float x, y;
  } starts[] = {{1, 0, 512, 308}, {0, 0, 504, 308}, {1, 1, 484, 311}, {0, 1, 484, 311}};
  for (const Start& st : starts) {
    SCOPED_TRACE(st.dir * 10 + st.extra);
    reset_objects();
    SetUp();
    save_data.slots[0].character = 1;
    p().dir = st.dir;
    p().shot_level = 2;
    play.extra_timer = st.extra;
    player.meter_levels[5] = 0;
    action(3, 1);
    update_player_control();
    EXPECT_FLOAT_EQ(obj(8).left[0], st.x);
    EXPECT_FLOAT_EQ(obj(8).top[0], st.y);
  }
  play.extra_timer = 0;
  // Spread mode 1, row 0: the first shot starts 60 below the centre line (position angle 270 is up).
  reset_objects();
  SetUp();
  save_data.slots[0].character = 1;
  player.shot_mode = 1;
  action(3, 1);
  update_player_control();
  EXPECT_NEAR(obj(8).top[0], 324.0f - 8.0f + 60.0f * static_cast<float>(sin_table[270]), 1e-3);
  EXPECT_EQ(obj(8).param, 1);
  EXPECT_EQ(deg_from_radians(obj(9).angle), 180);
}

TEST_F(PlayerTest, SpecialWeaponsSpendTraces) {
  struct Case {
    int traces, want_traces, want_weapon;
  } cases[] = {{11, 1, 6}, {10, 0, 0}, {0, 0, 6}};
  for (const Case& c : cases) {
    player.weapon = 6;
    player.weapon_cursor = 2;
    p().traces = c.traces;
    action(3, 1);
    update_player_control();
    action(3, 0);
    EXPECT_EQ(p().traces, c.want_traces) << c.traces;
    EXPECT_EQ(player.weapon, c.want_weapon) << c.traces;
    EXPECT_EQ(player.weapon_cursor, c.want_weapon == 0 ? 4 : 2);
  }
  EXPECT_EQ(count_effects(100), 2);
}

TEST_F(PlayerTest, WeaponRules) {
  // Weapon 1 needs a target.
  player.weapon = 1;
  action(3, 1);
  update_player_control();
  EXPECT_EQ(p().traces, 20);
  obj(30).category = category_enemy;
  obj(30).cx[0] = 900;
  obj(30).cy[0] = 200;
  play.lock_on_target = 30;
  update_player_control();
  EXPECT_EQ(p().traces, 10);
  EXPECT_EQ(count_effects(92), 1);

  // Weapon 2: a second press splits the shot that is out and spends nothing.
  p().traces = 30;
  player.weapon = 2;
  update_player_control();
  EXPECT_EQ(play.weapon2_state, 1);
  update_player_control();
  EXPECT_EQ(play.weapon2_state, 2);
  EXPECT_EQ(p().traces, 20);
  EXPECT_EQ(count_effects(93), 1);

  // Weapon 3 waits for its shot to end below skill level 3.
  player.weapon = 3;
  update_player_control();
  update_player_control();
  EXPECT_EQ(count_effects(94), 1);
  EXPECT_EQ(play.weapon3_active, 1);
  EXPECT_EQ(p().traces, 10);

  // Weapon 8 replaces the blades already out: 2 x (skill + 3).
  p().traces = 50;
  player.weapon = 8;
  save_data.slots[0].skill_levels[7] = 1;
  update_player_control();
  update_player_control();
  EXPECT_EQ(count_effects(103), 16);  // 8 new and 8 spent ones still in the table
  int live = 0, params = 0;
  for (int s = 0; s < object_count; ++s)
    if (obj(s).kind == 103 && obj(s).hp > 0) {
      ++live;
      params += obj(s).param;
    }
  EXPECT_EQ(live, 8);
  EXPECT_EQ(params, 0 + 1 + 2 + 3 + 4 + 5 + 6 + 7);
  // Facing right, four blades 48 pixels apart ahead and four behind, by param.
  const float blade_x[8] = {556, 604, 652, 700, 460, 412, 364, 316};
  for (int s = 0; s < object_count; ++s)
    if (obj(s).kind == 103 && obj(s).hp > 0 && obj(s).param >= 0 && obj(s).param < 8) {
      EXPECT_FLOAT_EQ(obj(s).left[0], blade_x[obj(s).param]) << obj(s).param;
      EXPECT_FLOAT_EQ(obj(s).top[0], 316.0f);
    }
}

TEST_F(PlayerTest, WeaponShotsByDirectionAndSkill) {
  // Player centre (516, 324), top 300, shot level 2.
  struct Case {
    int weapon, dir, skill;
    int kind, variant, facing;
    float x, y;
    double scale;
    int sound;
  } cases[] = {
      {2, 1, 0, 93, 0, 1, 516 - 8 + 4, 324 - 8, 1.0, 1},
      {3, 0, 0, 94, 0, 0, 516 - 8 - 4, 324 - 8, 1.0, 1},
      {4, 1, 2, 97, 0, 1, 516 - 8 + 2, 324 - 24, 0.0, 1},
      {4, 0, 3, 97, 1, 0, 516 - 8 - 2, 324 - 24, 1.0, 1},
      {5, 1, 0, 99, 0, 1, 516 - 13 + 2, 324, 1.0, -1},
      {5, 1, 3, 99, 0, 1, 516 - 8 + 2, 324, 1.0, -1},
      {6, 1, 2, 100, 2, 1, 516 + 5 - 26, 324 - 24, 1.0, 1},
      {6, 0, 1, 100, 1, 0, 516 + 5, 324 - 24, 1.0, 1},
      {7, 1, 0, 101, 0, 0, 516 - 8 + 2, 324 + 24, 1.0, 12},
  };
  for (const Case& c : cases) {
    reset_objects();
    SetUp();
    p().dir = c.dir;
    p().shot_level = 2;
    player.weapon = static_cast<int8_t>(c.weapon);
    save_data.slots[0].skill_levels[c.weapon - 1] = c.skill;
    action(3, 1);
    update_player_control();
    SCOPED_TRACE(testing::Message() << "weapon " << c.weapon << " skill " << c.skill);
    const GameObject& s = obj(8);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.variant, c.variant);
    EXPECT_EQ(s.dir, c.facing);
    EXPECT_FLOAT_EQ(s.left[0], c.x);
    EXPECT_FLOAT_EQ(s.top[0], c.y);
    EXPECT_DOUBLE_EQ(s.scale, c.scale);
    EXPECT_EQ(p().traces, 10);
    if (c.sound >= 0) {
      EXPECT_GE(trace_find(se_call(c.sound)), 0);
    } else {
      EXPECT_EQ(trace_find(se_call(1)), -1);
    }
    save_data.slots[0].skill_levels[c.weapon - 1] = 0;
  }
  // Weapon 3 at skill level 3 never waits for its shot.
  reset_objects();
  SetUp();
  play.weapon3_active = 0;
  player.weapon = 3;
  save_data.slots[0].skill_levels[2] = 3;
  action(3, 1);
  update_player_control();
  EXPECT_EQ(play.weapon3_active, 0);
  save_data.slots[0].skill_levels[2] = 0;
}

TEST_F(PlayerTest, ShotPosesAndTheMuzzleFlash) {
  p().state = player_walking;
  hold(0, 5);
  action(3, 1);
  update_player_control();
  EXPECT_EQ(obj(1).kind, 52);
  EXPECT_EQ(obj(1).category, category_effect);
  p().state = player_in_air;
  update_player_control();
  EXPECT_EQ(p().state, player_shooting_in_air);

  // Character 0 during EXTRA: homing orbs even when the weapon does not fire.
  play.extra_timer = 100;
  player.meter_levels[5] = 2;
  player.weapon = 1;
  update_player_control();
  EXPECT_EQ(count_effects(69), 4);
  EXPECT_EQ(obj(8 + 0).category, category_effect);
}

// ---------------------------------------------------------------- power meter

class MeterTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // Segments 0..5 with option 0 equipped; segment 1 of character 1 uses
    // option 1, so both options carry that segment's costs.
    const int costs[6] = {10, 20, 30, 40, 50, 60};
    for (int s = 0; s < 6; ++s) {
      catalogue.slot_table[s][0][0].equipped = 1;
      for (int o = 0; o < 2; ++o)
        for (int l = 0; l < 16; ++l) {
          catalogue.slot_table[s][o][l].cost = costs[s] + l;
          catalogue.slot_table[s][o][l].unlocked = 1;
        }
    }
    p().traces = 0;
  }
};

TEST_F(MeterTest, SelectionIsTheLastSegmentWhoseEndTheTracesReach) {
  struct Case {
    int traces, selection, cost;
  } cases[] = {{5, -1, 0}, {10, 0, 10}, {29, 0, 10}, {30, 1, 30}, {59, 1, 30}, {60, 2, 60}};
  for (const Case& c : cases) {
    p().traces = c.traces;
    update_meter_selection();
    EXPECT_EQ(player.meter_selection, c.selection) << c.traces;
    if (c.selection >= 0) {
      EXPECT_EQ(player.meter_cost, c.cost) << c.traces;
    }
  }
  EXPECT_EQ(player.meter_capacity, 210);
  // A full meter selects the last segment.
  p().traces = 210;
  update_meter_selection();
  EXPECT_EQ(player.meter_selection, 5);
  EXPECT_EQ(player.meter_cost, 210);
  // No traces: no selection, and the sign that says so.
  p().traces = 0;
  update_meter_selection();
  EXPECT_EQ(player.meter_selection, -1);
  int signs = 0;
  for (int s = 8; s < object_count; ++s)
    if (obj(s).category == category_system && obj(s).kind == 2) ++signs;
  EXPECT_EQ(signs, 1);
}

TEST_F(MeterTest, InstallableFollowsTheUnlockedLevelAndTheCatalogueEnd) {
  p().traces = 35;
  catalogue.slot_table[1][0][0].unlocked = 0;
  update_meter_selection();
  EXPECT_EQ(player.meter_selection, 1);
  EXPECT_EQ(player.installable, 0);
  // Character 1 reads option 1 of segment 1.
  save_data.slots[0].character = 1;
  update_meter_selection();
  EXPECT_EQ(player.installable, 1);
  // The last catalogue level can never be installed past.
  catalogue.slot_table[1][1][15].unlocked = 1;
  p().traces = 50;
  player.meter_levels[1] = 15;
  update_meter_selection();
  EXPECT_EQ(player.installable, 0);
  player.meter_levels[1] = 14;
  update_meter_selection();
  EXPECT_EQ(player.installable, 1);
  // Rising to an installable segment rings twice.
  headless_trace_clear();
  player.prev_meter_selection = -1;
  update_meter_selection();
  EXPECT_EQ(count_calls(se_call(5)), 2);
}

TEST_F(MeterTest, InstallingEachSegment) {
  struct Case {
    int segment;
  } cases[] = {{0}, {1}, {2}, {3}, {4}, {5}};
  for (const Case& c : cases) {
    reset_player_state();
    p().speed_x = 4;
    p().shot_spread = 2;
    p().shot_level = 0;
    p().shot_power = 1;
    player.shot_mode = 1;
    player.meter_levels[2] = 3;
    player.meter_levels[3] = 2;
    player.meter_capacity = 0;
    // Traces that reach exactly the end of the segment.
    int end = 0;
    for (int s = 0; s <= c.segment; ++s)
      end += catalogue.slot_table[s][0][player.meter_levels[s]].cost;
    // The last segment is reached by a full meter.
    const int spare = c.segment == 5 ? 0 : 1;
    p().traces = end + spare;
    update_meter_selection();
    update_meter_selection();
    ASSERT_EQ(player.meter_selection, c.segment);
    int before = save_data.install_count[0];
    action(1, 1);
    update_player_control();
    action(1, 0);
    EXPECT_EQ(p().traces, spare) << c.segment;
    EXPECT_EQ(save_data.install_count[0], before + 1);
    switch (c.segment) {
      case 0: EXPECT_EQ(p().speed_x, 5); break;
      case 1: EXPECT_EQ(player.hover_level, 1); break;
      case 2:
        EXPECT_EQ(p().shot_spread, 1);  // restarts after the other spread
        EXPECT_EQ(player.shot_mode, 0);
        EXPECT_EQ(player.meter_levels[3], 0);
        break;
      case 3:
        EXPECT_EQ(p().shot_spread, 3);  // same mode: grows on
        EXPECT_EQ(player.shot_mode, 1);
        EXPECT_EQ(player.meter_levels[2], 0);
        break;
      case 4:
        EXPECT_EQ(p().shot_level, 1);
        EXPECT_EQ(p().shot_power, 2);
        break;
      case 5:
        EXPECT_EQ(play.extra_delay, 30);
        EXPECT_EQ(play.world_frozen, 1);
        break;
    }
    EXPECT_EQ(player.meter_levels[c.segment] >= 1, true);
  }
  EXPECT_EQ(save_data.special_install_count[0], 1);
}

TEST_F(MeterTest, InstallingTheOtherSpreadRightAfterOneRestartsTheSpread) {
  // Fresh spread, then segments 2, 3, 3, 2 installed one after the other:
  // each change of spread mode starts again from one extra shot and clears
  // the other segment's level; the same mode twice grows on.
  struct Step {
    int segment, want_spread, want_mode, other_level;
  } steps[] = {{2, 1, 0, 0}, {3, 1, 1, 0}, {3, 2, 1, 0}, {2, 1, 0, 0}};
  p().shot_spread = 0;
  player.shot_mode = 0;
  for (const Step& st : steps) {
    int end = 0;
    for (int s = 0; s <= st.segment; ++s)
      end += catalogue.slot_table[s][0][player.meter_levels[s]].cost;
    p().traces = end + 1;
    update_meter_selection();
    update_meter_selection();
    ASSERT_EQ(player.meter_selection, st.segment);
    action(1, 1);
    update_player_control();
    action(1, 0);
    EXPECT_EQ(p().shot_spread, st.want_spread) << st.segment;
    EXPECT_EQ(player.shot_mode, st.want_mode) << st.segment;
    EXPECT_EQ(player.meter_levels[st.segment == 2 ? 3 : 2], st.other_level) << st.segment;
  }
}

// ---------------------------------------------------------------- talk and menus

TEST_F(PlayerTest, TalkPagesTurnAndEndPastTheTable) {
  run.area_index = 13;
  play.talk_mode = 1;
  play.talk_frames = 61;
  std::snprintf(texts.talk_text[0][0][1][0], 64, "page one");
  action(1, 1);
  update_player_control();
  EXPECT_EQ(play.talk_page, 1);
  EXPECT_GE(trace_find("stop_sound(301)"), 0);
  EXPECT_GE(trace_find("play_sound(302, 1, 1)"), 0);
  action(1, 5);  // held, not yet repeating
  update_player_control();
  EXPECT_EQ(play.talk_page, 1);
  action(1, 31);
  update_player_control();
  EXPECT_EQ(play.talk_page, 2);
  EXPECT_EQ(trace_find("play_sound(303"), -1);  // an empty page speaks no voice
  // Every page filled: the 32nd page turn plays nothing past the voice table.
  for (int page = 0; page < 32; ++page) std::snprintf(texts.talk_text[0][0][page][0], 64, "x");
  play.talk_page = 30;
  headless_trace_clear();
  update_player_control();
  EXPECT_EQ(play.talk_page, 31);
  EXPECT_EQ(trace_find("play_sound(332"), -1);
  update_player_control();
  EXPECT_EQ(play.talk_page, 32);
  EXPECT_EQ(count_calls("play_sound(3"), 0);
}

TEST_F(PlayerTest, MenuRequests) {
  action(0, 1);
  update_player_control();
  EXPECT_EQ(stage.weapon_menu_open, 1);
  stage.weapon_menu_open = 0;
  p().traces = 0;
  headless_trace_clear();
  update_player_control();
  EXPECT_EQ(stage.weapon_menu_open, 0);
  EXPECT_GE(trace_find(se_call(14)), 0);
  action(0, 0);
  action(8, 1);
  update_player_control();
  EXPECT_EQ(stage.paused, 1);
  EXPECT_EQ(player.paused_bgm, -1);
  // In a boss room during the talk the pause does not open.
  stage.paused = 0;
  run.area_index = 15;
  play.talk_mode = 1;
  play.boss_fight_started = 1;
  update_player_control();
  EXPECT_EQ(stage.paused, 0);
}

// What an install shows: two flashes at the player's centre for segments 0
// to 4, the EXTRA banner of the character at the bottom for segment 5; and
// which installs count toward the trophy.
TEST_F(MeterTest, AnInstallShowsItsFlashOrTheExtraBanner) {
  p().traces = 11;  // reaches the end of segment 0
  update_meter_selection();
  ASSERT_EQ(player.meter_selection, 0);
  p().cy[1] = 100.0f;  // an older frame's centre: the flashes show at this frame's
  headless_trace_clear();
  install_meter_segment();
  int flashes = 0;
  for (int s = 8; s < object_count; ++s) {
    const GameObject& o = obj(s);
    if (o.category != category_effect || o.kind != 57) continue;
    EXPECT_EQ(o.variant, flashes == 0 ? 1 : 0);  // variant 1 first, then 0
    EXPECT_EQ(o.dir, 0);
    EXPECT_FLOAT_EQ(o.left[0], 516.0f);
    EXPECT_FLOAT_EQ(o.top[0], 324.0f + 16.0f);
    EXPECT_EQ(o.angle, 0.0);
    EXPECT_DOUBLE_EQ(o.scale, 1.0);
    EXPECT_EQ(o.alpha, 255);
    ++flashes;
  }
  EXPECT_EQ(flashes, 2);
  EXPECT_EQ(count_calls(se_call(6)), 1);
  EXPECT_EQ(count_objects(category_system, 3), 0);

  // Segment 5 of character 1: the banner, sound 13, and a counted install.
  save_data.slots[0].character = 1;
  p().traces = player.meter_capacity;  // a full meter reaches segment 5
  update_meter_selection();
  ASSERT_EQ(player.meter_selection, 5);
  headless_trace_clear();
  install_meter_segment();
  int banners = 0;
  for (int s = 8; s < object_count; ++s) {
    const GameObject& o = obj(s);
    if (o.category != category_system || o.kind != 3) continue;
    ++banners;
    EXPECT_FLOAT_EQ(o.left[0], 384.0f);
    EXPECT_FLOAT_EQ(o.top[0], 720.0f);
    EXPECT_EQ(o.alpha, 192);
    EXPECT_EQ(o.variant, 1);
    EXPECT_DOUBLE_EQ(o.scale, 1.0);
  }
  EXPECT_EQ(banners, 1);
  EXPECT_EQ(count_effects(57), 2);  // no new flashes
  EXPECT_EQ(count_calls(se_call(13)), 1);
  EXPECT_EQ(count_calls(se_call(6)), 0);
  EXPECT_EQ(save_data.special_install_count[0], 1);

  // Segment 1 of character 1 is the dash: not counted toward the trophy.
  p().traces = 31;
  update_meter_selection();
  ASSERT_EQ(player.meter_selection, 1);
  install_meter_segment();
  EXPECT_EQ(player.dash_level, 1);
  EXPECT_EQ(player.hover_level, 0);
  EXPECT_EQ(save_data.special_install_count[0], 1);
}

// The sign that no traces are held appears 30 pixels above the player's head.
TEST_F(MeterTest, TheNoTracesSignSitsAboveThePlayer) {
  p().cx[1] = 999.0f;  // an older centre must not be used
  p().traces = 0;
  update_meter_selection();
  ASSERT_EQ(count_objects(category_system, 2), 1);
  for (int s = 8; s < object_count; ++s) {
    const GameObject& o = obj(s);
    if (o.category != category_system || o.kind != 2) continue;
    EXPECT_FLOAT_EQ(o.left[0], 516.0f);
    EXPECT_FLOAT_EQ(o.top[0], 300.0f - 30.0f);
  }
}

// Character 0's EXTRA orbs start behind the player, above and below its
// head, half transparent; at EXTRA level 2 a second pair flies at 340 and 20
// degrees.
TEST_F(PlayerTest, ExtraOrbsStartBehindThePlayer) {
  struct Case {
    int dir, level;
    float x;
  } cases[] = {{1, 1, 516 + 52 - 160}, {0, 1, 516 + 52}, {1, 2, 516 + 52 - 160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dir " << c.dir << " level " << c.level);
    for (int s = 1; s < object_count; ++s) obj(s).category = category_free;
    p().dir = c.dir;
    p().state = player_standing;
    play.extra_timer = 100;
    player.meter_levels[5] = c.level;
    player.weapon = 1;  // does not fire without a target: the orbs come all the same
    action(3, 1);
    update_player_control();
    action(3, 0);
    std::vector<std::pair<float, int>> orbs;  // (top, angle)
    for (int s = 8; s < object_count; ++s) {
      const GameObject& o = obj(s);
      if (o.category != category_effect || o.kind != 69) continue;
      EXPECT_FLOAT_EQ(o.left[0], c.x);
      EXPECT_EQ(o.alpha, 128);
      EXPECT_EQ(o.dir, c.dir);
      orbs.push_back({o.top[0], deg_from_radians(o.angle)});
    }
    std::vector<std::pair<float, int>> want = {{278.0f, 0}, {348.0f, 0}};
    if (c.level == 2) {
      want.push_back({278.0f, 340});
      want.push_back({348.0f, 20});
    }
    EXPECT_EQ(orbs, want);
  }
}

// The dash dust rises behind the dashing player's feet.
TEST_F(PlayerTest, DashDustStartsBehindThePlayer) {
  for (int dir : {1, 0}) {
    SCOPED_TRACE(dir);
    for (int s = 1; s < object_count; ++s) obj(s).category = category_free;
    player.dash_level = 1;
    p().dashing = 0;
    p().jump_count = 0;
    p().state = player_standing;
    p().dir = dir;
    hold(0, 0, 0, 1);
    update_player_control();
    hold(0, 0, 0, 0);
    ASSERT_EQ(count_effects(80), 1);
    for (int s = 8; s < object_count; ++s) {
      const GameObject& o = obj(s);
      if (o.category != category_effect || o.kind != 80) continue;
      EXPECT_FLOAT_EQ(o.left[0], 516.0f - (60 * dir - 30));
      EXPECT_FLOAT_EQ(o.top[0], 324.0f + 10.0f);
      EXPECT_EQ(o.dir, dir);
      EXPECT_DOUBLE_EQ(o.scale, 1.0);
    }
  }
}

// On ice, walking left builds up speed the same way as walking right and is
// held at 1.3 times the walk speed; a walk released at a standstill stays
// still.
TEST_F(PlayerTest, IceToTheLeftMirrorsIceToTheRight) {
  p().on_ice = 1;
  p().speed_x = 10;
  p().dir = 0;
  hold(1, 0);
  float vx = 0.0f;
  int frames = 0;
  while (p().vx[0] >= -12.0f && frames < 100) {
    update_player_control();
    vx = static_cast<float>(vx - 0.3);
    ++frames;
    if (p().vx[0] >= -12.0f) {
      EXPECT_FLOAT_EQ(p().vx[0], vx) << frames;
    }
  }
  EXPECT_FLOAT_EQ(p().vx[0], -13.0f);
  hold(1, 0);
  update_player_control();
  EXPECT_FLOAT_EQ(p().vx[0], -13.0f);  // held there
  // Released: the slide to the left loses 0.1 a frame, as to the right.
  hold(0, 0);
  update_player_control();
  EXPECT_EQ(p().state, player_standing);
  EXPECT_FLOAT_EQ(p().vx[0], -12.9f);
  p().vx[0] = -0.15f;
  update_player_control();
  EXPECT_NEAR(p().vx[0], -0.05f, 1e-6);

  // Released while walking with no speed left: the state ends, the speed stays 0.
  p().state = player_walking;
  p().vx[0] = 0.0f;
  hold(0, 0);
  update_player_control();
  EXPECT_EQ(p().state, player_standing);
  EXPECT_FLOAT_EQ(p().vx[0], 0.0f);
}

// The pause opens anywhere in a scrolling area and in the hub; in a boss or
// re-fight room only once the fight has begun and while no talk runs (not
// during the boss's intro, nor during the room's talk).
TEST_F(PlayerTest, PauseOpensOutsideTheRoomsAndInARoomOnlyDuringTheFight) {
  struct Case {
    int area, talk, fight, paused;
  } cases[] = {
      {0, 0, 0, 1},  {12, 1, 0, 1}, {26, 0, 0, 1}, {26, 1, 0, 1},  // no room, or the hub
      {13, 0, 0, 0}, {20, 0, 0, 0}, {27, 0, 0, 0}, {34, 0, 0, 0},  // the intro
      {13, 0, 1, 1}, {25, 0, 1, 1}, {27, 0, 1, 1}, {34, 0, 1, 1},  // the fight
      {15, 1, 0, 0}, {15, 1, 1, 0}, {30, 1, 1, 0},                 // the talk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "area " << c.area << " talk " << c.talk << " fight "
                                      << c.fight);
    stage.paused = 0;
    run.area_index = c.area;
    play.talk_mode = c.talk;
    play.boss_fight_started = c.fight;
    action(8, 1);
    headless_trace_clear();
    update_player_control();
    EXPECT_EQ(stage.paused, c.paused);
    EXPECT_EQ(trace_count(se_call(14)), c.paused);
    action(8, 2);  // held on: only a new press pauses
    stage.paused = 0;
    update_player_control();
    EXPECT_EQ(stage.paused, 0);
  }
}

// Opening the pause menu silences the music.
TEST_F(PlayerTest, PauseStopsEveryMusic) {
  for (int n = 0; n < 64; ++n) sounds.bgm_handles[n] = 200 + n;
  action(8, 1);
  update_player_control();
  action(8, 0);
  ASSERT_EQ(stage.paused, 1);
  EXPECT_EQ(count_calls(se_call(14)), 1);
  for (int n = 0; n < 32; ++n)
    EXPECT_GE(trace_find("stop_sound(" + std::to_string(200 + n) + ")"), 0) << n;
}

// Character 1's full basic volley, shot by shot: spawn angle and facing
// (back faces 1 - D), and the one shot sound.
TEST_F(PlayerTest, CharacterOnesFullVolleyAnglesAndFacings) {
  struct Shot {
    int angle, dir;
    bool operator==(const Shot& o) const { return angle == o.angle && dir == o.dir; }
  };
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    for (int s = 1; s < object_count; ++s) obj(s).category = category_free;
    save_data.slots[0].character = 1;
    p().dir = 1;
    p().cx[1] = p().cy[1] = -500.0f;  // older centres are not where it shoots from
    p().state = player_standing;
    p().shot_spread = 4;
    player.shot_mode = 0;
    play.extra_timer = extra ? 100 : 0;
    headless_trace_clear();
    action(3, 1);
    update_player_control();
    action(3, 0);
    std::vector<Shot> got;
    for (int s = 8; s < object_count; ++s)
      if (obj(s).category == category_effect && obj(s).kind == (extra ? 79 : 55)) {
        got.push_back({deg_from_radians(obj(s).angle), obj(s).dir});
        // One starting point for the volley; during EXTRA further back and higher.
        EXPECT_FLOAT_EQ(obj(s).left[0], extra ? 516.0f - 32.0f : 516.0f - 8.0f);
        EXPECT_FLOAT_EQ(obj(s).top[0], extra ? 324.0f - 13.0f : 324.0f - 8.0f);
      }
    // Both volleys come to the same eight shots, in rows of different sizes.
    const std::vector<Shot> want = {{0, 1},   {0, 0},   {90, 1}, {270, 1},
                                    {225, 1}, {225, 0}, {45, 1}, {45, 0}};
    EXPECT_TRUE(got == want);
    EXPECT_EQ(count_calls(se_call(1)), 1);
  }
}

// Character 1's ring volley: each shot starts 60 pixels out at its position
// angle and flies at its own spawn angle.
TEST_F(PlayerTest, CharacterOnesRingVolley) {
  save_data.slots[0].character = 1;
  p().shot_spread = 4;
  player.shot_mode = 1;
  action(3, 1);
  update_player_control();
  const int ring[8][2] = {{270, 0}, {90, 180}, {0, 90},   {180, 270},
                          {45, 135}, {225, 315}, {315, 45}, {135, 225}};
  int n = 0;
  for (int s = 8; s < object_count; ++s) {
    const GameObject& o = obj(s);
    if (o.category != category_effect || o.kind != 55) continue;
    ASSERT_LT(n, 8);
    SCOPED_TRACE(n);
    const int pos = ring[n][0];
    EXPECT_NEAR(o.left[0], 516.0f - 8.0f + 60.0f * static_cast<float>(cos_table[pos]), 1e-3);
    EXPECT_NEAR(o.top[0], 324.0f - 8.0f + 60.0f * static_cast<float>(sin_table[pos]), 1e-3);
    EXPECT_EQ(deg_from_radians(o.angle), ring[n][1]);
    EXPECT_EQ(o.param, 1);
    ++n;
  }
  EXPECT_EQ(n, 8);
}

// A second press of weapon 2 while its shot is out tells it to split: sound
// 4, no new shot, nothing spent.
TEST_F(PlayerTest, WeaponTwoSecondPressSplits) {
  player.weapon = 2;
  p().traces = 30;
  action(3, 1);
  update_player_control();
  ASSERT_EQ(play.weapon2_state, 1);
  EXPECT_EQ(p().traces, 20);
  headless_trace_clear();
  p().state = player_standing;
  update_player_control();
  EXPECT_EQ(play.weapon2_state, 2);
  EXPECT_EQ(p().traces, 20);
  EXPECT_EQ(count_effects(93), 1);
  EXPECT_EQ(count_calls(se_call(4)), 1);
}

// Every special weapon's shot leaves unturned, at spawn angle 0.
TEST_F(PlayerTest, SpecialShotsStartUnturned) {
  const int kinds[9] = {0, 92, 93, 94, 97, 99, 100, 101, 103};
  for (int w = 2; w <= 8; ++w) {
    SCOPED_TRACE(w);
    for (int s = 1; s < object_count; ++s) obj(s).category = category_free;
    play.weapon2_state = 0;
    play.weapon3_active = 0;
    player.weapon = w;
    p().traces = 30;
    p().state = player_standing;
    action(3, 1);
    update_player_control();
    action(3, 0);
    ASSERT_GE(count_effects(kinds[w]), 1);
    for (int s = 8; s < object_count; ++s) {
      if (obj(s).category == category_effect && obj(s).kind == kinds[w]) {
        EXPECT_EQ(obj(s).angle, 0.0) << s;
      }
    }
  }
}

// A direction released: standing and in the air the speed drops to the
// wind's push; a walk or a dash ends in the standing state; a shot pose or a
// hurt keeps its speed; a dash on the ground runs on forward. Every case but
// the running dash closes the blocking window.
TEST_F(PlayerTest, ReleasingTheDirectionByState) {
  struct Case {
    const char* name;
    int state, dashing, jump_count, down;
    // expected
    int state_after;
    float vx_after;
    int window_after;
  } cases[] = {
      {"standing", player_standing, 0, 0, 0, player_standing, -3.0f, 0},
      {"in the air", player_in_air, 0, 1, 0, player_in_air, -3.0f, 0},
      {"walking", player_walking, 0, 0, 0, player_standing, -3.0f, 0},
      {"dash state without the dash", player_dashing, 0, 0, 0, player_standing, -3.0f, 0},
      {"dashing in the air", player_dashing, 1, 1, 0, player_standing, -3.0f, 0},
      {"shot pose", player_shooting, 0, 0, 0, player_shooting, 5.0f, 0},
      {"shot pose in the air", player_shooting_in_air, 0, 1, 0, player_shooting_in_air, 5.0f, 0},
      {"hurt", player_hurt, 0, 1, 0, player_hurt, 5.0f, 0},
      {"dashing on the ground", player_dashing, 1, 0, 2, player_dashing, -8.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p().wind = 1.0f;  // wind strength 3
    p().dir = 0;
    p().state = c.state;
    p().dashing = c.dashing;
    p().jump_count = c.jump_count;
    p().vx[0] = 5.0f;
    player.dash_level = 1;
    player.blocking_window = 1;
    hold(0, 0, 0, c.down);
    update_player_control();
    EXPECT_EQ(p().state, c.state_after);
    EXPECT_FLOAT_EQ(p().vx[0], c.vx_after);
    EXPECT_EQ(player.blocking_window, c.window_after);
  }
}

// A captured player still opens the blocking window with a press but can
// neither walk, jump, shoot, install nor open the weapon menu; freed, each
// of them works again.
TEST_F(PlayerTest, ACapturedPlayerCannotActButTheWindowOpens) {
  for (int captured : {1, 0}) {
    SCOPED_TRACE(captured);
    const bool free = captured == 0;
    for (int s = 1; s < object_count; ++s) obj(s).category = category_free;
    p().captured = captured;
    p().traces = 20;
    p().dir = 1;
    p().vx[0] = 0.0f;
    p().state = player_standing;
    p().prev_state = player_standing;
    p().jump_count = 0;
    stage.weapon_menu_open = 0;
    headless_trace_clear();

    hold(1, 0);
    update_player_control();
    hold(0, 0);
    EXPECT_EQ(player.blocking_window, 1);
    EXPECT_EQ(p().dir, free ? 0 : 1);
    EXPECT_FLOAT_EQ(p().vx[0], free ? -4.0f : 0.0f);
    p().state = player_standing;

    action(2, 1);
    update_player_control();
    action(2, 0);
    EXPECT_EQ(p().jump_count, free ? 1 : 0);
    EXPECT_EQ(count_calls(se_call(0)), free ? 1 : 0);
    p().jump_count = 0;
    p().state = player_standing;

    action(3, 1);
    update_player_control();
    action(3, 0);
    EXPECT_EQ(count_effects(0), free ? 1 : 0);
    EXPECT_EQ(count_calls(se_call(1)), free ? 1 : 0);

    action(0, 1);
    update_player_control();
    action(0, 0);
    EXPECT_EQ(stage.weapon_menu_open, free ? 1 : 0);
    EXPECT_EQ(count_calls(se_call(16)), free ? 1 : 0);
    EXPECT_EQ(count_calls(se_call(14)), 0);

    player.meter_selection = 0;
    player.installable = 1;
    player.meter_cost = 10;
    action(1, 1);
    update_player_control();
    action(1, 0);
    EXPECT_EQ(p().traces, free ? 10 : 20);
  }
}

// A page turns on a fresh press, or on every frame once the button is held
// past 30 frames, and only after the conversation has shown for more than
// 60 frames.
TEST_F(PlayerTest, TalkPagesTurnAfterTheFirstSecond) {
  struct Case {
    int talk_mode, counter, frames;
    bool turns;
  } cases[] = {{1, 1, 60, false}, {1, 1, 61, true},  {1, 2, 61, false}, {1, 30, 61, false},
               {1, 31, 61, true}, {1, 31, 60, false}, {0, 1, 61, false}};
  run.area_index = 13;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.talk_mode << " " << c.counter << " " << c.frames);
    play.talk_mode = c.talk_mode;
    play.talk_frames = c.frames;
    play.talk_page = 0;
    headless_trace_clear();
    action(1, c.counter);
    update_player_control();
    action(1, 0);
    EXPECT_EQ(play.talk_page, c.turns ? 1 : 0);
    EXPECT_EQ(count_calls(se_call(9)), c.turns ? 1 : 0);
  }
}

// The chime rings twice when the selection rises onto a segment that can be
// installed: not when it stays, falls, or rises onto a locked level.
TEST_F(MeterTest, TheChimeRingsOnlyOnARiseToAnInstallableSegment) {
  struct Step {
    const char* name;
    int traces, unlocked1, selection, rings;
  } steps[] = {
      {"none", 0, 1, -1, 0},      {"rise to 0", 10, 1, 0, 2}, {"stay on 0", 15, 1, 0, 0},
      {"rise to 1", 30, 1, 1, 2}, {"stay on 1", 31, 1, 1, 0}, {"fall to 0", 12, 1, 0, 0},
      {"rise to a locked 1", 30, 0, 1, 0},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    catalogue.slot_table[1][0][0].unlocked = st.unlocked1;
    p().traces = st.traces;
    headless_trace_clear();
    update_meter_selection();
    EXPECT_EQ(player.meter_selection, st.selection);
    EXPECT_EQ(count_calls(se_call(5)), st.rings);
  }
}

// The installs that count toward the trophy save the game at once: character
// 0's hover and character 1's EXTRA.
TEST_F(MeterTest, TrophyInstallsAreSavedAtOnce) {
  struct Case {
    int character, segment;
  } cases[] = {{0, 1}, {1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character * 10 + c.segment);
    reset_player_state();
    save_data.slots[0].character = c.character;
    save_data.special_install_count[0] = 0;
    save_data.install_count[0] = 0;
    std::remove(save_file_path());
    update_meter_selection();  // the capacity
    int end = 0;
    for (int s = 0; s <= c.segment; ++s) end += catalogue.slot_table[s][0][0].cost;
    p().traces = c.segment == 5 ? player.meter_capacity : end;
    update_meter_selection();
    ASSERT_EQ(player.meter_selection, c.segment);
    install_meter_segment();
    ASSERT_EQ(save_data.special_install_count[0], 1);
    save_data = SaveData{};
    load_game();
    EXPECT_EQ(save_data.special_install_count[0], 1);
    EXPECT_EQ(save_data.install_count[0], 1);
  }
}

// Down starts a dash only on the ground, on a fresh press, with a dash level
// and not while dashing; the dash ends on the ground when down is let go or
// on the first frame of a turn. A press while dashing keeps the standing
// pose; a press in the shot pose walks.
TEST_F(PlayerTest, DashStartsAndEndsByTheGroundAndTheTurn) {
  struct Case {
    const char* name;
    int state, dashing, jump_count, dash_level, down, left, right;
    // expected
    int dashing_after, state_after, dust;
  } cases[] = {
      {"start", player_standing, 0, 0, 1, 1, 0, 0, 1, player_dashing, 1},
      {"no start in the air", player_walking, 0, 1, 1, 1, 0, 0, 0, player_standing, 0},
      {"no start without a level", player_standing, 0, 0, 0, 1, 0, 0, 0, player_standing, 0},
      {"no second start", player_walking, 1, 0, 1, 1, 0, 0, 1, player_walking, 0},
      {"let go in the air", player_in_air, 1, 1, 1, 0, 0, 0, 1, player_in_air, 0},
      {"turn in the air", player_in_air, 1, 1, 1, 2, 1, 0, 1, player_in_air, 0},
      {"turn on the ground", player_dashing, 1, 0, 1, 2, 1, 0, 0, player_dashing, 0},
      {"a turn held on", player_dashing, 1, 0, 1, 2, 5, 0, 1, player_dashing, 0},
      {"a press while dashing", player_standing, 1, 0, 1, 2, 0, 1, 1, player_standing, 0},
      {"a press in the shot pose", player_shooting, 0, 0, 1, 0, 0, 1, 0, player_walking, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int s = 1; s < object_count; ++s) obj(s).category = category_free;
    headless_trace_clear();
    p().state = c.state;
    p().dashing = c.dashing;
    p().dash_time = 0;
    p().jump_count = c.jump_count;
    p().dir = 1;
    player.dash_level = c.dash_level;
    hold(c.left, c.right, 0, c.down);
    update_player_control();
    EXPECT_EQ(p().dashing, c.dashing_after);
    EXPECT_EQ(p().state, c.state_after);
    EXPECT_EQ(count_effects(80), c.dust);
    EXPECT_EQ(count_calls(se_call(20)), c.dust);
  }
}

// The jump action held while falling hovers in the fall pose and in the shot
// pose in the air, only with a hover level and within its time; held
// without hovering it takes the player off the ice.
TEST_F(PlayerTest, HoverNeedsTheLevelTheAirPoseAndTime) {
  struct Case {
    const char* name;
    int state, hover_level, hover_time;
    bool hovers;
  } cases[] = {
      {"falling", player_in_air, 1, 0, true},
      {"shot pose in the air", player_shooting_in_air, 1, 0, true},
      {"last frame of the time", player_in_air, 1, 59, true},
      {"time used up", player_in_air, 1, 60, false},
      {"no hover level", player_in_air, 0, 0, false},
      {"not the air pose", player_walking, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p().state = c.state;
    p().jump_count = 1;
    p().vy[0] = 2.0f;
    p().hover_time = c.hover_time;
    p().hovering = 0;
    p().on_ice = 1;
    player.hover_level = c.hover_level;
    hold(0, 0, 1);
    action(2, 5);
    update_player_control();
    EXPECT_EQ(p().hovering, c.hovers ? 1 : 0);
    EXPECT_FLOAT_EQ(p().vy[0], c.hovers ? 1.5f : 2.0f);
    EXPECT_EQ(p().hover_time, c.hover_time + (c.hovers ? 1 : 0));
    EXPECT_EQ(p().on_ice, c.hovers ? 1 : 0);
  }
}

// A page speaks its voice when the playing character's own conversation
// has a first line there.
TEST_F(PlayerTest, APageSpeaksByThePlayingCharactersText) {
  run.area_index = 13;
  play.talk_mode = 1;
  play.talk_frames = 61;
  for (int character : {0, 1}) {
    for (int filled : {0, 1}) {
      SCOPED_TRACE(character * 10 + filled);
      save_data.slots[0].character = character;
      std::snprintf(texts.talk_text[filled][0][1][0], 64, "page one");
      std::snprintf(texts.talk_text[1 - filled][0][1][0], 64, "%s", "");
      play.talk_page = 0;
      headless_trace_clear();
      action(1, 1);
      update_player_control();
      action(1, 0);
      EXPECT_EQ(count_calls("play_sound(302, 1, 1)"), character == filled ? 1 : 0);
    }
  }
}

// The pause remembers the music that is sounding, which the pause action
// later resumes.
TEST_F(PlayerTest, ThePauseRemembersTheMusicThatSounds) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::vector<uint8_t> mp3 = make_test_mp3(44100);
  dir.write("bgm.mp3", std::string(mp3.begin(), mp3.end()));
  ASSERT_EQ(platform_init(), 0);
  for (int n = 0; n < 64; ++n) sounds.bgm_handles[n] = 0;
  for (int n : {4, 9}) sounds.bgm_handles[n] = load_sound("bgm.mp3");
  ASSERT_GT(sounds.bgm_handles[9], 0);
  play_sound(sounds.bgm_handles[9], 3, 1);
  action(8, 1);
  update_player_control();
  action(8, 0);
  ASSERT_EQ(stage.paused, 1);
  EXPECT_EQ(player.paused_bgm, 9);
  EXPECT_EQ(sound_is_playing(sounds.bgm_handles[9]), 0);
  platform_end();
}

}  // namespace
