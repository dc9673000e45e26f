// Scene 2's drawing: the character page, the area map with its info box and
// stage-start transition, the skill shop and the manual.
#include <cmath>
#include <cstring>

#include "platform/draw.h"
#include "platform/text.h"
#include "shell/anim_tables.h"
#include "shell/area_map.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/text_tables.h"

namespace {

// These numbers index the first dimension of anim.animation_table.
constexpr int category_player = 1;
constexpr int category_boss = 3;
constexpr int category_effect = 4;
constexpr int category_item = 5;

// Frame 0 of variant 0 of a kind, or 0 for a kind outside the table.
int sprite_image(int category, int kind) {
  // Only the kind is range-checked; the category values come from the constants above.
  if (kind < 0 || kind >= anim_kinds) return 0;
  return anim.animation_table[category][kind][0][0].image;
}

// Sine of whole degrees, as the game's sine table holds it.
double sine_degrees(int degrees) { return std::sin(degrees * 0.017453293005625408); }

int map_font() {
  // The font is made on the first call and then cached; 0 marks it as not yet made.
  if (area_map.map_font == 0) area_map.map_font = create_font_handle("HGS明朝B", 35, 1, 2);
  return area_map.map_font;
}

int shop_font() {
  // The shop's smaller font is made lazily on the same pattern.
  if (area_map.shop_font == 0) area_map.shop_font = create_font_handle("HGS明朝B", 20, 1, 2);
  return area_map.shop_font;
}

int slot_index() { return run.save_slot; }

bool area_cleared(int area) {
  // An out-of-range area reads as not cleared instead of indexing past the flags.
  if (area < 0 || area >= area_flag_count) return false;
  return save_data.area_cleared[slot_index()][area] != 0;
}

// One more byte of each source line, until the source ends.
void type_lines(const char* const sources[3], int source_size) {
  for (int i = 0; i < text_line_count; i++) {
    int& pos = area_map.typewriter_pos[i];
    if (pos < 0 || pos >= text_line_size || pos >= source_size) continue;
    char c = sources[i][pos];
    if (c == 0) continue;
    area_map.text_buffer[i][pos] = c;
    pos += 1;
  }
}

// A line of the buffer, which need not end in a zero byte, drawn as text.
void draw_text_line(int x, int y, int i) {
  // One byte more than a line, so a line of 256 nonzero bytes still ends in zero.
  char line[text_line_size + 1];
  memcpy(line, area_map.text_buffer[i], text_line_size);
  line[text_line_size] = 0;
  draw_text(x, y, line, loop.color_white);
}

void draw_profile_box(CharacterProfile& profile, int x, int y) {
  const char* sources[3] = {profile_name(profile), profile_type(profile), profile_job(profile)};
  // The size of profile.texts[0] bounds all three lines.
  type_lines(sources, static_cast<int>(sizeof profile.texts[0]));
  for (int i = 0; i < text_line_count; i++) draw_text_line(x, y + 30 * i, i);
}

// Draws a skill-shop number with the digit pictures, units at x 1010.
void draw_shop_number(int value, int y) {
  // Five digit places: a damaged or huge balance is shown within them.
  if (value < 0) value = 0;
  // The value is right-aligned. For 1234 there are 4 digits, drawn as 1 at x 935, 2 at 960, 3 at
  // 985 and 4 at 1010; a value of 0 draws a single 0.
  if (value > 99999) value = 99999;
  int digits = 1;
  for (int v = value / 10; v > 0; v /= 10) digits++;
  int powers[5] = {1, 10, 100, 1000, 10000};
  for (int j = digits - 1; j >= 0; j--) {
    int d = value / powers[j] % 10;
    draw_image(1010 - 25 * j, y, images.num_images[d], 1);
  }
}

void draw_blue_backdrop(int w, int h) {
  // Half-transparent blue.
  set_blend_mode(1, 128);
  int colour = make_colour(50, 50, 250);
  if (timers.map_frame < 3) {
    // On frames 0 to 2 the backdrop is nine bands 90 px apart that grow 15 px per frame, 45 px
    // tall at frame 0 and 75 px at frame 2. From frame 3 it is a full box.
    for (int i = 0; i <= 8; i++)
      draw_box(0, 90 * i - 90, w, 90 * i + 15 * timers.map_frame - 45, colour, 1);
  } else {
    draw_box(0, 0, w, h, colour, 1);
  }
  set_blend_mode(0, 0);
}

void draw_character_page() {
  int w = loop.screen_w, h = loop.screen_h;
  // Anything other than 1 shows character 0, as character_option does.
  int c = area_map.chosen_character == 1 ? 1 : 0;
  draw_image(0, 0, images.title_images[0], 0);
  draw_image(30, 30, images.title_images[5], 0);
  draw_image(755, 120, images.chara_level_images[c], 1);
  draw_image(700, 194, images.area_graph_images[3], 0);

  draw_profile_box(images.player_profiles[c], 835, 285);
  draw_text(740, 225, "-PLAYER CHARACTER DATA-", loop.color_white);
  draw_text(740, 285, "NAME ...", loop.color_white);
  draw_text(740, 315, "TYPE ...", loop.color_white);
  draw_text(740, 345, "JOB  ...", loop.color_white);

  int frames = timers.character_page_frames;
  // For 5 frames after a switch, the highlighted sprite rises 2 px per frame, then it stays 10 px
  // up.
  int lift = frames < 5 ? 2 * frames : 10;
  auto draw_dimmed = [](int who) {
    int x = who == 0 ? 100 : 300;
    set_blend_mode(1, 64);
    draw_image_stretched(x, 130, x + 288, 418, sprite_image(category_player, who), 1);
    set_blend_mode(1, 255);
  };
  auto draw_lifted = [lift](int who) {
    int x = who == 0 ? 100 : 300;
    draw_image_stretched(x, 130 - lift, x + 288, 418 - lift, sprite_image(category_player, who), 1);
  };
  auto draw_marker = [](int who) { draw_image(who == 0 ? 212 : 412, 120, images.title_images[6], 1); };
  // In both branches character 1 is drawn after character 0, so it stays on top where the two
  // 288-wide sprites overlap, from x 300 to 388.
  if (c == 1) {
    draw_dimmed(0);
    draw_lifted(1);
    draw_marker(1);
  } else {
    draw_lifted(0);
    draw_marker(0);
    draw_dimmed(1);
  }

  const char* line = c == 0 ? "初めてプレイする人向け。広範囲攻撃を得意としています。"
                            : "全クリまで１００回ぐらい死ぬかも。高速移動とＥＸＴＲＡが魅力";
  draw_text_with_font(160, 460, cp932(line), make_colour(5, 5, 5), map_font());
  const int* abilities = c == 0 ? images.slot_r_images : images.slot_f_images;
  // Six ability pictures 164 px apart, the set chosen by the character.
  for (int i = 0; i < 6; i++) draw_image(160 + 164 * i, 550, abilities[i], 1);

  int n = timers.new_game_intro;
  if (n == 0) return;
  int picture = images.fade_images[c];
  // e counts frames since the intro began, 0 at n 120. For n from 120 down to 101, four corner
  // rectangles of 32e by 18e grow inward, each 640 by 360 at e 20.
  int e = 120 - n;
  if (n >= 100) {
    int pw = 32 * e, ph = 18 * e;
    draw_image_part(0, 0, 0, 0, pw, ph, picture, 0);
    draw_image_part(w - pw, 0, w - pw, 0, pw, ph, picture, 0);
    draw_image_part(0, h - ph, 0, h - ph, pw, ph, picture, 0);
    draw_image_part(w - pw, h - ph, w - pw, h - ph, pw, ph, picture, 0);
  } else {
    // Below 15 the brightness falls by 17 per frame, from 238 at n 14 to 17 at n 1.
    if (n < 15) set_draw_brightness(17 * n, 17 * n, 17 * n);
    draw_image(0, 0, picture, 0);
    set_draw_brightness(255, 255, 255);
  }
}

// Node positions are stored as non-integers and truncated here.
int node_x(int node) { return static_cast<int>(run.map_nodes[node].x); }
int node_y(int node) { return static_cast<int>(run.map_nodes[node].y); }

void draw_treasure_markers() {
  int frame = timers.map_frame;
  // f is close to minus (4 x frame mod 360) / 180, so the angle turns about 4 degrees per frame
  // and makes a full turn every 90 frames.
  float f = static_cast<float>((4 * frame % 360) * -0.005555);
  double angle = 3.1415927410125732 * f;
  // The pulse grows from 0 to 31 px while its alpha falls from 256 to 8, then restarts.
  int a = frame % 32;
  for (int t = 0; t < 16; t++) {
    if (save_data.treasure_found[slot_index()][t] == 0) continue;
    // Two treasures per area node: an even t sits 36 px down and an odd t 108 px down. The x
    // offset is +176 when t mod 8 is below 4 and -32 otherwise, so treasure 5 is at node 2, 32 px
    // left and 108 px down.
    int node = t / 2;
    int x = node_x(node) + (t % 8 < 4 ? 176 : -32);
    int y = node_y(node) + (t % 2 == 0 ? 36 : 108);
    draw_image_rotated(x, y, 1.0, angle, sprite_image(category_item, 1), 1);
    set_blend_mode(1, (32 - a) * 8);
    draw_image_stretched(x - a, y - a, x + a, y + a, sprite_image(category_effect, 5), 1);
    set_blend_mode(0, 0);
  }
}

void draw_nodes() {
  int tier = run.unlock_tier;
  // At tier 0, areas 0 to 7 are drawn; from tier 1, tier+7 areas are drawn, so tier 5 draws nodes
  // 0 to 11.
  int count = tier == 0 ? 8 : tier + 7;
  bool game_cleared = save_data.game_cleared[slot_index()] != 0;
  const int* backs = images.area_back_images;
  if (run.area_picked == 0) {
    for (int node = 0; node < count; node++) {
      bool cleared = area_cleared(node);
      // Back 2 on a cleared game, back 1 for a cleared area, and back 0 otherwise.
      int back = game_cleared ? backs[2] : cleared ? backs[1] : backs[0];
      draw_image(node_x(node), node_y(node), back, 0);
      if (!game_cleared) {
        // Before the game is cleared, the faces of cleared areas are drawn half transparent at
        // brightness 63.
        set_blend_mode(1, cleared ? 127 : 255);
        int b = cleared ? 63 : 255;
        set_draw_brightness(b, b, b);
      }
      draw_image(node_x(node), node_y(node), images.area_face_images[node], 1);
      // The dimming is the face's alone: the next node's frame is drawn whole.
      if (!game_cleared) {
        set_blend_mode(0, 255);
        set_draw_brightness(255, 255, 255);
      }
    }
    set_blend_mode(0, 255);
    set_draw_brightness(255, 255, 255);
  } else {
    // During the transition only the picked node is drawn, undimmed, and only when it is below the
    // count.
    int node = run.map_cursor;
    if (node >= 0 && node < count) {
      draw_image(node_x(node), node_y(node), area_cleared(node) ? backs[1] : backs[0], 0);
      draw_image(node_x(node), node_y(node), images.area_face_images[node], 1);
    }
  }
  // The shop node and node 14 are drawn on every frame.
  draw_image(node_x(13), node_y(13), backs[2], 0);
  draw_image(node_x(13), node_y(13), images.area_face_images[13], 1);
  draw_image(node_x(14), node_y(14), backs[2], 0);
  // Node 14's face is 14 at tier 0, otherwise tier+7 (tier 1 gives 8), the same number
  // map_node_area returns.
  int face14 = tier == 0 ? 14 : tier + 7;
  draw_image(node_x(14), node_y(14), images.area_face_images[face14], 1);
}

void draw_info_text(int w) {
  int node = run.map_cursor;
  int tier = run.unlock_tier;
  int white = loop.color_white;
  if (node == 14 && tier == 0) {
    draw_text(458, 305, "-MANUAL-", white);
    draw_text(458, 350, cp932("ゲームの説明を見ることが出来ます。"), white);
    draw_text(458, 385, cp932("ゲームフォルダ内にも同様の"), white);
    draw_text(458, 420, cp932("ファイルが存在します。"), white);
    return;
  }
  if (node == 13) {
    draw_text(458, 305, "-SPECIAL & STATUS-", white);
    draw_text(458, 350, cp932("それまでに獲得したトレースを使用して"), white);
    draw_text(458, 385, cp932("特殊能力とステータスを"), white);
    draw_text(458, 420, cp932("成長させることが出来ます。"), white);
    return;
  }
  int x = w / 2 - 150;
  draw_text(x, 300, "-BOSS CHARACTER DATA-", white);
  draw_text(x, 335, "NAME ...", white);
  draw_text(x, 365, "TYPE ...", white);
  draw_text(x, 395, "JOB  ...", white);
  // Node 14 at tier 0 returned above, so here it is always a late area. Any number outside 0 to 15
  // falls back to profile 0.
  int area = node == 14 ? tier + 7 : node;
  if (area < 0 || area >= 16) area = 0;
  draw_profile_box(images.boss_profiles[area], static_cast<int>(w * 0.5 - 50 - 5), 335);
  // Once area 12 is cleared, stamp 6 overrides the per-area stamps.
  int stamp = area_cleared(12) ? images.area_graph_images[6]
              : area_cleared(area) ? images.area_graph_images[1]
                                   : images.area_graph_images[0];
  draw_image(static_cast<int>((w - 352) * 0.5), 430, stamp, 1);
}

void draw_stage_start(int h) {
  int t = timers.map_frame - run.pick_time;
  // For the first 30 frames the backdrop fades in at alpha 8t, reaching 232 at t 29.
  if (t < 30) set_blend_mode(1, 8 * t);
  draw_image(0, 0, images.area_decide_images[0], 0);
  if (t < 30) set_blend_mode(0, 255);
  // Nothing else is drawn until t reaches 41.
  if (t <= 40) return;
  int node = run.map_cursor;
  // The title picture number is 2+node, or 9+tier for node 14.
  int title_number = node == 14 ? 9 + run.unlock_tier : 2 + node;
  int title = title_number >= 0 && title_number < 32 ? images.area_decide_images[title_number] : 0;
  int boss = sprite_image(category_boss, area_map.boss_preview_kind);
  int band_y = static_cast<int>(h * 0.5 - 117);
  int title_y = static_cast<int>((h - 64) * 0.5);
  if (t < 100) {
    // For t from 41 to 99, the band is revealed 21 px per frame. The title moves right from 8t-700
    // and the boss moves left from 2500-16t; at t 100 these give 100 and 900, the resting
    // positions below.
    int x = 1040 - 10 * t;
    draw_image_part(x, band_y, x, 0, 21 * (t - 40), 233, images.area_decide_images[1], 1);
    draw_image(8 * t - 700, title_y, title, 1);
    draw_image_stretched(2500 - 16 * t, 248, 2692 - 16 * t, 440, boss, 1);
  } else {
    draw_image(0, band_y, images.area_decide_images[1], 0);
    draw_image(100, title_y, title, 1);
    draw_image_stretched(900, 248, 1092, 440, boss, 1);
  }
}

void draw_map_pages() {
  int w = loop.screen_w, h = loop.screen_h;
  int tier = run.unlock_tier;
  // Background 5 is used from tier 2 up, background 2 below that.
  draw_image(0, 0, tier > 1 ? images.area_graph_images[5] : images.area_graph_images[2], 0);
  draw_treasure_markers();
  draw_nodes();
  // Toggling on multiples of 20 alternates the two cursor pictures every 20 frames.
  if (timers.map_frame % 20 == 0) area_map.map_blink ^= 1;
  // The blinking cursor is drawn only on the map page, under the panels and overlays that follow.
  if (area_map.map_page == map_page_map) {
    int node = run.map_cursor;
    if (node >= 0 && node < map_node_count)
      draw_image(node_x(node), node_y(node), images.area_select_images[area_map.map_blink], 1);
  }
  draw_image(static_cast<int>(w * 0.5 - 176), static_cast<int>(h * 0.5 - 125),
             images.area_graph_images[4], 1);
  draw_image(static_cast<int>(w * 0.5 - 200), static_cast<int>(h * 0.5 - 80),
             images.area_graph_images[3], 1);
  draw_info_text(w);
  if (area_map.map_page == map_page_shop) draw_skill_shop();
  if (area_map.map_page == map_page_manual) draw_manual();
  // The transition is drawn last, above every page.
  if (run.area_picked != 0) draw_stage_start(h);
}

}  // namespace

void draw_skill_shop() {
  int w = loop.screen_w, h = loop.screen_h;
  const int* menu = images.slot_menu_images;
  draw_blue_backdrop(w, h);
  // For the first 7 frames after opening, only the backdrop shows.
  if (timers.map_frame < 7) return;
  int k = area_map.shop_cursor;
  // Only the drawing clamps an out-of-range cursor to skill 0.
  if (k < 0 || k >= skill_count) k = 0;
  draw_image(static_cast<int>(w * 0.5 - 540), static_cast<int>(h * 0.5 - 270), menu[2], 0);
  draw_image_stretched(660, 110, 1160, 610, menu[3], 1);

  // The right-hand details appear only for an open skill.
  if (skill_is_open(k)) {
    draw_image(680, 130, menu[18 + k], 1);
    int font = shop_font();
    for (int line = 0; line < 8; line++) {
      // Each text entry gets a terminator, because an entry may fill its field.
      char text[sizeof texts.slot_menu_text[0][0][0] + 1];
      memcpy(text, texts.slot_menu_text[k][0][line], sizeof text - 1);
      text[sizeof text - 1] = 0;
      draw_text_with_font(690, 190 + 28 * line, text, 0, font);
    }
    draw_image(680, 370, menu[31], 1);
    draw_image(684, 430, menu[32], 1);
    const SaveSlot& s = save_data.slots[slot_index()];
    int level = s.skill_levels[k];
    draw_shop_number(s.trace_balance, 372);
    int price = level >= 0 && level < 3 ? images.skill_prices[k][level] : 0;
    // A price of 0 is drawn as a picture instead of a number; this covers level 3, a level outside
    // 0 to 2, and a zero table entry.
    if (price == 0)
      draw_image(946, 432, images.stage_end_images[18], 1);
    else
      draw_shop_number(price, 432);
    // One filled pip per level owned, so level 2 shows two filled pips and one empty one.
    for (int j = 0; j < 3; j++) draw_image(740 + 110 * j, 485, j < level ? menu[34] : menu[33], 1);
  }

  draw_image(120, 110, menu[0], 1);
  draw_image(120, 430, menu[1], 1);
  for (int cell = 0; cell < 8; cell++) {
    int row = cell / 4, col = cell % 4;
    // Cells 0 to 7 show their own picture only once that area is cleared. The bottom row for
    // skills 8 to 11 always uses menu[4] to menu[7].
    int picture = area_cleared(cell) ? menu[10 + cell] : menu[35];
    draw_image(155 + 120 * col, 180 + 120 * row, picture, 0);
  }
  for (int col = 0; col < 4; col++) draw_image(155 + 120 * col, 500, menu[4 + col], 0);

  // The factor is pi/60, so the ring turns 3 degrees per frame. It is drawn twice, half a turn
  // apart, through a mask at the cursor cell.
  double angle = timers.map_frame * 0.05235987901687622;
  int col = k % 4;
  // Rows 0 and 1 follow the grid at 120 px steps, and the bottom row uses fixed y values. Skill 9
  // gives the mask at (195, 420) and the centre at (315, 540).
  int mask_y = k < 8 ? 100 + 120 * (k / 4) : 420;
  int centre_y = k < 8 ? 220 + 120 * (k / 4) : 540;
  create_mask_screen();
  set_blend_mode(2, 255);
  draw_mask(75 + 120 * col, mask_y, menu[8], 2);
  int centre_x = 195 + 120 * col;
  draw_image_rotated_about(centre_x, centre_y, 0, 0, 1.0, angle + 3.1415927410125732, menu[9], 1);
  draw_image_rotated_about(centre_x, centre_y, 0, 0, 1.0, angle, menu[9], 1);
  set_blend_mode(0, 0);
  delete_mask_screen();
}

void draw_manual() {
  int w = loop.screen_w, h = loop.screen_h;
  draw_blue_backdrop(w, h);
  int page = area_map.manual_page;
  if (page >= 0 && page < 32) draw_image(140, 35, images.manual_images[page], 1);
  // The scale swings between 1.0 and 1.4 at 8 degrees per frame, one cycle per 45 frames.
  double scale = 1 + (sine_degrees(8 * timers.map_frame % 360) + 1) * 0.2;
  // The arrows hide at pages 0 and 6, the limits that the input keeps.
  if (page > 0)
    draw_image_rotated(80, static_cast<int>(h * 0.5), scale, 1.5707963705062866, images.title_images[6], 1);
  if (page < 6)
    draw_image_rotated(w - 80, 360, scale, 4.71238911151886, images.title_images[6], 1);
}

void draw_area_select() {
  // The character page replaces the map entirely; the shop and the manual are drawn through
  // draw_map_pages on top of the map.
  if (area_map.map_page == map_page_character)
    draw_character_page();
  else
    draw_map_pages();
}
