// The power-meter catalogue and the hidden items.
#include <cstring>
#include <string>

#include "csv_test_support.h"
#include "shell/catalogue_tables.h"
#include "shell/csv_reader.h"

namespace {

class CatalogueTableTest : public GameTest {};

const char* const slot_header = "slot catalogue\nseg,opt,lvl,cost,name,-\n";

int cost(int segment, int option, int level) {
  return catalogue.slot_table[segment][option][level].cost;
}

// Reads the catalogue (Slot.csv) or the hidden items' file afresh, as in a
// run of the game of its own, and returns what it said on standard error.
std::string read_catalogue_file(const std::string& path) {
  csv_forget_named_files();
  reset_catalogue_tables();
  testing::internal::CaptureStderr();
  if (path == "img/slotsetting/Slot/Slot.csv")
    read_slot_csv();
  else
    read_item_position_csv();
  return testing::internal::GetCapturedStderr();
}

TEST_F(CatalogueTableTest, SlotCostsPassOneLevelUp) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write("img/slotsetting/Slot/Slot.csv", std::string(slot_header) +
                                                 "0,0,0,120,SPEED,0\n"
                                                 "/ a comment, with a comma\n"
                                                 "0,0,2,300,SPEED,0\n"
                                                 "1,1,15,77,LAST,0\n"
                                                 "2,0,1,50,B,0\n"
                                                 "2,0,0,40,A,0\n"  // level 0 after level 1
                                                 "3,0,0,9,C,0");   // no final line feed
  read_slot_csv();
  EXPECT_EQ(cost(0, 0, 0), 120);
  EXPECT_EQ(cost(0, 0, 1), 120) << "level 1 has no row: the cost of level 0";
  EXPECT_EQ(cost(0, 0, 2), 300);
  EXPECT_EQ(cost(0, 0, 3), 300);
  EXPECT_EQ(cost(0, 0, 4), 0) << "only one level ahead";
  EXPECT_STREQ(catalogue.slot_table[0][0][0].name, "SPEED");
  EXPECT_STREQ(catalogue.slot_table[0][0][1].name, "") << "only the cost passes up";
  EXPECT_EQ(cost(1, 1, 15), 77);
  EXPECT_EQ(cost(1, 2, 0), 0) << "level 15 passes its cost to nothing";
  EXPECT_EQ(cost(2, 0, 1), 40) << "a later row of level 0 overwrites level 1";
  EXPECT_EQ(cost(3, 0, 1), 9) << "a last row without a final line feed is kept";
}

TEST_F(CatalogueTableTest, SlotRowsOutsideTheTableAreIgnored) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write("img/slotsetting/Slot/Slot.csv", std::string(slot_header) +
                                                 "16,0,0,11,X,0\n"
                                                 "0,-1,0,12,X,0\n"
                                                 "0,0,16,13,X,0\n"
                                                 "0,0,-1,14,X,0\n"
                                                 "0,1,0,15,OK,0\n");
  read_slot_csv();
  int nonzero = 0;
  for (auto& segment : catalogue.slot_table)
    for (auto& option : segment)
      for (SlotEntry& e : option) nonzero += e.cost != 0 || e.name[0] != 0;
  EXPECT_EQ(nonzero, 2) << "only the valid row and the level it passes its cost to";
  EXPECT_EQ(cost(0, 1, 0), 15);
  EXPECT_EQ(cost(0, 1, 1), 15);
}

TEST_F(CatalogueTableTest, SlotNameIsCutToItsField) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string name63(63, 'N');
  dir.write("img/slotsetting/Slot/Slot.csv", std::string(slot_header) + "0,0,0,5," + name63 + ",0\n0,1,0,6,B,0\n");
  read_slot_csv();
  EXPECT_EQ(std::string(catalogue.slot_table[0][0][0].name), name63);
  EXPECT_EQ(cost(0, 1, 0), 6) << "a 63-byte name does not shift the next row";
}

TEST_F(CatalogueTableTest, MissingSlotFileLogs) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  headless_trace_enable(true);
  read_slot_csv();
  EXPECT_EQ(screen_log_count("Slot read error\n"), 1);
  EXPECT_EQ(cost(0, 0, 0), 0);
}

TEST_F(CatalogueTableTest, ItemPositionsFillRowsInOrder) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write("img/item/ItemPosition.csv", "items\nx,y,kind,-,-,-\n"
                                         "2400,300,1,9,9,9\n"
                                         "/ area 0, second item\n"
                                         "2600,310,2,0,0,0\n"
                                         "100,100,256,0,0,0\n"  // kind outside the table
                                         "200,200,-1,0,0,0\n"
                                         "500\n510,3,0,0,0\n");  // one row over two lines
  read_item_position_csv();
  const ItemPosition* p = catalogue.item_positions;
  EXPECT_EQ(p[0].x, 2400);
  EXPECT_EQ(p[0].y, 300);
  EXPECT_EQ(p[0].kind, 1);
  EXPECT_EQ(p[1].x, 2600) << "a comment line takes no row";
  EXPECT_EQ(p[1].kind, 2);
  EXPECT_EQ(p[2].x, 0) << "a kind outside the table empties the row";
  EXPECT_EQ(p[2].kind, 0);
  EXPECT_EQ(p[3].x, 0);
  EXPECT_EQ(p[4].x, 500) << "later rows keep their numbers";
  EXPECT_EQ(p[4].y, 510);
  EXPECT_EQ(p[4].kind, 3);
}

// The table holds 256 rows: the rows past it are dropped and counted, and
// the message names the line of the first of them (comment lines take
// lines, not rows). Every row of the table keeps its own row of the file;
// nothing of a dropped row lands anywhere.
TEST_F(CatalogueTableTest, ItemRowsBeyondTheTableAreDroppedAndCounted) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  const std::string path = "img/item/ItemPosition.csv";
  // Rows 1 to 256 hold x 1 to 256 and a kind in range; the rows past them x
  // from 1001 and a kind outside it, which no message names.
  auto rows = [](int from, int to) {
    std::string b;
    for (int i = from; i <= to; i++)
      b += std::to_string(i <= 256 ? i : 1000 + i - 256) + ",2," + (i <= 256 ? "1" : "999") +
           ",0,0,0\n";
    return b;
  };
  const struct {
    const char* sees;
    std::string body;
    std::string said;
  } cases[] = {
      // Lines 1-2 header, rows 1-100 lines 3-102, comment 103, rows 101-256
      // lines 104-259, comment 260, rows 257-300 lines 261-304.
      {"44 rows past the table", rows(1, 100) + "/ a comment\n" + rows(101, 256) +
           "/ another\n" + rows(257, 300),
       "table " + path + " line 261: 44 rows past the table's 256 dropped\n"},
      {"one row past the table", rows(1, 257),
       "table " + path + " line 259: 1 row past the table's 256 dropped\n"},
      {"exactly the table", rows(1, 256), ""},
      // A row that the end of the file cuts short past the table is dropped
      // with the cut named and nothing said of its kind.
      {"a cut row past the table", rows(1, 256) + "70,5,300",
       "table " + path + " line 259: the file ends inside the row (3 of 6 fields)\n"},
      {"a cut row past two dropped rows", rows(1, 258) + "70,5,300",
       "table " + path + " line 261: the file ends inside the row (3 of 6 fields)\n"
       "table " + path + " line 259: 2 rows past the table's 256 dropped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sees);
    dir.write(path, "items\nx,y,kind,-,-,-\n" + c.body);
    std::string err = read_catalogue_file(path);
    EXPECT_EQ(err, c.said);
    for (int i = 0; i < item_position_rows; i++) {
      const ItemPosition& p = catalogue.item_positions[i];
      ASSERT_TRUE(p.x == i + 1 && p.y == 2 && p.kind == 1)
          << "row " << i << " holds " << p.x << "," << p.y << "," << p.kind;
    }
  }
}

// A level's cost and an item's position keep every value the stage's sums
// with them hold: a cost of 20000 or -5 (taking -5 as 0 would move every
// later threshold of the meter), a position past 65536. Past the new ends a value
// is taken to the nearest end and the row names it.
TEST_F(CatalogueTableTest, CostsAndPositionsAreKeptWhereverTheStageComputesWithThem) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    const char* path;
    const char* row;
    int (*stored)();
    int kept;
    const char* said;
  };
  const char* const slots = "img/slotsetting/Slot/Slot.csv";
  const char* const items = "img/item/ItemPosition.csv";
  auto level0 = [] { return cost(0, 0, 0); };
  auto item_x = [] { return catalogue.item_positions[0].x; };
  auto item_y = [] { return catalogue.item_positions[0].y; };
  const Case cases[] = {
      {slots, "0,0,0,20000,A,0", level0, 20000, ""},
      {slots, "0,0,0,-5,A,0", level0, -5, ""},
      {slots, "0,0,0,100000001,A,0", level0, 100000001, ""},
      {slots, "0,0,0,306783231,A,0", level0, 306783231, ""},
      {slots, "0,0,0,-306783231,A,0", level0, -306783231, ""},
      {slots, "0,0,0,306783232,A,0", level0, 306783231,
       "cost 306783232 outside -306783231..306783231, taken as 306783231"},
      {slots, "0,0,0,-2147483648,A,0", level0, -306783231,
       "cost -2147483648 outside -306783231..306783231, taken as -306783231"},
      {items, "65537,300,1,0,0,0", item_x, 65537, ""},
      {items, "268435456,300,1,0,0,0", item_x, 268435456, ""},
      {items, "268435457,300,1,0,0,0", item_x, 268435456,
       "x 268435457 outside -268435456..268435456, taken as 268435456"},
      {items, "2400,-65537,1,0,0,0", item_y, -65537, ""},
      {items, "2400,-268435457,1,0,0,0", item_y, -268435456,
       "y -268435457 outside -268435456..268435456, taken as -268435456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    dir.write(c.path, std::string("table\ncolumns\n") + c.row + "\n");
    std::string err = read_catalogue_file(c.path);
    EXPECT_EQ(c.stored(), c.kept);
    EXPECT_EQ(err, c.said[0] ? "table " + std::string(c.path) + " line 3: " + c.said + "\n" : "");
  }
}

// A row that the end of the file cuts short keeps what it read, in range,
// and a value it brought into range is named beside the cut.
TEST_F(CatalogueTableTest, ARowCutShortKeepsItsValuesInRangeAndNamesThem) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  const std::string slots = "img/slotsetting/Slot/Slot.csv";
  const std::string items = "img/item/ItemPosition.csv";
  struct Case {
    std::string path;
    const char* row;
    int (*stored)();
    int kept;
    std::string said;
  };
  const Case cases[] = {
      {slots, "0,0,0,400000000", [] { return cost(0, 0, 0); }, 306783231,
       "table " + slots + " line 3: the file ends inside the row (4 of 6 fields)\ntable " +
           slots + " line 3: cost 400000000 outside -306783231..306783231, taken as 306783231\n"},
      {slots, "0,0,0,-40", [] { return cost(0, 0, 0); }, -40,
       "table " + slots + " line 3: the file ends inside the row (4 of 6 fields)\n"},
      {items, "300000000,5,1", [] { return catalogue.item_positions[0].x; }, 268435456,
       "table " + items + " line 3: the file ends inside the row (3 of 6 fields)\ntable " +
           items + " line 3: x 300000000 outside -268435456..268435456, taken as 268435456\n"},
      {items, "70,5,300", [] { return catalogue.item_positions[0].kind; }, 0,
       "table " + items + " line 3: the file ends inside the row (3 of 6 fields)\ntable " +
           items + " line 3: item kind 300 outside 0..255, row left empty\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    dir.write(c.path, std::string("table\ncolumns\n") + c.row);
    std::string err = read_catalogue_file(c.path);
    EXPECT_EQ(c.stored(), c.kept);
    EXPECT_EQ(err, c.said);
  }
}

TEST_F(CatalogueTableTest, MissingItemFileLogs) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  headless_trace_enable(true);
  read_item_position_csv();
  EXPECT_EQ(screen_log_count("Item read error\n"), 1);
}

}  // namespace
