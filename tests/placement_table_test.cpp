// The block layout and the enemy placements of an area, as read and as
// played.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "csv_test_support.h"
#include "shell/anim_tables.h"
#include "shell/csv_reader.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "stage/stage.h"
#include "stage/stage_frame.h"
#include "stage_support.h"

namespace {

class PlacementTableTest : public GameTest {};

const char* const block_header = "blocks\narea\nx,y,type,w,h,-,-,-,carry,-\n";
const char* const enemy_header = "enemies\narea\nx,y,kind,dir,traces,group,respawn,param\n";

TEST_F(PlacementTableTest, BlockRowsAndLoadTimeValues) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  stage.scroll_x = 100.0;
  anim.block_anim_table[3][0].solid = 1;
  anim.block_anim_table[4][0].solid = 0;
  dir.write("b.csv", std::string(block_header) +
                         "300,560,3,16,2,0,0,0,2.5,0\n"   // row 0
                         "102.5,40,4,1,1,0,0,0,-3,0\n"    // row 1: x by atof
                         "/ a comment uses up row 2\n"
                         "100,80,3,2,2,0,0,0,0,0\n"       // row 3: left 0, top 80
                         "100,0,3,2,2,0,0,0,0,0\n"        // row 4: left 0, top 0
                         "400\n500,3,1,1,0,0,0,0,0\n"      // row 5 over two lines
                         "100,10,3,1,1,0,0,0,0,0\n");     // row 6: left 0 at the end
  read_block_position_csv("b.csv");
  EXPECT_EQ(placements.block_count, 6) << "the last complete row with a nonzero left edge, plus 1";
  const Block* b = placements.block_table;
  EXPECT_EQ(b[0].left, 200.0f);
  EXPECT_EQ(b[0].top, 560.0f);
  EXPECT_EQ(b[0].right, 200.0f + 128.0f);
  EXPECT_EQ(b[0].bottom, 576.0f);
  EXPECT_EQ(b[0].type, 3);
  EXPECT_EQ(b[0].w_cells, 16);
  EXPECT_EQ(b[0].h_cells, 2);
  EXPECT_EQ(b[0].carry_speed, 2.0f) << "an integer column in a float field";
  EXPECT_EQ(b[0].active, 1);
  EXPECT_EQ(b[0].solid, 1);
  EXPECT_EQ(b[0].crumble_timer, -1);
  EXPECT_EQ(b[0].respawn_timer, -1);
  EXPECT_EQ(b[0].alpha, 255);
  EXPECT_EQ(b[1].left, 2.5f);
  EXPECT_EQ(b[1].carry_speed, -3.0f);
  EXPECT_EQ(b[1].solid, 0) << "solid of its type";
  EXPECT_EQ(b[2].active, 0) << "the comment's row";
  EXPECT_EQ(b[3].active, 1) << "left 0 but top nonzero";
  EXPECT_EQ(b[3].left, 0.0f);
  EXPECT_EQ(b[4].active, 0) << "left 0 and top 0";
  EXPECT_EQ(b[4].solid, 0);
  EXPECT_EQ(b[5].left, 300.0f);
  EXPECT_EQ(b[5].top, 500.0f);
  EXPECT_EQ(b[5].active, 1);
}

TEST_F(PlacementTableTest, BlockCountCases) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    const char* name;
    std::string body;
    int count;
  } cases[] = {
      {"no rows", "", 0},
      {"only left-0 rows", "0,5,0,1,1,0,0,0,0,0\n0,6,0,1,1,0,0,0,0,0\n", 0},
      {"last row without a final line feed", "8,5,0,1,1,0,0,0,0,0\n16,5,0,1,1,0,0,0,0,0", 2},
      {"last row cut short", "8,5,0,1,1,0,0,0,0,0\n16,5,0,1", 1},
      {"slash mid-row restarts the next row", "8,5,0,/x\n16,5,0,1,1,0,0,0,0,0\n", 2},
  };
  for (const Case& c : cases) {
    reset_placement_tables();
    dir.write("b.csv", std::string(block_header) + c.body);
    read_block_position_csv("b.csv");
    EXPECT_EQ(placements.block_count, c.count) << c.name;
  }
}

TEST_F(PlacementTableTest, BlockTypeOutsideTheTableIsSkipped) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  anim.block_anim_table[1][0].solid = 1;
  dir.write("b.csv", std::string(block_header) +
                         "8,5,256,1,1,0,0,0,0,0\n"
                         "16,5,1,1,1,0,0,0,0,0\n"
                         "24,5,-1,1,1,0,0,0,0,0\n");
  read_block_position_csv("b.csv");
  // The bad rows keep their places (and count), but stay empty.
  EXPECT_EQ(placements.block_count, 3);
  EXPECT_EQ(placements.block_table[0].active, 0);
  EXPECT_EQ(placements.block_table[0].type, 0);
  EXPECT_EQ(placements.block_table[0].solid, 0);
  EXPECT_EQ(placements.block_table[1].active, 1);
  EXPECT_EQ(placements.block_table[1].solid, 1);
  EXPECT_EQ(placements.block_table[2].active, 0);
  EXPECT_EQ(placements.block_table[2].type, 0);
}

TEST_F(PlacementTableTest, NoBlockOfAnEarlierAreaComesBack) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  // The previous area left a vanished block in row 1 and a crumbling one far
  // beyond the new layout.
  placements.block_table[1].respawn_timer = 30;
  placements.block_table[9000].crumble_timer = 12;
  dir.write("b.csv", std::string(block_header) + "8,5,0,1,1,0,0,0,0,0\n/ row 1 is used up\n16,5,0,1,1,0,0,0,0,0\n");
  read_block_position_csv("b.csv");
  EXPECT_EQ(placements.block_count, 3);
  for (int i : {0, 1, 2, 9000}) {
    EXPECT_EQ(placements.block_table[i].respawn_timer, -1) << i;
    EXPECT_EQ(placements.block_table[i].crumble_timer, -1) << i;
  }
}

TEST_F(PlacementTableTest, MissingBlockFileGivesNoBlocks) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  headless_trace_enable(true);
  placements.block_table[4].crumble_timer = 3;
  EXPECT_EQ(placements.block_count, block_table_size);
  run.area_index = 7;
  read_placement_csv(0);
  EXPECT_EQ(screen_log_count("Position read error\n"), 1);
  EXPECT_EQ(placements.block_count, 0);
  EXPECT_EQ(placements.block_table[4].crumble_timer, -1);
  EXPECT_GE(trace_find("file_open(img/block/BlockPosition07.csv)"), 0);
}

TEST_F(PlacementTableTest, BlockRowsBeyondTheTableAreDropped) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string body = block_header;
  for (int i = 0; i < block_table_size + 5; i++) body += "8,5,0,1,1,0,0,0,0,0\n";
  dir.write("b.csv", body);
  read_block_position_csv("b.csv");
  EXPECT_EQ(placements.block_count, block_table_size);
  EXPECT_EQ(placements.block_table[block_table_size - 1].active, 1);
  EXPECT_EQ(placements.enemy_placements[0].x, 0) << "nothing written past the block table";
}

TEST_F(PlacementTableTest, PlacementPathsFollowTheArea) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write("img/block/BlockPosition03.csv", std::string(block_header) + "8,5,0,1,1,0,0,0,0,0\n");
  dir.write("img/block/BlockPosition13.csv", std::string(block_header) + "8,5,0,1,1,0,0,0,0,0\n8,5,0,1,1,0,0,0,0,0\n");
  dir.write("img/chara/enemy/EnemyPosition03.csv", std::string(enemy_header) + "1800,500,4,0,3,0,0,0\n");
  run.area_index = 3;
  read_placement_csv(0);
  read_placement_csv(1);
  EXPECT_EQ(placements.block_count, 1);
  EXPECT_EQ(placements.enemy_placements[0].kind, 4);
  run.area_index = 13;
  read_placement_csv(0);
  EXPECT_EQ(placements.block_count, 2);
}

TEST_F(PlacementTableTest, EnemyRowsAndColumns) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  placements.enemy_placements[0].spawn_state = 2;
  dir.write("e.csv", std::string(enemy_header) +
                         "1800,500,4,1,3,7,1,9\n"        // row 0
                         "/ uses up row 1\n"
                         "2000\n400,5,0\n2,0,0,-4\n"     // row 2 over three lines
                         "2100,400,256,0,2,1,0,0\n"      // row 3: kind outside the table
                         "2200,400,6,0,0,0,0,0\n");      // row 4
  read_enemy_position_csv("e.csv");
  const EnemyPlacement* e = placements.enemy_placements;
  EXPECT_EQ(e[0].x, 1800);
  EXPECT_EQ(e[0].y, 500);
  EXPECT_EQ(e[0].kind, 4);
  EXPECT_EQ(e[0].dir, 1);
  EXPECT_EQ(e[0].traces, 3);
  EXPECT_EQ(e[0].group, 7);
  EXPECT_EQ(e[0].respawn, 1);
  EXPECT_EQ(e[0].param, 9);
  EXPECT_EQ(e[0].spawn_state, 2) << "the reader leaves the spawn state alone";
  EXPECT_EQ(e[1].kind, 0);
  EXPECT_EQ(e[2].x, 2000);
  EXPECT_EQ(e[2].kind, 5);
  EXPECT_EQ(e[2].traces, 2);
  EXPECT_EQ(e[2].param, -4);
  EXPECT_EQ(e[3].kind, 0) << "a kind outside the table empties the row";
  EXPECT_EQ(e[3].x, 0);
  EXPECT_EQ(e[3].group, 0);
  EXPECT_EQ(e[4].kind, 6);
  EXPECT_EQ(enemy_placements_found(), 3);
}

// An enemy row keeps every value wherever the stage's sums and products with
// it stay inside an int: traces (any value but 0 and 1 drops traces + 3 x
// the trace-burst level, so -1 at level 3 drops 8), a facing of 2 (it moves
// at -3 x its speed, unmirrored), a parameter of 70000. Past the new ends a
// value is taken to the nearest end and the row names it.
TEST_F(PlacementTableTest, EnemyValuesAreKeptWhereverTheStageComputesWithThem) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    int column;
    const char* text;
    int EnemyPlacement::*field;
    int kept;
    const char* said;  // "" when the row is kept without a word
  } cases[] = {
      {0, "65537", &EnemyPlacement::x, 65537, ""},
      {0, "268435456", &EnemyPlacement::x, 268435456, ""},
      {0, "268435457", &EnemyPlacement::x, 268435456,
       "x 268435457 outside -268435456..268435456, taken as 268435456"},
      {1, "-65537", &EnemyPlacement::y, -65537, ""},
      {1, "-268435457", &EnemyPlacement::y, -268435456,
       "y -268435457 outside -268435456..268435456, taken as -268435456"},
      {3, "2", &EnemyPlacement::dir, 2, ""},
      {3, "-1", &EnemyPlacement::dir, -1, ""},
      {3, "17", &EnemyPlacement::dir, 17, ""},
      {3, "763", &EnemyPlacement::dir, 763, ""},
      {3, "-763", &EnemyPlacement::dir, -763, ""},
      {3, "764", &EnemyPlacement::dir, 763, "facing 764 outside -763..763, taken as 763"},
      {3, "-764", &EnemyPlacement::dir, -763, "facing -764 outside -763..763, taken as -763"},
      {4, "-1", &EnemyPlacement::traces, -1, ""},
      {4, "0", &EnemyPlacement::traces, 0, ""},
      {4, "1", &EnemyPlacement::traces, 1, ""},
      {4, "513", &EnemyPlacement::traces, 513, ""},
      {4, "-513", &EnemyPlacement::traces, -513, ""},
      {4, "-2147483648", &EnemyPlacement::traces, -2147483647 - 1, ""},
      {4, "2147483638", &EnemyPlacement::traces, 2147483638, ""},
      {4, "2147483639", &EnemyPlacement::traces, 2147483638,
       "traces 2147483639 outside -2147483648..2147483638, taken as 2147483638"},
      {7, "70000", &EnemyPlacement::param, 70000, ""},
      {7, "-65537", &EnemyPlacement::param, -65537, ""},
      {7, "1720740", &EnemyPlacement::param, 1720740, ""},
      {7, "1720741", &EnemyPlacement::param, 1720740,
       "parameter 1720741 outside -1720740..1720740, taken as 1720740"},
      {7, "-1720741", &EnemyPlacement::param, -1720740,
       "parameter -1720741 outside -1720740..1720740, taken as -1720740"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string row;
    const char* base[] = {"900", "500", "4", "0", "0", "0", "0", "0"};
    for (int column = 0; column < 8; column++)
      row += std::string(column ? "," : "") + (column == c.column ? c.text : base[column]);
    dir.write("e.csv", std::string(enemy_header) + row + "\n");
    csv_forget_named_files();  // each case in a run of the game of its own
    testing::internal::CaptureStderr();
    read_enemy_position_csv("e.csv");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(placements.enemy_placements[0].*c.field, c.kept);
    EXPECT_EQ(err, c.said[0] ? std::string("table e.csv line 4: ") + c.said + "\n" : "");
  }
}

// A block row keeps its y, its size and its conveyor speed wherever the
// stage computes with them: a conveyor of 100 carries at 100.
TEST_F(PlacementTableTest, BlockValuesAreKeptWhereverTheStageComputesWithThem) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    int column;
    const char* text;
    double (*stored)(const Block&);
    double kept;
    const char* said;
  };
  auto top = [](const Block& b) { return double(b.top); };
  auto width = [](const Block& b) { return double(b.w_cells); };
  auto height = [](const Block& b) { return double(b.h_cells); };
  auto carry = [](const Block& b) { return double(b.carry_speed); };
  const Case cases[] = {
      {1, "65537", top, 65537, ""},
      {1, "-268435456", top, -268435456, ""},
      {1, "3e8", top, 268435456, "y 300000000 outside -268435456..268435456, taken as 268435456"},
      {3, "4097", width, 4097, ""},
      {3, "33554432", width, 33554432, ""},
      {3, "33554433", width, 33554432,
       "width 33554433 outside -33554432..33554432, taken as 33554432"},
      {4, "5000", height, 5000, ""},
      {4, "-33554433", height, -33554432,
       "height -33554433 outside -33554432..33554432, taken as -33554432; width 2 and height "
       "-33554432 cells: a block of negative size: when solid, it stops nothing that moves, "
       "only shots, enemy shots and bursting enemies lying across it"},
      {8, "100", carry, 100, ""},
      {8, "-65", carry, -65, ""},
      {8, "67108864", carry, 67108864, ""},
      {8, "67108865", carry, 67108864,
       "conveyor speed 67108865 outside -67108864..67108864, taken as 67108864"},
      {8, "-67108865", carry, -67108864,
       "conveyor speed -67108865 outside -67108864..67108864, taken as -67108864"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string row;
    const char* base[] = {"900", "40", "0", "2", "2", "0", "0", "0", "0", "0"};
    for (int column = 0; column < 10; column++)
      row += std::string(column ? "," : "") + (column == c.column ? c.text : base[column]);
    dir.write("b.csv", std::string(block_header) + row + "\n");
    csv_forget_named_files();
    testing::internal::CaptureStderr();
    read_block_position_csv("b.csv");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.stored(placements.block_table[0]), c.kept);
    EXPECT_EQ(err, c.said[0] ? std::string("table b.csv line 4: ") + c.said + "\n" : "");
  }
}

// A block's x is the file's number less the scroll position, rounded to a
// float once: 1000.1 at scroll 767 is 233.1, not the 233.09998 that rounding
// 1000.1 first would give. The ends of the range are kept, past them named.
TEST_F(PlacementTableTest, BlockXIsRoundedOnceAfterTheScroll) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    float scroll;
    const char* text;
    float left;
    const char* said;
  } cases[] = {
      {767.0f, "1000.1", 233.1f, ""},
      {100.0f, "300.7", 200.7f, ""},
      {0.0f, "65536.5", 65536.5f, ""},
      {0.0f, "-65537", -65537.0f, ""},
      {0.0f, "268435456", 268435456.0f, ""},
      {0.0f, "-268435456", -268435456.0f, ""},
      {0.0f, "268435456.5", 268435456.0f,
       "x 268435456.5 outside -268435456..268435456, taken as 268435456"},
      {0.0f, "-268435457", -268435456.0f,
       "x -268435457 outside -268435456..268435456, taken as -268435456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    csv_forget_named_files();
    stage.scroll_x = c.scroll;
    dir.write("b.csv", std::string(block_header) + c.text + ",40,0,2,2,0,0,0,0,0\n");
    testing::internal::CaptureStderr();
    read_block_position_csv("b.csv");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(placements.block_table[0].left, c.left);
    EXPECT_EQ(placements.block_table[0].right, c.left + 16.0f);
    if (c.said[0])
      EXPECT_EQ(err, std::string("table b.csv line 4: ") + c.said + "\n");
    else
      EXPECT_EQ(err, "");
  }
  EXPECT_NE(233.1f, 1000.1f - 767.0f) << "the case tells the two roundings apart";
}

TEST_F(PlacementTableTest, EnemyRowsBeyondTheTableAndMissingFile) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string body = enemy_header;
  for (int i = 0; i < enemy_placement_rows + 3; i++) body += std::to_string(i + 1) + ",1,2,0,0,0,0,0\n";
  dir.write("e.csv", body);
  read_enemy_position_csv("e.csv");
  EXPECT_EQ(placements.enemy_placements[enemy_placement_rows - 1].x, enemy_placement_rows);
  EXPECT_EQ(enemy_placements_found(), enemy_placement_rows);
  headless_trace_enable(true);
  read_enemy_position_csv("none.csv");
  EXPECT_EQ(screen_log_count("Position read error\n"), 1);
  EXPECT_EQ(enemy_placements_found(), enemy_placement_rows) << "the table keeps what it held";
}

}  // namespace

// ---- the layout in play --------------------------------------------------------

namespace {

class LayoutInPlayTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    loop.screen_h = 720;
    set_anim_row(category_player, 0, 0, 40, 64, 3, 0, 0, 1.0f);
    set_anim_row(category_effect, 120, 0, 32, 32);
    for (int v : {0, 4, 5}) set_anim_row(category_boss, 2, v, 100, 120, 60);
  }
  static void solid_block_type(int type) {
    BlockAnimFrame& f = anim.block_anim_table[type][0];
    f.duration = 1;
    f.frame_count = 1;
    f.solid = 1;
  }
};

const char* const room_block_header = "blocks\nroom\nx,y,type,w,h,-,-,-,carry,-\n";

int count_lines_with(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    n += text.substr(at, end - at).find(part) != std::string::npos;
    at = end + 1;
  }
  return n;
}

}  // namespace

// A conveyor of 2147483647 in the file carries the player at the bounded
// speed: the scroll moves at most that far a frame, and the floor stays.
TEST_F(LayoutInPlayTest, HugeConveyorCarriesThePlayerAtTheBoundedSpeed) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  solid_block_type(1);
  for (const char* carry : {"2147483647", "3000000000", "-2147483648"}) {
    SCOPED_TRACE(carry);
    // Re-fight room 28: the player stands at (200, 560) from the first frame,
    // on a floor 640 pixels wide under its feet.
    dir.write("img/block/BlockPosition28.csv",
              std::string(room_block_header) + "867,624,1,80,2,0,0,0," + carry + ",0\n");
    csv_forget_named_files();  // each file in a run of the game of its own
    run.area_index = 28;
    testing::internal::CaptureStderr();
    restart_area();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("table img/block/BlockPosition28.csv line 4: conveyor speed "),
              std::string::npos)
        << err;
    const float start = stage.scroll_x;
    bool carried = false;
    for (int frame = 1; frame <= 40; frame++) {
      update_stage_frame();
      const GameObject& p = obj(0);
      ASSERT_LE(std::abs(p.carry_x), 67108864) << frame;
      carried = carried || std::abs(p.carry_x) == 67108864;
      // The scroll is a float: a few units of rounding either way.
      ASSERT_LE(std::abs(stage.scroll_x - start), 67108864.0f * static_cast<float>(frame) + 1024.0f)
          << frame;
    }
    EXPECT_TRUE(carried) << "the player stood on the conveyor";
    EXPECT_EQ(obj(0).hp, 3) << "the floor held";
  }
}

// A table that leaves an area without what it needs says so once, however
// often the area restarts; an area that has all it needs says nothing.
TEST_F(LayoutInPlayTest, AreaWithoutWhatItNeedsSaysSoOnce) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    const char* name;
    int area;
    std::string blocks;
    std::string enemies;
    int solid_type;  // a block type with a solid animation row, -1 none
    const char* said;
  } cases[] = {
      {"empty block file", 28, "", "", 1,
       "area 28 has no blocks: img/block/BlockPosition28.csv places none, so there is nothing to "
       "stand on\n"},
      {"no animation of the block types", 29,
       std::string(room_block_header) + "867,624,3,80,2,0,0,0,0,0\n", "", -1,
       "area 29 has no solid block: none of the 1 blocks of img/block/BlockPosition29.csv is "
       "solid in img/Block/BlockAnime.csv, so there is nothing to stand on\n"
       "area 29 places block types that have no rows in img/Block/BlockAnime.csv (no picture, "
       "not solid): 3\n"},
      {"enemy kinds without animation rows", 3,
       std::string(room_block_header) + "900,624,1,80,2,0,0,0,0,0\n",
       "enemies\narea\nx,y,kind,dir,traces,group,respawn,param\n"
       "2000,500,7,0,1,0,0,0\n2100,500,9,0,1,0,0,0\n2200,500,7,0,1,0,0,0\n",
       1,
       "area 3 places enemy kinds that have no animation rows "
       "(img/chara/enemy/EnemyNNAnime.csv; they spawn with no size or picture): 7, 9\n"},
      {"solid blocks of no area", 31,
       std::string(room_block_header) + "867,624,1,0,2,0,0,0,0,0\n900,600,1,80,-2,0,0,0,0,0\n",
       "", 1,
       "area 31 has no block to stand on: none of the 2 solid blocks of "
       "img/block/BlockPosition31.csv has both a width and a height above 0, so no block "
       "has room to stand on\n"},
      {"one block to stand on among blocks of no area", 32,
       std::string(room_block_header) + "867,624,1,0,2,0,0,0,0,0\n900,600,1,80,2,0,0,0,0,0\n",
       "", 1, ""},
      {"all there", 30, std::string(room_block_header) + "867,624,1,80,2,0,0,0,0,0\n", "", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_anim_tables();
    set_anim_row(category_player, 0, 0, 40, 64, 3, 0, 0, 1.0f);
    if (c.solid_type >= 0) solid_block_type(c.solid_type);
    char path[64];
    snprintf(path, sizeof path, "img/block/BlockPosition%02d.csv", c.area);
    dir.write(path, c.blocks);
    snprintf(path, sizeof path, "img/chara/enemy/EnemyPosition%02d.csv", c.area);
    dir.write(path, c.enemies);
    run.area_index = c.area;
    testing::internal::CaptureStderr();
    restart_area();
    restart_area();
    std::string err = testing::internal::GetCapturedStderr();
    // Only the area's own lines: the files the test tree lacks are named too.
    std::string area_lines;
    for (size_t at = 0; at < err.size();) {
      size_t end = err.find('\n', at);
      std::string line = err.substr(at, end - at + 1);
      if (line.rfind("area ", 0) == 0) area_lines += line;
      at = end + 1;
    }
    EXPECT_EQ(area_lines, c.said);
  }
}

// The area's tables are read again at every restart after a death: a damaged
// file is named at its first reading only, its rows one by one up to five and
// the rest in one closing line, and a new run of the game names it again.
TEST_F(LayoutInPlayTest, ADamagedFileIsNamedOncePerRun) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  solid_block_type(1);
  std::string rows;
  for (int i = 0; i < 12; i++) rows += std::to_string(867 + 80 * i) + ",624,1,10,2,0,0,0,99999999,0\n";
  dir.write("img/block/BlockPosition28.csv", std::string(room_block_header) + rows);
  run.area_index = 28;
  for (int run_of_the_game = 0; run_of_the_game < 2; run_of_the_game++) {
    SCOPED_TRACE(run_of_the_game);
    testing::internal::CaptureStderr();
    for (int restart = 0; restart < 4; restart++) restart_area();
    std::string err = testing::internal::GetCapturedStderr();
    const std::string file = "img/block/BlockPosition28.csv";
    EXPECT_EQ(count_lines_with(err, "table " + file + " line "), 5) << err;
    EXPECT_NE(err.find("table " + file + " line 4: conveyor speed 99999999 outside -67108864..67108864"),
              std::string::npos)
        << err;
    EXPECT_EQ(count_lines_with(err, "more rows"), 1) << err;
    EXPECT_NE(err.find("... and 7 more rows in " + file + "\n"), std::string::npos) << err;
    csv_forget_named_files();  // a new run of the game
  }
}

// A missing layout is named once as well; the on-screen log, which the game
// clears at every restart, says it every time.
TEST_F(LayoutInPlayTest, AMissingLayoutIsNamedOncePerRun) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  headless_trace_enable(true);
  run.area_index = 29;
  testing::internal::CaptureStderr();
  for (int restart = 0; restart < 4; restart++) restart_area();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines_with(err, "table img/block/BlockPosition29.csv cannot be read: no such file"),
            1)
      << err;
  EXPECT_EQ(screen_log_count("Position read error\n"), 4);
}
