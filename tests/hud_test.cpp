// The head-up display and the menu overlays through the call trace: the
// meter's segments and colours, the weapon, lives and hit points, the
// gauges, the boss bar and both menus.
#include <string>

#include "platform/headless.h"
#include "shell/catalogue_tables.h"
#include "shell/image_catalogue.h"
#include "stage/hud.h"
#include "stage/menus.h"
#include "stage/player.h"
#include "stage_support.h"

namespace {

constexpr int menu = 600, pause = 700, number = 720, wing = 740, title_img = 760;

class HudTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    loop.screen_h = 720;
    init_colours();
    fixed.meter_x = 20;
    fixed.meter_y = 694;
    for (int i = 0; i < 64; i++) images.slot_menu_images[i] = menu + i;
    for (int i = 0; i < 14; i++) images.pause_images[i] = pause + i;
    for (int i = 0; i < 10; i++) images.number_images[i] = number + i;
    for (int i = 0; i < 3; i++) images.wing_gauge_images[i] = wing + i;
    for (int i = 0; i < 32; i++) images.title_images[i] = title_img + i;
    images.number_period_image = 730;
    images.hp_image = 731;
    place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
    headless_trace_enable(true);
  }

  // Segments 0..n-1 equipped (option 0) with the given widths.
  static void meter(std::initializer_list<int> widths) {
    int s = 0;
    for (int w : widths) {
      SlotEntry* levels = catalogue.slot_table[s][0];
      levels[0].equipped = 1;
      levels[0].icon = 800 + s;
      levels[0].icon_selected = 820 + s;
      for (int l = 0; l < 16; l++) {
        levels[l].cost = w;
        levels[l].unlocked = 1;
      }
      s++;
    }
  }

  static int count_calls(const std::string& prefix) { return trace_count(prefix); }
};

TEST_F(HudTest, MeterSegmentsEndAtTheFirstUnequippedSegment) {
  meter({40, 60, 80});
  catalogue.slot_table[4][0][0].equipped = 1;  // after a gap: not drawn
  catalogue.slot_table[4][0][0].icon = 804;
  catalogue.slot_table[4][0][0].icon_selected = 824;
  catalogue.slot_table[4][0][0].cost = 50;
  catalogue.slot_table[1][0][0].cost = 30;     // segment 1 at level 1 is 60 wide
  player.meter_levels[1] = 1;
  player.meter_selection = 1;
  loop.stage_frame = 70;
  player_obj().traces = 55;
  catalogue.slot_table[2][0][0].unlocked = 0;
  draw_hud();
  // Background, cumulative, and only up to the gap: three boxes, none of
  // them reaching past segment 2.
  EXPECT_GE(trace_find("draw_box(20, 694, 60, 718, 0x202020, 1)"), 0);
  EXPECT_GE(trace_find("draw_box(20, 694, 120, 718, 0x202020, 1)"), 0);
  EXPECT_GE(trace_find("draw_box(20, 694, 200, 718, 0x202020, 1)"), 0);
  int backgrounds = 0;
  for (const std::string& line : headless_trace())
    backgrounds += line.find("0x202020") != std::string::npos;
  EXPECT_EQ(backgrounds, 3);
  EXPECT_GE(trace_find("draw_box(20, 694, 75, 718, 0x9FCFFF, 1)"), 0);
  // Segment 0 paid for (red), segment 1 pulsing with its strip, segment 2 dark.
  EXPECT_GE(trace_find("draw_box(20, 694, 60, 718, 0xF00000, 1)"), 0);
  EXPECT_EQ(trace_find("draw_box(60, 694, 120, 718, 0xF00000"), -1);  // the selection itself pulses
  EXPECT_EQ(trace_find("draw_box(120, 694, 200, 718, 0xF00000"), -1);
  EXPECT_GE(trace_find("draw_box(60, 694, 120, 718, 0xF01818, 1)"), 0);
  EXPECT_GE(trace_find("draw_box(60, 678, 120, 694, 0xFF8B59, 1)"), 0);
  // Every segment's label strip is grey under its icon, the selected one too.
  int strip0 = trace_find("draw_box(20, 678, 60, 694, 0x404040, 1)");
  int strip1 = trace_find("draw_box(60, 678, 120, 694, 0x404040, 1)");
  int strip2 = trace_find("draw_box(120, 678, 200, 694, 0x404040, 1)");
  EXPECT_GE(strip0, 0);
  EXPECT_GT(strip1, strip0);
  EXPECT_GT(strip2, strip1);
  EXPECT_LT(strip1, trace_find("draw_box(60, 678, 120, 694, 0xFF8B59, 1)"));
  EXPECT_GE(trace_find("draw_image(62, 678, 821, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(22, 678, 800, 1)"), 0);
  EXPECT_GE(trace_find("draw_box(120, 678, 200, 718, 0x000000, 1) [blend 1 192"), 0);
  EXPECT_EQ(count_calls("draw_box(120, 678, 200, 718, 0x000000"), 1);
  // Each segment's icon once on its strip, the selected one in its selected
  // form, in the meter's order.
  EXPECT_EQ(count_calls("draw_image(22, 678, 800, 1)"), 1);
  EXPECT_EQ(count_calls("draw_image(62, 678, 821, 1)"), 1);
  EXPECT_EQ(count_calls("draw_image(122, 678, 802, 1)"), 1);
  EXPECT_LT(trace_find("draw_image(22, 678, 800"), trace_find("draw_image(62, 678, 821"));
  EXPECT_LT(trace_find("draw_image(62, 678, 821"), trace_find("draw_image(122, 678, 802"));
  // No other icon anywhere: not the plain one of the selected segment, not the
  // selected ones of the others, nothing of the segment after the gap.
  for (int image : {801, 820, 822, 804, 824}) {
    int drawn = 0;
    for (const std::string& line : headless_trace())
      if (line.rfind("draw_image", 0) == 0 &&
          line.find(", " + std::to_string(image) + ", ") != std::string::npos)
        drawn++;
    EXPECT_EQ(drawn, 0) << image;
  }
  // No icon for the segment after the gap: the three above are the only
  // images on the label strip.
  int icons = 0;
  for (const std::string& line : headless_trace())
    if (line.rfind("draw_image(", 0) == 0 && line.find(", 678, ") != std::string::npos) icons++;
  EXPECT_EQ(icons, 3);
  EXPECT_EQ(count_calls("draw_image(202, 678"), 0);
  // Four outlines per segment, three segments.
  int outlines = 0;
  for (const std::string& line : headless_trace())
    if (line.rfind("draw_box(", 0) == 0 && line.find(", 0) [") != std::string::npos) outlines++;
  EXPECT_EQ(outlines, 12);
  // Each segment framed over its own width: white round the label strip and
  // the bar, black one pixel inside each.
  const struct {
    int x0, w;
  } frames[] = {{20, 40}, {60, 60}, {120, 80}};
  for (const auto& f : frames) {
    SCOPED_TRACE("segment at " + std::to_string(f.x0));
    const std::string l = std::to_string(f.x0), r = std::to_string(f.x0 + f.w);
    const std::string l1 = std::to_string(f.x0 + 1), r1 = std::to_string(f.x0 + f.w - 1);
    EXPECT_EQ(count_calls("draw_box(" + l + ", 677, " + r + ", 694, 0xFFFFFF, 0)"), 1);
    EXPECT_EQ(count_calls("draw_box(" + l1 + ", 678, " + r1 + ", 693, 0x000000, 0)"), 1);
    EXPECT_EQ(count_calls("draw_box(" + l + ", 694, " + r + ", 718, 0xFFFFFF, 0)"), 1);
    EXPECT_EQ(count_calls("draw_box(" + l1 + ", 695, " + r1 + ", 717, 0x000000, 0)"), 1);
  }

  // A meter with all seven segments equipped shows the last one too: its
  // strip, its icon and its outlines after the sixth.
  headless_trace_clear();
  meter({10, 10, 10, 10, 10, 10, 10});
  player.meter_levels[1] = 0;
  player.meter_selection = -1;
  draw_hud();
  EXPECT_GE(trace_find("draw_box(20, 694, 90, 718, 0x202020, 1)"), 0);
  EXPECT_GE(trace_find("draw_box(80, 678, 90, 694, 0x404040, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(82, 678, 806, 1)"), 0);
  EXPECT_GT(trace_find("draw_image(82, 678, 806, 1)"), trace_find("draw_image(72, 678, 805, 1)"));
  outlines = 0;
  for (const std::string& line : headless_trace())
    if (line.rfind("draw_box(", 0) == 0 && line.find(", 0) [") != std::string::npos) outlines++;
  EXPECT_EQ(outlines, 28);
}

TEST_F(HudTest, WeaponLivesAndHitPoints) {
  struct Row {
    int weapon, cleared, character, lives;
    int icon;  // -1: none
    int digit;
  } rows[] = {{0, 0, 0, 3, 30, 3}, {0, 0, 1, 3, 37, 3}, {3, 1, 0, -1, 12, 0}, {3, 0, 0, 12, -1, 9}};
  anim.animation_table[category_player][0][0][0].image = 950;
  anim.animation_table[category_player][1][0][0].image = 951;
  anim.animation_table[category_item][2][0][0].image = 960;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.weapon * 100 + r.character * 10 + r.cleared);
    headless_trace_clear();
    player.weapon = static_cast<int8_t>(r.weapon);
    save_data.area_cleared[0][2] = r.cleared;
    save_data.slots[0].character = r.character;
    run.lives = static_cast<int8_t>(r.lives);
    player_obj().hp = 2;
    play.keys = r.weapon == 3 ? 1 : 0;
    draw_hud();
    // The key while one is held, the lives after their period.
    EXPECT_EQ(count_calls("draw_image(1240, 680, 960, 1)"), r.weapon == 3 ? 1 : 0);
    EXPECT_EQ(count_calls("draw_image(799, 677, 730, 0)"), 1);
    if (r.icon >= 0) {
      EXPECT_GE(trace_find("draw_image_stretched(690, 680, 726, 716, " + std::to_string(menu + r.icon) + ", 0)"), 0);
    } else {
      EXPECT_EQ(trace_find("draw_image_stretched(690"), -1);
    }
    EXPECT_GE(trace_find("draw_image(847, 677, " + std::to_string(number + r.digit) + ", 0)"), 0);
    // The face of the character in play, 42 pixels above the meter.
    EXPECT_EQ(count_calls("draw_image(720, 652, " + std::to_string(950 + r.character) + ", 1)"), 1);
    EXPECT_EQ(count_calls("draw_image(720, "), 1);
    EXPECT_EQ(count_calls("draw_image(920, 682, 731"), 1);
    EXPECT_EQ(count_calls("draw_image(960, 682, 731"), 1);
    EXPECT_EQ(count_calls("draw_image(1000, 682"), 0);
  }
}

TEST_F(HudTest, GaugePieces) {
  struct Row {
    int hover, dash, time;
    const char* yellow;  // nullptr: none
    int middles, end_x;
    int icon;  // the selected icon of the gauge's own option, at its first level
  } rows[] = {{1, 0, 0, "draw_box(558, 698, 618, 718", 0, 588, 900},
              {3, 0, 10, "draw_box(558, 698, 668, 718", 2, 648, 900},
              {0, 2, 95, nullptr, 1, 618, 910},
              {0, 2, 80, "draw_box(558, 698, 568, 718", 1, 618, 910}};
  for (int option = 0; option < 2; option++)
    for (int l = 0; l < 16; l++) catalogue.slot_table[1][option][l].icon_selected = 950 + l;
  catalogue.slot_table[1][0][0].icon_selected = 900;
  catalogue.slot_table[1][1][0].icon_selected = 910;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hover * 10 + r.dash);
    headless_trace_clear();
    player.hover_level = static_cast<int8_t>(r.hover);
    player.dash_level = static_cast<int8_t>(r.dash);
    player_obj().hover_time = r.time;
    player_obj().dash_time = r.time;
    draw_hud();
    if (r.yellow) {
      EXPECT_GE(trace_find(r.yellow), 0);
    } else {
      EXPECT_EQ(trace_find("draw_box(558, 698"), -1);
    }
    EXPECT_EQ(count_calls("draw_image(558, 698, 740"), 1);
    EXPECT_EQ(count_calls("draw_image(" + std::to_string(r.end_x) + ", 698, 742"), 1);
    int middles = 0;
    for (const std::string& line : headless_trace())
      if (line.find(", 698, 741, 1)") != std::string::npos) middles++;
    EXPECT_EQ(middles, r.middles);
    EXPECT_EQ(count_calls("draw_image(556, 682, " + std::to_string(r.icon) + ", 1)"), 1);
  }
}

TEST_F(HudTest, BossBarColours) {
  set_anim_row(category_boss, 2, 0, 64, 64, 60);
  spawn_object(category_boss, 8, 600, 200, 2, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  struct Row {
    int area, started, hp, intro;
    const char* box;  // nullptr: no bar
  } rows[] = {{16, 1, 51, 0, "draw_box(1214, 98, 1230, 200, 0x05FF05, 1)"},
              {16, 1, 50, 0, "draw_box(1214, 100, 1230, 200, 0xFFFF05, 1)"},
              {16, 1, 21, 0, "draw_box(1214, 158, 1230, 200, 0xFFFF05, 1)"},
              {16, 1, 20, 0, "draw_box(1214, 160, 1230, 200, 0xFF0505, 1)"},
              {16, 0, 20, 70, "draw_box(1214, 130, 1230, 200, 0x05FF05, 1)"},
              // The first boss room has the bar; a scrolling area has none.
              {13, 1, 40, 0, "draw_box(1214, 120, 1230, 200, 0xFFFF05, 1)"},
              {12, 1, 51, 0, nullptr},
              {5, 1, 51, 0, nullptr}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hp);
    headless_trace_clear();
    run.area_index = r.area;
    play.boss_fight_started = r.started;
    play.boss_intro_timer = r.intro;
    obj(8).hp = r.hp;
    draw_hud();
    if (r.box) {
      EXPECT_GE(trace_find(r.box), 0);
    } else {
      EXPECT_EQ(trace_find("draw_box(1214"), -1);
    }
  }
}

TEST_F(HudTest, WeaponMenuCellsInTheirOrder) {
  stage.weapon_menu_open = 1;
  save_data.area_cleared[0][0] = 1;  // weapon 1
  save_data.area_cleared[0][4] = 1;  // weapon 5
  player.weapon_cursor = 5;
  player_obj().cx[0] = 500.7f;
  player_obj().cy[0] = 300.2f;
  draw_hud();
  std::vector<std::string> cells;
  for (const std::string& line : headless_trace())
    if (line.rfind("draw_image_stretched(", 0) == 0 && line.find("690, 680") == std::string::npos)
      cells.push_back(line.substr(0, line.find(')') + 1));
  const std::vector<std::string> expected = {
      "draw_image_stretched(420, 210, 460, 250, 610, 0)",
      "draw_image_stretched(480, 210, 520, 250, 635, 0)",
      "draw_image_stretched(540, 210, 580, 250, 635, 0)",
      "draw_image_stretched(420, 270, 460, 310, 635, 0)",
      "draw_image_stretched(540, 270, 580, 310, 614, 0)",
      "draw_image_stretched(420, 330, 460, 370, 635, 0)",
      "draw_image_stretched(480, 330, 520, 370, 635, 0)",
      "draw_image_stretched(540, 330, 580, 370, 635, 0)",
      "draw_image_stretched(480, 270, 520, 310, 630, 0)",
      "draw_image_stretched(540, 270, 580, 310, 614, 0)",
  };
  EXPECT_EQ(cells, expected);
  EXPECT_GE(trace_find("draw_box(400, 190, 600, 390, 0x80FF80, 1) [blend 1 192"), 0);
  EXPECT_GE(trace_find("draw_image_stretched(420, 210, 460, 250, 610, 0) [blend 1 128"), 0);
  EXPECT_GE(trace_find("draw_image_stretched(540, 270, 580, 310, 614, 0) [blend 0 0"), 0);
  EXPECT_GE(trace_find("draw_box(540, 270, 580, 310, 0xFF0505, 0)"), 0);
}

TEST_F(HudTest, PauseMenuListAndConfirmation) {
  stage.paused = 1;
  menus.pause_cursor = 2;
  draw_hud();
  EXPECT_GE(trace_find("draw_image(20, 295, 700, 1)"), 0);
  for (int i = 0; i < 4; i++)
    EXPECT_GE(trace_find("draw_image(32, " + std::to_string(310 + 60 * i) + ", " +
                         std::to_string(701 + i) + ", 1)"),
              0);
  EXPECT_GE(trace_find("draw_image(32, 430, 764, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(32, 560, 709, 1)"), 0);
  headless_trace_clear();
  menus.confirm_quit = 1;
  menus.pause_cursor = 1;
  draw_hud();
  EXPECT_EQ(trace_find("draw_image(32, 310, 701"), -1);
  EXPECT_GE(trace_find("draw_image(32, 310, 705, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(32, 370, 706, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(32, 370, 764, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(32, 560, 713, 1)"), 0);
  // Each confirmation explains itself; the item list explains the item under
  // the cursor.
  struct Row {
    int map, title, quit, cursor, line;
  } lines[] = {{1, 0, 0, 1, 711}, {0, 1, 0, 0, 712}, {0, 0, 1, 0, 713},
               {0, 0, 0, 0, 707}, {0, 0, 0, 3, 710}};
  for (const Row& r : lines) {
    SCOPED_TRACE(r.line);
    headless_trace_clear();
    menus.confirm_map = r.map;
    menus.confirm_title = r.title;
    menus.confirm_quit = r.quit;
    menus.pause_cursor = r.cursor;
    draw_hud();
    EXPECT_EQ(count_calls("draw_image(32, 560, "), 1);
    EXPECT_EQ(count_calls("draw_image(32, 560, " + std::to_string(r.line) + ", 1)"), 1);
    bool answers = r.map + r.title + r.quit != 0;
    EXPECT_EQ(count_calls("draw_image(32, 310, 705, 1)"), answers ? 1 : 0);
    EXPECT_EQ(count_calls("draw_image(32, 310, 701, 1)"), answers ? 0 : 1);
  }
}

TEST_F(HudTest, NoTracesAndNoSelection) {
  meter({40, 60, 80});
  player_obj().traces = 0;
  player.meter_selection = -1;
  loop.stage_frame = 70;
  draw_hud();
  // The trace fill has no width.
  int fills = 0;
  for (const std::string& line : headless_trace())
    if (line.find("0x9FCFFF") != std::string::npos) {
      fills++;
      EXPECT_EQ(line.rfind("draw_box(20, 694, 20, 718, 0x9FCFFF", 0), 0u) << line;
    }
  EXPECT_LE(fills, 1);
  // Nothing is red or pulsing, and every icon is the plain one.
  EXPECT_EQ(trace_find("0xF00000"), -1);
  EXPECT_EQ(trace_find("0xFF8B59"), -1);
  for (const std::string& line : headless_trace())
    EXPECT_EQ(line.find("0xF0"), std::string::npos) << line;
  EXPECT_GE(trace_find("draw_image(22, 678, 800, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(62, 678, 801, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(122, 678, 802, 1)"), 0);
  for (int s = 0; s < 3; s++) EXPECT_EQ(trace_find(", " + std::to_string(820 + s) + ", 1)"), -1);
  // Background and frames are drawn as ever.
  EXPECT_GE(trace_find("draw_box(20, 694, 200, 718, 0x202020, 1)"), 0);
}

// With nothing equipped in the first segment there is no meter at all:
// neither pass draws a segment, only the bar and the (empty) trace fill.
TEST_F(HudTest, NoMeterWhenTheFirstSegmentHasNothingEquipped) {
  meter({40, 60});
  for (int o = 0; o < 7; o++) catalogue.slot_table[0][o][0].equipped = 0;
  player_obj().traces = 0;
  player.meter_selection = -1;
  draw_hud();
  for (const char* colour : {"0x202020", "0x404040", "0xF00000", "0xFF8B59"}) {
    SCOPED_TRACE(colour);
    for (const std::string& line : headless_trace())
      EXPECT_EQ(line.find(colour), std::string::npos) << line;
  }
  int outlines = 0;
  for (const std::string& line : headless_trace())
    if (line.rfind("draw_box(", 0) == 0 && line.find(", 0) [") != std::string::npos) outlines++;
  EXPECT_EQ(outlines, 0);
  EXPECT_EQ(count_calls("draw_image(22, 678"), 0);
  EXPECT_EQ(count_calls("draw_box(20, 694, 20, 718, 0x9FCFFF, 1)"), 1);
}

TEST_F(HudTest, NoBossBarWhileSlotEightHoldsNoBoss) {
  set_anim_row(category_enemy, 2, 0, 64, 64, 30);
  set_anim_row(category_effect, 2, 0, 64, 64, 30);
  run.area_index = 16;
  play.boss_fight_started = 1;
  play.boss_intro_timer = 50;
  for (int category : {category_free, category_enemy, category_effect}) {
    SCOPED_TRACE(category);
    reset_objects();
    place_object(category_player, 0, 500, 300, 0, 1, 0, 0, 255, 1.0);
    if (category != category_free) {
      spawn_object(category, 8, 600, 200, 2, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
      ASSERT_EQ(objects.last_spawned_slot, 8);
      obj(8).hp = 30;
    }
    for (int started : {0, 1}) {
      play.boss_fight_started = started;
      headless_trace_clear();
      draw_hud();
      EXPECT_EQ(trace_find("draw_box(1214"), -1);
    }
  }
}

}  // namespace
