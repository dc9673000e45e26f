// The block layout and the enemy placements of an area.
#include <string>

#include "csv_test_support.h"
#include "shell/anim_tables.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "stage/stage.h"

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
