// Random-input soak: runs the game headless for many frames with random pad
// and keyboard input drawn from a seed, moving through the areas, rooms and
// menus, and checks the object table after every frame. Built with the
// sanitizers (scripts/soak.sh) it finds memory and arithmetic faults that no
// scripted run reaches.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/window.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "stage/area_setup.h"
#include "stage/objects.h"
#include "stage/stage.h"

namespace {

void usage() {
  fprintf(stderr,
          "usage: korr_soak --assets DIR [--frames N] [--seed N] [--segment N] [--save PATH]\n"
          "  --assets DIR   asset tree to run in\n"
          "  --frames N     frames to run (default 100000)\n"
          "  --seed N       seed of the random input (default 1)\n"
          "  --segment N    frames spent in one area before the next is started (default 2500)\n"
          "  --save PATH    save file (default: a scratch file in /tmp)\n");
}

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
  std::string assets, save_path;
  long frames = 100000;
  long segment = 2500;
  uint32_t seed = 1;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    std::string v = argv[++i];
    if (a == "--assets") {
      assets = v;
    } else if (a == "--frames") {
      frames = atol(v.c_str());
    } else if (a == "--seed") {
      seed = static_cast<uint32_t>(strtoul(v.c_str(), nullptr, 0));
    } else if (a == "--segment") {
      segment = atol(v.c_str());
    } else if (a == "--save") {
      save_path = v;
    } else {
      usage();
      return 2;
    }
  }
  if (assets.empty() || frames <= 0 || segment <= 0) {
    usage();
    return 2;
  }
  if (save_path.empty()) save_path = "/tmp/korr_soak_" + std::to_string(getpid()) + ".dat";
  if (save_path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) save_path = std::string(cwd) + "/" + save_path;
  }
  if (chdir(assets.c_str()) != 0) {
    fprintf(stderr, "soak: cannot enter %s\n", assets.c_str());
    return 2;
  }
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
  long scene_frames[8] = {};
  int areas_entered = 0;
  int max_live = 0;
  int max_live_area = -1;
  long max_live_frame = -1;
  long ran = 0;
  bool ok = true;
  for (; ran < frames; ran++) {
    if (ran % segment == 0) {
      // The next area, started as the map starts it, whatever scene the
      // random input has reached.
      run.area_index = areas[next_area];
      next_area = (next_area + 1) % areas.size();
      start_area();
      areas_entered++;
    }
    headless_set_input(0, input.next());
    if (process_messages() != 0) break;
    if (!game_frame()) {
      // The quit item of a menu: start again from the next area.
      loop.quit_requested = 0;
      loop.scene = scene_stage;
      ran = (ran / segment + 1) * segment - 1;
      continue;
    }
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

  printf("soak: %ld frames, seed %u, %d areas entered, most objects live %d (area %d, frame %ld)\n",
         ran, seed, areas_entered, max_live, max_live_area, max_live_frame);
  printf("soak: frames by scene:");
  for (int s = 0; s < 7; s++) printf(" %d:%ld", s, scene_frames[s]);
  printf("\n");
  return ok ? 0 : 1;
}
