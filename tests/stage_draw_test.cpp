// The stage drawing through the platform's call trace: order, blend state,
// mirroring, alpha, trails, the block looks and collision window, the
// animation ticks, the overlays and the talk window.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw.h"
#include "platform/headless.h"
#include "shell/image_catalogue.h"
#include "shell/placement_tables.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "stage/contacts.h"
#include "stage/stage_draw.h"
#include "stage_support.h"

namespace {

class StageDrawTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    loop.screen_h = 720;
    init_colours();
    for (int n = 0; n < 32; n++) {
      sounds.voice_handles[n] = 500 + n;
      images.talk_portraits[n] = 600 + n;
    }
    images.blocking_image = 700;
    images.extra_aura_image = 701;
    for (int t = 0; t < 256; t++)
      for (int f = 0; f < 16; f++) images.block_images[t][f] = 10000 + t * 16 + f;
    placements.block_count = 0;
    headless_trace_enable(true);
  }

  // An animation row with `frames` frames of `duration` ticks and image
  // handles base, base + 1, ...
  static void row(int category, int kind, int variant, int frames, int duration, int base,
                  int offset_x = 0, int offset_y = 0) {
    AnimFrame& f0 = set_anim_row(category, kind, variant, 32, 32, 5);
    f0.frame_count = frames;
    for (int i = 0; i < 16; i++) {
      AnimFrame& f = anim.animation_table[category][kind][variant][i];
      f.duration = duration;
      f.image = base + i;
      f.offset_x = offset_x;
      f.offset_y = offset_y;
    }
  }

  static void block_type(int type, int frames, int duration, int image_w) {
    anim.block_anim_table[type][0].frame_count = frames;
    anim.block_anim_table[type][0].image_w = image_w;
    for (int i = 0; i < 16; i++) anim.block_anim_table[type][i].duration = duration;
  }

  static Block& add_block(int type, float left, float top, int w_cells = 4) {
    Block& b = placements.block_table[placements.block_count++];
    b = Block{};
    b.type = type;
    b.left = left;
    b.top = top;
    b.right = left + 8.0f * w_cells;
    b.bottom = top + 8.0f;
    b.w_cells = w_cells;
    b.active = 1;
    b.alpha = 255;
    b.solid = 1;
    return b;
  }

  static int spawn_at(int category, int kind, float x, float y, int dir = 0) {
    spawn_object(category, 8, x, y, kind, 0, dir, 0, 0, 255, 1.0, 0, 1, 999);
    return objects.last_spawned_slot;
  }

  // The trace of the stage drawing up to the head-up display's bar.
  static std::vector<std::string> stage_calls() {
    std::vector<std::string> out;
    for (const std::string& line : headless_trace()) {
      if (line.rfind("draw_box(0, 672, 1280, 720", 0) == 0) break;
      out.push_back(line);
    }
    return out;
  }

  // Images of the boss (handle 2000) in the trace.
  static int count_boss() {
    int n = 0;
    for (const std::string& line : headless_trace())
      if (line.find(", 2000, 1, 0)") != std::string::npos) n++;
    return n;
  }

  static int count_calls(const std::string& prefix) { return trace_count(prefix); }
};

TEST_F(StageDrawTest, ASmallSceneInOrderWithItsBlendStates) {
  run.area_index = 2;  // before the gate: every block looks like type 55
  block_type(55, 2, 4, 32);
  anim.block_anim_table[55][0].offset_x = 2;
  anim.block_anim_table[55][0].offset_y = 3;
  add_block(10, -500, 600);              // culled
  add_block(10, 40, 600).alpha = 200;    // drawn: the window starts here
  row(category_player, 0, 0, 1, 8, 1000, 4, 5);
  row(category_enemy, 3, 0, 1, 8, 3000, 6, 7);
  place_object(category_player, 0, 100, 200, 0, 1, 0, 0, 255, 1.0);
  player_obj().traces = 0;
  loop.frame_counter = 70;
  int a = spawn_at(category_enemy, 3, 300, 200, 0);
  obj(a).angle = 0.5;
  obj(a).scale = 2.0;
  obj(a).invincible = 1;
  obj(a).invincible_timer = 3;
  int b = spawn_at(category_enemy, 3, 400, 200, 1);
  obj(b).frozen = 1;
  obj(b).alpha = 100;
  objects.current_slot = 37;
  draw_stage();
  // The drawing counts blocks and objects with its own indexes: the slot of
  // the behaviour pass is left as it was.
  EXPECT_EQ(objects.current_slot, 37);
  const std::vector<std::string> expected = {
      "set_blend_mode(1, 200)",
      "draw_image(38, 597, 10880, 1) [blend 1 200 bright 255 255 255]",
      "set_blend_mode(1, 255)",
      "set_blend_mode(1, 255)",
      "set_draw_brightness(255, 24, 24)",
      "draw_image_rotated(112, 221, 1, 0, 1000, 1, 1) [blend 1 255 bright 255 24 24]",
      "set_draw_brightness(255, 255, 255)",
      "set_blend_mode(1, 255)",
      "set_blend_mode(1, 127)",
      "draw_image_rotated(322, 223, 2, 5.78319, 3000, 1, 0) [blend 1 127 bright 255 255 255]",
      "set_blend_mode(1, 255)",
      "set_blend_mode(10, 128)",
      "draw_image_rotated(410, 223, 1, 0, 3000, 1, 1) [blend 10 128 bright 255 255 255]",
      "set_blend_mode(1, 255)",
  };
  EXPECT_EQ(stage_calls(), expected);
  EXPECT_EQ(play.block_window_first, -99);
  EXPECT_EQ(play.block_window_last, 601);
  EXPECT_EQ(play.block_window_set, 1);
  // The whole world frozen: no inverted colours.
  headless_trace_clear();
  play.world_frozen = 1;
  draw_stage();
  EXPECT_EQ(count_calls("set_blend_mode(10"), 0);
}

TEST_F(StageDrawTest, BlockLooksBeforeAndAfterTheGate) {
  for (int t : {55, 139, 160, 20, 73, 74}) block_type(t, 1, 4, 32);
  struct Row {
    int area, reached, gate_left, block_left, own, drawn;  // gate_left -1: no gate slot
  } rows[] = {
      {3, 0, -1, 100, 20, 55},   {9, 0, -1, 100, 20, 139},  {11, 0, -1, 100, 20, 160},
      {3, 1, -1, 100, 20, 20},   {3, 1, 200, 100, 20, 55},  {3, 1, 200, 200, 20, 20},
      {16, 1, -1, 100, 73, 73},  {16, 1, -1, 500, 73, 74},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.area * 1000 + r.block_left);
    reset_objects();
    placements.block_count = 0;
    headless_trace_clear();
    run.area_index = r.area;
    run.boss_area_reached = r.reached;
    run.boss_gate_slot = 0;
    place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
    if (r.gate_left >= 0) {
      set_anim_row(category_effect, 50, 0, 8, 8);
      run.boss_gate_slot = spawn_at(category_effect, 50, static_cast<float>(r.gate_left), 0);
    }
    add_block(r.own, static_cast<float>(r.block_left), 400, 2);
    draw_stage();
    std::string image = std::to_string(10000 + r.drawn * 16);
    EXPECT_GE(trace_find("draw_image(" + std::to_string(r.block_left) + ", 400, " + image), 0);
  }
}

TEST_F(StageDrawTest, ProximityBlockAnimatesOnlyNearThePlayerAndRestartsAway) {
  block_type(73, 1, 4, 16);
  block_type(74, 3, 1, 16);
  run.boss_area_reached = 1;
  row(category_player, 0, 0, 1, 8, 1000);
  place_object(category_player, 0, 484, 300, 0, 1, 0, 0, 255, 1.0);  // centre x 500
  Block& b = add_block(73, 410, 400, 2);  // 410..426: inside (404, 596)
  for (int i = 0; i < 3; i++) draw_stage();
  EXPECT_EQ(b.anim_frame, 2);
  b.left = 404;  // no longer strictly inside
  b.right = 420;
  draw_stage();
  EXPECT_EQ(b.anim_frame, 0);
  EXPECT_EQ(b.anim_tick, 1);
  // The right edge is strict too: ending exactly 96 pixels past the centre
  // keeps the plain look; one pixel less shows the near one.
  struct Edge {
    float right;
    int type;
  } edges[] = {{596.0f, 73}, {595.0f, 74}};
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.right);
    b.right = e.right;
    b.left = e.right - 16.0f;
    b.anim_tick = 0;
    b.anim_frame = 0;
    headless_trace_clear();
    draw_stage();
    std::string at = "draw_image(" + std::to_string(static_cast<int>(b.left)) + ", 400, ";
    EXPECT_EQ(count_calls(at + std::to_string(10000 + e.type * 16) + ","), 1);
    EXPECT_EQ(count_calls(at), 1);
  }
}

TEST_F(StageDrawTest, AnimationTicksStopWithTheMenusAndWrapSafely) {
  block_type(55, 4, 1, 32);
  Block& b = add_block(55, 100, 400);
  row(category_enemy, 3, 0, 4, 5, 3000);
  row(category_enemy, 3, 1, 2, 1, 3100);
  place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
  int s = spawn_at(category_enemy, 3, 200, 200);
  stage.paused = 1;
  draw_stage();
  EXPECT_EQ(b.anim_tick, 0);
  EXPECT_EQ(obj(s).anim_tick, 0);
  stage.paused = 0;
  stage.weapon_menu_open = 1;
  draw_stage();
  EXPECT_EQ(b.anim_tick, 1);
  EXPECT_EQ(b.carry_phase, 1);
  EXPECT_EQ(obj(s).anim_tick, 0);
  stage.weapon_menu_open = 0;
  obj(s).captured = 1;
  draw_stage();
  EXPECT_EQ(obj(s).anim_tick, 0);
  obj(s).captured = 0;
  draw_stage();
  EXPECT_EQ(obj(s).anim_tick, 1);
  // A routine switched to a shorter row under a running frame: it wraps.
  obj(s).anim_frame = 3;
  obj(s).variant = 1;
  draw_stage();
  EXPECT_EQ(obj(s).anim_frame, 0);
  // A row without frames shows its first still.
  anim.animation_table[2][3][1][0].frame_count = 0;
  for (int i = 0; i < 3; i++) draw_stage();
  EXPECT_EQ(obj(s).anim_frame, 0);
  // Hit points exactly 0: animated but not drawn; below 0: drawn.
  headless_trace_clear();
  obj(s).hp = 0;
  draw_stage();
  EXPECT_EQ(count_calls("draw_image_rotated(216"), 0);
  obj(s).hp = -3;
  draw_stage();
  EXPECT_EQ(count_calls("draw_image_rotated(216"), 1);
}

TEST_F(StageDrawTest, BossTrailShowsOnlyWhileItMoves) {
  row(category_boss, 2, 0, 1, 8, 2000);
  place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
  spawn_object(category_boss, 8, 600, 200, 2, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  GameObject& boss = obj(8);
  for (int frame = 0; frame < 6; frame++) {
    loop.stage_frame = frame;
    draw_stage();
  }
  headless_trace_clear();
  // Standing still: one image.
  loop.stage_frame = 6;
  draw_stage();
  EXPECT_EQ(count_boss(), 1);
  // Moving 10 pixels a frame: five images, oldest and faintest first.
  for (int frame = 7; frame < 13; frame++) {
    for (float* e : {boss.left, boss.right, boss.cx}) e[0] += 10.0f;
    loop.stage_frame = frame;
    headless_trace_clear();
    draw_stage();
  }
  std::vector<std::string> images;
  for (const std::string& line : headless_trace())
    if (line.find(", 2000, 1, 0)") != std::string::npos) images.push_back(line);
  ASSERT_EQ(images.size(), 5u);
  EXPECT_EQ(images[0].rfind("draw_image_rotated(636, 216", 0), 0u);
  EXPECT_NE(images[0].find("[blend 1 95 "), std::string::npos);
  EXPECT_EQ(images[4].rfind("draw_image_rotated(676, 216", 0), 0u);
  EXPECT_NE(images[4].find("[blend 1 255 "), std::string::npos);
  // A menu holds the stage: the trail stays as it was.
  headless_trace_clear();
  draw_stage();
  EXPECT_EQ(count_boss(), 5);
  // The area starts again (its frame count too) with the same boss in the
  // same slot: no trail from before.
  loop.stage_frame = 0;
  boss.spawn_frame = 0;
  headless_trace_clear();
  draw_stage();
  EXPECT_EQ(count_boss(), 1);
}

// The dashing player leaves ten images along the way it came; standing, one.
TEST_F(StageDrawTest, TheDashingPlayersTrailFollowsItsMoves) {
  row(category_player, 0, 0, 1, 8, 3000);
  place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
  GameObject& p = obj(0);
  auto count_player = [] {
    int n = 0;
    for (const std::string& line : headless_trace())
      if (line.find(", 3000, 1, 1)") != std::string::npos) n++;
    return n;
  };
  for (int frame = 0; frame < 3; frame++) {
    loop.stage_frame = frame;
    headless_trace_clear();
    draw_stage();
  }
  EXPECT_EQ(count_player(), 1);
  p.dashing = 1;
  for (int frame = 3; frame < 16; frame++) {
    for (float* e : {p.left, p.right, p.cx}) e[0] += 10.0f;
    loop.stage_frame = frame;
    headless_trace_clear();
    draw_stage();
  }
  EXPECT_EQ(count_player(), 10);
  p.dashing = 0;
  headless_trace_clear();
  draw_stage();
  EXPECT_EQ(count_player(), 1);
}

// Up and across, the ten images lie on the way the player came, oldest
// first; stopped in its dash, the trail shrinks by one image a frame, the
// oldest going last, until the player stands alone.
TEST_F(StageDrawTest, TheDashTrailFollowsBothWaysAndCatchesUpWhenThePlayerStops) {
  row(category_player, 0, 0, 1, 8, 3000);
  place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);  // centre (516, 316)
  GameObject& p = obj(0);
  p.dashing = 1;
  auto positions = [] {
    std::vector<std::pair<int, int>> at;
    for (const std::string& line : headless_trace()) {
      if (line.find(", 3000, 1, 1)") == std::string::npos) continue;
      int x = 0, y = 0;
      EXPECT_EQ(std::sscanf(line.c_str(), "draw_image_rotated(%d, %d,", &x, &y), 2) << line;
      at.emplace_back(x, y);
    }
    return at;
  };
  int frame = 0;
  loop.stage_frame = frame++;
  draw_stage();
  for (int i = 0; i < 12; i++) {
    for (float* e : {p.left, p.right, p.cx}) e[0] += 10.0f;
    for (float* e : {p.top, p.bottom, p.cy}) e[0] -= 6.0f;
    loop.stage_frame = frame++;
    headless_trace_clear();
    draw_stage();
  }
  std::vector<std::pair<int, int>> want;
  for (int h = 10; h >= 1; h--) want.emplace_back(636 - 10 * (h - 1), 244 + 6 * (h - 1));
  EXPECT_EQ(positions(), want);
  for (int still = 1; still <= 10; still++) {
    SCOPED_TRACE("still for " + std::to_string(still) + " frames");
    loop.stage_frame = frame++;
    headless_trace_clear();
    draw_stage();
    want.clear();
    for (int h = 10; h > still; h--) want.emplace_back(636 - 10 * (h - 1 - still), 244 + 6 * (h - 1 - still));
    want.emplace_back(636, 244);
    EXPECT_EQ(positions(), want);
  }
}

TEST_F(StageDrawTest, TalkWindowVoiceThenPortraitsAndText) {
  place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
  run.area_index = 16;  // conversation 3
  play.talk_mode = 1;
  texts.talk_speaker[0][3][2] = 1;
  snprintf(texts.talk_text[0][3][2][0], 64, "first");
  snprintf(texts.talk_text[0][3][2][5], 64, "sixth");
  play.talk_page = 2;
  play.talk_frames = 60;
  draw_stage();
  EXPECT_GE(trace_find("play_sound(501, 1, 1)"), 0);
  EXPECT_EQ(trace_find("draw_image(-20"), -1);
  headless_trace_clear();
  play.talk_frames = 61;
  draw_stage();
  int player = trace_find("draw_image(-20, -20, 601, 1) [blend 1 128");
  int boss = trace_find("draw_image(1040, -20, 606, 1) [blend 0 0");
  int frame = trace_find("draw_image(255, -40, 600, 1) [blend 0 0");
  int first = trace_find("draw_text_with_font(290, 30, first");
  int sixth = trace_find("draw_text_with_font(290, 220, sixth");
  EXPECT_GE(player, 0);
  EXPECT_GT(boss, player);
  EXPECT_GT(frame, boss);
  EXPECT_GT(first, frame);
  EXPECT_GT(sixth, first);
  EXPECT_EQ(count_calls("draw_text_with_font("), 2);
  EXPECT_EQ(count_calls("create_font_handle("), 1);
  EXPECT_EQ(count_calls("create_font_handle(HGS明朝B, 32, 1, 3) = "), 1);
  // The boss speaks: the player's portrait is dimmed no more, the boss's is.
  texts.talk_speaker[0][3][2] = 0;
  headless_trace_clear();
  draw_stage();
  EXPECT_GE(trace_find("draw_image(1040, -20, 606, 1) [blend 1 128"), 0);
  EXPECT_EQ(count_calls("create_font_handle("), 0);
  // A page past the tables shows nothing.
  play.talk_page = 40;
  headless_trace_clear();
  draw_stage();
  EXPECT_EQ(count_calls("draw_text_with_font("), 0);
}

TEST_F(StageDrawTest, OverlaysLeaveOutWhatIsMissing) {
  place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
  set_anim_row(category_effect, 110, 0, 10, 10);
  set_anim_row(category_effect, 106, 0, 4, 4);
  // Beams: beam 2 has both ends, beam 3 no end, a piece with aux 20 names none.
  run.area_index = 9;
  int pieces[4][2] = {{2, 0}, {2, 3}, {3, 0}, {20, 0}};
  for (int i = 0; i < 4; i++) {
    spawn_object(category_effect, 8, 100.0f + 100 * i, 50, 110, 0, 0, pieces[i][0], pieces[i][1],
                 255, 1.0, 0, 1, 999);
  }
  draw_stage();
  EXPECT_EQ(count_calls("draw_box(100, 50, 210, 60, 0xFF0505, 1)"), 1);
  EXPECT_EQ(count_calls("draw_box(300, 50"), 0);  // no end: nothing reaching to slot 0
  EXPECT_EQ(count_calls("draw_box(400, 50"), 0);
  // Chains: a chain of two links draws one line in each of the three passes.
  reset_objects();
  place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
  run.area_index = 21;
  spawn_at(category_effect, 106, 10, 10);
  spawn_at(category_effect, 106, 30, 10);
  headless_trace_clear();
  draw_stage();
  EXPECT_EQ(count_calls("draw_line("), 3);
  EXPECT_EQ(trace_find("draw_line(12, 12, 32, 12, 0x0505FF"), trace_find("draw_line("));
  EXPECT_GE(trace_find("draw_line(12, 11, 32, 11, 0x2828FF"), 0);
  EXPECT_GE(trace_find("draw_line(12, 13, 32, 13, 0x2828FF"), 0);
}

TEST_F(StageDrawTest, BlockingWaveRunsItsTimerDownAndLeavesItsAlpha) {
  row(category_player, 0, 0, 1, 8, 1000);
  place_object(category_player, 0, 484, 300, 0, 1, 0, 0, 255, 1.0);  // 32 x 32 box
  contacts.blocking_wave_timer = 10;
  draw_stage();
  EXPECT_GE(trace_find("draw_image(308, 284, 700, 1)"), 0);
  EXPECT_GE(trace_find("draw_circle(500, 316, 50, 0xFFFFFF, 1) [blend 1 20"), 0);
  EXPECT_GE(trace_find("draw_box(0, 672, 1280, 720, 0x000000, 1) [blend 1 20"), 0);
  EXPECT_EQ(contacts.blocking_wave_timer, 9);
  stage.paused = 1;  // the drawing runs it down while paused too
  for (int i = 0; i < 8; i++) draw_stage();
  headless_trace_clear();
  draw_stage();
  EXPECT_GE(trace_find("draw_circle(500, 316, 95, 0xFFFFFF, 1) [blend 1 110"), 0);
  EXPECT_EQ(contacts.blocking_wave_timer, 0);
}

TEST_F(StageDrawTest, ExtraFlashAndCurtain) {
  row(category_player, 0, 0, 1, 8, 1000);
  place_object(category_player, 0, 484, 284, 0, 1, 0, 0, 255, 1.0);  // centre (500, 300)
  play.extra_delay = 29;
  run.boss_area_reached = 1;
  set_anim_row(category_effect, 50, 0, 8, 8);
  int curtain = spawn_at(category_effect, 50, 700.7f, 0);
  draw_stage();
  EXPECT_EQ(headless_trace()[0], "set_blend_mode(1, 128)");
  EXPECT_EQ(headless_trace()[1],
            "draw_image_stretched(450, 250, 550, 350, 701, 1) [blend 1 128 bright 255 255 255]");
  EXPECT_EQ(headless_trace()[2], "set_blend_mode(0, 255)");
  EXPECT_EQ(headless_trace()[3], "draw_box(0, 0, 700, 720, 0x000000, 1) [blend 0 255 bright 255 255 255]");
  obj(curtain).category = 0;
  draw_stage();
  EXPECT_EQ(play.curtain_gone, 1);
}

}  // namespace

namespace {

// A chain's triangle shows half transparent between its three corners; a
// slot whose first corner is at 0 has none.
TEST_F(StageDrawTest, ChainTrianglesShowBetweenTheirThreeCorners) {
  place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
  const float xs[3] = {110.5f, 210.0f, 310.0f}, ys[3] = {120.0f, 220.5f, 320.0f};
  for (int k = 0; k < 3; k++) {
    play.chain_triangle_x[30][k] = xs[k];
    play.chain_triangle_y[30][k] = ys[k];
    play.chain_triangle_y[31][k] = 50.0f;  // x[0] stays 0: no triangle
  }
  draw_stage();
  EXPECT_EQ(count_calls("draw_triangle("), 1);
  const int at = trace_find("draw_triangle(110, 120, 210, 220, 310, 320, ");
  ASSERT_GE(at, 0);
  EXPECT_NE(headless_trace()[at].find("[blend 1 128"), std::string::npos) << headless_trace()[at];
}

}  // namespace
