// The head-up display and the menu overlays: the bottom bar with the power
// meter, weapon, key, face, lives and hit points, the system effects, the
// hover or dash gauge, the pause or weapon menu and the boss's hit points.
#include "stage/hud.h"

#include "platform/draw.h"
#include "shell/anim_tables.h"
#include "shell/catalogue_tables.h"
#include "shell/image_catalogue.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "stage/menus.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"
#include "stage/stage_draw.h"

namespace {


// True only for an area index inside the flag range whose flag in the current save slot is exactly
// 1, so an out-of-range area reads as not cleared instead of reading past the save data. Weapon w
// (1..8) is shown once area w - 1 passes this test.
bool area_cleared(int area) {
  return area >= 0 && area < area_flag_count && save_data.area_cleared[run.save_slot][area] == 1;
}

// The equipped option of a meter segment, or -1: the meter ends there.
int equipped_option(int s) {
  // Options 0..6 are tried in order; the equipped flag is read from each option's level-0 record,
  // and the first set one wins.
  for (int o = 0; o <= 6; o++)
    if (catalogue.slot_table[s][o][0].equipped == 1) return o;
  return -1;
}

// Clamps the stored level into 0..slot_levels-1 so it can index the catalogue: -1 reads row 0, and
// a level past the table reads the last row.
int level_of(int s) {
  int level = player.meter_levels[s];
  return level < 0 ? 0 : (level >= slot_levels ? slot_levels - 1 : level);
}

// The picture of a weapon in the bar and the menu: the basic shot of the
// character, or a special weapon's icon.
int weapon_image(int w) {
  if (w == 0) return images.slot_menu_images[30 + 7 * slot_character()];
  return images.slot_menu_images[9 + w];
}

// Two passes over the same run of segments. The first draws dark boxes that all start at the
// meter's left edge and end at the running cost total. With costs 10 and 20 they span 0..10 and
// 0..30, which together form one bar as long as the equipped segments. The second pass draws each
// segment's label, highlight and frames on top.
void draw_meter() {
  int mx = fixed.meter_x;
  int my = fixed.meter_y;
  int sum = 0;
  for (int s = 0; s <= 6; s++) {
    int o = equipped_option(s);
    // The meter ends at the first segment with no equipped option; segments after that gap are
    // never drawn.
    if (o < 0) break;
    int w = catalogue.slot_table[s][o][level_of(s)].cost;
    draw_box(mx, my, mx + sum + w, my + 24, make_colour(32, 32, 32), 1);
    sum += w;
  }
  // The held traces fill the bar from its left edge at one pixel per trace. They are drawn between
  // the two passes, so the red and pulsing highlights of the second pass cover them.
  draw_box(mx, my, mx + player_obj().traces, my + 24, make_colour(159, 207, 255), 1);
  sum = 0;
  const int white = make_colour(255, 255, 255);
  const int black = make_colour(0, 0, 0);
  for (int s = 0; s <= 6; s++) {
    int o = equipped_option(s);
    if (o < 0) break;
    const SlotEntry& entry = catalogue.slot_table[s][o][level_of(s)];
    const SlotEntry& base = catalogue.slot_table[s][o][0];
    int w = entry.cost;
    int x0 = mx + sum;
    draw_box(x0, my - 16, x0 + w, my, make_colour(64, 64, 64), 1);
    // Segments already passed by the selection are painted solid red over the trace fill.
    if (s < player.meter_selection) draw_box(x0, my, x0 + w, my + 24, make_colour(240, 0, 0), 1);
    if (s == player.meter_selection) {
      // g climbs 0, 4, … 252 over 64 frames and then wraps; at stage frame 70 it is 24. The
      // selected segment therefore pulses from red toward a pale tint and snaps back.
      int g = (loop.stage_frame % 64) * 4;
      draw_box(x0, my, x0 + w, my + 24, make_colour(240, g, g), 1);
      draw_box(x0, my - 16, x0 + w, my, make_colour(255, 139, 89), 1);
    }
    // The icon comes from the option's level-0 record and the width from the current level's
    // record.
    draw_image(x0 + 2, my - 16, s == player.meter_selection ? base.icon_selected : base.icon, 1);
    // A segment whose current level is locked is dimmed by a black box at alpha 192. The blend
    // mode is restored at once so the outlines below draw opaque.
    if (entry.unlocked == 0) {
      set_blend_mode(1, 192);
      draw_box(x0, my - 16, x0 + w, my + 24, loop.color_black, 1);
      set_blend_mode(0, 255);
    }
    // Each segment gets a white outline with a black one a pixel inside it, for both the label
    // strip and the bar.
    draw_box(x0, my - 17, x0 + w, my, white, 0);
    draw_box(x0 + 1, my - 16, x0 + w - 1, my - 1, black, 0);
    draw_box(x0, my, x0 + w, my + 24, white, 0);
    draw_box(x0 + 1, my + 1, x0 + w - 1, my + 23, black, 0);
    sum += w;
  }
  set_blend_mode(0, 0);
}

void draw_bar_pictures() {
  int c = slot_character();
  int w = player.weapon;
  if (w == 0) {
    draw_image_stretched(690, 680, 726, 716, weapon_image(0), 0);
  } else if (w >= 1 && w <= 8 && area_cleared(w - 1)) {
    draw_image_stretched(690, 680, 726, 716, weapon_image(w), 0);
  }
  if (play.keys != 0) draw_image(1240, 680, anim.animation_table[5][2][0][0].image, 1);
  draw_image(720, fixed.meter_y - 42, anim.animation_table[1][c][0][0].image, 1);
  // The digit shows 0 to 9 only: lives is -1 in the frame the last one goes.
  int lives = run.lives < 0 ? 0 : (run.lives > 9 ? 9 : run.lives);
  draw_image(847, 677, images.number_images[lives], 0);
  draw_image(799, 677, images.number_period_image, 0);
  // One heart per hit point, 40 pixels apart; zero or negative hit points draw none.
  for (int i = 0; i < player_obj().hp; i++)
    draw_image(fixed.meter_x + 900 + 40 * i, fixed.meter_y - 12, images.hp_image, 1);
}

void draw_system_effects() {
  // Every system-category record is drawn here, in slot order, over the bar.
  for (int s = 0; s < object_count; s++)
    if (obj(s).category == category_system) draw_object_images(s, true);
}

// The yellow fill ends at 588 + 30 × level − time, so each level adds 30 pixels and the used time
// shrinks it. At level 2 and time 20 it ends at 628. With guard, the fill is skipped once time
// reaches (level + 1) × 30, where its width would be zero or less.
void draw_gauge(int level, int icon, int time, bool guard) {
  draw_image(556, 682, icon, 1);
  draw_box(565, 681, 613, 698, loop.color_orange, 0);
  if (!guard || (level + 1) * 30 - time > 0)
    draw_box(558, 698, 588 + 30 * level - time, 718, loop.color_yellow, 1);
  draw_image(558, 698, images.wing_gauge_images[0], 1);
  // Middle pieces fill from 588 up to the end piece at 558 + 30 × level; at level 1 the loop draws
  // none.
  for (int i = 0; i <= level - 2; i++) draw_image(588 + 30 * i, 698, images.wing_gauge_images[1], 1);
  draw_image(558 + 30 * level, 698, images.wing_gauge_images[2], 1);
}

// Hover uses option 0 of segment 1 and dash uses option 1. If both levels are set, both gauges
// draw at the same place and the dash gauge ends on top.
void draw_gauges() {
  if (player.hover_level != 0)
    draw_gauge(player.hover_level, catalogue.slot_table[1][0][0].icon_selected,
               player_obj().hover_time, false);
  if (player.dash_level != 0)
    draw_gauge(player.dash_level, catalogue.slot_table[1][1][0].icon_selected,
               player_obj().dash_time, true);
}

// Shown only from area 13 on while slot 8 holds a boss. Before the fight the bar grows with the
// intro timer. During it, its top is 200 − 2 × hp: 40 hit points give a top of 120 drawn yellow,
// and 15 give a red one.
void draw_boss_bar() {
  if (run.area_index < 13 || obj(8).category != category_boss) return;
  int top;
  int colour = loop.color_green;
  if (play.boss_fight_started == 0) {
    top = 200 - play.boss_intro_timer;
  } else {
    int hp = obj(8).hp;
    top = 200 - 2 * hp;
    if (hp <= 20)
      colour = loop.color_red;
    else if (hp <= 50)
      colour = loop.color_yellow;
  }
  draw_box(1214, top, 1230, 200, colour, 1);
}

}  // namespace

// Drawing order sets what covers what: the black bar first, the menus after the gauges, with the
// pause menu taking precedence, and the boss bar last.
void draw_hud() {
  draw_box(0, 672, 1280, 720, loop.color_black, 1);
  draw_meter();
  draw_bar_pictures();
  draw_system_effects();
  draw_gauges();
  if (stage.paused == 1)
    draw_pause_menu();
  else if (stage.weapon_menu_open == 1)
    draw_weapon_menu();
  draw_boss_bar();
}

void draw_weapon_menu() {
  const GameObject& p = player_obj();
  float px = p.cx[0];
  float py = p.cy[0];
  set_blend_mode(1, 192);
  draw_box(static_cast<int>(px - 100), static_cast<int>(py - 110), static_cast<int>(px + 100),
           static_cast<int>(py + 90), make_colour(128, 255, 128), 1);
  set_blend_mode(1, 128);
  // The basic shot's cell always shows its picture; any other weapon shows its icon only once its
  // area is cleared, otherwise image 35 of the slot menu.
  auto cell_image = [](int n) {
    int w = weapon_cells[n];
    if (w == 0) return weapon_image(0);
    return area_cleared(w - 1) ? weapon_image(w) : images.slot_menu_images[35];
  };
  auto draw_cell = [&](int n) {
    // Cell n sits at column n % 3 and row n / 3 on a 60-pixel grid; cell 5, for example, is at px
    // + 40, py − 30.
    float x = px - 80 + 60 * (n % 3);
    float y = py - 90 + 60 * (n / 3);
    draw_image_stretched(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + 40),
                         static_cast<int>(y + 40), cell_image(n), 0);
  };
  // The centre cell 4 is drawn last; every cell here is drawn at alpha 128.
  static const int order[9] = {0, 1, 2, 3, 5, 6, 7, 8, 4};
  for (int n : order) draw_cell(n);
  set_blend_mode(0, 0);
  int cursor = player.weapon_cursor;
  // An out-of-range cursor gets no highlight. Otherwise its cell is redrawn after blending is
  // reset, then framed in red.
  if (cursor < 0 || cursor > 8) return;
  draw_cell(cursor);
  float x = px - 80 + 60 * (cursor % 3);
  float y = py - 90 + 60 * (cursor / 3);
  draw_box(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + 40),
           static_cast<int>(y + 40), loop.color_red, 0);
}

void draw_pause_menu() {
  draw_image(20, 295, images.pause_images[0], 1);
  // While a confirmation is open, the two answer images 5 and 6 replace the four items.
  bool confirming = menus.confirm_map != 0 || menus.confirm_title != 0 || menus.confirm_quit != 0;
  if (!confirming) {
    for (int i = 0; i < 4; i++) draw_image(32, 310 + 60 * i, images.pause_images[1 + i], 1);
  } else {
    for (int i = 0; i < 2; i++) draw_image(32, 310 + 60 * i, images.pause_images[5 + i], 1);
  }
  draw_image(32, 310 + 60 * menus.pause_cursor, images.title_images[4], 1);
  // The caption names the open confirmation, or else the item under the cursor, with the cursor
  // clamped to 0..3.
  int line;
  if (menus.confirm_map == 1)
    line = 11;
  else if (menus.confirm_title == 1)
    line = 12;
  else if (menus.confirm_quit == 1)
    line = 13;
  else
    line = 7 + (menus.pause_cursor < 0 ? 0 : (menus.pause_cursor > 3 ? 3 : menus.pause_cursor));
  draw_image(32, 560, images.pause_images[line], 1);
}
