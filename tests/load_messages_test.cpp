// What the error log says when an asset does not load: every table, picture,
// sound or archive that is there but cannot be read, and every one the game
// needs that is missing, is named with its path and the reason; the end of a
// numbered series is not an error and is not named.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/routing.h"
#include "archive_support.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "shell/anim_tables.h"
#include "shell/catalogue_tables.h"
#include "shell/csv_reader.h"
#include "shell/image_catalogue.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "stage/area_setup.h"

namespace {

using LoadMessagesTest = ArchiveTest;

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

std::string valid_archive() { return build_archive({pack_file("a.txt", "member")}); }

}  // namespace

// An archive that does not open is named once, with the reason; the files
// below it are then read from the disk.
TEST_F(LoadMessagesTest, ArchiveThatDoesNotOpenIsNamedOnceWithTheReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "too short for an archive header"},
      {"not an archive", std::string(64, 'x'), "not an archive, or packed with another key"},
      {"cut short", valid_archive().substr(0, 40), "damaged or cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    archive_routing_reset();
    dir_.write("IMG.vrk", c.bytes);
    dir_.write("img/a.txt", "disk");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; i++) EXPECT_EQ(read_all("img/a.txt"), "disk");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "does not open"), 1) << err;
    EXPECT_NE(err.find(dir_.path() + "/IMG.vrk does not open: " + c.reason), std::string::npos) << err;
  }
  // A whole archive says nothing.
  archive_routing_reset();
  dir_.write("IMG.vrk", valid_archive());
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_all("img/a.txt"), "member");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LoadMessagesTest, TablesThatDoNotOpenAreNamedWithTheReason) {
  std::filesystem::create_directories(dir_.path() + "/img/chara/enemy/Enemy05Anime.csv");
  testing::internal::CaptureStderr();
  read_talk_text_csv();                                        // missing: the game needs it
  read_anim_csv(4, 2, "img/chara/enemy/Enemy04Anime.csv");     // missing: no such kind
  read_anim_csv(5, 2, "img/chara/enemy/Enemy05Anime.csv");     // there but unreadable
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("table img/etc/TalkImg/TalkText.csv cannot be read: no such file"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("Enemy04Anime"), std::string::npos) << err;
  EXPECT_NE(err.find("table img/chara/enemy/Enemy05Anime.csv cannot be read: "), std::string::npos)
      << err;
  EXPECT_NE(err.find("Enemy05Anime.csv is a directory"), std::string::npos) << err;

  // Inside an archive: the archive and the member are named (in a new run of
  // the game: a table is named once in each).
  csv_forget_named_files();
  dir_.write("IMG.vrk", valid_archive());
  archive_routing_reset();  // the routing takes the tree not to gain archives while it runs
  testing::internal::CaptureStderr();
  read_talk_text_csv();
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("table img/etc/TalkImg/TalkText.csv cannot be read: the archive " +
                     dir_.path() + "/IMG.vrk holds no member ETC/TALKIMG/TALKTEXT.CSV"),
            std::string::npos)
      << err;
}

TEST_F(LoadMessagesTest, PicturesAndSoundsThatDoNotLoadAreNamed) {
  dir_.write("img/title/TitleGraph00.png", "not a picture");
  dir_.write("img/pause/00.png", "not a picture either");
  std::filesystem::create_directories(dir_.path() + "/sound/se01.mp3");
  dir_.write("sound/se00.mp3", "no sound");
  testing::internal::CaptureStderr();
  load_graphics();
  EXPECT_EQ(load_sound("sound/se00.mp3"), -1);
  EXPECT_EQ(load_sound("sound/se01.mp3"), -1);
  EXPECT_EQ(load_sound("sound/se02.mp3"), -1);  // a series' end: not named
  std::string err = testing::internal::GetCapturedStderr();
  // Damaged pictures, whatever kind of series they belong to.
  EXPECT_NE(err.find("picture img/title/TitleGraph00.png cannot be read: no PNG or BMP picture"),
            std::string::npos)
      << err;
  EXPECT_EQ(count_of(err, "picture img/pause/00.png cannot be read"), 1) << err;
  // Pictures the game always has are named when missing ...
  EXPECT_NE(err.find("picture img/pause/01.png cannot be read: no such file"), std::string::npos)
      << err;
  EXPECT_NE(err.find("picture img/etc/Blocking.png cannot be read: no such file"),
            std::string::npos)
      << err;
  // ... a numbered series that ends at its first gap is not.
  EXPECT_EQ(err.find("TitleGraph01"), std::string::npos) << err;
  EXPECT_EQ(err.find("img/etc/Num/0.png"), std::string::npos) << err;
  EXPECT_NE(err.find("sound/se00.mp3 is no playable MP3 file"), std::string::npos) << err;
  EXPECT_NE(err.find("sound sound/se01.mp3 cannot be read: "), std::string::npos) << err;
  EXPECT_EQ(err.find("se02"), std::string::npos) << err;
}

// ---- damaged stage tables ----------------------------------------------------

namespace {

using DamagedTableTest = LoadMessagesTest;

const char* const block_header3 = "blocks\narea\nx,y,type,w,h,-,-,-,carry,-\n";
const char* const enemy_header3 = "enemies\narea\nx,y,kind,dir,traces,group,respawn,param\n";
const char* const anim_header2 = "animation\ncolumns\n";

void read_blocks() { read_block_position_csv("b.csv"); }
void read_enemies() { read_enemy_position_csv("e.csv"); }
void read_enemy_anim() { read_anim_csv(7, 2, "img/chara/enemy/Enemy07Anime.csv"); }

// A row of an animation file with the given duration, width, hp and gravity.
std::string anim_row(const std::string& duration, const std::string& width, const std::string& hp,
                     const std::string& gravity) {
  return "0,0," + duration + ",0,0," + width + ",32,1,1," + hp + ",1,1," + gravity +
         ",0,0,0,0,0,0\n";
}

}  // namespace

// Every row a loader drops or changes is named with its file, its line and
// the reason; the table keeps the row as the message says.
TEST_F(DamagedTableTest, DamagedRowsAreNamedWithFileLineAndReason) {
  struct Case {
    const char* name;
    const char* path;
    std::string bytes;
    void (*read)();
    std::vector<std::string> said;
  } cases[] = {
      {"huge conveyor", "b.csv", std::string(block_header3) + "900,560,1,4,2,0,0,0,2147483647,0\n",
       read_blocks,
       {"table b.csv line 4: conveyor speed 2147483647 outside -67108864..67108864, taken as "
        "67108864"}},
      {"conveyor past 32 bits", "b.csv",
       std::string(block_header3) + "900,560,1,4,2,0,0,0,0,0\n900,600,1,4,2,0,0,0,-3000000000,0\n",
       read_blocks,
       {"table b.csv line 5: conveyor speed \"-3000000000\" lies past the 32-bit range, read as "
        "-2147483648; conveyor speed -2147483648 outside -67108864..67108864, taken as "
        "-67108864"}},
      {"position not a number", "b.csv", std::string(block_header3) + "nan,560,1,4,2,0,0,0,0,0\n",
       read_blocks, {"table b.csv line 4: x \"nan\" is not a number, read as 0"}},
      {"huge position and size", "b.csv",
       std::string(block_header3) + "1e30,560,1,99999999,2,0,0,0,0,0\n", read_blocks,
       {"table b.csv line 4: x 1e+30 outside -268435456..268435456, taken as 268435456; width "
        "99999999 outside -33554432..33554432, taken as 33554432"}},
      {"negative block type", "b.csv", std::string(block_header3) + "900,560,-1,4,2,0,0,0,0,0\n",
       read_blocks, {"table b.csv line 4: block type -1 outside 0..255, row left empty"}},
      {"block type past the table", "b.csv",
       std::string(block_header3) + "900,560,300,4,2,0,0,0,0,0\n", read_blocks,
       {"table b.csv line 4: block type 300 outside 0..255, row left empty"}},
      {"word for a number", "b.csv", std::string(block_header3) + "900,560,1,wide,2,0,0,0,0,0\n",
       read_blocks, {"table b.csv line 4: width \"wide\" is not a number, read as 0"}},
      {"row cut short", "b.csv", std::string(block_header3) + "900,560,1,4,2,0,0,0,0,0\n1200,560,3",
       read_blocks, {"table b.csv line 5: the file ends inside the row (3 of 10 fields)"}},
      {"negative enemy kind", "e.csv", std::string(enemy_header3) + "900,500,-3,0,1,0,0,0\n",
       read_enemies, {"table e.csv line 4: enemy kind -3 outside 0..255, row left empty"}},
      {"enemy kind past the table", "e.csv", std::string(enemy_header3) + "900,500,999,0,1,0,0,0\n",
       read_enemies, {"table e.csv line 4: enemy kind 999 outside 0..255, row left empty"}},
      {"enemy counts", "e.csv",
       std::string(enemy_header3) + "900,500,4,800,2147483647,0,0,-2147483648\n", read_enemies,
       {"table e.csv line 4: facing 800 outside -763..763, taken as 763; traces 2147483647 outside "
        "-2147483648..2147483638, taken as 2147483638; parameter -2147483648 outside "
        "-1720740..1720740, taken as -1720740"}},
      {"animation values", "img/chara/enemy/Enemy07Anime.csv",
       std::string(anim_header2) + anim_row("-5", "-300000000", "2147483647", "nan"),
       read_enemy_anim,
       {"line 3: gravity \"nan\" is not a number, read as 0; width -300000000 outside "
        "-268435456..268435456, taken as -268435456; hit points 2147483647 outside "
        "-1073741723..1073741823, taken as 1073741823"}},
      {"block animation", "img/Block/BlockAnime.csv",
       std::string(anim_header2) + "0,0,70000,300000000,0,0,2147483647,0,0\n",
       read_block_anim_csv,
       {"table img/Block/BlockAnime.csv line 3: x offset 300000000 outside "
        "-268435456..268435456, taken as 268435456"}},
      {"trailing text in integer fields", "b.csv",
       std::string(block_header3) + "900,560,1,3e9,1e39,0,0,0,2.5x,0\n", read_blocks,
       {"table b.csv line 4: width \"3e9\" has trailing text, read as 3; height \"1e39\" has "
        "trailing text, read as 1; conveyor speed \"2.5x\" has trailing text, read as 2"}},
      {"trailing text in a float field", "b.csv",
       std::string(block_header3) + "900.5px,560,1,4,2,0,0,0,0,0\n", read_blocks,
       {"table b.csv line 4: x \"900.5px\" has trailing text, read as 900.5"}},
      {"trailing text in the enemy table", "e.csv",
       std::string(enemy_header3) + "900,500,4,0,5 traces,0,0,0\n", read_enemies,
       {"table e.csv line 4: traces \"5 traces\" has trailing text, read as 5"}},
      {"blocks of no area", "b.csv",
       std::string(block_header3) + "900,560,1,0,2,0,0,0,0,0\n1000,560,1,4,-3,0,0,0,0,0\n"
                                     "0,0,1,0,0,0,0,0,0,0\n1100,560,1,4,2,0,0,0,0,0\n",
       read_blocks,
       {"table b.csv line 4: width 0 and height 2 cells: a block of no area: when solid, it "
        "stops what moves only exactly on it, and shots, enemy shots and bursting enemies lying "
        "across it",
        "table b.csv line 5: width 4 and height -3 cells: a block of negative size: when solid, "
        "it stops nothing that moves, only shots, enemy shots and bursting enemies lying across "
        "it"}},
      {"rows after a 0xFF byte", "b.csv",
       std::string(block_header3) + "900,560,1,4,2,0,0,0,0,0\n\xff\n1000,560,1,4,2,0,0,0,0,0\n\n"
                                     "1100,560,1,4,2,0,0,0,0,0\n",
       read_blocks,
       {"table b.csv line 5: a 0xFF byte ends the table here; 2 lines after it are not read"}},
      {"rows after a 0xFF byte, the last without a line feed", "b.csv",
       std::string(block_header3) + "900,560,1,4,2,0,0,0,0,0\n\xff\n1000,560,1,4,2,0,0,0,0,0\n"
                                     "1100,560,1,4,2,0,0,0,0,0",
       read_blocks,
       {"table b.csv line 5: a 0xFF byte ends the table here; 2 lines after it are not read"}},
      {"0xFF inside a row", "e.csv", std::string(enemy_header3) + "900,500,4,0\xff,1,0,0,0\n",
       read_enemies,
       {"table e.csv line 4: a 0xFF byte ends the table here; 1 line after it is not read",
        "table e.csv line 4: the file ends inside the row (4 of 8 fields)"}},
      {"item kind", "img/item/ItemPosition.csv", "items\ncolumns\n100,200,300,0,0,0\n",
       read_item_position_csv,
       {"table img/item/ItemPosition.csv line 3: item kind 300 outside 0..255, row left empty"}},
      {"slot keys", "img/slotsetting/Slot/Slot.csv", "slots\ncolumns\n0,0,16,50,SPEED,0\n",
       read_slot_csv,
       {"table img/slotsetting/Slot/Slot.csv line 3: segment 0, option 0, level 16 outside "
        "0..15, row dropped"}},
      {"slot menu text keys", "img/slotsetting/SlotSetting/SlotMenuText.csv",
       "menu\ncolumns\n16,0,0,bad entry,\n0,0,0,fine,\n0,4,0,bad page,\n3,3,7,fine,\n",
       read_slot_menu_text_csv,
       {"table img/slotsetting/SlotSetting/SlotMenuText.csv line 3: entry 16, page 0, line 0 "
        "outside 0..15, 0..3, 0..7: row dropped",
        "table img/slotsetting/SlotSetting/SlotMenuText.csv line 5: entry 0, page 4, line 0 "
        "outside 0..15, 0..3, 0..7: row dropped"}},
      {"talk keys", "img/etc/TalkImg/TalkText.csv", "talk\n2,0,1,hello,\n0,0,1,fine,\n",
       read_talk_text_csv,
       {"table img/etc/TalkImg/TalkText.csv line 2: character 2, conversation 0, page 0, line 0 "
        "outside 0..1, 0..15, 0..31, 0..15: row dropped"}},
      {"advice keys", "script/AdviceText.csv", "advice\n200,text,\n3,fine,\n",
       read_advice_text_csv,
       {"table script/AdviceText.csv line 2: group 200, line 0 outside 0..127, 0..15: row "
        "dropped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    csv_forget_named_files();  // each case in a run of the game of its own
    dir_.write(c.path, c.bytes);
    testing::internal::CaptureStderr();
    c.read();
    std::string err = testing::internal::GetCapturedStderr();
    for (const std::string& s : c.said) EXPECT_NE(err.find(s), std::string::npos) << err;
    EXPECT_EQ(count_of(err, "\n"), static_cast<int>(c.said.size())) << err;
  }
  // What the rows hold is what the messages say.
  const Block& b = placements.block_table[0];
  EXPECT_EQ(b.active, 1);
  dir_.write("b.csv", std::string(block_header3) + "900,560,1,4,2,0,0,0,2147483647,0\n");
  testing::internal::CaptureStderr();
  read_blocks();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(b.carry_speed, 67108864.0f);
  // The enemy table was read last with the 0xFF byte: kind 4, facing 0, the
  // rest as the row before left them.
  const EnemyPlacement& e = placements.enemy_placements[0];
  EXPECT_EQ(e.kind, 4);
  EXPECT_EQ(e.dir, 0);
  EXPECT_EQ(e.traces, 5);
  const AnimFrame& f = anim.animation_table[2][7][0][0];
  EXPECT_EQ(f.gravity_factor, 0.0f);
  EXPECT_EQ(f.duration, -5);
  EXPECT_EQ(f.width, -268435456);
  EXPECT_EQ(f.hp, 1073741823);
  EXPECT_EQ(anim.block_anim_table[0][0].duration, 70000);
  EXPECT_EQ(anim.block_anim_table[0][0].solid, 2147483647) << "type 0 is no switch block";
  // What a trailing text leaves, and the blocks of no area kept as read.
  dir_.write("b.csv", std::string(block_header3) + "900,560,1,3e9,1e39,0,0,0,2.5x,0\n" +
                          "1000,560,1,0,-3,0,0,0,0,0\n");
  testing::internal::CaptureStderr();
  read_blocks();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(b.w_cells, 3);
  EXPECT_EQ(b.h_cells, 1);
  EXPECT_EQ(b.carry_speed, 2.0f);
  EXPECT_EQ(placements.block_table[1].active, 1);
  EXPECT_EQ(placements.block_table[1].w_cells, 0);
  EXPECT_EQ(placements.block_table[1].h_cells, -3);
}

// A whole table of damaged rows names the first few, then counts the rest
// in one line; a sound table says nothing.
TEST_F(DamagedTableTest, ManyDamagedRowsNameAFewAndCountTheRest) {
  std::string rows;
  for (int i = 0; i < 12; i++) rows += std::to_string(900 + i) + ",560,1,4,2,0,0,0,99999999,0\n";
  dir_.write("b.csv", std::string(block_header3) + rows);
  testing::internal::CaptureStderr();
  read_blocks();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(err, "conveyor speed 99999999 outside"), 5) << err;
  EXPECT_NE(err.find("table b.csv line 8: conveyor speed 99999999"), std::string::npos) << err;
  EXPECT_NE(err.find("... and 7 more rows in b.csv\n"), std::string::npos) << err;
  EXPECT_EQ(count_of(err, "\n"), 6) << err;

  // Rows named after the end of the file (a row cut short) join the one
  // closing count.
  std::string anim_rows;
  for (int i = 0; i < 6; i++) anim_rows += anim_row("4", "999999999", "1", "1.0");
  dir_.write("img/chara/enemy/Enemy07Anime.csv",
             std::string(anim_header2) + anim_rows + "0,0,4,0,0,999999999");
  testing::internal::CaptureStderr();
  read_enemy_anim();
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(err, "width 999999999 outside"), 5) << err;
  EXPECT_EQ(count_of(err, "more rows"), 1) << err;
  EXPECT_NE(err.find("... and 3 more rows in img/chara/enemy/Enemy07Anime.csv\n"),
            std::string::npos)
      << err;

  // Clean tables say nothing: a comment, CR LF line ends, blanks after a
  // number, a 0xFF byte with nothing but line ends after it.
  csv_forget_named_files();
  dir_.write("b.csv", std::string(block_header3) + "900,560,1,4,2,0,0,0,2,0\n/ a comment\n" +
                          "1000 ,560,1, 4,2,0,0,0,-2,0\r\n1100,560,1,4,2,0,0,0,0,0\n\xff\n\r\n");
  testing::internal::CaptureStderr();
  read_blocks();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(placements.block_count, 4);
}

// Random bytes, empty files and headers alone: no crash, and every value the
// stage takes from the tables lies in its range.
TEST_F(DamagedTableTest, RandomBytesAndEmptyFilesLeaveTablesInRange) {
  std::mt19937 rng(27);
  const char alphabet[] = "0123456789,,,\n\n-+.e/ naif\r\xFF\x80";
  for (int round = 0; round < 60; round++) {
    std::string bytes;
    int n = round == 0 ? 0 : static_cast<int>(rng() % 3000);
    for (int i = 0; i < n; i++)
      bytes += round % 2 ? static_cast<char>(rng() & 0xFF)
                         : alphabet[rng() % (sizeof alphabet - 1)];
    dir_.write("b.csv", bytes);
    dir_.write("e.csv", bytes);
    dir_.write("img/chara/enemy/Enemy07Anime.csv", bytes);
    dir_.write("img/Block/BlockAnime.csv", bytes);
    testing::internal::CaptureStderr();
    reset_anim_tables();
    read_block_anim_csv();
    read_enemy_anim();
    read_blocks();
    read_enemies();
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < placements.block_count; i++) {
      const Block& b = placements.block_table[i];
      ASSERT_TRUE(b.carry_speed >= -67108864 && b.carry_speed <= 67108864) << i;
      ASSERT_TRUE(std::abs(b.left) <= 268435456 + 1024 && std::abs(b.top) <= 268435456) << i;
      ASSERT_TRUE(b.type >= 0 && b.type < block_types) << i;
      ASSERT_LE(std::abs(b.w_cells), 33554432);
      ASSERT_LE(std::abs(b.h_cells), 33554432);
    }
    for (const EnemyPlacement& e : placements.enemy_placements) {
      ASSERT_TRUE(e.kind >= 0 && e.kind < anim_kinds);
      ASSERT_TRUE(e.dir >= -763 && e.dir <= 763);
      ASSERT_LE(e.traces, 2147483638);
      ASSERT_LE(std::abs(e.param), 1720740);
    }
    for (const auto& variant : anim.animation_table[2][7])
      for (const AnimFrame& f : variant) {
        ASSERT_LE(std::abs(f.speed_x), 65536);
        ASSERT_LE(std::abs(f.speed_y), 67108864);
        ASSERT_TRUE(f.hp >= -1073741723 && f.hp <= 1073741823);
        ASSERT_TRUE(std::isfinite(f.gravity_factor) && std::abs(f.gravity_factor) <= 268435456);
      }
    // The switch blocks' flags stay one short of the end their flip steps to.
    for (int type : {98, 100}) ASSERT_LE(anim.block_anim_table[type][0].solid, 2147483646);
    for (int type : {99, 101}) ASSERT_GE(anim.block_anim_table[type][0].solid, -2147483647);
  }
}

// ---- the demo tree -----------------------------------------------------------

namespace {

class DemoTreeMessagesTest : public GameTest {
 protected:
  void TearDown() override {
    if (!saved_dir_.empty()) {
      EXPECT_EQ(chdir(saved_dir_.c_str()), 0);
    }
    archive_routing_reset();
    GameTest::TearDown();
  }
  std::string saved_dir_;
};

}  // namespace

// The demo tree holds every file the game reads, whole: starting the game and
// entering every area and room with either character, plain or packed, puts
// no line on the error log and none on the screen. A loader that names a
// sound row as damaged, or a file that is there as missing, speaks here.
TEST_F(DemoTreeMessagesTest, TheDemoTreeLoadsWithoutAWord) {
  char buffer[4096];
  saved_dir_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
  int trees = 0;
  for (const char* built : {"/demo", "/demo-packed"}) {
    const std::string tree = std::string(KORR_BUILD_DIR) + built;
    if (!std::filesystem::exists(tree)) continue;
    trees++;
    SCOPED_TRACE(tree);
    headless_reset();
    reset_game_state();
    archive_routing_reset();
    csv_forget_named_files();
    ASSERT_EQ(chdir(tree.c_str()), 0);
    headless_set_answer(1);
    headless_trace_enable(true);
    testing::internal::CaptureStderr();
    const int started = game_startup();
    load_sounds();
    for (int character = 0; character < 2; character++) {
      save_data.slots[run.save_slot].character = character;
      for (int a = 0; a <= last_refight_room; a++) {
        run.area_index = a;
        start_area();
      }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(trace_count("log_screen_text("), 0);
    // It did go through the files.
    EXPECT_GT(sounds.voice_handles[0], 0);
    EXPECT_GT(trace_count("file_open(img/block/BlockPosition"), 2 * 20);
    EXPECT_GT(trace_count("file_open(img/chara/enemy/EnemyPosition"), 2 * 12);
    platform_end();
  }
  if (trees == 0) GTEST_SKIP() << "no demo asset tree in the build directory";
}
