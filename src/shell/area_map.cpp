// Area map, skill shop and character choice: the input of scene 2.
#include "shell/area_map.h"

#include <cstring>

#include "platform/sound.h"
#include "platform/window.h"
#include "shell/catalogue_tables.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/title.h"
#include "shell/trophies.h"

// The one scene-2 state that the input below and the drawing both use. The input sets the page,
// the cursors and the text buffer, and the drawing reads them and also keeps its fonts and blink
// flag here.
AreaMapState area_map;

namespace {

// The same direction numbers that map_move_target and map_move_sounds switch on.
enum Direction { dir_up = 0, dir_down = 1, dir_left = 2, dir_right = 3 };

constexpr int se_decide = 2;
constexpr int se_back = 5;
constexpr int se_cursor = 9;
constexpr int se_purchase = 16;
constexpr int se_refused = 18;
constexpr int bgm_title = 2;
constexpr int bgm_area_picked = 21;

// A hold count of exactly 1 is the first frame of a press, so keeping a button down acts once and
// counts of 2 and up are ignored.
bool pressed(int hold) { return hold == 1; }

SaveSlot& slot() { return save_data.slots[run.save_slot]; }

// The slot's character as an option of the meter catalogue: a damaged save
// may hold anything there.
int character_option(int character) { return character == 1 ? 1 : 0; }

void update_map_move(int direction) {
  int node = run.map_cursor;
  // A press that map_move_sounds rejects is dropped whole: no sound, no text reset and no move.
  if (!map_move_sounds(node, direction)) return;
  play_se(se_cursor);
  // Clearing before the move restarts the typewriter info box for the node the cursor lands on.
  clear_text_buffer();
  // The target can depend on the tier: down from node 0 reaches node 8 from tier 2 up and node 4
  // below it.
  run.map_cursor = map_move_target(node, direction, run.unlock_tier);
}

// Node 13 opens the shop, node 14 at tier 0 opens the manual, and every other node picks an area
// and starts the stage-start transition.
void decide_on_map() {
  int node = run.map_cursor;
  int boss = map_node_boss_kind(node, run.unlock_tier);
  // A kind of -1 (nodes 12 and 13, and node 14 at tier 0) leaves the previous preview in place.
  if (boss >= 0) area_map.boss_preview_kind = boss;
  if (node == 13) {
    area_map.map_page = map_page_shop;
    area_map.map_cooldown = 10;
    // Resetting map_frame restarts the page's opening: draw_blue_backdrop slides in over frames 0
    // to 2 and the shop shows its contents only from frame 7.
    timers.map_frame = 0;
  } else if (node == 14 && run.unlock_tier == 0) {
    area_map.map_page = map_page_manual;
    timers.map_frame = 0;
  } else {
    // The pick is kept by its own flag: map_frame may well be 0 here.
    run.pick_time = timers.map_frame;
    run.area_picked = 1;
    stop_all_bgm();
    play_sound(sounds.bgm_handles[bgm_area_picked], 1, 1);
  }
  // The decide sound plays on all three branches.
  play_se(se_decide);
}

// Buys the next level of the skill under the shop cursor, priced at images.skill_prices[k][level].
void decide_in_shop() {
  int k = area_map.shop_cursor;
  if (k < 0 || k >= skill_count) return;
  SaveSlot& s = slot();
  int level = s.skill_levels[k];
  // The level comes from the save file: only 0..2 have a price to pay.
  bool can_buy = level >= 0 && level < 3 && skill_is_open(k) &&
                 s.trace_balance >= images.skill_prices[k][level];
  if (!can_buy) {
    play_se(se_refused);
    return;
  }
  // With a balance of 500 and a level-1 price of 300, the balance becomes 200 and the level
  // becomes 2.
  s.trace_balance -= images.skill_prices[k][level];
  s.skill_levels[k] = level + 1;
  // The save is written after each purchase, before the sound and the trophy check.
  save_game();
  play_se(se_purchase);
  // Only the purchase that reaches level 3 runs the trophy check.
  if (s.skill_levels[k] == 3) check_skill_trophy();
}

void start_new_game() {
  // The reset comes first, so the character written next is not wiped by it.
  reset_save_slot();
  // While this 120-frame timer is nonzero, update_area_select takes no input and
  // draw_character_page plays the intro fade.
  timers.new_game_intro = 120;
  // Any value other than 1 becomes character 0.
  int character = character_option(area_map.chosen_character);
  slot().character = character;
  stop_all_bgm();
  play_se(se_purchase);
  reseed_slot_table(character);
  int s = run.save_slot;
  // Only a slot_used value of 0 is changed; any other nonzero value is kept.
  if (save_data.slot_used[s] == 0) save_data.slot_used[s] = 1;
  save_data.game_cleared[s] = 0;
  save_data.play_frames[s] = 0;
  save_game();
}

// From the shop or the manual, back returns to the map with a cooldown. From the map or the
// character page, it leaves for the title's main menu.
void go_back() {
  int page = area_map.map_page;
  if (page == map_page_shop || page == map_page_manual) {
    play_se(se_back);
    area_map.map_page = map_page_map;
    area_map.map_cooldown = 10;
    timers.map_frame = 0;
    return;
  }
  clear_text_buffer();
  play_se(se_back);
  timers.title_idle_frames = 0;
  // Resetting the highlight means the next visit to the character page starts on character 0.
  area_map.chosen_character = 0;
  // Only leaving from the map restarts the title music; leaving from the character page keeps the
  // music already playing.
  if (page == map_page_map) {
    stop_all_bgm();
    play_sound(sounds.bgm_handles[bgm_title], 3, 1);
  }
  loop.scene = scene_title;
  title.title_state = title_main_menu;
}

// Unlocks the first locked level of first..last of one option.
void unlock_first_locked(int segment, int option, int first, int last) {
  // Levels are scanned in order, so repeated calls unlock them one at a time. Once first..last are
  // all unlocked, a call changes nothing.
  for (int level = first; level <= last; level++) {
    SlotEntry& e = catalogue.slot_table[segment][option][level];
    if (e.unlocked == 0) {
      e.unlocked = 1;
      return;
    }
  }
}

}  // namespace

// Nodes 8 to 11 join the map as the tier rises and relink the rows around them. For example, up
// from node 4 reaches 10 at tier 4 and above, 8 at tiers 2 and 3, and 0 otherwise. Node 12 has no
// case, so it never moves.
int map_move_target(int node, int direction, int tier) {
  switch (direction) {
    case dir_up:
      switch (node) {
        case 4: return tier >= 4 ? 10 : tier >= 2 ? 8 : 0;
        case 5: return 1;
        case 6: return 2;
        case 7: return tier >= 5 ? 11 : tier >= 3 ? 9 : 3;
        case 8: return 0;
        case 9: return 3;
        case 10: return 8;
        case 11: return 9;
        case 14: return 13;
        default: return node;
      }
    case dir_down:
      switch (node) {
        case 0: return tier >= 2 ? 8 : 4;
        case 1: return 5;
        case 2: return 6;
        case 3: return tier >= 3 ? 9 : 7;
        case 8: return tier >= 4 ? 10 : 4;
        case 9: return tier >= 5 ? 11 : 7;
        case 10: return 4;
        case 11: return 7;
        case 13: return 14;
        default: return node;
      }
    case dir_left:
      switch (node) {
        case 1: return 0;
        case 2: return 13;
        case 3: return 2;
        case 5: return 4;
        case 6: return 14;
        case 7: return 6;
        case 9: return 8;
        case 11: return 10;
        case 13: return 1;
        case 14: return 5;
        default: return node;
      }
    case dir_right:
      switch (node) {
        case 0: return 1;
        case 1: return 13;
        case 2: return 3;
        case 4: return 5;
        case 5: return 14;
        case 6: return 7;
        case 8: return tier >= 3 ? 9 : node;
        case 10: return tier >= 5 ? 11 : node;
        case 13: return 2;
        case 14: return 6;
        default: return node;
      }
    default:
      return node;
  }
}

// Up is refused on nodes 0 to 3 and down on nodes 4 to 7. Left is refused on nodes 0, 4, 8 and 10,
// and right on nodes 3, 7, 9 and 11.
bool map_move_sounds(int node, int direction) {
  switch (direction) {
    case dir_up: return node >= 4 && node <= 14;
    case dir_down: return (node >= 0 && node <= 3) || (node >= 8 && node <= 14);
    case dir_left: return node != 0 && node != 4 && node != 8 && node != 10;
    case dir_right: return node != 3 && node != 7 && node != 9 && node != 11;
    default: return false;
  }
}

int map_node_area(int node, int tier) {
  if (node >= 0 && node <= 12) return node;
  // At tier 3, node 14 picks area 10.
  if (node == 14 && tier > 0) return tier + 7;
  return -1;
}

int map_node_boss_kind(int node, int tier) {
  static const int kinds[12] = {4, 2, 3, 1, 7, 8, 9, 10, 11, 13, 12, 5};
  static const int late_kinds[6] = {-1, 11, 13, 12, 5, 14};
  // Only nodes 0 to 11 read the table, which has 12 entries; late_kinds[0] is never read because
  // tier starts at 1 here.
  if (node >= 0 && node <= 11) return kinds[node];
  if (node == 14 && tier >= 1 && tier <= 5) return late_kinds[tier];
  return -1;
}

bool skill_is_open(int k) {
  // Skills 8 to 11 are always open. Skills 0 to 7 open once the area with the same number is
  // cleared on the slot. Any other number is closed.
  if (k >= 8 && k <= 11) return true;
  if (k < 0 || k > 7) return false;
  return save_data.area_cleared[run.save_slot][k] != 0;
}

void clear_text_buffer() {
  // Blanks rather than zeros: draw_text_line copies all 256 bytes and adds its own terminator, so
  // a cleared line draws as spaces.
  memset(area_map.text_buffer, ' ', sizeof area_map.text_buffer);
  for (int& p : area_map.typewriter_pos) p = 0;
}

void reseed_slot_table(int character) {
  int option = character_option(character);
  // Clears the level-0 equipped flag and all eight unlocked flags for segments 0 to 7 and options
  // 0 to 7, then grants the starting set. Segment 5 stays empty until its treasure is applied.
  for (int segment = 0; segment < 8; segment++) {
    for (int o = 0; o < 8; o++) {
      catalogue.slot_table[segment][o][0].equipped = 0;
      for (int level = 0; level < 8; level++) catalogue.slot_table[segment][o][level].unlocked = 0;
    }
  }
  catalogue.slot_table[0][0][0].equipped = 1;
  catalogue.slot_table[1][option][0].equipped = 1;
  for (int segment = 2; segment <= 4; segment++) catalogue.slot_table[segment][0][0].equipped = 1;
  catalogue.slot_table[0][0][0].unlocked = 1;
  catalogue.slot_table[0][0][1].unlocked = 1;
  catalogue.slot_table[1][option][0].unlocked = 1;
  for (int segment = 2; segment <= 4; segment++) catalogue.slot_table[segment][0][0].unlocked = 1;
}

int treasure_segment(int treasure) {
  static constexpr int segments[16] = {0, 2, 1, 4, 5, 1, 5, 3, 0, 3, 2, 0, 3, 0, 2, 4};
  // A number outside 0 to 15 gives -1, which apply_treasure ignores.
  if (treasure < 0 || treasure >= 16) return -1;
  return segments[treasure];
}

void apply_treasure(int treasure) {
  switch (treasure_segment(treasure)) {
    case 0:
      unlock_first_locked(0, 0, 1, 6);
      break;
    case 1:
      // Segment 1 follows the slot's character, as in reseed_slot_table.
      unlock_first_locked(1, character_option(slot().character), 1, 4);
      break;
    case 2:
    case 3:
    case 4:
      unlock_first_locked(treasure_segment(treasure), 0, 1, 4);
      break;
    case 5: {
      SlotEntry& base = catalogue.slot_table[5][0][0];
      // The first segment-5 treasure equips and unlocks level 0, and any later one unlocks level
      // 1.
      if (base.equipped == 0) {
        base.equipped = 1;
        base.unlocked = 1;
      } else {
        catalogue.slot_table[5][0][1].unlocked = 1;
      }
      break;
    }
    default:
      break;
  }
}

void apply_treasures() {
  // Only a flag of exactly 1 counts. Each call unlocks further levels, so running this twice
  // without a reseed in between grants more than the treasures found.
  for (int t = 0; t < 16; t++)
    if (save_data.treasure_found[run.save_slot][t] == 1) apply_treasure(t);
}

void enter_character_page() {
  loop.scene = scene_area_select;
  area_map.map_page = map_page_character;
  set_run_while_inactive(0);
}

void update_area_select() {
  // No input runs during the area-pick transition or the new-game intro.
  if (run.area_picked != 0 || timers.new_game_intro != 0) return;
  const int* hold = pad.pad_hold;
  // The page is read once, so every branch below acts on the page the frame started on, even after
  // decide changes it.
  int page = area_map.map_page;
  // The 12 skills sit in 4 columns and 3 rows. From skill 6, up gives 2, down gives 10, left gives
  // 5 and right gives 7, and moves never leave the row or the grid.
  int& cursor = area_map.shop_cursor;

  // Up
  if (page == map_page_map && pressed(hold[pad_up])) {
    update_map_move(dir_up);
  } else if (page == map_page_shop && pressed(hold[pad_up]) && cursor >= 4) {
    cursor -= 4;
    play_se(se_cursor);
  }
  // Down
  if (page == map_page_map && pressed(hold[pad_down])) {
    update_map_move(dir_down);
  } else if (page == map_page_shop && pressed(hold[pad_down]) && cursor < 8) {
    cursor += 4;
    play_se(se_cursor);
  }
  // Left
  if (page == map_page_map && pressed(hold[pad_left])) {
    update_map_move(dir_left);
  } else if (page == map_page_shop && pressed(hold[pad_left]) && cursor % 4 != 0) {
    cursor -= 1;
    play_se(se_cursor);
  } else if (page == map_page_character && hold[pad_left] != 0 && area_map.chosen_character == 1) {
    area_map.chosen_character = 0;
    play_se(se_cursor);
    // Resetting this counter restarts the lift of the newly highlighted sprite.
    timers.character_page_frames = 0;
    clear_text_buffer();
  } else if (page == map_page_manual && pressed(hold[pad_left]) && area_map.manual_page > 0) {
    area_map.manual_page -= 1;
    play_se(se_cursor);
  }
  // Right
  if (page == map_page_map && pressed(hold[pad_right])) {
    update_map_move(dir_right);
  } else if (page == map_page_shop && pressed(hold[pad_right]) && cursor % 4 != 3) {
    cursor += 1;
    play_se(se_cursor);
  } else if (page == map_page_character && hold[pad_right] != 0 && area_map.chosen_character == 0) {
    area_map.chosen_character = 1;
    play_se(se_cursor);
    timers.character_page_frames = 0;
    clear_text_buffer();
  } else if (page == map_page_manual && pressed(hold[pad_right]) && area_map.manual_page < 6) {
    area_map.manual_page += 1;
    play_se(se_cursor);
  }

  // Decide
  if (pressed(pad.action_hold[1])) {
    switch (page) {
      case map_page_map: decide_on_map(); break;
      case map_page_shop: decide_in_shop(); break;
      case map_page_character: start_new_game(); break;
      default: break;
    }
  }
  // Back, on the page as the decide left it.
  if (pressed(pad.action_hold[2])) go_back();
  // The late-area tier step, on the map only. Node 14 stands for another
  // area after it, so its boss data box starts again.
  if (area_map.map_page == map_page_map && pressed(pad.action_hold[5])) {
    // The tier cycles 0, 1, ... 5 and then back to 0.
    run.unlock_tier = run.unlock_tier >= 5 ? 0 : run.unlock_tier + 1;
    if (run.map_cursor == 14) clear_text_buffer();
  }
}
