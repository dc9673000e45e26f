// Movement against blocks, scrolling, the boss gate, shots against enemies,
// bosses and blocks.
#include <string>
#include <vector>

#include "shell/catalogue_tables.h"
#include "shell/placement_tables.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "stage/area_setup.h"
#include "stage/physics.h"
#include "stage/player.h"
#include "stage_support.h"

namespace {

enum BlockTypes { plain = 1, crumbly = 2, breakable = 3, locked_door = 88, ice = 95, see_through = 129 };

int se(int n) { return 100 + n; }
int bgm(int n) { return 200 + n; }
std::string se_call(int n) { return "play_sound(" + std::to_string(se(n)) + ", 1, 1)"; }
int count_calls(const std::string& prefix) {
  int n = 0;
  for (int i = trace_find(prefix); i >= 0; i = trace_find(prefix, i + 1)) ++n;
  return n;
}

class PhysicsTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    loop.screen_h = 720;
    fake_sound_handles(se(0), bgm(0));
    for (int t : {plain, crumbly, breakable, locked_door, ice, see_through})
      anim.block_anim_table[t][0].duration = 1;
    anim.block_anim_table[crumbly][0].crumbling = 1;
    anim.block_anim_table[breakable][0].breakable = 1;
    placements.block_count = 0;
    play.block_window_first = 0;
    area.scroll_limit_left = -100000.0f;
    area.scroll_limit_right = 100000.0f;
    area.boss_gate_x = 1e9f;
    set_anim_row(category_player, 0, 0, 32, 48);
    set_anim_row(category_effect, 11, 0, 8, 8);
    set_anim_row(category_effect, 11, 1, 8, 8);
    headless_trace_enable(true);
  }

  Block& add_block(float left, float top, int w_cells, int h_cells, int type = plain) {
    Block& b = placements.block_table[placements.block_count++];
    b = Block{};
    b.left = left;
    b.top = top;
    b.right = left + 8.0f * static_cast<float>(w_cells);
    b.bottom = top + 8.0f * static_cast<float>(h_cells);
    b.w_cells = w_cells;
    b.h_cells = h_cells;
    b.type = type;
    b.active = 1;
    b.solid = 1;
    b.crumble_timer = -1;
    b.respawn_timer = -1;
    b.alpha = 255;
    return b;
  }

  static GameObject& put(int slot, int category, int kind, float left, float top, float w,
                         float h) {
    GameObject& o = obj(slot);
    o.category = category;
    o.kind = kind;
    o.variant = 0;
    o.left[0] = left;
    o.top[0] = top;
    o.right[0] = left + w;
    o.bottom[0] = top + h;
    o.cx[0] = left + w * 0.5f;
    o.cy[0] = top + h * 0.5f;
    o.hp = 10;
    return o;
  }
  static GameObject& put_player(float left, float top) {
    GameObject& p = put(0, category_player, 0, left, top, 32, 48);
    p.max_jumps = 1;
    p.speed_x = 4;
    p.speed_y = 10;
    p.shot_power = 1;
    return p;
  }
  static void colliding_enemy(int kind) {
    set_anim_row(category_enemy, kind, 0, 16, 16).block_collide = 1;
  }
};

// ---------------------------------------------------------------- landing

TEST_F(PhysicsTest, ThePlayerLandsOnTopOfABlockAndEndsItsJump) {
  struct Case {
    int type, jump_count, state, crumble_timer;
    int want_state, want_on_ice, want_crumble;
  } cases[] = {
      {plain, 1, 8, -1, 0, 0, -1},     // a jump ends in the standing state
      {plain, 0, 21, -1, 0, 0, -1},    // the hurt state ends on landing
      {plain, 0, 3, -1, 3, 0, -1},     // walking on a floor stays walking
      {ice, 1, 8, -1, 0, 1, -1},       // ice
      {crumbly, 1, 8, -1, 0, 0, 30},   // an idle crumbling block starts its fall
      {crumbly, 1, 8, 12, 0, 0, 12},   // one that already runs keeps its timer
  };
  for (const Case& c : cases) {
    reset_objects();
    placements.block_count = 0;
    headless_trace_clear();
    Block& b = add_block(0, 200, 50, 4, c.type);
    b.crumble_timer = c.crumble_timer;
    GameObject& p = put_player(100, 150);
    p.jump_count = c.jump_count;
    p.state = c.state;
    p.hovering = 1;
    p.hover_time = 7;
    p.on_ice = c.type == ice ? 0 : 1;
    p.vy[0] = 3.0f;
    probe_blocks_vertically();
    EXPECT_FLOAT_EQ(p.bottom[0], 200.0f) << c.type;
    EXPECT_FLOAT_EQ(p.top[0], 152.0f);
    EXPECT_FLOAT_EQ(p.cy[0], 176.0f);
    EXPECT_FLOAT_EQ(p.vy[0], 0.0f);
    EXPECT_EQ(p.jump_count, 0);
    EXPECT_EQ(p.state, c.want_state) << c.type << " " << c.state;
    EXPECT_EQ(p.hovering, 0);
    EXPECT_EQ(p.hover_time, 0);
    EXPECT_EQ(p.on_ice, c.want_on_ice) << c.type;
    EXPECT_EQ(b.crumble_timer, c.want_crumble);
    EXPECT_EQ(trace_find(se_call(22)) >= 0, c.want_crumble == 30 && c.crumble_timer == -1);
  }
}

TEST_F(PhysicsTest, OtherObjectsLandByTheirOwnRules) {
  colliding_enemy(29);
  colliding_enemy(30);
  colliding_enemy(5);
  set_anim_row(category_effect, 22, 0, 16, 16);
  set_anim_row(category_boss, 1, 0, 64, 64);
  struct Case {
    int category, kind;
    float want_vy;
    int want_jump, want_state, want_timer;
  } cases[] = {
      {category_enemy, 29, -3.0f, 1, 5, 9},  // bounces
      {category_enemy, 30, 0.0f, 0, 5, -1},
      {category_enemy, 5, 0.0f, 0, 0, 9},
      {category_effect, 22, -3.0f, 1, 5, 9},
      {category_boss, 1, 0.0f, 0, 5, 9},
  };
  for (const Case& c : cases) {
    reset_objects();
    placements.block_count = 0;
    add_block(0, 200, 50, 4, ice);
    GameObject& o = put(8, c.category, c.kind, 100, 183, 16, 16);
    o.jump_count = 1;
    o.state = 5;
    o.timer = 9;
    o.vy[0] = 3.0f;
    probe_blocks_vertically();
    EXPECT_FLOAT_EQ(o.bottom[0], 200.0f) << c.kind;
    EXPECT_FLOAT_EQ(o.vy[0], c.want_vy) << c.kind;
    EXPECT_EQ(o.jump_count, c.want_jump) << c.kind;
    EXPECT_EQ(o.state, c.want_state) << c.kind;
    EXPECT_EQ(o.timer, c.want_timer) << c.kind;
    EXPECT_EQ(o.on_ice, 1) << c.kind;
  }
}

TEST_F(PhysicsTest, AStandingPlayerLandsAgainEveryFrameAndAnEnemyAtRestIsProbedBelowItsFeet) {
  add_block(0, 200, 50, 4);
  GameObject& p = put_player(100, 152);
  p.jump_count = 0;
  for (int frame = 0; frame < 5; ++frame) {
    p.vy[0] += 0.5f;  // one frame of gravity
    update_physics();
    EXPECT_FLOAT_EQ(p.bottom[0], 200.0f);
    EXPECT_EQ(p.jump_count, 0);
    EXPECT_FLOAT_EQ(p.vy[0], 0.0f);
  }
  // vy exactly 0: the player is not probed at all, a colliding enemy is.
  colliding_enemy(5);
  GameObject& e = put(8, category_enemy, 5, 300, 185, 16, 16);  // sunk 1 pixel into the floor
  e.vy[0] = 0.0f;
  e.state = 4;
  e.jump_count = 1;
  p.state = 21;
  p.vy[0] = 0.0f;
  probe_blocks_vertically();
  EXPECT_EQ(p.state, 21);
  EXPECT_FLOAT_EQ(e.bottom[0], 201.0f);  // not re-seated: the probe at bottom - 1 found nothing
  e.top[0] = 186;
  e.bottom[0] = 202;
  probe_blocks_vertically();
  EXPECT_EQ(e.state, 4);  // vy 0 takes the horizontal branch, which does nothing without speed
}

TEST_F(PhysicsTest, WithNoVerticalSpeedThePlayerIsNotProbedButAnEnemyIs) {
  // Row 0 lies far off, row 1 is a conveyor floor from y 200. A probe that
  // touches the floor leaves row 1 in probe_block (a scan without a hit ends
  // at the row count, 2) and, for the player, takes up the belt's carry.
  add_block(2000, 0, 4, 4);
  Block& belt = add_block(0, 200, 50, 4);
  belt.carry_speed = 3.0f;
  struct Case {
    bool player;
    float vy;
    int want_probe_block;
    int want_carry;
  } cases[] = {
      {true, 0.0f, 77, 0},     // not probed at all
      {true, 0.5f, 1, 3},      // falling: probed at its bottom edge
      {false, 0.0f, 1, 0},     // probed at bottom - 1 although it does not move
  };
  colliding_enemy(5);
  for (const Case& c : cases) {
    reset_objects();
    if (c.player) {
      GameObject& p = put_player(100, 152);  // bottom 200, on the belt
      p.jump_count = 0;
      p.vy[0] = c.vy;
    } else {
      put(8, category_enemy, 5, 300, 185, 16, 16).vy[0] = c.vy;  // bottom - 1 == 200
    }
    physics.probe_block = 77;
    probe_blocks_vertically();
    EXPECT_EQ(physics.probe_block, c.want_probe_block) << c.player << " " << c.vy;
    if (c.player) {
      EXPECT_EQ(obj(0).carry_x, c.want_carry) << c.vy;
    }
  }
}

TEST_F(PhysicsTest, HeadBumpsStopTheRiseOrBounce) {
  colliding_enemy(78);
  set_anim_row(category_enemy, 78, 0, 16, 20).block_collide = 1;
  add_block(0, 100, 50, 2);  // bottom 116
  GameObject& p = put_player(100, 118);
  p.jump_count = 1;
  p.state = 8;
  p.vy[0] = -5.0f;
  probe_blocks_vertically();
  EXPECT_FLOAT_EQ(p.top[0], 117.0f);
  EXPECT_FLOAT_EQ(p.bottom[0], 117.0f + 48.0f + 1.0f);
  EXPECT_FLOAT_EQ(p.vy[0], 0.0f);
  EXPECT_EQ(p.jump_count, 1);
  EXPECT_EQ(p.state, 8);

  GameObject& e = put(8, category_enemy, 78, 300, 118, 16, 20);
  e.vy[0] = -4.0f;
  probe_blocks_vertically();
  EXPECT_FLOAT_EQ(e.top[0], 117.0f);
  EXPECT_FLOAT_EQ(e.vy[0], 4.0f);
}

TEST_F(PhysicsTest, CrumblingBlocksLetObjectsThroughFromBelowAndFromTheSides) {
  add_block(100, 100, 8, 2, crumbly);  // 100..164 x 100..116
  GameObject& p = put_player(110, 118);
  p.vy[0] = -5.0f;
  probe_blocks_vertically();
  EXPECT_FLOAT_EQ(p.vy[0], -5.0f);
  EXPECT_FLOAT_EQ(p.top[0], 118.0f);

  // From the side: the probe at right - 1 + vx (96 + 6) lies inside the block
  // at mid-height. A crumbling block lets the player walk on; a plain block
  // in its place stops it flush at x 100.
  for (int type : {crumbly, plain}) {
    placements.block_count = 0;
    add_block(100, 100, 8, 2, type);
    put_player(65, 80);  // right edge 97, centre y 104
    p.vx[0] = 6.0f;
    probe_blocks_horizontally();
    EXPECT_FLOAT_EQ(p.vx[0], type == crumbly ? 6.0f : 3.0f) << type;
  }
}

// ---------------------------------------------------------------- walls

TEST_F(PhysicsTest, ThePlayerStopsFlushAgainstWalls) {
  area.scroll_limit_right = -1.0f;  // camera still: the player moves itself
  add_block(200, 0, 4, 60);          // wall from x 200
  add_block(0, 0, 4, 60);            // wall up to x 32
  GameObject& p = put_player(165, 100);  // right edge 197
  p.vx[0] = 5.0f;
  probe_blocks_horizontally();
  EXPECT_FLOAT_EQ(p.vx[0], 3.0f);
  move_and_scroll();
  EXPECT_FLOAT_EQ(p.right[0], 200.0f);

  put_player(35, 100);
  p.vx[0] = -5.0f;
  probe_blocks_horizontally();
  EXPECT_FLOAT_EQ(p.vx[0], -3.0f);
  move_and_scroll();
  EXPECT_FLOAT_EQ(p.left[0], 32.0f);

  // A low step at mid-height only: the corner probes miss it, the middle ones catch it.
  placements.block_count = 0;
  add_block(200, 120, 4, 1);  // y 120..128, the player's centre is at 124
  put_player(165, 100);
  p.vx[0] = 5.0f;
  probe_blocks_horizontally();
  EXPECT_FLOAT_EQ(p.vx[0], 3.0f);
}

TEST_F(PhysicsTest, AnotherObjectTurnsBackFromAWall) {
  area.scroll_limit_right = -1.0f;
  colliding_enemy(5);
  // Against either wall, whichever way it faced before: it steps back by the
  // gap, walks away at its old speed and faces where it now walks.
  const struct {
    const char* sees;
    float left;  // 2 pixels from the wall
    float vx;    // x -= vx: positive moves left
    int dir_before;
    int dir, bounce;
    float gap_vx, left_after, vx_after;
  } cases[] = {
      // Wall x 200..232 on its right: right edge 198.
      {"walking right into a wall", 182, -4, 1, 0, -4, 2, 180, 4},
      {"backing right into a wall", 182, -4, 0, 0, -4, 2, 180, 4},
      // Wall x 0..32 on its left: left edge 34.
      {"walking left into a wall", 34, 4, 0, 1, 4, -2, 36, -4},
      {"backing left into a wall", 34, 4, 1, 1, 4, -2, 36, -4},
      {"walking left fast into a wall", 34, 6.5f, 0, 1, 6, -2, 36, -6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sees);
    placements.block_count = 0;
    add_block(200, 0, 4, 60);
    add_block(0, 0, 4, 60);
    obj(8) = GameObject{};
    GameObject& e = put(8, category_enemy, 5, c.left, 100, 16, 16);
    e.dir = c.dir_before;
    e.vx[0] = c.vx;
    probe_blocks_horizontally();
    EXPECT_EQ(e.dir, c.dir);
    EXPECT_EQ(e.bounce, c.bounce);
    EXPECT_FLOAT_EQ(e.vx[0], c.gap_vx);  // the gap, taken as a speed: it steps back by it
    move_and_scroll();
    EXPECT_FLOAT_EQ(e.left[0], c.left_after);
    EXPECT_FLOAT_EQ(e.vx[0], c.vx_after);  // then -bounce: it walks away
    EXPECT_EQ(e.dir, c.dir);
  }
  // Below one pixel per frame the bounce stays 0 and the object just stops at the wall.
  placements.block_count = 0;
  add_block(200, 0, 4, 60);
  GameObject& e = obj(8);
  e = GameObject{};
  put(8, category_enemy, 5, 184.5f, 100, 16, 16);  // right edge 200.5
  e.dir = 1;
  e.vx[0] = -0.75f;
  probe_blocks_horizontally();
  EXPECT_EQ(e.bounce, 0);
  EXPECT_EQ(e.dir, 0);
  move_and_scroll();
  EXPECT_FLOAT_EQ(e.right[0], 200.0f);
}

TEST_F(PhysicsTest, ALockedDoorOpensSidewaysOnlyWithAKey) {
  area.scroll_limit_right = -1.0f;
  Block& door = add_block(200, 0, 4, 60, locked_door);
  GameObject& p = put_player(165, 100);
  p.vx[0] = 5.0f;
  probe_blocks_horizontally();
  EXPECT_FLOAT_EQ(p.vx[0], 3.0f);
  EXPECT_FLOAT_EQ(door.top, 0.0f);

  // Standing on it with keys does not open it.
  play.keys = 2;
  put_player(205, -48.0f + 0.0f);
  p.vy[0] = 1.0f;
  p.vx[0] = 0.0f;
  probe_blocks_vertically();
  EXPECT_FLOAT_EQ(door.top, 0.0f);
  EXPECT_EQ(play.keys, 2);

  put_player(165, 100);
  p.vx[0] = 5.0f;
  probe_blocks_horizontally();
  EXPECT_EQ(play.keys, 0);
  EXPECT_FLOAT_EQ(door.top, -1000.0f);
  EXPECT_FLOAT_EQ(door.bottom, -1000.0f);
  EXPECT_GE(trace_find(se_call(4)), 0);
}

TEST_F(PhysicsTest, ConveyorsCarryWhileStandingAndReverseEvery180Frames) {
  Block& belt = add_block(0, 200, 50, 4);
  belt.carry_speed = 2.7f;
  GameObject& p = put_player(100, 152);
  p.jump_count = 0;
  const int phases[] = {0, 179, 180, 359, 360};
  const int want[] = {2, 2, -2, -2, 2};
  for (int i = 0; i < 5; ++i) {
    belt.carry_phase = phases[i];
    p.vy[0] = 0.5f;
    update_physics();
    EXPECT_EQ(p.carry_x, want[i]) << phases[i];
  }
  // In the air the carry is dropped.
  p.jump_count = 1;
  p.vy[0] = -3.0f;
  update_physics();
  EXPECT_EQ(p.carry_x, 0);
}

// ---------------------------------------------------------------- scrolling

TEST_F(PhysicsTest, TheWorldScrollsUpToTheLimitsAndThenTheCameraStands) {
  area.scroll_limit_left = 0.0f;
  area.scroll_limit_right = 1000.0f;
  struct Case {
    float scroll, vx;
    int carry;
    bool scrolls;
  } cases[] = {
      {996.0f, 4.7f, 0, true},    // 996 + 4 == limit: still scrolls
      {997.0f, 4.7f, 0, false},   // past the right end
      {0.0f, -3.0f, 0, true},     // a leftward speed adds no lead
      {-3.0f, 2.0f, 0, false},    // before the left end
      {500.0f, 2.0f, 3, true},
      {1500.0f, 0.0f, 3, false},
  };
  for (const Case& c : cases) {
    reset_objects();
    placements.block_count = 0;
    Block& b = add_block(400, 300, 4, 4);
    Block& skipped = add_block(600, 300, 0, 4);  // no width: never moved
    GameObject& p = put_player(500, 100);
    p.vx[0] = c.vx;
    p.carry_x = c.carry;
    GameObject& e = put(8, category_enemy, 5, 300, 100, 16, 16);
    e.vx[0] = 1.0f;
    stage.scroll_x = c.scroll;
    move_and_scroll();
    const float shift = c.vx + static_cast<float>(c.carry);
    EXPECT_FLOAT_EQ(stage.scroll_x, c.scroll + shift) << c.scroll;
    if (c.scrolls) {
      EXPECT_FLOAT_EQ(p.left[0], 500.0f);
      EXPECT_FLOAT_EQ(b.left, 400.0f - shift);
      EXPECT_FLOAT_EQ(e.left[0], 299.0f - shift);
    } else {
      EXPECT_FLOAT_EQ(p.left[0], 500.0f + c.vx) << "the carry does not move the player";
      EXPECT_FLOAT_EQ(b.left, 400.0f);
      EXPECT_FLOAT_EQ(e.left[0], 299.0f);
    }
    EXPECT_FLOAT_EQ(skipped.left, 600.0f);
  }
}

TEST_F(PhysicsTest, WhatMovesWithTheWorld) {
  GameObject& p = put_player(500, 100);
  p.vx[0] = 4.0f;
  GameObject& frozen = put(8, category_enemy, 5, 300, 100, 16, 16);
  frozen.vx[0] = 2.0f;
  frozen.frozen = 2;
  GameObject& own = put(9, category_effect, 55, 300, 100, 8, 8);
  own.vx[0] = -10.0f;
  GameObject& sys = put(10, category_system, 2, 300, 100, 8, 8);
  GameObject& bounced = put(11, category_enemy, 5, 300, 100, 16, 16);
  bounced.vx[0] = 1.0f;
  bounced.bounce = 3;
  move_and_scroll();
  EXPECT_FLOAT_EQ(frozen.left[0], 296.0f);   // not by its own speed, but with the world
  EXPECT_FLOAT_EQ(own.left[0], 310.0f);      // its own speed only
  EXPECT_FLOAT_EQ(sys.left[0], 300.0f);
  EXPECT_FLOAT_EQ(bounced.left[0], 295.0f);
  EXPECT_FLOAT_EQ(bounced.vx[0], -3.0f);

  // A frozen player freezes the scroll.
  p.frozen = 1;
  stage.scroll_x = 10.0f;
  move_and_scroll();
  EXPECT_FLOAT_EQ(stage.scroll_x, 10.0f);
  EXPECT_FLOAT_EQ(frozen.left[0], 296.0f);
}

// A frozen object hangs where it is: it neither falls nor rises by the speed
// it had when it froze; the others move on by theirs.
TEST_F(PhysicsTest, AFrozenObjectHoldsItsHeight) {
  put_player(500, 100);
  GameObject& frozen = put(8, category_enemy, 5, 300, 100, 16, 16);
  frozen.vy[0] = 3.0f;
  frozen.frozen = 2;
  GameObject& rising = put(9, category_enemy, 5, 340, 100, 16, 16);
  rising.vy[0] = -3.0f;
  rising.frozen = 1;
  GameObject& falling = put(10, category_enemy, 5, 380, 100, 16, 16);
  falling.vy[0] = 3.0f;
  update_physics();
  EXPECT_FLOAT_EQ(frozen.top[0], 100.0f);
  EXPECT_FLOAT_EQ(frozen.bottom[0], 116.0f);
  EXPECT_FLOAT_EQ(rising.top[0], 100.0f);
  EXPECT_FLOAT_EQ(falling.top[0], 103.0f);
  EXPECT_FLOAT_EQ(falling.cy[0], 111.0f);
}

// ---------------------------------------------------------------- boss gate

TEST_F(PhysicsTest, TheBossGateOpensOncePastItsLine) {
  set_anim_row(category_effect, 50, 0, 1280, 720);
  run.area_index = 3;
  area.area_bgm = 7;
  area.boss_gate_x = 1000.0f;
  GameObject& p = put_player(500, 100);
  // The start marker in slot 0 never opens it.
  p.category = category_effect;
  stage.scroll_x = 600.0f;
  check_boss_gate();
  EXPECT_EQ(run.boss_area_reached, 0);
  p.category = category_player;
  stage.scroll_x = 500.0f;  // 500 + 500 == gate: not yet
  check_boss_gate();
  EXPECT_EQ(run.boss_area_reached, 0);
  stage.scroll_x = 500.5f;
  check_boss_gate();
  EXPECT_EQ(run.boss_area_reached, 1);
  EXPECT_EQ(run.boss_gate_slot, 8);
  EXPECT_EQ(obj(8).kind, 50);
  EXPECT_FLOAT_EQ(obj(8).left[0], 1280.0f);
  EXPECT_GE(trace_find("play_sound(" + std::to_string(bgm(7)) + ", 3, 1)"), 0);
  check_boss_gate();
  EXPECT_EQ(obj(9).category, category_free);

  // In a boss room the music is only stopped.
  reset_objects();
  headless_trace_clear();
  run.boss_area_reached = 0;
  run.area_index = 13;
  put_player(500, 100);
  check_boss_gate();
  EXPECT_EQ(run.boss_area_reached, 1);
  EXPECT_EQ(trace_find("play_sound(" + std::to_string(bgm(7))), -1);
  (void)p;
}

// ---------------------------------------------------------------- shots against targets

class ShotTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    for (int k = 1; k <= 14; ++k) set_anim_row(category_boss, k, 0, 64, 64).hittable = 1;
    for (int k : {5, 65, 102, 103, 104, 106, 126}) set_anim_row(category_enemy, k, 0, 32, 32).hittable = 1;
    put_player(0, 0).shot_power = 3;
  }
  GameObject& target(int slot, int category, int kind, int hp) {
    GameObject& t = put(slot, category, kind, 400, 300, 64, 64);
    t.hp = hp;
    return t;
  }
  GameObject& shot(int slot, int kind, float vx = -8.0f) {
    GameObject& s = put(slot, category_effect, kind, 410, 310, 8, 8);
    s.hp = 1;
    s.vx[0] = vx;
    return s;
  }
};

TEST_F(ShotTest, ABossHitMakesItInvincibleByItsHitPoints) {
  for (int hp : {20, 21}) {
    reset_objects();
    put_player(0, 0).shot_power = 3;
    GameObject& b = target(8, category_boss, 2, hp);
    GameObject& s1 = shot(20, 0);
    GameObject& s2 = shot(21, 93);
    resolve_shots_against_targets();
    EXPECT_EQ(b.invincible, 1);
    EXPECT_EQ(b.invincible_timer, hp <= 20 ? 160 : 80);
    EXPECT_EQ(s1.hp, 0);
    EXPECT_EQ(s2.hp, 0);  // the second shot is spent as well
    EXPECT_EQ(b.hp, hp - 3) << "the second shot does no damage";
    int pickups = 0, variant0 = 0;
    for (int s = 8; s < object_count; ++s)
      if (obj(s).category == category_effect && obj(s).kind == 11) {
        ++pickups;
        if (obj(s).variant == 0) ++variant0;
      }
    EXPECT_EQ(pickups, 20);  // only the first hit drops traces
    EXPECT_EQ(variant0, 20);
  }
}

TEST_F(ShotTest, WeaknessesAndTheirSkills) {
  // Every boss kind with the shot it is weak to: shot power + 6 x (skill + 1).
  struct Case {
    int boss, shot;
  } cases[] = {{1, 100}, {3, 102}, {4, 97}, {6, 97}, {7, 91}, {8, 103}, {9, 98},
               {10, 93}, {11, 100}, {12, 103}, {13, 98}};
  for (int k = 0; k < 8; ++k) save_data.slots[0].skill_levels[k] = 1;
  for (const Case& c : cases) {
    for (int weak = 0; weak < 2; ++weak) {
      reset_objects();
      put_player(0, 0).shot_power = 3;
      // The same shot against a boss without a weakness.
      GameObject& b = target(8, category_boss, weak ? c.boss : 2, 100);
      GameObject& s = shot(20, c.shot);
      s.timer = 1000;  // past any launch delay
      resolve_shots_against_targets();
      EXPECT_EQ(b.invincible, 1) << c.boss;
      EXPECT_EQ(b.hp, weak ? 100 - (3 + 6 * 2) : 100 - 3) << c.boss;
      EXPECT_EQ(s.hp, 0) << c.boss;
      EXPECT_EQ(obj(21).variant, 1) << "special shots drop drifting pickups";
    }
  }
}

TEST_F(ShotTest, LaunchDelayOfTheLockOnShot) {
  save_data.slots[0].skill_levels[0] = 2;
  // (3 - param) x (17 - 2) + 20 with param 1: 50
  GameObject& e = target(8, category_enemy, 5, 100);
  GameObject& s = shot(20, 91);
  s.param = 1;
  s.timer = 49;
  resolve_shots_against_targets();
  EXPECT_EQ(s.hp, 1);
  s.timer = 50;
  resolve_shots_against_targets();
  EXPECT_EQ(s.hp, 0);
  (void)e;
}

TEST_F(ShotTest, OrbitingGuardsBreakOnlyFromTheOpenSide) {
  save_data.slots[0].skill_levels[11] = 1;
  set_anim_row(category_effect, 11, 0, 4, 4);
  struct Case {
    int kind;
    double degrees;
    float shot_vx;
    bool breaks;
  } cases[] = {{103, 0.0, -8, false}, {103, 1.0, -8, true},   {103, 179.0, -8, true},
               {103, 180.0, -8, false}, {103, 181.0, 8, true}, {103, 359.5, 8, true},
               {103, 90.0, 8, false},  {104, 90.0, -8, true},  {103, -90.0, 8, true},
               {103, -0.5, 8, true},  {103, 270.0, 0, false}, {103, 90.0, 0, false}};
  for (const Case& c : cases) {
    reset_objects();
    physics.chain_burst_flag = 0;
    put_player(0, 0).shot_power = 3;
    GameObject& g = target(8, category_enemy, c.kind, 1000);
    g.angle = c.degrees * deg_to_rad;
    GameObject& s = shot(20, 0, c.shot_vx);
    resolve_shots_against_targets();
    EXPECT_EQ(g.kind, c.breaks ? 106 : c.kind) << c.degrees;
    EXPECT_EQ(g.hp, 1000 - 3);  // reset to 1000, then the shot's damage
    EXPECT_EQ(s.hp, 0);
    EXPECT_EQ(obj(9).kind == 11, c.breaks);
    if (c.breaks) {
      EXPECT_DOUBLE_EQ(obj(9).scale, 1.0);  // full-size pickups
    }
    EXPECT_EQ(obj(13).kind == 11 && obj(14).category == category_free, c.breaks);  // 3 x 1 + 2
    EXPECT_EQ(physics.chain_burst_flag, c.breaks && c.kind == 104 ? 1 : 0);
  }
}

// A guard takes shot after shot and never goes down: every hit sets its hit
// points back to 1000 before the shot's damage, whatever it had (here its
// row's 4, less than one shot's 3 twice over), two shots in one frame too.
TEST_F(ShotTest, AnOrbitingGuardHitAgainAndAgainStaysUp) {
  for (int kind : {103, 104}) {
    SCOPED_TRACE(kind);
    reset_objects();
    put_player(0, 0).shot_power = 3;
    GameObject& g = target(8, category_enemy, kind, 4);
    g.angle = 0.0;  // its closed side toward the shots: it does not break
    for (int hit = 1; hit <= 5; ++hit) {
      for (int s = 20; s < 20 + (hit == 5 ? 2 : 1); ++s) shot(s, 0);
      resolve_shots_against_targets();
      EXPECT_EQ(g.hp, 1000 - 3) << "after hit " << hit;
      EXPECT_EQ(g.category, category_enemy) << "after hit " << hit;
      EXPECT_EQ(g.kind, kind);
      EXPECT_EQ(obj(20).hp, 0) << "the shot is spent";
      if (hit == 5) {
        EXPECT_EQ(obj(21).hp, 0) << "the second shot of the frame is spent too";
      }
      free_object(20);
      free_object(21);
    }
  }
}

TEST_F(ShotTest, TheChainBurstTurnsOneGuardEveryThirdFrame) {
  save_data.slots[0].skill_levels[11] = 2;  // 3 x 2 + 2 = 8 pickups per guard
  for (int s : {30, 31, 32}) target(s, category_enemy, 103, 1000);
  target(33, category_enemy, 104, 1000);  // the broken guard's partner kind is not converted
  physics.chain_burst_flag = 1;
  int turned_at[3] = {-1, -1, -1};
  int pickups_at_turn[3] = {-1, -1, -1};
  for (int frame = 0; frame < 12; ++frame) {
    if (physics.chain_burst_flag != 0) chain_trace_burst();
    for (int i = 0; i < 3; ++i)
      if (turned_at[i] < 0 && obj(30 + i).kind == 106) {
        turned_at[i] = frame;
        pickups_at_turn[i] = count_objects(category_effect, 11);
      }
  }
  EXPECT_EQ(turned_at[0], 0);
  EXPECT_EQ(turned_at[1], 3);
  EXPECT_EQ(turned_at[2], 6);
  EXPECT_EQ(pickups_at_turn[0], 8);
  EXPECT_EQ(pickups_at_turn[1], 16);
  EXPECT_EQ(pickups_at_turn[2], 24);
  EXPECT_EQ(count_objects(category_effect, 11), 24);
  EXPECT_EQ(obj(33).kind, 104);
  // They are homing pickups thrown from the guard's centre.
  for (int s = 8; s < object_count; ++s)
    if (obj(s).category == category_effect && obj(s).kind == 11) {
      EXPECT_EQ(obj(s).variant, 0);
      EXPECT_FLOAT_EQ(obj(s).left[0], obj(30).cx[0]);
    }
  EXPECT_EQ(obj(31).hp, 999);
  EXPECT_EQ(physics.chain_burst_flag, 0);
  EXPECT_EQ(physics.burst_delay, 0);
}

TEST_F(ShotTest, PerKindReactionsOfEnemies) {
  GameObject& sw = target(8, category_enemy, 65, 100);
  GameObject& s = shot(20, 0);
  resolve_shots_against_targets();
  EXPECT_EQ(sw.invincible, 1);
  EXPECT_EQ(sw.invincible_timer, 10);
  EXPECT_EQ(s.hp, 0);

  reset_objects();
  put_player(0, 0);
  GameObject& k = target(8, category_enemy, 102, 100);
  k.vx[0] = 3.0f;
  k.timer = 9;
  shot(20, 0);
  resolve_shots_against_targets();
  EXPECT_EQ(k.variant, 1);
  EXPECT_FLOAT_EQ(k.vx[0], 0.0f);
  EXPECT_FLOAT_EQ(k.vy[0], 8.0f);
  EXPECT_EQ(k.timer, 0);

  reset_objects();
  put_player(0, 0);
  GameObject& m = target(8, category_enemy, 126, 100);
  shot(20, 0);
  resolve_shots_against_targets();
  EXPECT_EQ(m.param, 1);

  // A broken guard rings with sound 9 at every hit.
  reset_objects();
  put_player(0, 0);
  headless_trace_clear();
  target(8, category_enemy, 106, 100);
  shot(20, 0);
  resolve_shots_against_targets();
  EXPECT_EQ(count_calls(se_call(9)), 1);

  // Not hittable, or out of hit points: the shot flies on.
  reset_objects();
  put_player(0, 0);
  set_anim_row(category_enemy, 7, 0, 32, 32).hittable = 0;
  target(8, category_enemy, 7, 100);
  GameObject& s2 = shot(20, 0);
  target(9, category_enemy, 5, 0);
  resolve_shots_against_targets();
  EXPECT_EQ(s2.hp, 1);
}

TEST_F(ShotTest, TheFreezeShotAndItsField) {
  set_anim_row(category_effect, 95, 0, 22, 22);
  set_anim_row(category_effect, 95, 4, 22, 22);
  set_anim_row(category_effect, 95, 5, 22, 22);
  set_anim_row(category_effect, 95, 2, 22, 22);
  save_data.slots[0].skill_levels[2] = 2;
  // Against any boss but kind 2 it just ends.
  target(8, category_boss, 5, 100);
  GameObject& s = shot(20, 94);
  s.hp = 5;
  resolve_shots_against_targets();
  EXPECT_EQ(s.hp, 0);
  EXPECT_EQ(obj(21).category, category_free);

  reset_objects();
  put_player(0, 0);
  GameObject& e = target(8, category_enemy, 5, 100);
  GameObject& s3 = shot(20, 94);
  s3.hp = 5;
  resolve_shots_against_targets();
  EXPECT_EQ(s3.hp, 0);
  EXPECT_EQ(obj(9).kind, 95);
  EXPECT_EQ(obj(9).variant, 2);
  EXPECT_EQ(obj(10).variant, 4);
  EXPECT_EQ(obj(11).variant, 5);
  EXPECT_FLOAT_EQ(obj(9).left[0], s3.cx[0] - 11.0f);
  // Next frame (the spent shot freed): the fields freeze what they touch,
  // every frame, and stay.
  free_object(20);
  headless_trace_clear();
  resolve_shots_against_targets();
  EXPECT_EQ(e.frozen, 2);
  EXPECT_EQ(count_calls(se_call(3)), 1);
  EXPECT_EQ(obj(9).hp, 1);
}

// ---------------------------------------------------------------- against blocks

TEST_F(PhysicsTest, ShotsAgainstBlocks) {
  set_anim_row(category_effect, 61, 0, 8, 8);
  Block& wall = add_block(100, 100, 4, 4);
  Block& brk = add_block(120, 100, 4, 4, breakable);  // overlaps the first one's area on the right
  add_block(300, 100, 4, 4, see_through);
  GameObject& s0 = put(8, category_effect, 0, 101, 101, 8, 8);
  s0.hp = 1;
  GameObject& s55 = put(9, category_effect, 55, 121, 101, 8, 8);
  s55.hp = 1;
  GameObject& pass = put(10, category_effect, 55, 101, 101, 8, 8);
  pass.hp = 1;
  GameObject& proj = put(11, category_effect, 13, 301, 101, 8, 8);
  proj.hp = 1;
  resolve_objects_against_blocks();
  EXPECT_EQ(s0.hp, 0);
  EXPECT_EQ(wall.solid, 1);
  EXPECT_EQ(s55.hp, 0);
  EXPECT_EQ(brk.solid, 0);
  EXPECT_EQ(brk.active, 0);
  EXPECT_EQ(pass.hp, 1);   // the breakable block was gone by the time it was tested
  EXPECT_EQ(proj.hp, 1);   // type 129 lets everything through
  int debris = 0;
  for (int s = 8; s < object_count; ++s)
    if (obj(s).kind == 61) {
      EXPECT_FLOAT_EQ(obj(s).left[0], 136.0f);
      EXPECT_EQ(obj(s).param, debris);
      ++debris;
    }
  EXPECT_EQ(debris, 4);
  EXPECT_EQ(count_calls(se_call(4)), 1);

  // An enemy projectile ends on a plain block; an enemy of the same kind
  // number bursts by its own rule.
  proj.left[0] = 101;
  proj.right[0] = 109;
  resolve_objects_against_blocks();
  EXPECT_EQ(proj.hp, 1 - 1000);
}

TEST_F(PhysicsTest, AFallingClusterScattersWithItsDrawsInOrder) {
  set_anim_row(category_enemy, 14, 0, 8, 8);
  add_block(100, 100, 10, 4);
  GameObject& e = put(8, category_enemy, 13, 110, 90, 20, 20);  // centre (120, 100)
  const int draws[] = {10, 2, 4, 0, 5, 0, 6, 2, 1, 1, 1, 1, 32, 2, 16, 0, 0, 0, 0, 0};
  script_random(draws, 20);
  resolve_objects_against_blocks();
  EXPECT_EQ(scripted_random_left(), 0);
  EXPECT_FLOAT_EQ(obj(9).left[0], 130.0f);  // 120 + 10 x (2 - 1)
  EXPECT_FLOAT_EQ(obj(9).top[0], 96.0f);    // 100 + 4 x (0 - 1)
  EXPECT_FLOAT_EQ(obj(10).left[0], 115.0f);
  EXPECT_FLOAT_EQ(obj(10).top[0], 106.0f);
  EXPECT_FLOAT_EQ(obj(12).left[0], 152.0f);
  EXPECT_FLOAT_EQ(obj(12).top[0], 84.0f);
  EXPECT_EQ(obj(13).kind, 14);
  EXPECT_EQ(obj(14).category, category_free);
  (void)e;
}

// ---------------------------------------------------------------- overlaps and guards

TEST_F(PhysicsTest, OverlapsCompareTruncatedEdgesStrictly) {
  struct Case {
    float a_left, a_right, b_left, b_right;
    int want;
  } cases[] = {
      {0, 9.9f, 9, 20, 0},     // trunc(9.9) == 9 is not greater than 9
      {0, 10.5f, 9.9f, 20, 1}, // 10 > 9
      {0, 10, 10, 20, 0},      // touching edges
      {-0.5f, 0.5f, 0, 5, 0},  // -0.5 and 0.5 both truncate to 0
      {-1.5f, 0.5f, -0.9f, 5, 0},
  };
  for (const Case& c : cases) {
    put(8, category_enemy, 5, c.a_left, 0, c.a_right - c.a_left, 10);
    put(9, category_enemy, 5, c.b_left, 0, c.b_right - c.b_left, 10);
    obj(8).right[0] = c.a_right;
    obj(9).right[0] = c.b_right;
    EXPECT_EQ(objects_overlap(8, 9), c.want) << c.a_left << " " << c.a_right;
  }
  Block& b = add_block(0, 0, 2, 2);
  put(8, category_enemy, 5, 8, 8, 8, 8);
  EXPECT_EQ(object_overlaps_block(8, 0), 1);
  b.solid = 0;
  EXPECT_EQ(object_overlaps_block(8, 0), 0);
}

TEST_F(PhysicsTest, ScansNeverReadOutsideTheBlockRows) {
  // A window starting before row 0 (the drawing's first block minus 100).
  play.block_window_first = -60;
  Block& floor = add_block(0, 200, 50, 4);
  GameObject& p = put_player(100, 150);
  p.vy[0] = 3.0f;
  p.jump_count = 1;
  probe_blocks_vertically();
  EXPECT_FLOAT_EQ(p.bottom[0], 200.0f);
  EXPECT_GE(physics.probe_block, 0);
  // The scan ended at the row count; an index there or beyond is not crumbling.
  colliding_enemy(5);
  anim.block_anim_table[0][0].crumbling = 1;
  physics.probe_block = block_table_size;
  GameObject& e = put(8, category_enemy, 5, 300, 100, 16, 16);
  e.vx[0] = 2.0f;
  float scratch = 0.0f;
  physics.probe_slot = 8;
  collide_point_with_blocks(e.left[0], e.top[0], &e.vx[0], &scratch);
  EXPECT_FLOAT_EQ(e.vx[0], 2.0f);  // negated on entry and on exit: an ordinary miss
  // Block types from a layout file outside the table never index it.
  floor.type = 4000;
  EXPECT_FALSE(block_type_crumbling(4000));
  EXPECT_FALSE(block_type_breakable(-3));
  // Inside the table every type has its flags, the first (0) and the last too.
  for (int t : {0, block_types - 1}) {
    SCOPED_TRACE("type " + std::to_string(t));
    anim.block_anim_table[t][0].crumbling = 1;
    anim.block_anim_table[t][0].breakable = 1;
    EXPECT_TRUE(block_type_crumbling(t));
    EXPECT_TRUE(block_type_breakable(t));
  }
  p.vy[0] = 3.0f;
  probe_blocks_vertically();
  EXPECT_FLOAT_EQ(p.bottom[0], 200.0f);
  placements.block_count = block_table_size + 5;
  probe_blocks_vertically();
  resolve_objects_against_blocks();
}

TEST_F(PhysicsTest, TheStartMarkerGathersPickups) {
  set_anim_row(category_effect, 48, 0, 64, 64);
  GameObject& m = put(0, category_effect, 48, 100, 100, 64, 64);
  m.traces = 19;
  for (int s : {8, 9}) put(s, category_effect, 11, 110, 110, 8, 8).hp = 1;
  put(10, category_effect, 11, 500, 500, 8, 8).hp = 1;
  gather_pickups_into_marker();
  EXPECT_EQ(m.traces, 21);
  EXPECT_EQ(obj(8).hp, 0);
  EXPECT_EQ(obj(10).hp, 1);
  EXPECT_EQ(count_calls(se_call(2)), 2);
}

}  // namespace

namespace {

// Every enemy projectile ends on a solid block; every falling enemy bursts
// there, leaving what its kind leaves and no trace pickups. Other kinds pass.
// A solid block of no area: what moves stops on it only exactly on it (a
// size of 0 makes it a line) and never when a size is negative, while an
// enemy shot whose box lies across it ends on it all the same.
TEST_F(PhysicsTest, SolidBlocksOfNoAreaStopMovementOnlyExactlyOnThem) {
  struct Case {
    const char* name;
    float left, top;
    int w_cells, h_cells;
    bool player_lands;
    float shot_left, shot_top, shot_w, shot_h;  // a box lying across the block
  } cases[] = {
      {"a floor line", 0, 200, 50, 0, true, 101, 196, 8, 8},
      {"an upright line under the left probe", 101, 200, 0, 4, true, 97, 210, 8, 8},
      {"a point under the left probe", 101, 200, 0, 0, true, 97, 196, 8, 8},
      {"negative height", 0, 200, 50, -4, false, 101, 160, 8, 48},
      {"negative width", 400, 200, -50, 4, false, -10, 210, 420, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_objects();
    placements.block_count = 0;
    add_block(c.left, c.top, c.w_cells, c.h_cells);
    // The player's left probe (x 101) reaches y 200 exactly in this frame.
    GameObject& p = put_player(100, 149);
    p.jump_count = 1;
    p.vy[0] = 3.0f;
    probe_blocks_vertically();
    EXPECT_EQ(p.vy[0] == 0.0f && p.jump_count == 0, c.player_lands);
    GameObject& shot = put(8, category_effect, 13, c.shot_left, c.shot_top, c.shot_w, c.shot_h);
    shot.hp = 1;
    resolve_objects_against_blocks();
    EXPECT_EQ(shot.hp, 1 - 1000);
  }
}

// The player and an item are never removed: moving on and on (here in one
// step), they stop at 2^30 pixels, where their edges still are ints.
TEST_F(PhysicsTest, WhatNothingRemovesStopsFarPastEveryScreen) {
  GameObject& p = put_player(100, 100);
  p.vy[0] = -3e9f;
  GameObject& item = put(9, category_item, 1, 100, 100, 16, 16);
  item.vy[0] = 5e9f;
  item.vx[0] = 4e9f;  // every object but the player moves by -vx
  area.scroll_limit_right = -100000.0f;  // the camera stands: each moves by its own speed
  update_physics();
  EXPECT_EQ(p.top[0], -1073741824.0f);
  EXPECT_EQ(p.bottom[0], -1073741824.0f);
  EXPECT_EQ(p.left[0], 100.0f);
  EXPECT_EQ(item.top[0], 1073741824.0f);
  EXPECT_EQ(item.cy[0], 1073741824.0f);
  EXPECT_EQ(item.left[0], -1073741824.0f);
  EXPECT_EQ(item.right[0], -1073741824.0f);
}

TEST_F(PhysicsTest, EveryProjectileAndFallingEnemyEndsOnABlock) {
  set_anim_row(category_effect, 19, 0, 8, 8);
  set_anim_row(category_effect, 19, 1, 8, 8);
  set_anim_row(category_effect, 19, 2, 8, 8);
  set_anim_row(category_effect, 76, 0, 96, 96);
  set_anim_row(category_enemy, 14, 0, 8, 8);
  set_anim_row(category_enemy, 26, 0, 8, 8);
  const int projectiles[] = {1,  10, 13, 15, 16, 17, 19, 23, 24, 25, 28,
                             30, 43, 46, 53, 59, 65, 67, 70, 75, 86};
  const int falling[] = {9, 13, 18, 20, 25, 29, 48, 60, 69, 83, 93, 99};
  add_block(100, 100, 10, 10);
  for (int category : {category_effect, category_enemy}) {
    for (int kind = 1; kind < 128; ++kind) {
      SCOPED_TRACE(testing::Message() << "category " << category << " kind " << kind);
      reset_objects();
      GameObject& o = put(8, category, kind, 110, 110, 20, 20);  // centre (120, 120)
      o.hp = 10;
      o.traces = 3;
      bool listed = false;
      for (int k : category == category_effect ? std::vector<int>(std::begin(projectiles), std::end(projectiles))
                                               : std::vector<int>(std::begin(falling), std::end(falling)))
        listed = listed || k == kind;
      resolve_objects_against_blocks();
      if (!listed) {
        EXPECT_EQ(o.hp, 10);
        continue;
      }
      EXPECT_EQ(o.hp, category == category_effect ? 10 - 1000 : 10 - 5000);
      EXPECT_EQ(count_objects(category_effect, 11), 0);  // no pickups
      if (category == category_effect && kind == 75) {
        EXPECT_EQ(obj(9).kind, 76);
        EXPECT_FLOAT_EQ(obj(9).left[0], 120.0f - 48.0f);
        EXPECT_FLOAT_EQ(obj(9).top[0], 120.0f - 48.0f);
      } else if (category == category_enemy && kind == 18) {
        for (int v = 0; v < 3; ++v) {
          EXPECT_EQ(obj(9 + v).category, category_effect);
          EXPECT_EQ(obj(9 + v).kind, 19);
          EXPECT_EQ(obj(9 + v).variant, v);
          EXPECT_FLOAT_EQ(obj(9 + v).left[0], 110.0f);
          EXPECT_FLOAT_EQ(obj(9 + v).top[0], 110.0f - 16.0f);
        }
        EXPECT_EQ(obj(12).category, category_free) << "three pieces, no fourth";
      } else if (category == category_enemy && kind == 25) {
        EXPECT_EQ(obj(9).category, category_enemy);
        EXPECT_EQ(obj(9).kind, 26);
        EXPECT_EQ(obj(9).param, 0);
        EXPECT_EQ(obj(9).alpha, 255);
        EXPECT_DOUBLE_EQ(obj(9).scale, 1.0);
        EXPECT_FLOAT_EQ(obj(9).left[0], 110.0f);
        EXPECT_FLOAT_EQ(obj(9).top[0], 110.0f + 16.0f);
      } else if (category == category_enemy && kind == 13) {
        EXPECT_EQ(count_objects(category_enemy, 14), 5);
      } else {
        EXPECT_EQ(obj(9).category, category_free) << "leaves nothing";
      }
    }
  }
}

}  // namespace

namespace {

// Boxes that only touch on any one edge do not overlap, whether object and
// object or object and block; one pixel more and they do.
TEST_F(PhysicsTest, TouchingOnAnyEdgeIsNoOverlap) {
  struct Case {
    float dx, dy;  // where the other box lies, relative to a 16 x 16 box at (100, 100)
  } cases[] = {{16, 0}, {-16, 0}, {0, 16}, {0, -16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    for (int overlap : {0, 1}) {
      const float ox = c.dx > 0 ? -overlap : (c.dx < 0 ? overlap : 0);
      const float oy = c.dy > 0 ? -overlap : (c.dy < 0 ? overlap : 0);
      reset_objects();
      placements.block_count = 0;
      put(8, category_enemy, 5, 100, 100, 16, 16);
      put(9, category_enemy, 5, 100 + c.dx + ox, 100 + c.dy + oy, 16, 16);
      EXPECT_EQ(objects_overlap(8, 9), overlap);
      EXPECT_EQ(objects_overlap(9, 8), overlap);
      add_block(100 + c.dx + ox, 100 + c.dy + oy, 2, 2);  // 16 x 16
      EXPECT_EQ(object_overlaps_block(8, 0), overlap);
    }
  }
}

// The probe points sit one pixel inside the box: a block that begins on that
// pixel column or row is met, one a pixel further out is not.
TEST_F(PhysicsTest, ProbePointsSitOnePixelInsideTheBox) {
  colliding_enemy(5);
  for (int inside : {1, 0}) {
    SCOPED_TRACE(inside);
    const float edge = inside ? 0.0f : 1.0f;  // how far past the probe the block begins
    // A rising player meets a ceiling that starts under its right probe.
    reset_objects();
    placements.block_count = 0;
    GameObject& p = put_player(100, 100);  // 32 x 48: right 132
    p.vy[0] = -4.0f;
    add_block(131 + edge, 80, 4, 2);  // its bottom moved to 97 = top + 1 - 4 below
    placements.block_table[0].bottom = 97.0f;
    probe_blocks_vertically();
    EXPECT_FLOAT_EQ(p.vy[0], inside ? 0.0f : -4.0f);

    // A falling enemy lands on a floor that starts under its right foot probe
    // (bottom - 1 + vy = 117).
    reset_objects();
    placements.block_count = 0;
    GameObject& e = put(8, category_enemy, 5, 200, 100, 16, 16);  // right 216, bottom 116
    e.vy[0] = 2.0f;
    e.jump_count = 1;
    add_block(215 + edge, 117, 4, 2);
    probe_blocks_vertically();
    EXPECT_EQ(e.jump_count, inside ? 0 : 1);

    // A player walking left meets a low wall that reaches its lower left probe.
    reset_objects();
    placements.block_count = 0;
    GameObject& w = put_player(300, 100);  // left 300, bottom 148
    w.vx[0] = -4.0f;
    add_block(288, 147, 1, 2);  // right 296, top 147: only the bottom - 1 row
    placements.block_table[0].right = 297.0f - edge;  // the probe is at 300 + 1 - 4 = 297
    probe_blocks_horizontally();
    EXPECT_FLOAT_EQ(w.vx[0], inside ? 297.0f - 300.0f : -4.0f);

    // A rising player meets a ceiling only where the probe one pixel below
    // its top reaches it this frame: at 100 + 1 - 4 = 97.
    reset_objects();
    placements.block_count = 0;
    GameObject& r = put_player(100, 100);
    r.vy[0] = -4.0f;
    add_block(96, 80, 8, 2);
    placements.block_table[0].bottom = 97.0f - edge;
    probe_blocks_vertically();
    EXPECT_FLOAT_EQ(r.vy[0], inside ? 0.0f : -4.0f);
    EXPECT_FLOAT_EQ(r.top[0], inside ? 98.0f : 100.0f);
  }
}

}  // namespace

namespace {

// A falling cluster's pieces land at most 32 pixels across and 16 down from
// its centre.
TEST_F(PhysicsTest, AFallingClusterScattersAtMostThirtyTwoBySixteen) {
  set_anim_row(category_enemy, 14, 0, 8, 8);
  add_block(100, 100, 10, 4);
  put(8, category_enemy, 13, 110, 90, 20, 20);  // centre (120, 100)
  int draws[20];
  for (int& d : draws) d = 99;  // every draw at its top
  script_random(draws, 20);
  resolve_objects_against_blocks();
  EXPECT_EQ(count_objects(category_enemy, 14), 5);
  for (int s = 9; s < 14; ++s) {
    EXPECT_FLOAT_EQ(obj(s).left[0], 120.0f + 32.0f);
    EXPECT_FLOAT_EQ(obj(s).top[0], 100.0f + 16.0f);
  }
}

}  // namespace
