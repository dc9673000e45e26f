// Animation tables: the column map of an animation row, variants and frames,
// the limits of the table, and the block animation.
#include <cstring>
#include <string>

#include "csv_test_support.h"
#include "shell/anim_tables.h"
#include "shell/csv_reader.h"

namespace {

const char* const anim_header = "anime table\nvar,frame,dur,offx,offy,w,h,spx,spy,hp,harm,hit,grav,blk,blkable,p0,p1,p2,p3\n";

// One animation row whose duration is `duration`, the rest fixed.
std::string anim_row(int duration, const char* end = "\n") {
  return "0,0," + std::to_string(duration) + ",1,2,32,40,3,4,5,1,1,1.0,1,0,0,0,0,0" + end;
}

bool kind_is_zero(int category, int kind) {
  static const AnimFrame zero{};
  for (const auto& variant : anim.animation_table[category][kind])
    for (const AnimFrame& f : variant)
      if (memcmp(&f, &zero, sizeof f) != 0) return false;
  return true;
}

class AnimTableTest : public GameTest {};

// Each column holds its own distinct number (100 plus its index), so a value read into the wrong
// field shows up at once; the var and frame columns are not stored as values, which is why the
// image stays 0.
TEST_F(AnimTableTest, ColumnMapOfOneRow) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write("a.csv", std::string(anim_header) +
                         "100,101,102,103,104,105,106,107,108,109,110,111,112.5,113,114,115,116,117,118\n");
  // The kind comes before the category here: kind 7 of category 2 lands in animation_table[2][7].
  read_anim_csv(7, 2, "a.csv");
  const AnimFrame& f = anim.animation_table[2][7][0][0];
  EXPECT_EQ(f.image, 0);
  EXPECT_EQ(f.duration, 102);
  EXPECT_EQ(f.offset_x, 103);
  EXPECT_EQ(f.offset_y, 104);
  EXPECT_EQ(f.width, 105);
  EXPECT_EQ(f.height, 106);
  EXPECT_EQ(f.speed_x, 107);
  EXPECT_EQ(f.speed_y, 108);
  EXPECT_EQ(f.hp, 109);
  EXPECT_EQ(f.harmful, 110);
  EXPECT_EQ(f.hittable, 111);
  EXPECT_EQ(f.gravity_factor, 112.5f);
  EXPECT_EQ(f.block_collide, 113);
  EXPECT_EQ(f.blockable, 114);
  // The frame count is kept in frame 0 of the variant, here 1 for the single row.
  EXPECT_EQ(f.frame_count, 1);
  EXPECT_EQ(anim.kind_read[2][7], 1);
  // Nothing beyond the one frame was touched.
  AnimFrame zero{};
  // The neighbouring frame and the next variant must still equal a value-initialised frame, byte
  // for byte.
  EXPECT_EQ(memcmp(&anim.animation_table[2][7][0][1], &zero, sizeof zero), 0);
  EXPECT_EQ(memcmp(&anim.animation_table[2][7][1][0], &zero, sizeof zero), 0);
}

// Three variants in one file. Header lines and rows end in CR LF, a frame's fields run across two
// lines, and the file ends without a final line feed.
TEST_F(AnimTableTest, VariantsFramesAndLineEnds) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  // Variant 0 with two frames (CR LF line ends), variant 1 with one frame
  // whose fields are spread over two lines, variant 2 with one frame and no
  // final line feed.
  std::string body = anim_row(8, "\r\n") + anim_row(9, "\r\n") + "/ variant 1\r\n" +
                     "0,0,6,1,2,32,40\n3,4,5,1,1,1.0,1,0,0,0,0,0\n" + "/\n" + anim_row(5, "");
  dir.write("a.csv", std::string("h1\r\nh2\r\n") + body);
  read_anim_csv(3, 4, "a.csv");
  const auto& rows = anim.animation_table[4][3];
  EXPECT_EQ(rows[0][0].frame_count, 2);
  EXPECT_EQ(rows[0][0].duration, 8);
  EXPECT_EQ(rows[0][1].duration, 9);
  // Frame 1 gets its duration but no count, because the count of a variant sits only in frame 0.
  EXPECT_EQ(rows[0][1].frame_count, 0) << "kept in frame 0 only";
  EXPECT_EQ(rows[0][1].blockable, 0) << "the carriage return ends the number";
  EXPECT_EQ(rows[1][0].frame_count, 1);
  EXPECT_EQ(rows[1][0].duration, 6);
  EXPECT_EQ(rows[1][0].height, 40);
  EXPECT_EQ(rows[1][0].speed_x, 3);
  EXPECT_EQ(rows[1][0].gravity_factor, 1.0f);
  EXPECT_EQ(rows[2][0].frame_count, 1) << "a last row without a final line feed still counts";
  EXPECT_EQ(rows[2][0].duration, 5);
  // Both line-end styles load the same numbers.
  EXPECT_EQ(rows[0][0].width, rows[2][0].width);
  EXPECT_EQ(rows[0][0].gravity_factor, rows[2][0].gravity_factor);
}

// A slash in the middle of a row drops the rest of that line and switches to the next variant. The
// column position carries over, so the next line fills columns 5 onward of variant 1's frame 0,
// and its duration (column 2) stays 0.
TEST_F(AnimTableTest, SlashInsideARowContinuesInTheNextVariant) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write("a.csv", std::string(anim_header) + "0,0,7,1,2,/ rest dropped\n33,44,3,4,5,1,1,1.0,1,0,0,0,0,0\n");
  read_anim_csv(1, 2, "a.csv");
  const auto& rows = anim.animation_table[2][1];
  EXPECT_EQ(rows[0][0].duration, 7);
  EXPECT_EQ(rows[0][0].frame_count, 0) << "the row was not finished in variant 0";
  EXPECT_EQ(rows[1][0].width, 33) << "the next line goes on at column 5";
  EXPECT_EQ(rows[1][0].height, 44);
  EXPECT_EQ(rows[1][0].duration, 0);
  EXPECT_EQ(rows[1][0].frame_count, 1);
}

// Seventeen frames in variant 0 and seventeen variants in kind 20 test both limits of sixteen.
// Kinds 11 and 21 must stay all zero, so the dropped frame and variant spill into no following
// kind.
TEST_F(AnimTableTest, SeventeenthFrameAndVariantAreDropped) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string frames;
  for (int i = 1; i <= 17; i++) frames += anim_row(i);
  std::string variants;
  // Variants after the first are each opened by a slash line, so variant v gets a duration of 100
  // + v.
  for (int v = 0; v < 17; v++) variants += (v ? "/\n" : "") + anim_row(100 + v);
  dir.write("frames.csv", std::string(anim_header) + frames + "/\n" + anim_row(50));
  dir.write("variants.csv", std::string(anim_header) + variants);
  read_anim_csv(10, 2, "frames.csv");
  read_anim_csv(20, 2, "variants.csv");
  const auto& f = anim.animation_table[2][10];
  EXPECT_EQ(f[0][0].frame_count, 16);
  EXPECT_EQ(f[0][15].duration, 16);
  EXPECT_EQ(f[1][0].duration, 50) << "the variant after the long one is unharmed";
  EXPECT_EQ(f[1][0].frame_count, 1);
  const auto& v = anim.animation_table[2][20];
  EXPECT_EQ(v[15][0].duration, 115);
  EXPECT_EQ(v[15][0].frame_count, 1);
  EXPECT_TRUE(kind_is_zero(2, 11));
  EXPECT_TRUE(kind_is_zero(2, 21));
}

// With no header lines, the only row is taken as a header and nothing is stored. The file was
// still found, so kind_read is set to 1.
TEST_F(AnimTableTest, FewerHeaderLinesStoreNothing) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write("a.csv", anim_row(8));
  read_anim_csv(0, 1, "a.csv");
  EXPECT_TRUE(kind_is_zero(1, 0));
  EXPECT_EQ(anim.kind_read[1][0], 1);
}

// A duration is kept as the file gives it, whatever its size or sign: -1
// (or any value the tick never meets) holds its frame for good, 99999 moves
// on after 99999 ticks. Only the reading rule's own end applies: digits past
// the 32-bit range read as its nearest end, and the row says so.
TEST_F(AnimTableTest, DurationsAreKeptAsRead) {
  // Each duration goes through both readers. It is read as frame i of kind 9 in category 2, and in
  // the block file as type i, frame 0, since a slash line separates the types.
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    const char* text;
    int kept;
    bool named;
  } cases[] = {
      {"99999", 99999, false},           {"-1", -1, false},
      {"0", 0, false},                   {"32767", 32767, false},
      {"32768", 32768, false},           {"-5", -5, false},
      {"2147483647", 2147483647, false}, {"-2147483648", -2147483647 - 1, false},
      {"2147483648", 2147483647, true},  {"-2147483649", -2147483647 - 1, true},
  };
  std::string frames, types;
  for (const Case& c : cases) {
    frames += std::string("0,0,") + c.text + ",1,2,32,40,3,4,5,1,1,1.0,1,0,0,0,0,0\n";
    // Block rows have nine columns (type, frame, duration, x and y offset, an unused column,
    // solid, breakable, crumbling).
    types += std::string(types.empty() ? "" : "/\n") + "0,0," + c.text + ",0,0,0,1,0,0\n";
  }
  // Sixteen frames at most: the cases fill ten.
  dir.write("a.csv", std::string(anim_header) + frames);
  dir.write("img/Block/BlockAnime.csv",
            "block anime\nno,frame,dur,offx,offy,-,solid,break,crumble\n" + types);
  testing::internal::CaptureStderr();
  read_anim_csv(9, 2, "a.csv");
  read_block_anim_csv();
  std::string err = testing::internal::GetCapturedStderr();
  int line = 3;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++, line++) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.text);
    EXPECT_EQ(anim.animation_table[2][9][0][i].duration, c.kept);
    EXPECT_EQ(anim.block_anim_table[i][0].duration, c.kept);
    std::string said = "table a.csv line " + std::to_string(line) + ": duration \"" + c.text +
                       "\" lies past the 32-bit range, read as " + std::to_string(c.kept) + "\n";
    // Only the two cases past the 32-bit range produce a message.
    EXPECT_EQ(err.find(said) != std::string::npos, c.named) << err;
  }
  EXPECT_EQ(anim.animation_table[2][9][0][0].frame_count, 10);
  // Durations have no range of their own, so no "outside" message may appear for any case.
  EXPECT_EQ(err.find("outside"), std::string::npos) << err;
  // Every type with a nonzero duration exists, negative ones too.
  EXPECT_EQ(block_types_found(), 9);
}

// Every value of a frame is kept wherever the stage's sums and products with
// it stay inside an int: past the ends of old (a speed of 300, a hit box of
// 5000, a gravity factor of 2000) and up to the new ends. Past those the value
// is taken to the nearest end and the row names it.
TEST_F(AnimTableTest, FrameValuesAreKeptWhereverTheStageComputesWithThem) {
  // Each case changes one column of an otherwise fixed row. It then checks the stored value and
  // the exact message; each field has its own range.
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    int column;
    const char* text;
    // The field is read back through a function that returns a double, so int fields and the float
    // gravity factor share one Case type.
    double (*stored)(const AnimFrame&);
    double kept;
    const char* said;  // "" when the row is kept without a word
  };
  auto offset_x = [](const AnimFrame& f) { return double(f.offset_x); };
  auto offset_y = [](const AnimFrame& f) { return double(f.offset_y); };
  auto width = [](const AnimFrame& f) { return double(f.width); };
  auto height = [](const AnimFrame& f) { return double(f.height); };
  auto speed_x = [](const AnimFrame& f) { return double(f.speed_x); };
  auto speed_y = [](const AnimFrame& f) { return double(f.speed_y); };
  auto hp = [](const AnimFrame& f) { return double(f.hp); };
  auto gravity = [](const AnimFrame& f) { return double(f.gravity_factor); };
  // The ranges differ per field. For example, y speed 65537 is kept while x speed stops at 65536,
  // and hit points run from -1073741723 to 1073741823, not symmetrically.
  const Case cases[] = {
      {3, "4097", offset_x, 4097, ""},
      {3, "268435456", offset_x, 268435456, ""},
      {3, "268435457", offset_x, 268435456,
       "x offset 268435457 outside -268435456..268435456, taken as 268435456"},
      {4, "-5000", offset_y, -5000, ""},
      {4, "-268435457", offset_y, -268435456,
       "y offset -268435457 outside -268435456..268435456, taken as -268435456"},
      {5, "5000", width, 5000, ""},
      {5, "-268435456", width, -268435456, ""},
      {5, "300000000", width, 268435456,
       "width 300000000 outside -268435456..268435456, taken as 268435456"},
      {6, "-4097", height, -4097, ""},
      {6, "268435457", height, 268435456,
       "height 268435457 outside -268435456..268435456, taken as 268435456"},
      {7, "300", speed_x, 300, ""},
      {7, "-65536", speed_x, -65536, ""},
      {7, "65537", speed_x, 65536, "x speed 65537 outside -65536..65536, taken as 65536"},
      {8, "-257", speed_y, -257, ""},
      {8, "65537", speed_y, 65537, ""},
      {8, "67108864", speed_y, 67108864, ""},
      {8, "-67108864", speed_y, -67108864, ""},
      {8, "67108865", speed_y, 67108864,
       "y speed 67108865 outside -67108864..67108864, taken as 67108864"},
      {8, "-2147483648", speed_y, -67108864,
       "y speed -2147483648 outside -67108864..67108864, taken as -67108864"},
      {9, "1000000", hp, 1000000, ""},
      {9, "1073741823", hp, 1073741823, ""},
      {9, "-1073741723", hp, -1073741723, ""},
      {9, "1073741824", hp, 1073741823,
       "hit points 1073741824 outside -1073741723..1073741823, taken as 1073741823"},
      {9, "-1073741724", hp, -1073741723,
       "hit points -1073741724 outside -1073741723..1073741823, taken as -1073741723"},
      {12, "2000", gravity, 2000, ""},
      {12, "-1025.5", gravity, -1025.5, ""},
      {12, "268435456", gravity, 268435456, ""},
      {12, "-3e8", gravity, -268435456,
       "gravity -300000000 outside -268435456..268435456, taken as -268435456"},
  };
  // Each case writes a new kind, 10 upward in category 2, so no case reads values left by an
  // earlier one.
  int kind = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string row;
    // Builds a 19-column row from the base values, putting the case's text in its column.
    for (int column = 0; column < 19; column++) {
      const char* base[] = {"0", "0", "1", "1", "2", "32", "40", "3", "4", "5",
                            "1", "1", "1.0", "1", "0", "0", "0", "0", "0"};
      row += std::string(column ? "," : "") + (column == c.column ? c.text : base[column]);
    }
    dir.write("a.csv", std::string(anim_header) + row + "\n");
    csv_forget_named_files();  // each case in a run of the game of its own
    testing::internal::CaptureStderr();
    read_anim_csv(kind, 2, "a.csv");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.stored(anim.animation_table[2][kind][0][0]), c.kept);
    EXPECT_EQ(err, c.said[0] ? std::string("table a.csv line 3: ") + c.said + "\n" : "");
    kind++;
  }
}

// A file that is absent leaves no screen log entry, stores nothing and leaves kind_read at 0.
TEST_F(AnimTableTest, MissingFileIsSilent) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  headless_trace_enable(true);
  read_anim_csv(4, 3, "img/chara/Boss/Boss04Anime.csv");
  EXPECT_FALSE(screen_log_used());
  EXPECT_TRUE(kind_is_zero(3, 4));
  EXPECT_EQ(anim.kind_read[3][4], 0);
}

// Enemy, boss, item and system effect kinds are padded to two digits, while kind 100 keeps three.
// Categories 0 and 7 and kinds -1 and 256 yield no path.
TEST(AnimCsvPath, PathsByCategoryAndKind) {
  struct Case {
    int category, kind;
    const char* path;
  } cases[] = {
      {1, 0, "img/chara/player/Player0Anime.csv"},   {1, 1, "img/chara/player/Player1Anime.csv"},
      {2, 5, "img/chara/enemy/Enemy05Anime.csv"},    {2, 100, "img/chara/enemy/Enemy100Anime.csv"},
      {3, 7, "img/chara/Boss/Boss07Anime.csv"},      {4, 12, "img/effect/Effect12Anime.csv"},
      {5, 0, "img/item/Item00Anime.csv"},            {6, 3, "img/systemeffect/systemeffect03Anime.csv"},
  };
  char path[96];
  for (const Case& c : cases) {
    ASSERT_TRUE(anim_csv_path(c.category, c.kind, path, sizeof path)) << c.path;
    EXPECT_STREQ(path, c.path);
  }
  EXPECT_FALSE(anim_csv_path(0, 0, path, sizeof path));
  EXPECT_FALSE(anim_csv_path(7, 0, path, sizeof path));
  EXPECT_FALSE(anim_csv_path(2, 256, path, sizeof path));
  EXPECT_FALSE(anim_csv_path(2, -1, path, sizeof path));
  // The number of kinds read per category at startup: player 2, enemy 256, boss 128, system effect
  // 128, category 0 none.
  EXPECT_EQ(anim_kinds_read_at_startup(1), 2);
  EXPECT_EQ(anim_kinds_read_at_startup(2), 256);
  EXPECT_EQ(anim_kinds_read_at_startup(3), 128);
  EXPECT_EQ(anim_kinds_read_at_startup(6), 128);
  EXPECT_EQ(anim_kinds_read_at_startup(0), 0);
}

TEST_F(AnimTableTest, CategoryReadFindsEveryKindFile) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string file = std::string(anim_header) + anim_row(3);
  dir.write("img/chara/enemy/Enemy05Anime.csv", file);
  dir.write("img/chara/enemy/Enemy100Anime.csv", file);
  dir.write("img/chara/enemy/Enemy200Anime.csv", file);
  // The boss file sits under a lowercase directory while its path uses "Boss", yet kind 2 of
  // category 3 is still expected to load.
  dir.write("img/chara/boss/Boss02Anime.csv", file);  // the directory's case differs on disk
  // Reads every category from 1 up to anim_categories - 1; category 0 has no files.
  for (int c = 1; c < anim_categories; c++) read_category_anim_csvs(c);
  EXPECT_EQ(anim.animation_table[2][5][0][0].frame_count, 1);
  EXPECT_EQ(anim.animation_table[2][100][0][0].frame_count, 1);
  EXPECT_EQ(anim.animation_table[2][200][0][0].frame_count, 1);
  EXPECT_EQ(anim.animation_table[3][2][0][0].frame_count, 1);
  // Exactly the four written files count as found kinds.
  EXPECT_EQ(anim_kinds_found(), 4);
}

// ---- block animation ------------------------------------------------------

const char* const block_header = "block anime\nno,frame,dur,offx,offy,-,solid,break,crumble\n";

// The type comes from the count of slash lines, not from the first column. "/ type 2 has no rows"
// is followed by "/", so the last row belongs to type 3.
TEST_F(AnimTableTest, BlockAnimationColumnsAndTypes) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write("img/Block/BlockAnime.csv", std::string(block_header) +
                                            "0,0,4,5,6,99,7,8,9\n"
                                            "0,1,3,0,0,0,0,0,0\n"
                                            "/ type 1\n"
                                            "1,0,2,0,0,0,1,0,1\n"
                                            "/ type 2 has no rows\n"
                                            "/\n"
                                            "3,0,6,0,0,0,1,1,0\n");
  read_block_anim_csv();
  const auto& t = anim.block_anim_table;
  EXPECT_EQ(t[0][0].duration, 4);
  EXPECT_EQ(t[0][0].offset_x, 5);
  EXPECT_EQ(t[0][0].offset_y, 6);
  EXPECT_EQ(t[0][0].solid, 7);
  EXPECT_EQ(t[0][0].breakable, 8);
  EXPECT_EQ(t[0][0].crumbling, 9);
  // Column 5 holds 99 but is not stored, so image_w stays 0.
  EXPECT_EQ(t[0][0].image_w, 0);
  EXPECT_EQ(t[0][0].frame_count, 2);
  EXPECT_EQ(t[0][1].duration, 3);
  EXPECT_EQ(t[1][0].frame_count, 1);
  EXPECT_EQ(t[1][0].solid, 1);
  EXPECT_EQ(t[2][0].frame_count, 0);
  EXPECT_EQ(t[3][0].duration, 6);
  // Types 0, 1 and 3 have rows; the empty type 2 does not count, giving 3.
  EXPECT_EQ(block_types_found(), 3);
}

// Seventeen frames of type 0 and 258 types (0 to 257) test the limits of 16 frames and 256 types.
TEST_F(AnimTableTest, BlockAnimationLimits) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string body;
  for (int f = 0; f < 17; f++) body += "0," + std::to_string(f) + "," + std::to_string(f + 1) + ",0,0,0,1,0,0\n";
  for (int type = 1; type < 258; type++) body += "/\n" + std::to_string(type) + ",0," + std::to_string(type) + ",0,0,0,1,0,0\n";
  dir.write("img/Block/BlockAnime.csv", std::string(block_header) + body);
  read_block_anim_csv();
  EXPECT_EQ(anim.block_anim_table[0][0].frame_count, 16);
  EXPECT_EQ(anim.block_anim_table[0][15].duration, 16);
  EXPECT_EQ(anim.block_anim_table[1][0].duration, 1);
  EXPECT_EQ(anim.block_anim_table[255][0].duration, 255);
  EXPECT_EQ(anim.block_anim_table[255][0].frame_count, 1);
  EXPECT_EQ(block_types_found(), 256);
  // The 257th type went nowhere: what follows the table is untouched.
  EXPECT_EQ(anim_kinds_found(), 0);
}

// A block type's offsets and solid flag are kept as far as the drawing and
// the switch blocks' one-step flips compute with them: the flag placed is
// frame 0's, raised by one for types 98 and 100 and lowered by one for types
// 99 and 101; any other keeps every value.
TEST_F(AnimTableTest, BlockTypeValuesAreKeptWhereverTheStageComputesWithThem) {
  // Each case places one value at a chosen type and frame. Types 98 and 100 cap frame 0's solid at
  // 2147483646, and types 99 and 101 floor it at -2147483647. Other frames and other types keep
  // the full int range.
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    int type;
    int frame;
    int column;
    const char* text;
    int BlockAnimFrame::*field;
    int kept;
    const char* said;
  } cases[] = {
      {0, 0, 3, "4097", &BlockAnimFrame::offset_x, 4097, ""},
      {0, 0, 3, "-268435457", &BlockAnimFrame::offset_x, -268435456,
       "x offset -268435457 outside -268435456..268435456, taken as -268435456"},
      {0, 0, 4, "-4097", &BlockAnimFrame::offset_y, -4097, ""},
      {0, 0, 4, "268435456", &BlockAnimFrame::offset_y, 268435456, ""},
      {0, 0, 6, "1025", &BlockAnimFrame::solid, 1025, ""},
      {0, 0, 6, "2147483647", &BlockAnimFrame::solid, 2147483647, ""},
      {0, 0, 6, "-2147483648", &BlockAnimFrame::solid, -2147483647 - 1, ""},
      {97, 0, 6, "2147483647", &BlockAnimFrame::solid, 2147483647, ""},
      {98, 0, 6, "2147483646", &BlockAnimFrame::solid, 2147483646, ""},
      {98, 0, 6, "-2147483648", &BlockAnimFrame::solid, -2147483647 - 1, ""},
      {98, 0, 6, "2147483647", &BlockAnimFrame::solid, 2147483646,
       "solid 2147483647 outside -2147483648..2147483646, taken as 2147483646"},
      {98, 1, 6, "2147483647", &BlockAnimFrame::solid, 2147483647, ""},
      {100, 0, 6, "2147483647", &BlockAnimFrame::solid, 2147483646,
       "solid 2147483647 outside -2147483648..2147483646, taken as 2147483646"},
      {99, 0, 6, "-2147483647", &BlockAnimFrame::solid, -2147483647, ""},
      {99, 0, 6, "2147483647", &BlockAnimFrame::solid, 2147483647, ""},
      {99, 0, 6, "-2147483648", &BlockAnimFrame::solid, -2147483647,
       "solid -2147483648 outside -2147483647..2147483647, taken as -2147483647"},
      {101, 0, 6, "-2147483648", &BlockAnimFrame::solid, -2147483647,
       "solid -2147483648 outside -2147483647..2147483647, taken as -2147483647"},
      {101, 1, 6, "-2147483648", &BlockAnimFrame::solid, -2147483647 - 1, ""},
      {102, 0, 6, "-2147483648", &BlockAnimFrame::solid, -2147483647 - 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.frame) + ": " + c.text);
    // A slash line per type before it, then the frames before this one.
    std::string body;
    // One slash line per earlier type moves the row into type c.type.
    for (int t = 0; t < c.type; t++) body += "/\n";
    const char* base[] = {"0", "0", "5", "0", "0", "0", "1", "0", "0"};
    // Filler rows take up the frames before the one under test.
    for (int f = 0; f < c.frame; f++) body += "0,0,5,0,0,0,1,0,0\n";
    for (int column = 0; column < 9; column++)
      body += std::string(column ? "," : "") + (column == c.column ? c.text : base[column]);
    dir.write("img/Block/BlockAnime.csv", std::string(block_header) + body + "\n");
    csv_forget_named_files();
    // The tables are zeroed before each read, so a case sees only its own file.
    reset_anim_tables();
    testing::internal::CaptureStderr();
    read_block_anim_csv();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(anim.block_anim_table[c.type][c.frame].*c.field, c.kept);
    const std::string line = std::to_string(3 + c.type + c.frame);
    EXPECT_EQ(err, c.said[0] ? "table img/Block/BlockAnime.csv line " + line + ": " + c.said + "\n"
                             : "");
  }
}

// A missing block file puts "Block Anime read error" on the screen log exactly once, and no block
// type is found.
TEST_F(AnimTableTest, MissingBlockAnimationLogsOnce) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  headless_trace_enable(true);
  read_block_anim_csv();
  EXPECT_EQ(screen_log_count("Block Anime read error\n"), 1);
  EXPECT_EQ(block_types_found(), 0);
}

}  // namespace
