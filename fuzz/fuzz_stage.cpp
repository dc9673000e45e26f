// libFuzzer target: stage play from damaged tables. One input is an area, a
// character, the area's block layout and enemy placements, the block
// animation table, the animation rows of the player and of the enemy kinds
// the placements name, and a pad for every frame. The target reads the
// tables through the game's own loaders, sets the area up as picking it on
// the map does and plays a few hundred frames of it with those pads.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "platform/headless.h"
#include "shell/anim_tables.h"
#include "shell/area_map.h"
#include "shell/catalogue_tables.h"
#include "shell/csv_reader.h"
#include "shell/image_catalogue.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/placement_tables.h"
#include "shell/results.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/title.h"
#include "shell/trophies.h"
#include "stage/area_setup.h"
#include "stage/stage.h"

namespace {

constexpr int frames_per_input = 300;
constexpr int enemy_kinds_per_input = 4;

// A scratch asset tree of our own: the loaders look below the working
// directory, which is the tree only while one input runs (libFuzzer reads its
// corpus by relative paths).
std::string make_scratch_tree() {
  std::string dir = fuzz_scratch_dir(fuzz_memory_dir()) + "/korr_fuzz_stage_" + std::to_string(getpid());
  for (const char* sub : {"", "/img", "/img/Block", "/img/block", "/img/chara",
                          "/img/chara/player", "/img/chara/enemy"})
    mkdir((dir + sub).c_str(), 0700);
  return dir;
}

void write_file(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::string path_of_player_anim(int character) {
  return "img/chara/player/Player" + std::to_string(character) + "Anime.csv";
}

// The game as start-up leaves it, on a tree without pictures or sounds: taken
// once, and given back before every input (a whole start-up per input would
// spend most of the time looking for files that are not there).
struct StartedGame {
  LoopState loop;
  RunState run;
  SceneTimers timers;
  SoundCatalogue sounds;
  ImageCatalogue images;
  AreaMapState area_map;
  SaveData save_data;
  TrophyState trophy_state;
  FixedValues fixed;
  PadState pad;
  ResultState results;
  LogoState logo;
  TitleState title;
  TitleDrawState title_draw;
  CatalogueTables catalogue;
};
StartedGame* started = nullptr;
int enemy_kinds_read[enemy_kinds_per_input] = {};

bool start_game_once(const std::string& tree) {
  if (started) return true;
  headless_reset();
  reset_game_state();
  set_save_file_path((tree + "/SaveData.dat").c_str());
  if (game_startup() != 0) return false;
  started = new StartedGame{loop,    run,    timers, sounds, images, area_map,  save_data,
                            trophy_state, fixed, pad, results, logo, title, title_draw,
                            catalogue};
  return true;
}

void restore_started_game() {
  loop = started->loop;
  run = started->run;
  timers = started->timers;
  sounds = started->sounds;
  images = started->images;
  area_map = started->area_map;
  save_data = started->save_data;
  trophy_state = started->trophy_state;
  fixed = started->fixed;
  pad = started->pad;
  results = started->results;
  logo = started->logo;
  title = started->title;
  title_draw = started->title_draw;
  catalogue = started->catalogue;
  reset_stage_state();
  reset_placement_tables();
  // Only the rows the last input read hold anything.
  memset(anim.block_anim_table, 0, sizeof anim.block_anim_table);
  memset(anim.animation_table[1], 0, sizeof anim.animation_table[1][0] * 2);
  memset(anim.kind_read[1], 0, 2);
  for (int& kind : enemy_kinds_read) {
    memset(anim.animation_table[2][kind], 0, sizeof anim.animation_table[2][kind]);
    anim.kind_read[2][kind] = 0;
    kind = 0;
  }
}

void run_input(FuzzedDataProvider& in, const std::string& tree) {
  if (!start_game_once(tree)) return;
  const int area = in.ConsumeIntegralInRange(0, 34);
  const int checkpoint = in.ConsumeIntegralInRange(0, 3);  // 3: no restart point of its own
  const int character = in.ConsumeIntegralInRange(0, 1);
  const std::string block_anim = in.ConsumeRandomLengthString(8192);
  const std::string blocks = in.ConsumeRandomLengthString(20000);
  const std::string enemies = in.ConsumeRandomLengthString(4096);
  const std::string player_anim = in.ConsumeRandomLengthString(2048);
  const std::string enemy_anim = in.ConsumeRandomLengthString(2048);

  char path[96];
  write_file("img/Block/BlockAnime.csv", block_anim);
  write_file(path_of_player_anim(character), player_anim);
  snprintf(path, sizeof path, "img/block/BlockPosition%02d.csv", area);
  write_file(path, blocks);
  snprintf(path, sizeof path, "img/chara/enemy/EnemyPosition%02d.csv", area);
  write_file(path, enemies);

  restore_started_game();
  headless_set_seed(1);
  read_block_anim_csv();
  read_anim_csv(character, 1, path_of_player_anim(character).c_str());

  // The animation rows of the kinds the placements name.
  read_enemy_position_csv(path);
  int kinds_read = 0;
  for (const EnemyPlacement& e : placements.enemy_placements) {
    if (e.kind <= 0 || anim.kind_read[2][e.kind] || kinds_read == enemy_kinds_per_input) continue;
    char anim_path[96];
    if (!anim_csv_path(2, e.kind, anim_path, sizeof anim_path)) continue;
    write_file(anim_path, enemy_anim);
    read_anim_csv(e.kind, 2, anim_path);
    unlink(anim_path);
    enemy_kinds_read[kinds_read++] = e.kind;
  }

  // Into the area as the map starts it.
  run.save_slot = 0;
  save_data.slot_used[0] = 1;
  save_data.slots[0].character = character;
  run.area_index = area;
  run.checkpoint = checkpoint;
  start_area();
  // Scene 3 frame by frame as the loop runs it (up to leaving the stage),
  // without clearing and presenting the screen, which would take most of
  // the time and read nothing from the tables.
  for (int frame = 0; frame < frames_per_input; frame++) {
    if (loop.scene != scene_stage || loop.quit_requested) break;
    headless_set_input(0, in.ConsumeIntegral<uint16_t>() & 0x3FFFu);
    run_stage_scene();
    loop.frame_counter += 1;
    read_pad_input();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string tree = make_scratch_tree();
  // Thousands of damaged tables a second: their messages stay off the log.
  csv_reports.quiet = true;
  char home[4096];
  if (!getcwd(home, sizeof home) || chdir(tree.c_str()) != 0) return 0;
  FuzzedDataProvider in(data, size);
  run_input(in, tree);
  if (chdir(home) != 0) abort();
  return 0;
}
