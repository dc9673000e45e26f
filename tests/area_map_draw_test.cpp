/*
 * Tests the area-select screen by filling the image catalogue and animation table with fake
 * handles, calling draw_area_select, and matching the headless trace of drawing calls as strings.
 * The fixture sets a 1280x720 screen and fifteen map node positions, then probes once whether
 * draw_image calls reach the trace; tests that need the trace skip when they do not. Helpers strip
 * the blend and brightness state appended to each entry, then match, count by prefix, or parse
 * draw_image handles. Each case clears the trace before drawing, so only that frame's calls count.
 * The typewriter test checks game state alone.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "shell/anim_tables.h"
#include "shell/area_map.h"
#include "shell/image_catalogue.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "test_support.h"

namespace {

// Fake handles, one range per table, so the trace names the picture.
constexpr int graph = 500, back = 520, face = 540, select_ = 560, decide = 580, menu = 600,
              num = 700, stage_end = 720, manual = 760, title_ = 800, fade = 840;
// These four are single handles for the item marker, the ring and two player pictures. Bosses take
// 910 plus their kind, for sixteen kinds.
constexpr int item_marker = 900, ring = 901, boss_base = 910, player_base = 950;

class AreaMapDrawTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The full-screen backdrop boxes in the shop tests span this size: draw_box(0, 0, 1280, 720,
    // ...).
    loop.screen_w = 1280;
    loop.screen_h = 720;
    ImageCatalogue& c = images;
    // Each handle is its table's base plus the index, so 583 in a trace is area decide picture 3.
    for (int i = 0; i < 32; i++) {
      c.area_graph_images[i] = graph + i;
      c.area_decide_images[i] = decide + i;
      c.stage_end_images[i] = stage_end + i;
      c.manual_images[i] = manual + i;
      c.title_images[i] = title_ + i;
    }
    for (int i = 0; i < 3; i++) c.area_back_images[i] = back + i;
    for (int i = 0; i < 16; i++) c.area_face_images[i] = face + i;
    for (int i = 0; i < 2; i++) c.area_select_images[i] = select_ + i;
    for (int i = 0; i < 2; i++) c.fade_images[i] = fade + i;
    for (int i = 0; i < 64; i++) c.slot_menu_images[i] = menu + i;
    for (int i = 0; i < 10; i++) c.num_images[i] = num + i;
    // Skill 9 costs 3000 at level 0, the price ShopNumbers expects to see drawn.
    c.skill_prices[9][0] = 3000;
    // Only frame 0 of these animation entries gets a handle. The tests read them back as the item
    // marker, the ring, boss kind k and the two player pictures.
    anim.animation_table[5][1][0][0].image = item_marker;
    anim.animation_table[4][5][0][0].image = ring;
    for (int k = 0; k < 16; k++) anim.animation_table[3][k][0][0].image = boss_base + k;
    anim.animation_table[1][0][0][0].image = player_base;
    anim.animation_table[1][1][0][0].image = player_base + 1;
    set_node_positions();
    headless_trace_enable(true);
    // The trace shows drawing calls only once the compositor records them.
    draw_image(0, 0, 0, 0);
    traced_ = trace_find("draw_image(") >= 0;
    headless_trace_clear();
  }
  void set_node_positions() {
    // The nodes are 250 px apart along the top and bottom rows, and node 12 sits at the origin.
    // Fractional positions reach the trace truncated: node 11 at y 379.2 is drawn at 379.
    double xs[15] = {68, 318, 818, 1068, 68, 318, 818, 1068, 68, 1068, 68, 1068, 0, 568, 568};
    double ys[15] = {24, 24, 24, 24, 552, 552, 552, 552, 196.8, 196.8, 379.2, 379.2, 0, 24, 552};
    for (int n = 0; n < 15; n++) run.map_nodes[n] = MapNode{xs[n], ys[n]};
  }
  bool skip() { return !traced_; }
  // Trace entries without the blend state appended to drawing calls.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    for (const auto& t : headless_trace()) {
      std::string s = t;
      // Each entry is cut after its first ')', dropping the appended " [blend ... bright ...]"
      // state. Entries without ')' are kept whole.
      size_t close = s.find(')');
      if (close != std::string::npos) s = s.substr(0, close + 1);
      out.push_back(s);
    }
    return out;
  }
  int count_prefix(const std::string& prefix) {
    int n = 0;
    // rfind with position 0 matches only at the start, so this counts entries beginning with
    // prefix.
    for (const auto& s : calls()) n += s.rfind(prefix, 0) == 0;
    return n;
  }
  bool has(const std::string& call) {
    for (const auto& s : calls())
      if (s == call) return true;
    return false;
  }
  // Handles drawn with draw_image, in order.
  std::vector<int> drawn_handles() {
    std::vector<int> out;
    for (const auto& s : calls()) {
      int x, y, h, t;
      // Only entries that parse as draw_image with four integers count. draw_image_part and the
      // other variants fail the literal "draw_image(".
      if (sscanf(s.c_str(), "draw_image(%d, %d, %d, %d)", &x, &y, &h, &t) == 4) out.push_back(h);
    }
    return out;
  }
  int drawn(int handle) {
    int n = 0;
    for (int h : drawn_handles()) n += h == handle;
    return n;
  }
  bool traced_ = false;
};

// Placed first in each trace test, this returns from the test with a skip when the fixture's probe
// found no traced drawing calls.
#define SKIP_WITHOUT_DRAW_TRACE() \
  if (skip()) GTEST_SKIP() << "the platform does not trace drawing calls yet (compositor not merged)"

}  // namespace

TEST_F(AreaMapDrawTest, NodesDrawnByTier) {
  SKIP_WITHOUT_DRAW_TRACE();
  struct Case {
    int tier, nodes, face14;
  } cases[] = {{0, 8, 14}, {1, 8, 8}, {3, 10, 10}, {5, 12, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tier);
    run.unlock_tier = c.tier;
    headless_trace_clear();
    draw_area_select();
    int faces = 0;
    for (int n = 0; n < 14; n++) faces += drawn(face + n);
    // Node faces plus node 14's own or borrowed face.
    EXPECT_EQ(faces + drawn(face + 14), c.nodes + 2);
    EXPECT_TRUE(has("draw_image(568, 552, " + std::to_string(face + c.face14) + ", 1)"));
    // The graph picture is 5 for tiers above 1 and 2 otherwise.
    EXPECT_EQ(drawn(graph + (c.tier > 1 ? 5 : 2)), 1);
  }
}

TEST_F(AreaMapDrawTest, ClearedAreasAreDimmedUntilTheGameIsCleared) {
  SKIP_WITHOUT_DRAW_TRACE();
  save_data.area_cleared[0][2] = 1;
  draw_area_select();
  // One cleared area uses back picture 1, the other seven back picture 0. The dimming blend and
  // brightness are each set once, for that node.
  EXPECT_EQ(drawn(back + 1), 1);
  EXPECT_EQ(drawn(back + 0), 7);
  EXPECT_EQ(count_prefix("set_blend_mode(1, 127)"), 1);
  EXPECT_EQ(count_prefix("set_draw_brightness(63, 63, 63)"), 1);

  save_data.game_cleared[0] = 1;
  headless_trace_clear();
  draw_area_select();
  // Once the game is cleared, back picture 2 replaces both and is drawn 10 times, with no dimming.
  EXPECT_EQ(drawn(back + 2), 8 + 2);
  EXPECT_EQ(count_prefix("set_blend_mode(1, 127)"), 0);
}

TEST_F(AreaMapDrawTest, NodeFramesAreNotDimmedByTheFaceBefore) {
  SKIP_WITHOUT_DRAW_TRACE();
  save_data.area_cleared[0][1] = 1;
  draw_area_select();
  // The raw trace is used here, because calls() strips exactly this appended state.
  const std::string whole = " [blend 0 255 bright 255 255 255]";
  const std::string dimmed = " [blend 1 127 bright 63 63 63]";
  const std::vector<std::string>& trace = headless_trace();
  auto drawn_with = [&](const std::string& call, const std::string& state) {
    for (const std::string& line : trace)
      if (line == call + state) return true;
    return false;
  };
  // Node 1's face dimmed, node 2's frame (after it) and face whole.
  EXPECT_TRUE(drawn_with("draw_image(318, 24, " + std::to_string(face + 1) + ", 1)", dimmed));
  // The next node's frame comes back at blend 0 255 and full brightness, so the dimmed state is
  // reset before each frame. Its face uses blend mode 1 at 255.
  EXPECT_TRUE(drawn_with("draw_image(818, 24, " + std::to_string(back) + ", 0)", whole));
  EXPECT_TRUE(drawn_with("draw_image(818, 24, " + std::to_string(face + 2) + ", 1)",
                         " [blend 1 255 bright 255 255 255]"));
}

// On the map the cursor frame stands on the node under the cursor, node 0
// too, and blinks: its picture changes on every map frame that is a multiple
// of 20, also while the shop or the manual hides it.
TEST_F(AreaMapDrawTest, MapCursorFrameBlinksOnTheCursorNode) {
  // The picture is select + (frame / 20) % 2. Frame 19 gives 560, 20 and 21 give 561, 40 gives
  // 560, 60 gives 561 and 81 gives 560. Pages 1 and 3 draw no frame.
  SKIP_WITHOUT_DRAW_TRACE();
  struct Case {
    int page, node, frame;
    const char* drawn;  // nullptr: no cursor frame
  } cases[] = {
      {0, 0, 19, "draw_image(68, 24, 560, 1)"},     {0, 0, 20, "draw_image(68, 24, 561, 1)"},
      {0, 0, 21, "draw_image(68, 24, 561, 1)"},     {0, 13, 40, "draw_image(568, 24, 560, 1)"},
      {0, 14, 41, "draw_image(568, 552, 560, 1)"},  {0, 11, 60, "draw_image(1068, 379, 561, 1)"},
      {1, 11, 61, nullptr},                         {3, 11, 80, nullptr},
      {0, 11, 81, "draw_image(1068, 379, 560, 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " node " << c.node << " frame " << c.frame);
    area_map.map_page = c.page;
    run.map_cursor = c.node;
    timers.map_frame = c.frame;
    headless_trace_clear();
    draw_area_select();
    // Exactly one of the two cursor pictures is drawn when a frame is expected, and neither
    // otherwise.
    EXPECT_EQ(drawn(select_) + drawn(select_ + 1), c.drawn ? 1 : 0);
    if (c.drawn) {
      EXPECT_TRUE(has(c.drawn));
    }
  }
}

TEST_F(AreaMapDrawTest, TreasureMarkersTurnAboutTheirCentre) {
  SKIP_WITHOUT_DRAW_TRACE();
  save_data.treasure_found[0][5] = 1;  // area 2, second item: (-32, +108)
  timers.map_frame = 10;
  draw_area_select();
  // Node 2 stands at (818, 24), so the offset puts the marker at (786, 132). The ring is stretched
  // 10 px on each side of that point: 776 to 796 and 122 to 142.
  EXPECT_EQ(count_prefix("draw_image_rotated(786, 132, 1, "), 1);
  EXPECT_TRUE(has("set_blend_mode(1, 176)"));
  EXPECT_TRUE(has("draw_image_stretched(776, 122, 796, 142, " + std::to_string(ring) + ", 1)"));
}

TEST_F(AreaMapDrawTest, StageStartTransition) {
  SKIP_WITHOUT_DRAW_TRACE();
  run.map_cursor = 3;
  run.area_picked = 1;
  run.pick_time = 100;
  area_map.boss_preview_kind = 1;
  std::string boss = std::to_string(boss_base + 1);
  // at(t) draws the frame t frames after the pick at map frame 100.
  auto at = [&](int t) {
    timers.map_frame = 100 + t;
    headless_trace_clear();
    draw_area_select();
  };
  at(29);
  EXPECT_TRUE(has("set_blend_mode(1, 232)"));
  // At 35 frames, decide picture 0 is up, but the partial and sliding decide pictures are not yet
  // drawn.
  at(35);
  EXPECT_EQ(drawn(decide + 0), 1);
  EXPECT_EQ(count_prefix("draw_image_part("), 0);
  EXPECT_EQ(drawn(decide + 5), 0);
  at(76);
  // The 192 px boss preview slides left 16 px a frame: 1284 at 76, 1268 at 77, and 900 at 100,
  // since 384 / 24 = 16.
  EXPECT_TRUE(has("draw_image_stretched(1284, 248, 1476, 440, " + boss + ", 1)"));
  at(77);
  EXPECT_TRUE(has("draw_image_stretched(1268, 248, 1460, 440, " + boss + ", 1)"));
  // At 77, decide 1 shows a 270 px wide part and decide 5 starts at x -84. By 100, decide 1 is
  // drawn whole and decide 5 has moved 184 px, 8 a frame, to x 100.
  EXPECT_TRUE(has("draw_image_part(270, 243, 270, 0, 777, 233, " + std::to_string(decide + 1) +
                  ", 1)"));
  EXPECT_TRUE(has("draw_image(-84, 328, " + std::to_string(decide + 5) + ", 1)"));
  at(100);
  EXPECT_TRUE(has("draw_image(0, 243, " + std::to_string(decide + 1) + ", 0)"));
  EXPECT_TRUE(has("draw_image(100, 328, " + std::to_string(decide + 5) + ", 1)"));
  EXPECT_TRUE(has("draw_image_stretched(900, 248, 1092, 440, " + boss + ", 1)"));
  // Only the picked node keeps its frame and face.
  EXPECT_EQ(drawn(face + 3), 1);
  EXPECT_EQ(drawn(face + 0), 0);
}

TEST_F(AreaMapDrawTest, ShopOnALockedWeaponSkillShowsNoDetails) {
  SKIP_WITHOUT_DRAW_TRACE();
  area_map.map_page = map_page_shop;
  area_map.shop_cursor = 3;
  timers.map_frame = 10;
  // Even with a 5000 balance, a locked weapon skill draws no price digits and no level icons.
  save_data.slots[0].trace_balance = 5000;
  draw_area_select();
  EXPECT_EQ(drawn(menu + 18 + 3), 0);
  for (int d = 0; d < 10; d++) EXPECT_EQ(drawn(num + d), 0);
  EXPECT_EQ(drawn(menu + 33) + drawn(menu + 34), 0);
  EXPECT_EQ(drawn(menu + 35), 8);  // every weapon cell locked
  EXPECT_EQ(drawn(menu + 2), 1);
  // The cursor mask for cell 3 sits at (435, 100), the fourth cell of the first weapon row.
  EXPECT_TRUE(has("draw_mask(435, 100, " + std::to_string(menu + 8) + ", 2)"));
  EXPECT_EQ(count_prefix("draw_image_rotated_about(555, 220, 0, 0, 1, "), 2);
}

// The turning cursor frames the chosen cell: a weapon in two rows of four,
// or a status skill in the row below them.
TEST_F(AreaMapDrawTest, ShopCursorFramesTheChosenCell) {
  SKIP_WITHOUT_DRAW_TRACE();
  area_map.map_page = map_page_shop;
  timers.map_frame = 10;
  struct Case {
    int skill, mask_x, mask_y, centre_x, centre_y;
  } cases[] = {{0, 75, 100, 195, 220},
               {6, 315, 220, 435, 340},
               {8, 75, 420, 195, 540},
               {11, 435, 420, 555, 540}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    area_map.shop_cursor = c.skill;
    headless_trace_clear();
    draw_area_select();
    EXPECT_TRUE(has("draw_mask(" + std::to_string(c.mask_x) + ", " + std::to_string(c.mask_y) +
                    ", " + std::to_string(menu + 8) + ", 2)"));
    EXPECT_EQ(count_prefix("draw_image_rotated_about(" + std::to_string(c.centre_x) + ", " +
                           std::to_string(c.centre_y) + ", 0, 0, 1, "),
              2);
  }
}

TEST_F(AreaMapDrawTest, ShopNumbers) {
  SKIP_WITHOUT_DRAW_TRACE();
  area_map.map_page = map_page_shop;
  area_map.shop_cursor = 9;
  timers.map_frame = 10;
  struct Case {
    int balance;
    int first_x, digits;
  } cases[] = {{0, 1010, 1}, {7, 1010, 1}, {12345, 910, 5}, {123456, 910, 5}, {-40, 1010, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    save_data.slots[0].trace_balance = c.balance;
    headless_trace_clear();
    draw_area_select();
    std::vector<int> xs;
    for (const auto& s : calls()) {
      int x, y, h, t;
      if (sscanf(s.c_str(), "draw_image(%d, %d, %d, %d)", &x, &y, &h, &t) == 4 && y == 372) {
        EXPECT_GE(h, num);
        EXPECT_LE(h, num + 9);
        xs.push_back(x);
      }
    }
    ASSERT_EQ(static_cast<int>(xs.size()), c.digits);
    EXPECT_EQ(xs.front(), c.first_x);
    EXPECT_EQ(xs.back(), 1010);
  }
  // Price 3000 at level 0; at level 3 the "no further level" picture.
  EXPECT_TRUE(has("draw_image(935, 432, " + std::to_string(num + 3) + ", 1)"));
  save_data.slots[0].skill_levels[9] = 3;
  headless_trace_clear();
  draw_area_select();
  // At level 3, stage-end picture 18 takes the price's place and all three level icons are lit.
  EXPECT_TRUE(has("draw_image(946, 432, " + std::to_string(stage_end + 18) + ", 1)"));
  EXPECT_EQ(drawn(menu + 34), 3);
}

// One icon per level, the levels bought lit; the panel shows through both.
TEST_F(AreaMapDrawTest, ShopLevelIconsShowTheLevelsBought) {
  SKIP_WITHOUT_DRAW_TRACE();
  area_map.map_page = map_page_shop;
  area_map.shop_cursor = 9;
  timers.map_frame = 10;
  for (int level = 0; level <= 3; level++) {
    SCOPED_TRACE(level);
    save_data.slots[0].skill_levels[9] = level;
    headless_trace_clear();
    draw_area_select();
    for (int j = 0; j < 3; j++) {
      // Icon j is lit (menu 34) when j is below the level, and menu 33 otherwise. The icons are
      // 110 px apart from x 740.
      int icon = menu + (j < level ? 34 : 33);
      EXPECT_TRUE(has("draw_image(" + std::to_string(740 + 110 * j) + ", 485, " +
                      std::to_string(icon) + ", 1)"))
          << j;
    }
    EXPECT_EQ(drawn(menu + 33) + drawn(menu + 34), 3);
  }
}

TEST_F(AreaMapDrawTest, ShopBackdropOpensBeforeThePanel) {
  SKIP_WITHOUT_DRAW_TRACE();
  area_map.map_page = map_page_shop;
  timers.map_frame = 1;
  draw_area_select();
  // At map frame 1 the backdrop is still opening as nine boxes, and no panel is drawn. By frame 7
  // it is one full-screen box with the panel.
  EXPECT_EQ(count_prefix("draw_box(0, "), 9);
  EXPECT_EQ(drawn(menu + 2), 0);
  timers.map_frame = 7;
  headless_trace_clear();
  draw_area_select();
  EXPECT_EQ(count_prefix("draw_box(0, 0, 1280, 720, "), 1);
  EXPECT_EQ(drawn(menu + 2), 1);
  // Blue (50, 50, 250) at half strength over the map, behind the shop and the
  // manual alike.
  const std::string backdrop = "draw_box(0, 0, 1280, 720, 0x3232FA, 1) [blend 1 128 ";
  for (int page : {map_page_shop, map_page_manual}) {
    area_map.map_page = page;
    headless_trace_clear();
    draw_area_select();
    EXPECT_GE(trace_find(backdrop), 0) << page;
  }
}

TEST_F(AreaMapDrawTest, ManualArrowsAtTheEnds) {
  SKIP_WITHOUT_DRAW_TRACE();
  area_map.map_page = map_page_manual;
  std::string arrow = std::to_string(title_ + 6);
  // The left arrow at (80, 360) is missing on page 0, and the right arrow at (1200, 360) on page
  // 6.
  for (int page : {0, 3, 6}) {
    area_map.manual_page = page;
    headless_trace_clear();
    draw_area_select();
    EXPECT_EQ(drawn(manual + page), 1);
    EXPECT_EQ(count_prefix("draw_image_rotated(80, 360, "), page > 0 ? 1 : 0);
    EXPECT_EQ(count_prefix("draw_image_rotated(1200, 360, "), page < 6 ? 1 : 0);
  }
}

TEST_F(AreaMapDrawTest, CharacterPageLiftAndIntro) {
  SKIP_WITHOUT_DRAW_TRACE();
  area_map.map_page = map_page_character;
  area_map.chosen_character = 1;
  timers.character_page_frames = 2;
  draw_area_select();
  std::string p0 = std::to_string(player_base), p1 = std::to_string(player_base + 1);
  // After two character-page frames, the chosen character 1 stands 4 px higher than character 0.
  EXPECT_TRUE(has("draw_image_stretched(100, 130, 388, 418, " + p0 + ", 1)"));
  EXPECT_TRUE(has("draw_image_stretched(300, 126, 588, 414, " + p1 + ", 1)"));
  EXPECT_TRUE(has("draw_image(412, 120, " + std::to_string(title_ + 6) + ", 1)"));
  EXPECT_EQ(count_prefix("draw_image_part("), 0);

  timers.new_game_intro = 100;
  headless_trace_clear();
  draw_area_select();
  std::string f = std::to_string(fade + 1);
  // With the intro at 100, fade picture 1 is drawn as the top-left and bottom-right 640x360
  // quarters.
  EXPECT_TRUE(has("draw_image_part(0, 0, 0, 0, 640, 360, " + f + ", 0)"));
  EXPECT_TRUE(has("draw_image_part(640, 360, 640, 360, 640, 360, " + f + ", 0)"));
  timers.new_game_intro = 14;
  headless_trace_clear();
  draw_area_select();
  // At 14 the whole fade picture is drawn, at brightness 238.
  EXPECT_TRUE(has("set_draw_brightness(238, 238, 238)"));
  EXPECT_TRUE(has("draw_image(0, 0, " + f + ", 0)"));
}

// The typewriter works on the game state alone: no trace needed.
TEST_F(AreaMapDrawTest, TypewriterTypesOneBytePerFrameAndRestarts) {
  clear_text_buffer();
  run.map_cursor = 1;
  CharacterProfile& p = images.boss_profiles[1];
  p = CharacterProfile{};
  strcpy(profile_name(p), "ABC");
  strcpy(profile_type(p), "T");
  // After five calls, the name line holds its 3 bytes and the type line its 1 byte. Each position
  // stops at the end of its source, and the third line, still empty, stays at 0.
  for (int frame = 1; frame <= 5; frame++) draw_area_select();
  EXPECT_EQ(std::string(area_map.text_buffer[0], 5), "ABC  ");
  EXPECT_EQ(std::string(area_map.text_buffer[1], 2), "T ");
  EXPECT_EQ(area_map.typewriter_pos[0], 3);
  EXPECT_EQ(area_map.typewriter_pos[1], 1);
  EXPECT_EQ(area_map.typewriter_pos[2], 0);

  // A full 63-byte source stops at its end; a line of 256 non-blank bytes
  // without a terminator is drawn without reading past it.
  memset(profile_job(p), 'J', 63);
  for (int frame = 0; frame < 100; frame++) draw_area_select();
  EXPECT_EQ(area_map.typewriter_pos[2], 63);
  // Every line becomes 256 non-blank bytes with no terminator, and every position is already at
  // 256.
  memset(area_map.text_buffer, 'Z', sizeof area_map.text_buffer);
  for (int& pos : area_map.typewriter_pos) pos = 256;
  draw_area_select();
  // No position moves past 256.
  for (int pos : area_map.typewriter_pos) EXPECT_EQ(pos, 256);
}
