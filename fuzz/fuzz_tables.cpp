// libFuzzer target: a table file of arbitrary bytes, read by every kind of
// table reader the game has (animation, block animation, catalogue, item
// positions, shop texts, boss talk, advice). The first byte picks the reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "fuzz_target.h"
#include "shell/anim_tables.h"
#include "shell/catalogue_tables.h"
#include "shell/csv_reader.h"
#include "shell/text_tables.h"

namespace {

struct Reader {
  const char* path;  // where the reader looks, below the working directory
  void (*read)();
};

void read_player_anim() { read_anim_csv(1, 1, "img/chara/player/Player1Anime.csv"); }
void read_enemy_anim() { read_anim_csv(255, 2, "img/chara/enemy/Enemy255Anime.csv"); }

const Reader readers[] = {
    {"img/chara/player/Player1Anime.csv", read_player_anim},
    {"img/chara/enemy/Enemy255Anime.csv", read_enemy_anim},
    {"img/Block/BlockAnime.csv", read_block_anim_csv},
    {"img/slotsetting/Slot/Slot.csv", read_slot_csv},
    {"img/item/ItemPosition.csv", read_item_position_csv},
    {"img/slotsetting/SlotSetting/SlotMenuText.csv", read_slot_menu_text_csv},
    {"img/etc/TalkImg/TalkText.csv", read_talk_text_csv},
    {"script/AdviceText.csv", read_advice_text_csv},
};
constexpr size_t reader_count = sizeof readers / sizeof readers[0];

// A scratch tree holding every table's directory. The readers look below the
// working directory, which is the tree only while one input runs (libFuzzer
// reads its corpus by relative paths).
std::string make_scratch_tree() {
  std::string dir = fuzz_scratch_dir(fuzz_memory_dir()) + "/korr_fuzz_tables_" + std::to_string(getpid());
  for (const char* sub : {"", "/img", "/img/chara", "/img/chara/player", "/img/chara/enemy",
                          "/img/Block", "/img/slotsetting", "/img/slotsetting/Slot",
                          "/img/slotsetting/SlotSetting", "/img/item", "/img/etc",
                          "/img/etc/TalkImg", "/script"})
    mkdir((dir + sub).c_str(), 0700);
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string tree = make_scratch_tree();
  // Damaged rows by the thousand a second: their messages stay off the log.
  csv_reports.quiet = true;
  if (size == 0) return 0;
  char home[4096];
  if (!getcwd(home, sizeof home) || chdir(tree.c_str()) != 0) return 0;
  const Reader& r = readers[data[0] % reader_count];
  FILE* f = fopen(r.path, "wb");
  if (!f) {
    if (chdir(home) != 0) abort();
    return 0;
  }
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  r.read();
  // The plain reader as well, with every form the game uses and a few odd ones.
  static const CsvForm forms[] = {{2, 19, 63, false}, {3, 10, 63, true}, {1, 5, 127, false},
                                  {0, 1, 1, true},    {-3, 0, 500, false}};
  CsvReader csv;
  if (csv_open(csv, r.path, forms[(size > 1 ? data[1] : 0) % 5])) {
    for (int t; (t = csv_next(csv)) != csv_end;) {
      if (t != csv_field) continue;
      volatile int i = csv_int(csv.text);
      volatile float x = csv_float(csv.text);
      (void)i;
      (void)x;
      char field[16];
      csv_copy_text(field, sizeof field, csv.text);
    }
  }
  if (chdir(home) != 0) abort();
  return 0;
}
