// Scenes 4, 5 and 6: the area clear with its reward or advice, the ending's
// epilogue and staff roll, and the game over with its advice. Each runs its
// update, then its draw, after the main loop has counted the frame (the
// counter is 1 on a scene's first frame); each sets its counter back to 0
// when it leaves.
#include "shell/results.h"

#include "platform/files.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "shell/anim_tables.h"
#include "shell/area_map.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "shell/title.h"
#include "shell/trophies.h"

// Shared by the three scenes: the advice groups chosen, the two fonts created on first use, the
// game over rotation counters and the ending's phase.
ResultState results;

namespace {

constexpr const char* advice_panel_path = "img/etc/Advice.png";
constexpr const char* result_font_face = "HGS明朝B";

// Sound and music numbers.
constexpr int se_decide = 2;
constexpr int bgm_ending = 23;
constexpr int bgm_staff_roll = 24;

// Entry n of a handle table, 0 (nothing drawn) outside it.
template <int N>
int pick(const int (&table)[N], int n) {
  // Entries outside the table give 0, so a bad index draws nothing instead of reading past the
  // array.
  return n >= 0 && n < N ? table[n] : 0;
}

// The frame-0 picture of variant `variant` of an object kind.
int anim_image(int category, int kind, int variant) {
  // Category and kind are checked against the animation table's bounds; variant is used as given.
  if (category < 0 || category >= anim_categories || kind < 0 || kind >= anim_kinds) return 0;
  return anim.animation_table[category][kind][variant][0].image;
}

void at(int x, int y, int image) { draw_image(x, y, image, 1); }
void blend_none() { set_blend_mode(0, 0); }
void blend_alpha(int a) { set_blend_mode(1, a); }

// Only an action_hold value of exactly 1 counts, not any larger value.
bool pressed(int action) { return pad.action_hold[action] == 1; }
bool any_result_press() { return pressed(0) || pressed(1) || pressed(2) || pressed(3); }

int slot_index() {
  // A save slot out of range falls back to slot 0, so the save arrays are never indexed out of
  // bounds.
  return run.save_slot >= 0 && run.save_slot < save_slot_count ? run.save_slot : 0;
}

void mark_area_cleared(int area) {
  // Areas outside the flag table are ignored rather than written.
  if (area >= 0 && area < area_flag_count) save_data.area_cleared[slot_index()][area] = 1;
}

bool area_was_cleared(int area) {
  return area >= 0 && area < area_flag_count && save_data.area_cleared[slot_index()][area] != 0;
}

// The character whose ending plays. The save file keeps it in range; a
// stray value still picks one of the two endings.
int ending_character() { return slot_character(); }

// Characters 0 and 1 read trophy entries 1 and 2.
bool own_ending_trophy_held() { return save_data.trophies[1 + ending_character()] != 0; }

void start_map_music() {
  stop_all_bgm();
  play_sound(sounds.bgm_handles[map_music()], 3, 1);
}

void load_advice_panel() {
  // A failed load leaves the handle at -1, which is nonzero, so the load is not tried again on
  // later frames.
  if (images.advice_panel_image != 0) return;
  images.advice_panel_image = load_image(advice_panel_path);
  if (images.advice_panel_image == -1)
    report_open_failure("picture", advice_panel_path, OpenReport::only_missing);
}

int result_font(int& font) {
  // 0 marks a font not yet made; the handle is kept in the caller's field and reused on later
  // frames.
  if (font == 0) font = create_font_handle(result_font_face, 26, 1, 3);
  return font;
}

void draw_lines(int x, int y0, int step, const char (*lines)[128], int font) {
  for (int n = 0; n < advice_lines; n++)
    draw_text_with_font(x, y0 + step * n, lines[n], loop.color_white, font);
}

void draw_advice(int group, int y_panel, int y_text, int font) {
  at(286, y_panel, images.advice_panel_image);
  // The panel is drawn even for a group outside the text table; only its lines are left out.
  if (group < 0 || group >= advice_groups) return;
  draw_lines(286, y_text, 32, texts.advice_text[group], font);
}

// The banner opening from its middle: a part 4f wide while f is below half
// the width over 2, then the whole picture.
void draw_banner(int image, int width, int height, int f) {
  const int half = width / 2;
  // Example with width 630: at f = 10 the source strip starts at 315 - 20 = 295 and is 40 wide,
  // drawn from 20 left of the screen centre; from f = 158 (4 x 158 >= 630) the whole picture
  // shows.
  if (f * 4 < width) {
    draw_image_part(static_cast<int>(loop.screen_w / 2.0 - 2 * f), 100, half - 2 * f, 0, 4 * f,
                    height, image, 1);
  } else {
    at(static_cast<int>(loop.screen_w / 2.0 - half), 100, image);
  }
}

void draw_press_prompt(int f) {
  // The prompt blinks: shown for 50 frames of every 100.
  if (f % 100 < 50) at(18, 681, pick(images.stage_end_images, 17));
}

// Epilogue ----------------------------------------------------------------

void draw_epilogue(int f) {
  const int c = ending_character();
  // Fade in at 2 x f up to 238 at frame 119. Fade out: at opaque_until + 1 either character gets
  // 253 (9275 - 2 x 4511 and 6975 - 2 x 3361), then 2 less each frame.
  const int opaque_until = c == 0 ? 4510 : 3360;
  const int fade_from = c == 0 ? 9275 : 6975;
  if (f <= 119)
    blend_alpha(2 * f);
  else if (f <= opaque_until)
    blend_none();
  else
    blend_alpha(fade_from - 2 * f);
  draw_image_stretched(0, 0, loop.screen_w, loop.screen_h, pick(images.ending_images, 4), 1);

  if (c == 0) {
    draw_ending_picture_fade(150, 2900, 0);
    draw_ending_picture_fade(2450, 3820, 1);
    for (int i = 0; i <= 10; i++) draw_ending_text_fade(0, 150 + 230 * i, 370 + 230 * i, 0, i);
    for (int i = 0; i <= 3; i++)
      draw_ending_text_fade(0, 2680 + 230 * i, 2900 + 230 * i, 0, 11 + i);
    draw_ending_text_fade(1, 3830, 4280, 0, 15);
  } else {
    draw_ending_picture_fade(150, 1980, 2);
    draw_ending_picture_fade(1760, 2900, 3);
    for (int i = 0; i <= 6; i++) draw_ending_text_fade(0, 150 + 230 * i, 370 + 230 * i, 1, i);
    draw_ending_text_fade(0, 1760, 1980, 1, 7);
    draw_ending_text_fade(0, 1990, 2210, 1, 8);
    draw_ending_text_fade(0, 2220, 2440, 1, 9);
    draw_ending_text_fade(0, 2450, 2900, 1, 10);
    draw_ending_text_fade(1, 2910, 3360, 1, 11);
  }
}

void start_staff_roll() {
  results.ending_phase = ending_staff_roll;
  // The roll counts its frames from 0, separately from the epilogue.
  loop.ending_frames = 0;
  stop_all_bgm();
  play_sound(sounds.bgm_handles[bgm_staff_roll], 1, 1);
}

// Staff roll ---------------------------------------------------------------

constexpr int roll_entry_base[13] = {2240, 2480, 2720, 2960, 3200, 3440, 3680,
                                     3920, 4400, 4640, 4880, 5120, 5840};
constexpr int roll_entry_boss[13] = {4, 2, 3, 1, 7, 8, 9, 10, 11, 13, 12, 6, 14};

void draw_roll_overlay(int image, int alpha) {
  blend_alpha(alpha);
  at(0, 0, image);
  blend_none();
}

void draw_staff_roll(int f) {
  const int* ending = images.ending_images;
  // The roll itself is never faded, whatever the epilogue left in force
  // (its last pictures included: a skip can reach them straight from it).
  blend_none();
  if (f >= staff_roll_end_frame) {
    // Past the end frame, the last three pictures are held where they stood on that frame.
    at(280, 8000 - staff_roll_end_frame, ending[8]);
    at(310, 8080 - staff_roll_end_frame, ending[10]);
    at(280, 8200 - staff_roll_end_frame, ending[9]);
    return;
  }
  // Every entry scrolls up one pixel per frame: a picture placed at y = base - f reaches the top
  // of the screen when f equals its base.
  at(0, 800 - f, images.title_images[1]);
  at(0, 800 - f, images.title_images[2]);
  at(0, 800 - f, images.title_images[7]);
  at(280, 2000 - f, ending[5]);
  for (int i = 0; i < 13; i++) {
    const int b = roll_entry_base[i];
    at(100, b - f, images.area_face_images[i]);
    at(270, b + 24 - f, anim_image(3, roll_entry_boss[i], 0));
    at(360, b + 50 - f, images.area_decide_images[i + 2]);
  }
  if (f >= 6085 && f <= 6503) {
    const int alpha = f < 6144 ? 4 * (f - 6084) : f <= 6444 ? 128 : 26031 - 4 * f;
    draw_roll_overlay(anim_image(6, 3, 0), alpha);
  }
  at(270, 6584 - f, anim_image(1, 0, 0));
  at(360, 6610 - f, ending[6]);
  if (f >= 6805 && f <= 7223) {
    const int alpha = f < 6864 ? 2 * (f - 6804) : f <= 7164 ? 128 : 2 * (7228 - f);
    draw_roll_overlay(anim_image(6, 3, 1), alpha);
  }
  at(270, 7304 - f, anim_image(1, 1, 0));
  at(360, 7330 - f, ending[7]);
  at(280, 8000 - f, ending[8]);
  at(310, 8080 - f, ending[10]);
  at(280, 8200 - f, ending[9]);
}

void finish_ending() {
  // Trophies are checked before the save, so anything they set is written together with the
  // cleared game.
  check_ending_trophies();
  save_data.game_cleared[slot_index()] = 1;
  save_game();
  loop.ending_frames = 0;
  mark_area_cleared(run.area_index);
  run.checkpoint = 0;
  loop.scene = scene_logo;
  title.title_state = title_opening;
  timers.opening_frame = 0;
  area_map.map_page = map_page_map;
  stop_sound(sounds.bgm_handles[bgm_staff_roll]);
  clear_text_buffer();
  reset_run_state();  // also back to the epilogue for the next ending
}

}  // namespace

void reset_result_state() { results = ResultState{}; }

void reset_ending_phase() { results.ending_phase = ending_epilogue; }

// Rooms 13 to 20 give group 39, rooms 21 to 24 give groups 35 to 38, and room 25 gives group 40;
// any other room keeps the group stored earlier.
int area_clear_advice_group_for(int room) {
  if (room >= 13 && room <= 20) return 39;
  if (room >= 21 && room <= 24) return room + 14;
  if (room == 25) return 40;
  return results.area_clear_advice_group;
}

int pick_game_over_advice_group(int area) {
  // Areas 0 to 7 rotate through groups 0 to 9 and areas 8 to 11 through groups 10 to 19, each with
  // its own counter, so repeated game overs show different advice.
  if (area >= 0 && area <= 7) {
    int group = results.advice_cycle_early % 10;
    results.advice_cycle_early += 1;
    return group;
  }
  if (area >= 8 && area <= 11) {
    int group = 10 + results.advice_cycle_late % 10;
    results.advice_cycle_late += 1;
    return group;
  }
  if (area == 12) return 34;
  // Areas 13 to 24 map to groups 20 to 31; a negative area keeps the group stored earlier.
  if (area >= 13 && area <= 24) return area + 7;
  if (area == 25) return 33;
  if (area > 25) return 32;
  return results.game_over_advice_group;
}

// Scene 4 ---------------------------------------------------------------------

void update_area_clear() {
  if (loop.area_clear_frames <= area_clear_banner_frames || !any_result_press()) return;
  play_se(se_decide);
  // During the clear the index is 13 above the area's own number; it is brought back before the
  // area is marked cleared.
  run.area_index -= 13;
  mark_area_cleared(run.area_index);
  // The game is not saved on this path.
  if (run.area_index == 12) {
    // The ending follows; the clear is saved when it finishes.
    play_sound(sounds.bgm_handles[bgm_ending], 3, 1);
    loop.scene = scene_ending;
    loop.area_clear_frames = 0;
    return;
  }
  run.checkpoint = 0;
  loop.scene = scene_area_select;
  area_map.map_page = map_page_map;
  start_map_music();
  loop.area_clear_frames = 0;
  reset_run_state();
  save_game();
}

void draw_area_clear() {
  const int f = loop.area_clear_frames;
  const int room = run.area_index;
  const int font = result_font(results.area_clear_font);
  load_advice_panel();
  // The group is fixed on the scene's first frame, so the advice stays the same for the rest of
  // the clear.
  if (f == 1) results.area_clear_advice_group = area_clear_advice_group_for(room);

  draw_image_stretched(0, 0, loop.screen_w, loop.screen_h, pick(images.stage_end_images, 0), 0);
  draw_banner(pick(images.stage_end_images, 2), 630, 80, f);
  if (f <= area_clear_banner_frames) return;

  // Alpha rises 8 per frame, reaching 248 at frame 166; from frame 167 the portrait and text are
  // opaque.
  if (f < 167) blend_alpha(8 * f - 1080);
  at(static_cast<int>((loop.screen_w - 770) / 2.0), static_cast<int>(loop.screen_h / 2.0 + 50),
     images.talk_portraits[0]);
  // For rooms 13 to 20, the reward panel shows only while the area is not yet marked;
  // update_area_clear marks it only when the scene ends.
  if (room >= 13 && room <= 20 && !area_was_cleared(room - 13)) {
    at(296, 290, images.slot_menu_images[room - 3]);
    at(410, 303, images.slot_menu_images[36]);
    at(286, 435, images.slot_menu_images[room + 5]);
    for (int n = 0; n < 16; n++)
      draw_text_with_font(286, 495 + 30 * n, texts.slot_menu_text[room - 13][n / 8][n % 8],
                          loop.color_white, font);
  } else {
    draw_advice(results.area_clear_advice_group, 440, 500, font);
  }
  blend_none();
  draw_press_prompt(f);
}

// Scene 5 ---------------------------------------------------------------------

void update_ending() {
  if (!pressed(1)) return;
  const int f = loop.ending_frames;
  // Only action 1 counts here. Once the roll has passed its end frame, a press leaves the ending;
  // earlier skips need the ending's own trophy.
  if (results.ending_phase == ending_staff_roll && f > staff_roll_end_frame) {
    finish_ending();
  } else if (results.ending_phase == ending_epilogue && own_ending_trophy_held()) {
    start_staff_roll();
  } else if (results.ending_phase == ending_staff_roll && f < staff_roll_end_frame &&
             own_ending_trophy_held()) {
    loop.ending_frames = staff_roll_end_frame;
  }
  // Otherwise a first viewing runs on: it can be neither skipped nor cut short.
}

void draw_ending() {
  const int f = loop.ending_frames;
  if (results.ending_phase == ending_epilogue) {
    draw_epilogue(f);
    // The switch to the roll happens from within the draw, so the roll's first drawn frame is the
    // next one, counted from 0.
    if (f >= epilogue_end_frame[ending_character()]) start_staff_roll();
  } else {
    draw_staff_roll(f);
  }
}

// Scene 6 ---------------------------------------------------------------------

void update_game_over() {
  const int f = loop.game_over_frames;
  // Chosen before the input, so a press on the first frame (which skips the
  // banner) still shows this game over's advice and turns the rotation.
  if (f == 1) results.game_over_advice_group = pick_game_over_advice_group(run.area_index);
  if (!any_result_press()) return;
  if (f < game_over_banner_frames) {
    // The draw of this same frame still shows the banner. On the next frame the counter equals
    // game_over_banner_frames, where a press does nothing; the advice shows from the frame after
    // that.
    loop.game_over_frames = game_over_banner_frames - 1;
    play_se(se_decide);
  } else if (f > game_over_banner_frames) {
    loop.scene = scene_area_select;
    area_map.map_page = map_page_map;
    // Indices from 13 up are brought back to the area's own number, as after an area clear.
    if (run.area_index >= 13) run.area_index -= 13;
    play_se(se_decide);
    start_map_music();
    loop.game_over_frames = 0;
    reset_run_state();
    save_game();
  }
}

void draw_game_over() {
  const int f = loop.game_over_frames;
  const int font = result_font(results.game_over_font);
  load_advice_panel();

  draw_image_stretched(0, 0, loop.screen_w, loop.screen_h, pick(images.stage_end_images, 1), 0);
  draw_banner(pick(images.stage_end_images, 3), 538, 83, f);
  if (f <= game_over_banner_frames) return;

  // Same fade as the area clear: alpha 248 at frame 166, opaque from 167.
  if (f < 167) blend_alpha(8 * f - 1080);
  at(static_cast<int>((loop.screen_w - 770) / 2.0), static_cast<int>(loop.screen_h / 2.0),
     images.talk_portraits[0]);
  draw_advice(results.game_over_advice_group, 386, 441, font);
  blend_none();
  draw_press_prompt(f);
}
