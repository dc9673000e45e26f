/*
 * Drives the game from start-up to shut-down: game_main checks the working directory for assets,
 * runs game_startup, then calls game_frame after each message pump until it returns false. Each
 * frame clears the screen, runs the scene chosen by loop.scene, updates the trophy popup, counts
 * the frame, reads the pad and presents, then sleeps out the rest of the 16 ms period. Scenes
 * change only by writing loop.scene. reset_game_state puts every global back to its first value.
 */
#include "shell/main_loop.h"

#include <cmath>

#include "archive/routing.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/timing.h"
#include "platform/window.h"
#include "shell/anim_tables.h"
#include "shell/area_map.h"
#include "shell/catalogue_tables.h"
#include "shell/csv_reader.h"
#include "shell/image_catalogue.h"
#include "shell/loading.h"
#include "shell/pad_input.h"
#include "shell/placement_tables.h"
#include "shell/results.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"
#include "shell/title.h"
#include "shell/trophies.h"
#include "shell/text_tables.h"
#include "stage/stage.h"

LoopState loop;

void init_colours() {
  loop.color_white = make_colour(255, 255, 255);
  loop.color_black = make_colour(0, 0, 0);
  loop.color_red = make_colour(255, 5, 5);
  loop.color_green = make_colour(5, 255, 5);
  loop.color_blue = make_colour(5, 5, 255);
  loop.color_orange = make_colour(200, 128, 5);
  loop.color_yellow = make_colour(255, 255, 5);
}

void stop_all_bgm() {
  for (int i = 0; i < 32; i++) stop_sound(sounds.bgm_handles[i]);
}

// Example: last_tick 90, now 100 gives elapsed 10 and a wait of 6. Last_tick 0xFFFFFFF0 and now 5
// give elapsed 21 and a wait of 0.
int frame_wait_ms(uint32_t now, uint32_t last_tick) {
  // Unsigned difference: correct across the clock's wrap.
  uint32_t elapsed = now - last_tick;
  if (elapsed >= static_cast<uint32_t>(frame_period_ms)) return 0;
  return frame_period_ms - static_cast<int>(elapsed);
}

int game_startup() {
  int answer = ask_yes_no("ウインドウサイズ選択",
                          "1280x720で起動しますか？（「いいえ」を選択すると800x450で起動します）");
  // Yes (1) keeps the full window and no (0) gives 0.625 of it, 800x450. Any other answer leaves
  // 0.0. The drawing screen stays 1280x720 in every case; only the window is scaled.
  loop.window_scale = answer == 1 ? 1.0 : answer == 0 ? 0.625 : 0.0;
  loop.screen_w = 1280;
  loop.screen_h = 720;
  set_archive_extension(asset_archive_extension);
  set_archive_key(archive_key_setting());
  load_game();
  if (save_data.window_mode == 1) set_window_mode(1);
  set_log_file_enabled(0);
  set_window_title("Korrindal -Brasswyrm- 1.0 (必ず最新版パッチを当ててください）");
  set_window_icon(101);
  set_run_while_inactive(1);
  set_draw_filter(1);
  set_window_scale(loop.window_scale, -1.0);
  set_screen_mode(loop.screen_w, loop.screen_h, 32, 60);
  if (platform_init() == -1) return -1;
  if (set_draw_target(-2) != 0) return -1;
  set_font_thickness(9);
  set_font_size(20);
  // The run state is reset before load_all_data, which also makes the colours through
  // init_colours.
  reset_run_state();
  load_all_data();
  return 0;
}

void draw_stage_background() {
  if (run.boss_area_reached != 1) return;
  int area = run.area_index;
  // Opaque, whatever the previous frame left in force.
  if ((area >= 0 && area <= 11) || (area >= 13 && area <= 24)) set_blend_mode(0, 0);
  if (area >= 0 && area <= 11) {
    // The remainder keeps the sign of the distance. The scroll goes on adding
    // the player's speed at an area's end, past any int: the remainder is
    // taken before the distance becomes one.
    const double d = stage.scroll_x - player_centre_x();
    // fmod keeps r within (-8000, 8000), so the casts below stay in int range. A non-finite
    // distance draws the background at rest.
    const int r = std::isfinite(d) ? static_cast<int>(std::fmod(d, 8000.0)) : 0;
    // The two copies sit 1600 apart and move at a fifth of the distance. For r = 1000, x1 = -200
    // and x2 = 1400.
    int x1 = static_cast<int>(r * -0.2);
    int x2 = 1600 - static_cast<int>(r * 0.2);
    draw_image(x1, 0, images.area_backgrounds[area], 0);
    draw_image(x2, 0, images.area_backgrounds[area], 0);
  } else if (area >= 13 && area <= 24) {
    // Areas 13 to 24 show background area-13 fixed at the origin. Area 12, and any area outside
    // these ranges, draws no background.
    draw_image(0, 0, images.area_backgrounds[area - 13], 0);
  }
}

void run_stage_scene() {
  draw_stage_background();
  if (stage.paused == 1) {
    update_pause_menu();
  } else if (stage.weapon_menu_open == 1) {
    update_weapon_menu();
  } else {
    update_player_control();
    update_stage_frame();
    loop.stage_frame += 1;
  }
  draw_stage();
}

namespace {

void run_scene() {
  switch (loop.scene) {
    case scene_logo:
      update_logo_scene();
      break;
    case scene_title:
      update_title_timers();
      update_title();
      draw_title();
      break;
    case scene_area_select:
      update_area_select_timers();
      // While the cooldown runs, the map takes no input but is still drawn.
      if (area_map.map_cooldown > 0)
        area_map.map_cooldown -= 1;
      else
        update_area_select();
      draw_area_select();
      break;
    case scene_stage:
      run_stage_scene();
      break;
    case scene_area_clear:
      loop.area_clear_frames += 1;
      update_area_clear();
      draw_area_clear();
      break;
    case scene_ending:
      loop.ending_frames += 1;
      update_ending();
      draw_ending();
      break;
    case scene_game_over:
      // The music starts only while the counter is still 0, so it plays once on entering the
      // scene.
      if (loop.game_over_frames == 0) play_sound(sounds.bgm_handles[18], 1, 1);
      loop.game_over_frames += 1;
      update_game_over();
      draw_game_over();
      break;
    default:
      break;
  }
}

}  // namespace

bool game_frame() {
  if (clear_screen() != 0) return false;
  if (loop.quit_requested != 0) return false;
  run_scene();
  update_trophy_popup();
  loop.frame_counter += 1;
  // The pad is read after the scene ran, so each scene acts on the hold counters of the previous
  // frame.
  read_pad_input();
  present_screen();
  int wait = frame_wait_ms(now_ms(), loop.last_tick);
  if (wait > 0) sleep_ms(wait);
  // The tick is taken after the sleep, so the next wait is measured from the end of this frame.
  loop.last_tick = now_ms();
  return true;
}

int game_main() {
  // The game reads every file from its working directory: started elsewhere
  // than in an asset tree, it says so before a long list of unreadable files.
  check_working_directory_tree();
  if (game_startup() != 0) return -1;
  while (process_messages() == 0) {
    if (!game_frame()) break;
  }
  platform_end();
  return 0;
}

void reset_game_state() {
  loop = LoopState{};
  reset_pad_state();
  run = RunState{};
  timers = SceneTimers{};
  sounds = SoundCatalogue{};
  images = ImageCatalogue{};
  area_map = AreaMapState{};
  reset_stage_state();
  save_data = SaveData{};
  trophy_state = TrophyState{};
  reset_anim_tables();
  reset_catalogue_tables();
  reset_placement_tables();
  reset_text_tables();
  csv_forget_named_files();
  reset_logo_state();
  reset_title_state();
  reset_title_draw_state();
  reset_result_state();
}
