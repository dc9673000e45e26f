// Stage benchmark: one busy stage frame of the demo tree (a boss room with
// its talk window, the blocks of a long area, a crowd of enemies, pickups and
// shots on screen) is built once, kept, and replayed: every run puts the
// kept state back and times the stage update (player control and the stage
// frame) and the stage drawing (background, stage, head-up display)
// separately. Prints the median milliseconds of each. One thread, one core.
//
//   bench_stage [frames] [tree] [frame.png]      frames: 1 to 1000000 (default 300)
//
// tree: the asset tree (one that is missing or lacks a start-up table stops
// the benchmark with status 2; default build/demo, else demo, whichever
// holds the tables, taken from the directory the benchmark was started in,
// and status 1 when neither does); frame.png: a PNG file the last frame is
// written to, its name taken from the directory the benchmark was started
// in.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "platform/headless.h"
#include "platform/timing.h"
#include "platform/window.h"
#include "shell/area_map.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "stage/area_setup.h"
#include "stage/contacts.h"
#include "stage/menus.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"
#include "stage/stage_draw.h"
#include "tool_options.h"

namespace {

// Every piece of state a stage frame reads or writes that the scene sets up.
struct Snapshot {
  ObjectTable objects;
  PlayState play;
  StageState stage;
  PlacementTables placements;
  RunState run;
  PlayerState player;
  ContactsState contacts;
  AreaState area;
  MenuState menus;
  StageDrawState stage_draw;
  SaveData save;
  LoopState loop;
  PadState pad;
};

// Calls f(saved, live) on each piece of the snapshot and its live state.
template <class F>
void each_piece(Snapshot& s, F f) {
  f(s.objects, objects);
  f(s.play, play);
  f(s.stage, stage);
  f(s.placements, placements);
  f(s.run, run);
  f(s.player, player);
  f(s.contacts, contacts);
  f(s.area, area);
  f(s.menus, menus);
  f(s.stage_draw, stage_draw);
  f(s.save, save_data);
  f(s.loop, loop);
  f(s.pad, pad);
}

void take(Snapshot& s) {
  each_piece(s, [](auto& saved, auto& live) { saved = live; });
}

void put_back(Snapshot& s) {
  each_piece(s, [](auto& saved, auto& live) { live = saved; });
}

// A small fixed generator, so the scene is the same on every machine.
uint32_t next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

void spawn(int category, int kind, float x, float y, int dir, int variant = 0) {
  spawn_object(category, 8, x, y, kind, variant, dir, 0, 0, 255, 1.0, 0, 1, 999);
}

// The busiest frame: the boss room of area 3 in its talk, with the blocks of
// the whole area, 140 enemies, 160 pickups and shots, keys and treasures.
void build_scene() {
  loop.scene = scene_stage;
  run.save_slot = 0;
  save_data.slots[0].character = 0;
  reseed_slot_table(0);
  run.area_index = 16;
  run.lives = 3;
  run.boss_area_reached = 1;
  run.boss_gate_slot = 0;
  stage.scroll_x = 767.0f;
  read_block_position_csv("img/block/BlockPosition03.csv");
  read_enemy_position_csv("img/chara/enemy/EnemyPosition03.csv");
  place_object(category_player, 0, 562, 560, 0, 1, 0, 0, 255, 1.0);
  player_obj().traces = 60;
  spawn(category_boss, 1, 900, 420, 0);  // slot 8
  uint32_t r = 12345;
  for (int i = 0; i < 140; i++) {
    int kind = 3 + static_cast<int>(next(r) % 30);
    float x = 40.0f + static_cast<float>(next(r) % 1180);
    float y = 60.0f + static_cast<float>(next(r) % 560);
    spawn(category_enemy, kind, x, y, static_cast<int>(next(r) % 2));
  }
  for (int i = 0; i < 160; i++) {
    float x = 20.0f + static_cast<float>(next(r) % 1220);
    float y = 40.0f + static_cast<float>(next(r) % 600);
    if (i % 2 == 0)
      spawn(category_effect, 11, x, y, 0, static_cast<int>(next(r) % 2));
    else
      spawn(category_effect, 0, x, y, static_cast<int>(next(r) % 2));
  }
  for (int i = 0; i < 4; i++) spawn(category_item, i % 3, 200.0f + 250 * i, 500.0f, 0);
  play.talk_mode = 1;
  play.talk_page = 0;
  play.talk_frames = 100;
  play.keys = 1;
  player.meter_levels[0] = 1;
  player.meter_selection = 1;
  loop.stage_frame = 10;
}

int live_objects() {
  int n = 0;
  for (int s = 0; s < object_count; s++)
    if (obj(s).category != category_free) n++;
  return n;
}

void update_frame() {
  update_player_control();
  update_stage_frame();
  loop.stage_frame += 1;
}

void draw_frame() {
  draw_stage_background();
  draw_stage();
}

}  // namespace

int main(int argc, char** argv) {
  bench_start("bench_stage", "bench_stage [frames] [tree] [frame.png]",
              "Times the stage update and the stage drawing of one busy stage frame.\n"
              "  frames     frames timed, 1 to 1000000 (default 300)\n"
              "  tree       the asset tree (default build/demo, else demo)\n"
              "  frame.png  the last frame, written to this PNG file\n");
  const std::vector<const char*> args = bench_arguments(argc, argv, 3);
  // Frames timed, each time kept: a million at most.
  int frames = args.size() > 0 ? static_cast<int>(whole_number("frames", args[0], 1, 1000000)) : 300;
  if (args.size() > 1) bench_tree_argument(args[1], true);
  // The picture's name is taken from where the benchmark was started, before
  // it enters the tree.
  std::string png;
  if (args.size() > 2) {
    bench_picture_argument("frame.png", args[2]);
    png = std::filesystem::absolute(args[2]).string();
  }
  const char* tree = args.size() > 1 ? args[1] : bench_needed_tree({"build/demo", "demo"}, true);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  if (chdir(tree) != 0) {
    fprintf(stderr, "bench_stage: cannot enter %s: %s\n", tree, strerror(errno));
    return 1;
  }
  headless_reset();
  headless_set_answer(1);
  // The save file the game writes, in a scratch directory removed at the end.
  ScratchDir scratch("korr_bench_stage");
  set_save_file_path(scratch.file("SaveData.dat").c_str());
  if (game_startup() != 0) {
    fprintf(stderr, "bench_stage: the game did not start on %s\n", tree);
    return 1;
  }
  reset_stage_state();
  build_scene();
  // One drawing first, so the kept state holds the talk font (created once
  // per run, as in play).
  draw_frame();
  auto kept = std::make_unique<Snapshot>();
  take(*kept);
  int objects_before = live_objects();
  int blocks = placements.block_count;

  std::vector<double> update_ms, draw_ms;
  for (int i = 0; i < frames + 5; i++) {
    put_back(*kept);
    seed_random(7);
    clear_screen();
    double t0 = clock_ms();
    update_frame();
    double t1 = clock_ms();
    draw_frame();
    double t2 = clock_ms();
    if (i >= 5) {  // the first frames warm the caches and glyphs
      update_ms.push_back(t1 - t0);
      draw_ms.push_back(t2 - t1);
    }
  }
  present_screen();
  const int status = png.empty() || bench_save_picture(png, false) ? 0 : 1;
  printf("scene: boss room 16 in its talk, %d objects, %d blocks; %d frames\n", objects_before,
         blocks, frames);
  printf("stage update:  median %.3f ms per frame (goal 0.5)\n", median(update_ms));
  printf("stage drawing: median %.3f ms per frame (goal 2.5)\n", median(draw_ms));
  return standard_output_status(status);
}
