// Area set-up: builds the current area from nothing, for a first start, a
// restart after a death and a door into a room alike.
#include "stage/area_setup.h"

#include "platform/sound.h"
#include "platform/text.h"
#include "platform/timing.h"
#include "shell/catalogue_tables.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "stage/menus.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"
#include "stage/stage_frame.h"

AreaState area;

const int respawn_y[3][14] = {
    {288, 480, 548, 512, 480, 480, 512, 342, 160, 320, 448, 128, 512, 512},
    {288, 320, 512, 320, 352, 480, 480, 512, 414, 352, 512, 480, 512, 512},
    {288, 320, 512, 320, 352, 480, 480, 512, 414, 352, 512, 192, 512, 512},
};

namespace {

constexpr int no_value = -1;

// One scrolling area: the scroll start by checkpoint (no_value leaves
// scroll_x as it is), the scroll limits, the boss gate, the goal door and the
// area's own music (no_value: not set, the previous area's value stays).
struct ScrollingArea {
  int scroll_start[3];
  int limit_right, limit_left, boss_gate_x, goal_x, goal_y, bgm;
};

const ScrollingArea scrolling_areas[13] = {
    {{753, 12351, no_value}, 23488, 750, 6616, 24576, 192, 3},
    {{549, 12703, no_value}, 22463, 552, 7488, 23520, 192, 4},
    {{767, 12431, no_value}, 22970, 750, 7136, 24000, 160, 5},
    {{767, 12911, no_value}, 23418, 750, 7392, 24320, 544, 6},
    {{767, 11967, no_value}, 23674, 750, 6400, 24672, 256, 7},
    {{767, 11487, no_value}, 22874, 750, 5952, 23872, 96, 8},
    {{767, 11935, no_value}, 23232, 750, 6464, 24352, 256, 9},
    {{767, 11871, no_value}, 23416, 750, 5726, 24512, 288, 10},
    {{767, 11839, no_value}, 24428, 750, 5696, 25408, 224, 11},
    {{767, 11903, no_value}, 22272, 750, 5728, 23264, 288, 12},
    {{767, 13247, no_value}, 24090, 750, 6688, 24800, 192, 13},
    {{767, 11295, 20223}, 28986, 750, 5817, 30112, 128, 14},
    {{767, no_value, no_value}, 3040, 750, no_value, 4192, 576, no_value},
};

// The boss of each boss room 13..25 (re-fight room 27 + k uses the row of
// room 13 + k): kind, variant, distance of its x from the right screen edge.
struct RoomBoss {
  int kind, variant, from_right;
};
const RoomBoss room_bosses[13] = {
    {4, 4, 240}, {2, 4, 240}, {3, 4, 240}, {1, 4, 240}, {7, 4, 240},  {8, 4, 240},  {9, 0, 240},
    {10, 0, 240}, {11, 0, 240}, {13, 0, 260}, {12, 0, 240}, {6, 0, 240}, {14, 0, 240},
};

struct HubPiece {
  int slot;
  float x, y;
};
const HubPiece hub_springs[4] = {{21, 386, 256}, {22, 386, 448}, {23, 834, 256}, {24, 834, 448}};
// Door d (1..8) leads to re-fight room 26 + d.
const HubPiece hub_doors[8] = {{25, 192, 128}, {26, 192, 320}, {27, 192, 512}, {28, 640, 128},
                               {29, 640, 512}, {30, 1088, 128}, {31, 1088, 320}, {32, 1088, 512}};

constexpr int effect_trace_pickup = 11;
constexpr int effect_door_marker = 12;
constexpr int effect_start_marker = 48;
constexpr int effect_lock_cursor = 120;
constexpr int enemy_spring = 70;

const SaveSlot& slot_data() { return save_data.slots[run.save_slot]; }


void reset_area_flags() {
  player.weapon_cursor = 4;
  play.keys = 0;
  loop.stage_frame = 0;
  menus.pause_cursor = 0;
  play.death_timer = 0;
  play.death_flag = 0;
  play.boss_dead_timer = 0;
  play.boss_dead = 0;
  play.curtain_gone = 0;
  run.goal_spawned = 0;
  // The gate curtain's slot belongs to the old area; the block drawing would
  // otherwise compare against whatever object lands there now.
  run.boss_gate_slot = 0;
  // The collision window of the old area's last drawn frame means nothing
  // here: the first scans run from block 0.
  play.block_window_set = 0;
  play.block_window_first = 0;
  play.block_window_last = 0;
  area.final_form_placed = 0;
  clear_screen_log();
}

void reset_per_slot_tables() {
  for (int s = 0; s < object_count; ++s) {
    play.chain_timer[s] = 0;
    play.chain_launched[s] = 0;
    for (int k = 0; k < 3; ++k) {
      play.chain_triangle_x[s][k] = 0;
      play.chain_triangle_y[s][k] = 0;
    }
  }
}

void reset_layout_rows() {
  for (EnemyPlacement& e : placements.enemy_placements) {
    e.x = e.y = e.kind = e.spawn_state = e.dir = e.group = e.respawn = 0;
  }
  int count = placements.block_count;
  if (count > block_table_size) count = block_table_size;
  for (int i = 0; i < count; ++i) {
    Block& b = placements.block_table[i];
    b.left = b.top = b.right = b.bottom = 0.0f;
    b.w_cells = b.h_cells = b.active = b.anim_tick = b.anim_frame = 0;
    // A cleared row must never come back by itself: no crumble or return
    // pending, not solid, fully opaque.
    b.crumble_timer = -1;
    b.respawn_timer = -1;
    b.solid = 0;
    b.alpha = 255;
  }
}

void set_up_scrolling_area() {
  const ScrollingArea& a = scrolling_areas[run.area_index];
  if (run.checkpoint >= 0 && run.checkpoint <= 2 && a.scroll_start[run.checkpoint] != no_value)
    stage.scroll_x = static_cast<float>(a.scroll_start[run.checkpoint]);
  int cp = run.checkpoint >= 0 && run.checkpoint <= 2 ? run.checkpoint : 0;
  place_object(category_effect, 0, respawn_x, static_cast<float>(respawn_y[cp][run.area_index]),
               effect_start_marker, 0, -1, 0, 255, 1.0);
  for (int i = 0; i < 20; ++i) spawn_gathering_pickup();
  play.awaiting_player = 1;
  area.scroll_limit_right = static_cast<float>(a.limit_right);
  area.scroll_limit_left = static_cast<float>(a.limit_left);
  if (a.boss_gate_x != no_value) area.boss_gate_x = static_cast<float>(a.boss_gate_x);
  area.goal_x = a.goal_x;
  area.goal_y = a.goal_y;
  if (a.bgm != no_value) area.area_bgm = a.bgm;
  if (run.area_index == extra_area) run.boss_area_reached = 1;
  play.talk_page = 0;
  // A talk left open by a menu exit from a boss room does not follow the
  // player into an area that has no conversation.
  play.talk_mode = 0;
}

void set_up_boss_room() {
  int row = (run.area_index >= first_refight_room ? run.area_index - first_refight_room
                                                  : run.area_index - first_boss_room);
  const RoomBoss& b = room_bosses[row];
  stage.scroll_x = 767.0f;
  place_object(category_player, 0, 200.0f, 560.0f, slot_character(), 1, -1, 0, 255, 1.0);
  spawn_object(category_boss, 8, static_cast<float>(loop.screen_w - b.from_right), 580.0f, b.kind,
               b.variant, 0, 0, 0, 255, 1.0, 0, 1, 999);
  area.scroll_limit_right = 0.0f;
  play.boss_fight_started = 0;
  // A restart during the intro starts the intro afresh.
  play.boss_intro_timer = 0;
  run.boss_area_reached = 1;
  play.talk_mode = is_boss_room(run.area_index) ? 1 : 0;
  // The player is placed at once; nothing waits for a start marker here.
  play.awaiting_player = 0;
}

void set_up_hub() {
  stage.scroll_x = 767.0f;
  run.boss_area_reached = 1;
  for (const HubPiece& p : hub_springs)
    place_object(category_enemy, 0, p.x, p.y, enemy_spring, 0, p.slot, 0, 255, 1.0);
  bool all_cleared = true;
  for (int d = 1; d <= 8; ++d) {
    if (run.refight_cleared[26 + d] != 0) continue;
    all_cleared = false;
    const HubPiece& p = hub_doors[d - 1];
    place_object(category_effect, 0, p.x, p.y, effect_door_marker, 0, p.slot, d, 255, 1.0);
  }
  if (!all_cleared) {
    place_object(category_player, 0, 630.0f, 288.0f, slot_character(), 1, -1, 0, 255, 1.0);
  } else {
    place_object(category_player, 0, 630.0f, 36.0f, slot_character(), 1, -1, 0, 255, 1.0);
    place_object(category_effect, 1, 640.0f, 320.0f, effect_door_marker, 0, 32, 9, 255, 1.0);
  }
  area.scroll_limit_right = 0.0f;
  play.awaiting_player = 0;
  play.talk_mode = 0;
}

// The talk page of the room's conversation has text on its first line. A
// page past the last stored one counts as the empty closing page.
bool talk_page_has_text(int page) {
  int conversation = run.area_index - first_boss_room;
  if (conversation < 0 || conversation >= talk_conversations) return false;
  if (page < 0 || page >= talk_pages) return false;
  return texts.talk_text[slot_character()][conversation][page][0][0] != 0;
}

void spawn_hidden_items() {
  // Found flags exist for areas 0..7 only (16 per save slot): no other area
  // has hidden items, so no flag outside them is ever read or written.
  if (run.area_index < 0 || run.area_index > 7) return;
  for (int k = 0; k < 2; ++k) {
    int index = run.area_index * 2 + k;
    if (treasure_found_flag(run.save_slot, index) != 0) continue;
    const ItemPosition& item = catalogue.item_positions[index];
    objects.current_slot = k;
    spawn_object(category_item, 8, static_cast<float>(item.x) - stage.scroll_x,
                 static_cast<float>(item.y), item.kind, 0, 0, 0, k, 255, 1.0, 0, 1, 999);
  }
  objects.current_slot = 0;
}

void start_area_music() {
  int a = run.area_index;
  if (a >= 0 && a <= 11) {
    play.extra_timer = 0;
    play_sound(sounds.bgm_handles[place_music()], 3, 1);
  } else if (a == hub_area) {
    play_sound(sounds.bgm_handles[bgm_hub], 3, 1);
  } else if (a == extra_area || is_boss_room(a) || is_refight_room(a)) {
    stop_all_bgm();
    if (is_boss_room(a) && talk_page_has_text(play.talk_page))
      play_sound(sounds.bgm_handles[bgm_talk], 3, 1);
  }
}

}  // namespace

void spawn_gathering_pickup() {
  float y = static_cast<float>(random_int(550) + 50);
  float x = static_cast<float>(random_int(1080) + 100);
  spawn_object(category_effect, 8, x, y, effect_trace_pickup, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
}

bool is_scrolling_area(int a) { return a >= 0 && a <= extra_area; }
bool is_boss_room(int a) { return a >= first_boss_room && a <= final_boss_room; }
bool is_refight_room(int a) { return a >= first_refight_room && a <= last_refight_room; }

int place_music() {
  if (run.area_index >= first_boss_room) return bgm_boss;
  if (run.boss_area_reached == 0) return bgm_stage;
  return area.area_bgm;
}

void restart_area() {
  reset_area_flags();
  reset_per_slot_tables();
  reset_object_records();
  reset_layout_rows();
  player_obj().on_ice = 0;
  player_obj().captured = 0;

  int a = run.area_index;
  if (is_scrolling_area(a))
    set_up_scrolling_area();
  else if (is_boss_room(a) || is_refight_room(a))
    set_up_boss_room();
  else if (a == hub_area)
    set_up_hub();

  if (run.carry_over == 0) {
    player.hover_level = 0;
    player.dash_level = 0;
    for (int s = 0; s <= 5; ++s) player.meter_levels[s] = 0;
  }
  player.weapon = 0;
  update_meter_selection();

  if (is_scrolling_area(a)) {
    read_placement_csv(0);
    read_placement_csv(1);
  } else if (a >= first_boss_room && a <= last_refight_room) {
    read_placement_csv(0);  // rooms have blocks but no enemy placements
  }
  report_area_gaps();

  for (int i = 0; i < 4; ++i) {
    play.satellite_alive[i] = 0;
    play.satellite_timer[i] = 0;
  }
  spawn_hidden_items();
  start_area_music();
  if (play.extra_timer != 0) spawn_extra_companions();
  if (is_boss_room(a) && play.talk_page == 0) load_area_voices();
  spawn_object(category_effect, 8, 0.0f, 710.0f, effect_lock_cursor, 0, 0, 0, 0, 255, 1.0, 0, 1,
               999);
  play.talk_frames = 0;
  play.boss6_phase = 0;
}

void start_area() {
  loop.scene = scene_stage;
  run.lives = static_cast<int8_t>(slot_data().skill_levels[8] + 2);
  run.boss_gate_slot = 0;
  run.boss_area_reached = 0;
  restart_area();
}

void reset_area_state() { area = AreaState{}; }
