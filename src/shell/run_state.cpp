/*
 * Holds the state of one run of play and the timers of the title and area-map scenes, and advances
 * them once per frame. reset_run_state clears the per-run values, works out the unlock tier from
 * the save slot's cleared areas and lays out the map nodes for the current screen size.
 * enter_area_select switches to the map scene, starts its music and sets up the slot's catalogue.
 * The per-frame timer updates start the area picked on the map 250 frames after the pick, and move
 * the title between its opening, its menu and the logo scene.
 */
#include "shell/run_state.h"

#include "platform/sound.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/area_map.h"
#include "shell/main_loop.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/scenes.h"
#include "shell/title.h"
#include "stage/area_setup.h"
#include "stage/stage.h"

RunState run;
SceneTimers timers;

namespace {

// The music of the area map: 20 once areas 0 to 7 are all cleared, else 25.
bool early_areas_cleared() {
  for (int a = 0; a < 8; a++)
    if (save_data.area_cleared[run.save_slot][a] == 0) return false;
  return true;
}

void set_map_nodes() {
  // Node x positions are offsets from the screen's centre, and y positions are taken from the top
  // or the bottom edge; on a screen 1280 wide, d is 640 and node 0 sits at x 68.
  double d = loop.screen_w * 0.5;
  double h = loop.screen_h;
  const MapNode nodes[15] = {
      {d - 572, 24},        {d - 322, 24},        {d + 178, 24},      {d + 428, 24},
      {d - 572, h - 168},   {d - 322, h - 168},   {d + 178, h - 168}, {d + 428, h - 168},
      {d - 572, 196.8},     {d + 428, 196.8},     {d - 572, h - 340.8}, {d + 428, h - 340.8},
      {0.0, 0.0},           {d - 72, 24},         {d - 72, h - 168},
  };
  for (int i = 0; i < 15; i++) {
    if (i == 12) continue;  // node 12 has no place of its own
    run.map_nodes[i] = nodes[i];
  }
}

}  // namespace

int map_music() { return early_areas_cleared() ? 20 : 25; }

void reset_run_state() {
  set_font_size(20);
  run.carry_over = 0;
  run.checkpoint = 0;
  run.goal_spawned = 0;
  timers.title_idle_frames = 0;
  timers.menu_cursor = 0;
  reset_ending_phase();
  run.pick_time = 0;
  run.area_picked = 0;
  // Only the refight flags 27 to 34 are cleared.
  for (int a = 27; a <= 34; a++) run.refight_cleared[a] = 0;

  if (!early_areas_cleared()) {
    run.unlock_tier = 0;
  } else {
    // The tier is 1 plus the number of cleared areas counted upward from 8, stopping at the first
    // one not cleared: with areas 8 and 9 cleared but not 10, the tier is 3.
    int tier = 1;
    for (int a = 8; a <= 11 && save_data.area_cleared[run.save_slot][a] != 0; a++) tier++;
    run.unlock_tier = tier;
    // Once area 8 is cleared, the cursor starts on node 14.
    if (save_data.area_cleared[run.save_slot][8] != 0) run.map_cursor = 14;
  }
  set_map_nodes();
}

int slot_character() {
  const int s = run.save_slot >= 0 && run.save_slot < save_slot_count ? run.save_slot : 0;
  return save_data.slots[s].character == 1 ? 1 : 0;
}

void enter_area_select() {
  loop.scene = scene_area_select;
  area_map.map_page = 0;
  set_run_while_inactive(0);
  stop_all_bgm();
  play_sound(sounds.bgm_handles[map_music()], 3, 1);
  set_up_slot_catalogue();
}

void set_up_slot_catalogue() {
  reseed_slot_table(save_data.slots[run.save_slot].character);
  apply_treasures();
}

void update_area_select_timers() {
  switch (area_map.map_page) {
    case 0:
      timers.map_frame += 1;
      // The pick has its own flag: a pick on the map's very first frame has
      // pick_time 0 and must still start the area.
      if (run.area_picked && timers.map_frame - run.pick_time > 250) {
        clear_text_buffer();
        // Node 14 starts area tier + 7, so tier 3 gives area 10; with tier 0 the area index keeps
        // its previous value.
        if (run.map_cursor != 14)
          run.area_index = run.map_cursor;
        else if (run.unlock_tier != 0)
          run.area_index = run.unlock_tier + 7;
        run.area_picked = 0;
        start_area();
      }
      break;
    case 1:
    case 3:
      timers.map_frame += 1;
      break;
    case 2:
      timers.character_page_frames += 1;
      // The intro counts down once per frame, and on reaching zero it returns to map page 0 with
      // music 25.
      if (timers.new_game_intro != 0) {
        timers.new_game_intro -= 1;
        if (timers.new_game_intro == 0) {
          play_sound(sounds.bgm_handles[25], 3, 1);
          area_map.map_page = 0;
          clear_text_buffer();
        }
      }
      break;
    default:
      break;
  }
}

void update_title_timers() {
  switch (title.title_state) {
    case 0:
      // At opening frame 5933 the title moves on to its menu state.
      if (timers.opening_frame == 5933) {
        title.title_state = 1;
        stop_all_bgm();
        play_sound(sounds.bgm_handles[2], 3, 1);
        timers.menu_cursor = 1;
      }
      timers.opening_frame += 1;
      break;
    case 1:
      // After 3000 idle frames on the menu, play goes back to the logo scene with both counters
      // reset.
      if (timers.title_idle_frames != 0 && timers.title_idle_frames >= 3000) {
        loop.scene = scene_logo;
        title.title_state = 0;
        timers.title_idle_frames = 0;
        timers.opening_frame = 0;
        stop_all_bgm();
      }
      timers.title_idle_frames += 1;
      break;
    case 2:
    case 3:
      timers.title_idle_frames += 1;
      break;
    case 5:
      // The cursor wraps, so it always stays within 0 to 10.
      if (timers.menu_cursor < 0) timers.menu_cursor = 10;
      if (timers.menu_cursor > 10) timers.menu_cursor = 0;
      break;
    default:
      break;
  }
}

int skill_level(int k) {
  if (k < 0 || k >= skill_level_count) return 0;
  if (run.save_slot < 0 || run.save_slot >= save_slot_count) return 0;
  int v = save_data.slots[run.save_slot].skill_levels[k];
  return v < 0 ? 0 : (v > 3 ? 3 : v);
}
