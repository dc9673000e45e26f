// Time and memory to load every data table of an asset tree.
//
//   bench_tables [tree]
//
// The tree is the given directory (one that is missing, or lacks one of the
// start-up tables, stops the benchmark with status 2), else demo/ or
// build/demo/ when one holds them, else a synthetic tree of demo size
// written to a scratch directory, and a line says so.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "shell/anim_tables.h"
#include "shell/catalogue_tables.h"
#include "shell/loading.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "shell/text_tables.h"
#include "stage/stage.h"

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Builds one animation table: two header lines, then `frames` rows for each variant, with a "/
// variant N" line before every variant but the first. For example, variants 2 and frames 3 give 2
// + 3 + 1 + 3 = 9 lines, and every row has the same values apart from var and frame.
std::string anim_file(int variants, int frames) {
  std::string s = "anime\nvar,frame,dur,offx,offy,w,h,spx,spy,hp,harm,hit,grav,blk,blkable,p0,p1,p2,p3\n";
  for (int v = 0; v < variants; v++) {
    if (v) s += "/ variant " + std::to_string(v) + "\n";
    for (int f = 0; f < frames; f++)
      s += std::to_string(v) + "," + std::to_string(f) + ",6,-4,-8,48,64,3,0,10,1,1,1.0,1,1,0,0,0,0\n";
  }
  return s;
}

// A tree shaped like the demo: every table kind, a few hundred animation
// files, thirteen scrolling areas and the rooms.
void write_synthetic_tree(const fs::path& root) {
  // Two player files of 16 variants by 8 frames each.
  for (int k = 0; k < 2; k++)
    write_file(root / ("img/chara/player/Player" + std::to_string(k) + "Anime.csv"), anim_file(16, 8));
  char name[64];
  // 100 enemy files (4 by 6), 26 boss files (12 by 8), 128 effect files (2 by 6), and 16 item and
  // 16 system-effect files (2 by 4). %02d pads only to two digits, so effects 100 to 127 get
  // three-digit names.
  for (int k = 0; k < 100; k++) {
    snprintf(name, sizeof name, "img/chara/enemy/Enemy%02dAnime.csv", k);
    write_file(root / name, anim_file(4, 6));
  }
  for (int k = 0; k < 26; k++) {
    snprintf(name, sizeof name, "img/chara/Boss/Boss%02dAnime.csv", k);
    write_file(root / name, anim_file(12, 8));
  }
  for (int k = 0; k < 128; k++) {
    snprintf(name, sizeof name, "img/effect/Effect%02dAnime.csv", k);
    write_file(root / name, anim_file(2, 6));
  }
  for (int k = 0; k < 16; k++) {
    snprintf(name, sizeof name, "img/item/Item%02dAnime.csv", k);
    write_file(root / name, anim_file(2, 4));
    snprintf(name, sizeof name, "img/systemeffect/systemeffect%02dAnime.csv", k);
    write_file(root / name, anim_file(2, 4));
  }
  // 200 block types of 2 frames each, with a "/" line between types.
  std::string s = "block anime\nno,frame,dur,offx,offy,-,solid,break,crumble\n";
  for (int t = 0; t < 200; t++) {
    if (t) s += "/\n";
    for (int f = 0; f < 2; f++) s += std::to_string(t) + "," + std::to_string(f) + ",8,0,0,0,1,0,0\n";
  }
  write_file(root / "img/Block/BlockAnime.csv", s);
  // 6 segments by 2 options by 3 levels gives 36 slot rows, each costing 60.
  s = "slot\nseg,opt,lvl,cost,name,-\n";
  for (int seg = 0; seg < 6; seg++)
    for (int opt = 0; opt < 2; opt++)
      for (int lvl = 0; lvl < 3; lvl++)
        s += std::to_string(seg) + "," + std::to_string(opt) + "," + std::to_string(lvl) + ",60,OPTION,0\n";
  write_file(root / "img/slotsetting/Slot/Slot.csv", s);
  s = "items\nx,y,kind,-,-,-\n";
  // 26 item rows, with x running from 2000 to 9500 in steps of 300.
  for (int i = 0; i < 26; i++) s += std::to_string(2000 + 300 * i) + ",300,1,0,0,0\n";
  write_file(root / "img/item/ItemPosition.csv", s);
  // Areas 0 to 12 get 2000 blocks and an enemy layout. Areas 13 to 34 get 60 blocks and no enemy
  // file, because of the continue below. Block b sits at x = 64 + 32b (the last, b = 1999, at
  // 64032), y cycles through 30 heights from 400 to 632, and its type is b % 200.
  for (int area = 0; area < 35; area++) {
    int blocks = area <= 12 ? 2000 : 60;
    s = "blocks\narea\nx,y,type,w,h,-,-,-,carry,-\n";
    for (int b = 0; b < blocks; b++)
      s += std::to_string(64 + 32 * b) + "," + std::to_string(400 + 8 * (b % 30)) + "," +
           std::to_string(b % 200) + ",4,2,0,0,0,0,0\n";
    snprintf(name, sizeof name, "img/block/BlockPosition%02d.csv", area);
    write_file(root / name, s);
    // Matches load_every_area, which reads the second layout only for areas up to 12.
    if (area > 12) continue;
    s = "enemies\narea\nx,y,kind,dir,traces,group,respawn,param\n";
    // 200 enemies per area, 300 apart from x = 900, with kinds cycling from 1 to 99.
    for (int e = 0; e < 200; e++) s += std::to_string(900 + 300 * e) + ",500," + std::to_string(1 + e % 99) + ",0,3,0,0,0\n";
    snprintf(name, sizeof name, "img/chara/enemy/EnemyPosition%02d.csv", area);
    write_file(root / name, s);
  }
  s = "menu\nentry,page,line,text,-\n";
  // 12 entries by 2 pages by 8 lines gives 192 shop-text rows.
  for (int e = 0; e < 12; e++)
    for (int p = 0; p < 2; p++)
      for (int l = 0; l < 8; l++)
        s += std::to_string(e) + "," + std::to_string(p) + "," + std::to_string(l) + ",A line of shop text,\n";
  write_file(root / "img/slotsetting/SlotSetting/SlotMenuText.csv", s);
  s = "char,conv,speaker,text,-\n";
  // 2 characters by 13 conversations by 8 pages. Each page has 4 lines and is closed by a "/"
  // line, and the speaker alternates 0 and 1 with the page parity.
  for (int c = 0; c < 2; c++)
    for (int conv = 0; conv < 13; conv++)
      for (int page = 0; page < 8; page++) {
        for (int line = 0; line < 4; line++)
          s += std::to_string(c) + "," + std::to_string(conv) + "," + std::to_string(page % 2) + ",A line of boss talk,\n";
        s += "/\n";
      }
  write_file(root / "img/etc/TalkImg/TalkText.csv", s);
  s = "group,text,-\n";
  // 41 advice groups of 8 lines, each closed by "/".
  for (int g = 0; g < 41; g++) {
    for (int l = 0; l < 8; l++) s += std::to_string(g) + ",A line of advice for the player,\n";
    s += "/\n";
  }
  write_file(root / "script/AdviceText.csv", s);
}

// Resident size in KiB, read from the VmRSS line. strtol skips the spaces after the colon. The
// result is -1 when the file cannot be opened or has no such line.
long rss_kib() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmRSS:", 6) == 0) kib = strtol(line + 6, nullptr, 10);
  fclose(f);
  return kib;
}


// The layouts of every area, as area set-up reads them.
void load_every_area() {
  // read_placement_csv is given only 0 or 1, so the area is chosen through run.area_index, which
  // is set before each read, with the scroll reset as area set-up does.
  for (int area = 0; area < 35; area++) {
    run.area_index = area;
    stage.scroll_x = 0.0;
    read_placement_csv(0);
    if (area <= 12) read_placement_csv(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench_start("bench_tables", "bench_tables [tree]",
              "Times every data table of an asset tree loaded, and their memory.\n"
              "  tree  the asset tree (default demo, else build/demo, else one it makes)\n");
  const std::vector<const char*> args = bench_arguments(argc, argv, 1);
  // A given tree is checked here. One that is missing or lacks a start-up table ends the benchmark
  // with status 2 before anything is built.
  if (!args.empty()) bench_tree_argument(args[0], false);
  std::string tree;
  // Created whether or not a tree is found, but only written to when none is.
  ScratchDir scratch("korr_bench_tables");
  fs::path made;
  if (!args.empty()) {
    tree = args[0];
  } else if (const char* found = bench_find_tree({"demo", "build/demo"}, false)) {
    tree = found;
  } else {
    made = scratch.path();
    write_synthetic_tree(made);
    tree = made.string();
  }
  // Made absolute before the chdir below, so the printed path still names the tree from inside it.
  tree = fs::absolute(tree).string();
  // The starting directory is kept so the benchmark can return to it at the end.
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd) || chdir(tree.c_str()) != 0) {
    fprintf(stderr, "cannot enter %s\n", tree.c_str());
    return 1;
  }
  printf("tree: %s%s\n", tree.c_str(), made.empty() ? "" : " (synthetic)");
  if (!made.empty()) bench_say_made_up("asset tree");
  // These are sizeof figures of the table objects, so they give the full capacity whatever the
  // files fill.
  printf("static tables: animation_table %.1f MiB (%zu records of %zu bytes), block_anim_table %.1f KiB,\n",
         sizeof anim.animation_table / 1048576.0,
         sizeof anim.animation_table / sizeof(AnimFrame), sizeof(AnimFrame),
         sizeof anim.block_anim_table / 1024.0);
  printf("  slot_table %.1f KiB, item_positions %.1f KiB, block_table %.1f KiB, enemy_placements %.1f KiB,\n",
         sizeof catalogue.slot_table / 1024.0, sizeof catalogue.item_positions / 1024.0,
         sizeof placements.block_table / 1024.0, sizeof placements.enemy_placements / 1024.0);
  printf("  slot_menu_text %.1f KiB, talk_text %.1f KiB, advice_text %.1f KiB; all tables %.1f MiB\n",
         sizeof texts.slot_menu_text / 1024.0, sizeof texts.talk_text / 1024.0,
         sizeof texts.advice_text / 1024.0,
         (sizeof anim + sizeof catalogue + sizeof placements + sizeof texts) / 1048576.0);

  // First load into the untouched (zero, not yet resident) tables: the
  // resident growth is what the game pays.
  long rss_before = rss_kib();
  // Only read_startup_tables is timed. The resident-size readings lie outside the timed span.
  auto start = std::chrono::steady_clock::now();
  read_startup_tables();
  double first_ms = ms_since(start);
  long rss_after = rss_kib();
  printf("start-up tables, first load: %.2f ms, resident memory +%ld KiB (%ld -> %ld KiB)\n", first_ms,
         rss_after - rss_before, rss_before, rss_after);
  printf("  found: %d animation kinds, %d block types\n", anim_kinds_found(), block_types_found());

  // Each round resets the tables and reloads them. The two steps are timed apart and averaged over
  // the 20 rounds.
  const int rounds = 20;
  double reset_ms = 0.0, load_ms = 0.0;
  for (int i = 0; i < rounds; i++) {
    start = std::chrono::steady_clock::now();
    reset_anim_tables();
    reset_catalogue_tables();
    reset_text_tables();
    reset_ms += ms_since(start);
    start = std::chrono::steady_clock::now();
    read_startup_tables();
    load_ms += ms_since(start);
  }
  printf("start-up tables: %.2f ms per load (mean of %d), table reset %.2f ms\n", load_ms / rounds, rounds,
         reset_ms / rounds);

  // All 35 areas, read 20 times. Dividing by rounds gives the time for one pass, and dividing that
  // by 35 gives the time per area.
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; i++) load_every_area();
  double areas_ms = ms_since(start) / rounds;
  // The loop leaves area 34 loaded, so area 0 is read again here so that the counts printed below
  // are area 0's.
  run.area_index = 0;
  read_placement_csv(0);
  read_placement_csv(1);
  printf("area layouts: %.2f ms for all 35 areas (%.3f ms per area); area 0: %d blocks, %d enemy rows\n",
         areas_ms, areas_ms / 35.0, placements.block_count, enemy_placements_found());
  printf("resident memory at the end: %ld KiB\n", rss_kib());

  // Returns to the starting directory before the status is reported.
  if (chdir(cwd) != 0) return 1;
  return standard_output_status(0);
}
