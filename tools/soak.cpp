// Random-input soak: runs the game headless for many frames with random pad
// and keyboard input drawn from a seed, moving through the areas, rooms and
// menus, and checks the object table after every frame. Built with the
// sanitizers (scripts/soak.sh) it finds memory and arithmetic faults that no
// scripted run reaches.
//
// Random input never beats a boss, so every few segments the soak enters a
// boss room and, once the fight has run for a while, fells the boss through
// the game's own damage routine (the final boss's last form is left one
// second to survive). The fall, the area clear and the ending then run with
// the random input, saves included; such a segment lasts until its result
// screens are left.
//
// Every --progress seconds (30 by default) it prints a line of how far it
// has come, so a long run under the sanitizers never looks hung.
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/window.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "stage/area_setup.h"
#include "stage/contacts.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/stage.h"
#include "tool_options.h"

namespace {

constexpr char usage_text[] =
         "usage: korr_soak --assets DIR [--frames N] [--seed N] [--segment N] [--clear-every N]\n"
         "                 [--save PATH] [--progress SECONDS]\n"
         "       korr_soak --help\n"
         "  --assets DIR   asset tree to run in\n"
         "  --frames N     frames to run, 1..2147483647 (default 100000)\n"
         "  --seed N       seed of the random input, 0..4294967295 (default 1)\n"
         "  --segment N    frames spent in one area before the next is started,\n"
         "                 1..2147483647 (default 2500)\n"
         "  --clear-every N  every Nth segment (from the second) fells a boss room's boss\n"
         "                 and runs on through the area clear or the ending,\n"
         "                 0..2147483647 (default 2; 0: never)\n"
         "  --save PATH    save file (default: a scratch file in $TMPDIR or /tmp,\n"
         "                 removed at the end)\n"
         "  --progress SECONDS  a line of the frames, areas, bosses, area clears and\n"
         "                 endings so far every SECONDS of run time, 0..86400\n"
         "                 (default 30; 0: none)\n"
         "Every number is a whole decimal number within the range shown. A wrong\n"
         "option or value stops the soak with status 2 before anything runs.\n";

// Keys the game reads: directions, the action keys and escape.
constexpr uint32_t key_bits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};

// Input that looks like a player's: keys go down and stay down for a while,
// movement keys much more often than the menu keys.
struct RandomInput {
  std::mt19937 rng;
  int hold_left[14] = {};

  explicit RandomInput(uint32_t seed) : rng(seed) {}

  uint32_t next() {
    uint32_t bits = 0;
    for (int k = 0; k < 14; k++) {
      if (hold_left[k] > 0) {
        hold_left[k] -= 1;
        bits |= key_bits[k];
        continue;
      }
      // Directions and the first action keys are pressed often; escape and
      // the menu keys seldom, so the game spends most frames in play.
      int per_mille = k < 4 ? 40 : k < 8 ? 25 : k < 12 ? 6 : 2;
      if (static_cast<int>(rng() % 1000) < per_mille) {
        hold_left[k] = 1 + static_cast<int>(rng() % (k < 4 ? 90 : 20));
        bits |= key_bits[k];
      }
    }
    // Left and right together are as likely as anything else a player does.
    return bits;
  }
};

// The areas and rooms the soak visits in turn: every scrolling area, the
// extra area, every boss room, the hub and the re-fight rooms.
std::vector<int> area_order() {
  std::vector<int> v;
  for (int a = 0; a <= 34; a++) v.push_back(a);
  return v;
}

// The boss rooms that the clearing segments enter in turn: a plain room
// first (its area clear saves), then the final boss's room (its area clear
// leads to the ending, which saves when it finishes), then the others.
std::vector<int> clearing_order() {
  std::vector<int> v = {13, 25};
  for (int a = 14; a <= 24; a++) v.push_back(a);
  return v;
}

// A first viewing of the ending cannot be skipped: its epilogue and staff
// roll take up to 12380 frames. Frames a clearing segment may run past its
// length, enough for that.
constexpr long first_ending_frames = 12380;
constexpr long clearing_allowance = first_ending_frames + 3000;

// A clearing segment: fells the room's boss once its fight has run for
// `fight_frames`, and gives the last form one second to survive.
struct Clearing {
  bool on = false;
  int room = 0;
  long start = 0, frames_left = 0;  // the frame it began and the run's frames left then
  long fight_frames = 0;
  long fought = 0;
  bool saw_clear = false, saw_ending = false, saw_game_over = false;

  void note_scene() {
    if (!on) return;
    saw_clear |= loop.scene == scene_area_clear;
    saw_ending |= loop.scene == scene_ending;
    saw_game_over |= loop.scene == scene_game_over;
  }

  // At the segment's end: a clearing that had the frames for it and was not
  // ended by the player's last life must have reached its area clear, and in
  // the final boss's room the ending.
  bool reached_its_screens() const {
    if (!on || saw_game_over) return true;
    const long needed = room == 25 ? 4000 : 3000;
    if (frames_left < needed) return true;
    if (!saw_clear || (room == 25 && !saw_ending)) {
      fprintf(stderr, "soak: the clearing of room %d from frame %ld never reached %s\n", room, start,
              saw_clear ? "the ending" : "the area clear");
      return false;
    }
    return true;
  }

  void after_frame() {
    if (!on || loop.scene != scene_stage) return;
    GameObject& boss = objects.object_table[8];
    if (play.boss_fight_started == 0 || boss.category != category_boss || play.boss_dead != 0) return;
    if (boss.kind == 14 && boss.variant == 1) {
      if (boss.hp > 1) boss.hp = 1;
      return;
    }
    if (boss.hp > 0 && ++fought >= fight_frames) damage_object(8, boss.hp, 1);
  }

  // Whether the segment goes on past its length: until the result screens
  // are left (or the player's run ends some other way).
  bool holding() const {
    return on && (loop.scene == scene_stage || loop.scene == scene_area_clear || loop.scene == scene_ending);
  }

  // The random input without the pause button in play: the pause menu's
  // way to the map would end the segment before its boss falls.
  uint32_t filter(uint32_t bits) const {
    if (!on || loop.scene != scene_stage) return bits;
    const int button = pad.button_bindings[8].button;
    return button >= 1 && button <= 10 ? bits & ~(0x10u << (button - 1)) : bits;
  }
};

// The object table after a frame: nothing outside its ranges, no position
// that is not a number.
bool check_objects(long frame) {
  for (int s = 0; s < object_count; s++) {
    const GameObject& o = objects.object_table[s];
    if (o.category < 0 || o.category > 6) {
      fprintf(stderr, "soak: frame %ld: slot %d has category %d\n", frame, s, o.category);
      return false;
    }
    if (o.category == 0) continue;
    if (o.kind < 0 || o.kind > 255 || o.variant < 0 || o.variant > 15) {
      fprintf(stderr, "soak: frame %ld: slot %d (category %d) has kind %d variant %d\n", frame, s,
              o.category, o.kind, o.variant);
      return false;
    }
    if (o.category == category_player && s != 0) {
      fprintf(stderr, "soak: frame %ld: a player record in slot %d\n", frame, s);
      return false;
    }
    if (!std::isfinite(o.left[0]) || !std::isfinite(o.top[0]) || !std::isfinite(o.vx[0]) ||
        !std::isfinite(o.vy[0])) {
      fprintf(stderr, "soak: frame %ld: slot %d (category %d kind %d) has a position or speed that is not a number\n",
              frame, s, o.category, o.kind);
      return false;
    }
  }
  if (run.area_index < 0 || run.area_index > 34) {
    fprintf(stderr, "soak: frame %ld: area_index %d\n", frame, run.area_index);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tool_options_name("korr_soak");
  std::string assets, save_path;
  long frames = 100000;
  long segment = 2500;
  long clear_every = 2;
  long progress_seconds = 30;
  uint32_t seed = 1;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (help_option(a)) {
      answer_help(usage_text);
    } else if (a == "--assets") {
      assets = option_value(argc, argv, i);
    } else if (a == "--frames") {
      frames = whole_number("--frames", option_value(argc, argv, i), 1, INT32_MAX);
    } else if (a == "--seed") {
      seed = static_cast<uint32_t>(whole_number("--seed", option_value(argc, argv, i), 0, UINT32_MAX));
    } else if (a == "--segment") {
      segment = whole_number("--segment", option_value(argc, argv, i), 1, INT32_MAX);
    } else if (a == "--clear-every") {
      clear_every = whole_number("--clear-every", option_value(argc, argv, i), 0, INT32_MAX);
    } else if (a == "--save") {
      save_path = option_value(argc, argv, i);
    } else if (a == "--progress") {
      progress_seconds = whole_number("--progress", option_value(argc, argv, i), 0, 86400);
    } else {
      usage_error("unknown option '%s'", a.c_str());
    }
  }
  if (assets.empty()) usage_error("--assets: no asset tree given (--assets DIR)");
  // Without --save: a save file in a scratch directory of its own, removed
  // however the soak ends.
  std::string scratch;
  if (save_path.empty()) {
    std::string reason;
    scratch = tool_scratch_dir("korr_soak_", &reason);
    if (scratch.empty()) {
      fprintf(stderr, "korr_soak: %s (for the save file)\n", reason.c_str());
      return 1;
    }
    save_path = scratch + "/SaveData.dat";
  }
  if (save_path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) save_path = std::string(cwd) + "/" + save_path;
  }
  if (chdir(assets.c_str()) != 0)
    usage_error("--assets: cannot enter %s: %s", assets.c_str(), strerror(errno));
  set_save_file_path(save_path.c_str());
  unlink(save_path.c_str());

  headless_reset();
  headless_set_seed(seed);
  headless_set_answer(1);
  reset_game_state();
  if (game_startup() != 0) {
    fprintf(stderr, "soak: the platform did not start\n");
    return 1;
  }
  load_sounds();

  RandomInput input(seed);
  const std::vector<int> areas = area_order();
  size_t next_area = seed % areas.size();
  const std::vector<int> clearing_rooms = clearing_order();
  size_t next_clearing = 0;
  std::mt19937 clearing_rng(seed ^ 0x5eedu);
  Clearing clearing;
  long segment_start = 0, segments = 0;
  bool next_segment = true;
  long scene_frames[8] = {};
  int areas_entered = 0, bosses_felled = 0, endings_finished = 0, clears_saved = 0;

  int max_live = 0;
  int max_live_area = -1;
  long max_live_frame = -1;
  long ran = 0;
  bool ok = true;
  using Clock = std::chrono::steady_clock;
  Clock::time_point next_progress = Clock::now() + std::chrono::seconds(progress_seconds);
  for (; ran < frames; ran++) {
    if (progress_seconds > 0 && Clock::now() >= next_progress) {
      next_progress = Clock::now() + std::chrono::seconds(progress_seconds);
      printf("soak: frame %ld of %ld: %d areas entered, %d bosses felled, %d area clears and %d endings "
             "finished so far\n",
             ran, frames, areas_entered, bosses_felled, clears_saved, endings_finished);
      // Nobody sees a soak whose standard output fails: it stops here.
      if (!standard_output_ok()) {
        ok = false;
        break;
      }
    }
    // A segment ends after its length; a clearing segment goes on until it
    // has left its result screens, and ends as soon as it has.
    if (!next_segment && clearing.on && !clearing.holding()) next_segment = true;
    if (!next_segment && ran - segment_start >= segment &&
        !(clearing.holding() && ran - segment_start < segment + clearing_allowance))
      next_segment = true;
    if (next_segment) {
      // The next area, started as the map starts it, whatever scene the
      // random input has reached.
      if (!clearing.reached_its_screens()) {
        ok = false;
        break;
      }
      clearing = Clearing{};
      if (clear_every > 0 && segments % clear_every == 1 % clear_every) {
        clearing.on = true;
        clearing.start = ran;
        clearing.frames_left = frames - ran;
        clearing.fight_frames = 1 + static_cast<long>(clearing_rng() % 600);
        run.area_index = clearing.room = clearing_rooms[next_clearing];
        next_clearing = (next_clearing + 1) % clearing_rooms.size();
        // With too few frames left for a first viewing, the ending is made
        // one the player has seen (its trophy held), so that the random input
        // can skip it to its end and its save.
        const int character = save_data.slots[run.save_slot].character == 1 ? 1 : 0;
        if (run.area_index == 25 && frames - ran < first_ending_frames + 3000)
          save_data.trophies[1 + character] = 1;
      } else {
        run.area_index = areas[next_area];
        next_area = (next_area + 1) % areas.size();
      }
      // A pick on the map never finds the stage paused or its weapon menu
      // open; a segment cut off in either must not hand it on.
      stage.paused = 0;
      stage.weapon_menu_open = 0;
      start_area();
      areas_entered++;
      segments++;
      segment_start = ran;
      next_segment = false;
    }
    const int scene_before = loop.scene;
    headless_set_input(0, clearing.filter(input.next()));
    if (process_messages() != 0) break;
    if (!game_frame()) {
      // The quit item of a menu: start again from the next area.
      loop.quit_requested = 0;
      loop.scene = scene_stage;
      next_segment = true;
      continue;
    }
    clearing.note_scene();
    const int felled_before = play.boss_dead;
    clearing.after_frame();
    if (clearing.on && felled_before == 0 && play.boss_dead != 0) bosses_felled++;
    if (scene_before == scene_area_clear && loop.scene == scene_area_select) clears_saved++;
    if (scene_before == scene_ending && loop.scene == scene_logo) endings_finished++;
    if (loop.scene >= 0 && loop.scene < 8) scene_frames[loop.scene]++;
    int live = 0;
    for (const GameObject& o : objects.object_table) live += o.category != 0;
    if (live > max_live) {
      max_live = live;
      max_live_area = run.area_index;
      max_live_frame = ran;
    }
    if (!check_objects(ran)) {
      ok = false;
      break;
    }
  }
  platform_end();
  unlink(save_path.c_str());
  if (!scratch.empty()) tool_remove_scratch_dir(scratch);

  printf("soak: %ld frames, seed %u, %d areas entered, most objects live %d (area %d, frame %ld)\n",
         ran, seed, areas_entered, max_live, max_live_area, max_live_frame);
  printf("soak: frames by scene:");
  for (int s = 0; s < 7; s++) printf(" %d:%ld", s, scene_frames[s]);
  printf("\n");
  printf("soak: %d bosses felled, %ld area-clear frames (%d left to the map and saved), %ld ending frames "
         "(%d finished and saved)\n",
         bosses_felled, scene_frames[scene_area_clear], clears_saved, scene_frames[scene_ending], endings_finished);
  // The clearing segments are how the result screens and their saves run at
  // all: the last one must have reached its screens too, if it had the time.
  if (ok && !clearing.reached_its_screens()) ok = false;
  return standard_output_status(ok ? 0 : 1);
}
