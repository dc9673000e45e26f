// The power meter: which segment the held traces reach, what installing it
// costs, the capacity, and installing a segment.
#include "shell/sound_catalogue.h"
#include "shell/catalogue_tables.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "stage/objects.h"
#include "stage/physics.h"
#include "stage/play_state.h"
#include "stage/player.h"

namespace {


constexpr int meter_segments = 7;
constexpr int capacity_segments = 6;
constexpr int top_level = slot_levels - 1;


// Clamps the stored level into the catalogue's rows, as the display does.
int level_of(int segment) {
  int l = player.meter_levels[segment];
  if (l < 0) return 0;
  return l < slot_levels ? l : top_level;
}

// The first option among 0..options-1 whose level-0 record is equipped, or -1.
int equipped_option(int segment, int options) {
  for (int o = 0; o < options; ++o)
    if (catalogue.slot_table[segment][o][0].equipped != 0) return o;
  return -1;
}

int cost_of(int segment, int option) {
  // The cost at the segment's current level, which also sets its width in the meter.
  return catalogue.slot_table[segment][option][level_of(segment)].cost;
}

// The next level of a segment can be installed while it stays within the
// catalogue's levels and the catalogue has unlocked it.
int next_level_installable(int segment) {
  // With slot_levels 4 the top level is 3: level 2 can rise, level 3 cannot. The unlocked flag is
  // read from the current level's record of the option chosen for the character.
  const int level = player.meter_levels[segment];
  if (level < 0 || level + 1 > top_level) return 0;
  int option = player.meter_option[slot_character()][segment];
  if (option < 0 || option >= slot_options) return 0;
  return catalogue.slot_table[segment][option][level].unlocked != 0 ? 1 : 0;
}

}  // namespace

// Walks the segments with option 0 or 1 equipped, adding their costs, and finds the segment whose
// cost range holds the traces. The selection is the segment before it. With costs 10, 20 and 30
// and 15 traces, 15 falls in segment 1's range 10..29, giving selection 0 at cost 10. With 5
// traces the selection is −1 at cost 0.
void update_meter_selection() {
  GameObject& p = player_obj();
  if (p.traces == 0 && p.category == category_player && p.hp != 0) {
    // The sign that no traces are held.
    spawn_object(category_system, 8, p.cx[0], p.top[0] - 30.0f, 2, 0, 0, 0, 0, 255, 1.0, 0, 1,
                 999);
  }
  const int t = p.traces;
  int sum = 0;
  int s = 0;
  for (; s < meter_segments; ++s) {
    const int option = equipped_option(s, 2);
    if (option < 0) break;
    const int c = cost_of(s, option);
    if (sum <= t && t < sum + c) {
      // Installing a segment spends every trace up to its end.
      player.meter_selection = s - 1;
      player.meter_cost = sum;
      if (s - 1 >= 0) player.installable = next_level_installable(s - 1);
      // The sound plays only when the selection rises onto an installable segment.
      if (player.prev_meter_selection < player.meter_selection && player.installable == 1) {
        play_se(5);
        play_se(5);
      }
      player.prev_meter_selection = player.meter_selection;
      break;
    }
    sum += c;
  }
  if (t == 0) {
    player.meter_selection = -1;
  } else if (t == player.meter_capacity) {
    player.meter_cost = player.meter_capacity;
    player.meter_selection = s - 1;
    if (s - 1 >= 0) player.installable = next_level_installable(s - 1);
  }
  // The capacity is recomputed only after the check above, so that check compares against the
  // previous call's value. Segments 0..5 are all summed, without stopping at a gap.
  int capacity = 0;
  for (int k = 0; k < capacity_segments; ++k) {
    const int option = equipped_option(k, capacity_segments);
    if (option >= 0) capacity += cost_of(k, option);
  }
  player.meter_capacity = capacity;
}

void install_meter_segment() {
  GameObject& p = player_obj();
  const int sel = player.meter_selection;
  // Does nothing without a valid selection, so no traces are spent.
  if (sel < 0 || sel >= meter_segments) return;
  const int c = slot_character();
  SaveData& sd = save_data;
  const int slot = run.save_slot;
  p.traces -= player.meter_cost;
  sd.install_count[slot] += 1;
  // Every segment except 5 gets the two effects and a sound; segment 5 shows a system record at
  // the bottom-left instead.
  if (sel != 5) {
    spawn_object(category_effect, 8, p.cx[0], p.cy[0] + 16.0f, 57, 1, 0, 0, 0, 255, 1.0, 0, 1,
                 999);
    spawn_object(category_effect, 8, p.cx[0], p.cy[0] + 16.0f, 57, 0, 0, 0, 0, 255, 1.0, 0, 1,
                 999);
    play_se(6);
  } else {
    spawn_object(category_system, 8, 384.0f, 720.0f, 3, c, 0, 0, 0, 192, 1.0, 0, 1, 999);
  }
  switch (sel) {
    case 0:
      p.speed_x += 1;
      break;
    case 1:
      if (c == 0) {
        player.hover_level += 1;
        sd.special_install_count[slot] += 1;
        save_game();
      } else {
        player.dash_level += 1;
      }
      break;
    // Segments 2 and 3 exclude each other. Switching mode restarts the spread from 0 and sets the
    // other segment's level back to 0.
    case 2:
      if (player.shot_mode == 1) p.shot_spread = 0;
      p.shot_spread += 1;
      player.shot_mode = 0;
      player.meter_levels[3] = 0;
      break;
    case 3:
      if (player.shot_mode == 0) p.shot_spread = 0;
      p.shot_spread += 1;
      player.shot_mode = 1;
      player.meter_levels[2] = 0;
      break;
    case 4:
      p.shot_level += 1;
      p.shot_power += 1;
      break;
    case 5:
      play_se(13);
      play.extra_delay = 30;
      play.world_frozen = 1;
      if (c == 1) {
        sd.special_install_count[slot] += 1;
        save_game();
      }
      break;
    default:
      break;
  }
  // The level is raised before the selection is recomputed, so the selection reflects the spent
  // traces and the new costs.
  player.meter_levels[sel] += 1;
  update_meter_selection();
}
