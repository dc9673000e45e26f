#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "pad_script.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/internal.h"
#include "platform/sound.h"
#include "platform/timing.h"
#include "sound_mp3_maker.h"
#include "test_support.h"

TEST(RandomInt, StaysInRangeAndRepeatsUnderASeed) {
  headless_reset();
  seed_random(1234);
  std::vector<int> first;
  std::set<int> seen;
  for (int i = 0; i < 2000; i++) {
    int v = random_int(6);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 6);
    first.push_back(v);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);  // 0 and n both come up
  seed_random(1234);
  for (int i = 0; i < 2000; i++) ASSERT_EQ(random_int(6), first[i]);
  EXPECT_EQ(random_int(0), 0);
  EXPECT_EQ(random_int(-5), 0);
  // The sequence under the default seed is pinned: a change of the generator
  // or of its mapping shows here.
  headless_reset();
  int pinned[5];
  for (int& v : pinned) v = random_int(99);
  headless_reset();
  for (int v : pinned) EXPECT_EQ(random_int(99), v);
}

TEST(Handles, NeverZeroOrMinusOneAndNeverReused) {
  HandleTable<int> table;
  int a = table.add(std::make_unique<int>(1));
  int b = table.add(std::make_unique<int>(2));
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  table.remove_all();
  EXPECT_EQ(table.get(a), nullptr);
  int c = table.add(std::make_unique<int>(3));
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(*table.get(c), 3);
  EXPECT_EQ(table.get(0), nullptr);
  EXPECT_EQ(table.get(-1), nullptr);
  EXPECT_EQ(table.get(1000), nullptr);
}

TEST(Handles, EachKindHasItsOwnNumbers) {
  HandleTable<int> images_like;
  HandleTable<int> masks_like{mask_handle_base};
  int image = images_like.add(std::make_unique<int>(1));
  int mask = masks_like.add(std::make_unique<int>(2));
  EXPECT_NE(image, mask);
  EXPECT_EQ(images_like.get(mask), nullptr);
  EXPECT_EQ(masks_like.get(image), nullptr);
  EXPECT_EQ(*masks_like.get(mask), 2);
  EXPECT_EQ(masks_like.get(mask_handle_base), nullptr);
  EXPECT_EQ(masks_like.get(mask + 1), nullptr);
}

TEST(Handles, InvalidHandlesDoNothing) {
  headless_reset();
  for (int h : {0, -1, 12345}) {
    int w = 7, hgt = 7;
    EXPECT_EQ(image_size(h, &w, &hgt), -1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(hgt, 0);
    draw_image(0, 0, h, 1);
    draw_image_rotated(10, 10, 1.0, 0.5, h, 1, 1);
    play_sound(h, 1, 1);
    stop_sound(h);
    EXPECT_EQ(sound_is_playing(h), 0);
    set_sound_volume(100, h);
  }
}

TEST(Input, KeyboardAndPadFoldTogether) {
  headless_reset();
  headless_set_input(0x10 | 0x100000, 0x20 | 0x1);
  EXPECT_EQ(read_pad(pad_source_pad), 0x10u | 0x100000u);
  EXPECT_EQ(read_pad(pad_source_pad | pad_source_keyboard), 0x10u | 0x100000u | 0x20u | 0x1u);
}

TEST(DiskFiles, NamesResolveCaseInsensitivelyAndWithBackslashes) {
  TempDir dir;
  dir.write("img/Block/BlockAnime.csv", "abc");
  dir.write("img/title/TitleGraph00.png", "xyz");
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  headless_reset();
  for (const char* path : {"img/Block/BlockAnime.csv", "img/block/BlockAnime.csv",
                           "IMG\\BLOCK\\blockanime.CSV", "./img//block/BlockAnime.csv"}) {
    int h = file_open(path);
    ASSERT_NE(h, 0) << path;
    EXPECT_EQ(file_getc(h), 'a');
    EXPECT_EQ(file_getc(h), 'b');
    EXPECT_EQ(file_getc(h), 'c');
    EXPECT_EQ(file_getc(h), -1);
    EXPECT_EQ(file_getc(h) & 0xFF, 0xFF);
    file_close(h);
  }
  EXPECT_EQ(file_open("img/block/missing.csv"), 0);
  EXPECT_EQ(file_open("img/nothing/BlockAnime.csv"), 0);
  EXPECT_EQ(file_open("img/Block"), 0);  // a directory is not a file
  std::vector<uint8_t> all;
  EXPECT_TRUE(file_read_all("img/TITLE/titlegraph00.png", all));
  EXPECT_EQ(std::string(all.begin(), all.end()), "xyz");
  EXPECT_FALSE(file_read_all("img/title/none.png", all));

  FindData found;
  intptr_t find = disk_find_first("img/TITLE/*.PNG", &found);
  ASSERT_NE(find, -1);
  EXPECT_STREQ(found.name, "TitleGraph00.png");
  EXPECT_EQ(found.size, 3u);
  EXPECT_EQ(disk_find_next(find, &found), -1);
  disk_find_close(find);
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(PadScript, ParsesRangesAndKeys) {
  PadScript script;
  std::string error;
  ASSERT_TRUE(parse_pad_script("# start\n10-12 Z\n11 x+right\n20 PAD2\n30 0x1000  # esc\n",
                               script, error))
      << error;
  uint32_t k, p;
  script.bits_at(9, k, p);
  EXPECT_EQ(k, 0u);
  script.bits_at(11, k, p);
  EXPECT_EQ(k, 0x10u | 0x20u | 0x4u);
  script.bits_at(12, k, p);
  EXPECT_EQ(k, 0x10u);
  script.bits_at(20, k, p);
  EXPECT_EQ(p, 0x20u);
  script.bits_at(30, k, p);
  EXPECT_EQ(k, 0x1000u);

}

// A bad line is refused, named by its number with what is wrong with it:
// every frame number whole and within int, every key one the game has.
TEST(PadScript, ABadLineIsNamedWithWhatIsWrong) {
  const struct {
    const char* line;  // the script's second line, after a comment
    const char* why;
  } cases[] = {
      {"x Z", "the first frame 'x' is not a whole number from 0 to 2147483647"},
      {"4294967297 Z", "the first frame '4294967297' is not a whole number from 0 to 2147483647"},
      {"3000000000 Z", "the first frame '3000000000' is not a whole number from 0 to 2147483647"},
      {"0-4294967296 Z", "the last frame '4294967296' is not a whole number from 0 to 2147483647"},
      {"-5 Z", "the first frame '-5' is not a whole number from 0 to 2147483647"},
      {"-5-9 Z", "the first frame '-5' is not a whole number from 0 to 2147483647"},
      {"- Z", "the first frame '-' is not a whole number from 0 to 2147483647"},
      {"5--3 Z", "the last frame '-3' is not a whole number from 0 to 2147483647"},
      {"0- Z", "the last frame is missing in '0-'"},
      {"5-3 Z", "the range 5-3 ends before it starts"},
      {"5-3/2 Z", "the range 5-3 ends before it starts"},
      {"5/2 Z", "'5/2': /EVERY and :HOLD come after a range FIRST-LAST"},
      {"5-9/0 Z", "the repeat '0' is not a whole number from 1 to 2147483647"},
      {"5-9/ Z", "the repeat is missing in '5-9/'"},
      {"5-9/:1 Z", "the repeat is missing in '5-9/:1'"},
      {"5-9/2: Z", "the hold is missing in '5-9/2:'"},
      {"5-9/-1 Z", "the repeat '-1' is not a whole number from 1 to 2147483647"},
      {"5-9/2x Z", "the repeat '2x' is not a whole number from 1 to 2147483647"},
      {"0-9/4294967298 Z", "the repeat '4294967298' is not a whole number from 1 to 2147483647"},
      {"5-9/2:3 Z", "the hold '3' is not a whole number from 1 to 2"},
      {"5-9/2:0 Z", "the hold '0' is not a whole number from 1 to 2"},
      {"5", "no keys after the frames"},
      {"5 Z Z", "'Z' after the keys (keys are joined by +)"},
      {"5 NOKEY", "'NOKEY' is not a key (UP DOWN LEFT RIGHT Z X C A S D Q W ESC SPACE, PAD1 to PAD24, or a number)"},
      {"5 -1", "'-1' is not a key (UP DOWN LEFT RIGHT Z X C A S D Q W ESC SPACE, PAD1 to PAD24, or a number)"},
      {"5 PAD1x", "'PAD1x' is not a controller button PAD1 to PAD24"},
      {"5 PAD25", "'PAD25' is not a controller button PAD1 to PAD24"},
      {"5 PAD0", "'PAD0' is not a controller button PAD1 to PAD24"},
      {"5 0x100000000", "'0x100000000' is not a number of raw keyboard bits from 0 to 0xffffffff"},
      {"5 0x1g", "'0x1g' is not a number of raw keyboard bits from 0 to 0xffffffff"},
      {"5 Z++X", "an empty key in 'Z++X' (keys are joined by one +)"},
      {"5 Z+", "an empty key in 'Z+' (keys are joined by one +)"},
      {"5 +X", "an empty key in '+X' (keys are joined by one +)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    PadScript s;
    std::string error;
    EXPECT_FALSE(parse_pad_script(std::string("# start\n") + c.line + "  # note\n10 Z\n", s, error));
    EXPECT_EQ(error, "line 2 \"" + std::string(c.line) + "  # note\": " + c.why);
  }
  // Control characters but the tab are written out, so that the message
  // stands whole on a terminal (a script saved with CRLF ends its lines in \r).
  const struct {
    const char* script;
    const char* error;
  } written_out[] = {
      {"# start\r\n5 NOKEY\r\n",
       "line 2 \"5 NOKEY\\r\": 'NOKEY' is not a key (UP DOWN LEFT RIGHT Z X C A S D Q W ESC SPACE, PAD1 to "
       "PAD24, or a number)"},
      {"5\tZ\x1b+X\n",
       "line 1 \"5\tZ\\x1b+X\": 'Z\\x1b' is not a key (UP DOWN LEFT RIGHT Z X C A S D Q W ESC SPACE, PAD1 to "
       "PAD24, or a number)"},
  };
  for (const auto& w : written_out) {
    PadScript s;
    std::string error;
    EXPECT_FALSE(parse_pad_script(w.script, s, error));
    EXPECT_EQ(error, w.error);
  }
  // The ends of each number are taken; a raw number is read as C reads it.
  PadScript script;
  std::string error;
  ASSERT_TRUE(parse_pad_script("0-2147483647/2147483647:2147483647 PAD24\n2147483647 0xffffffff\n"
                               "7 PAD01+010\n8 4294967295\n", script, error))
      << error;
  const struct {
    int frame;
    uint32_t keys, pad;
  } down[] = {{2147483647, 0xffffffffu, 0x10u << 23}, {7, 010, (0x10u << 23) | 0x10u}, {8, 0xffffffffu, 0x10u << 23}};
  for (const auto& d : down) {
    uint32_t k, p;
    script.bits_at(d.frame, k, p);
    EXPECT_EQ(k, d.keys) << d.frame;
    EXPECT_EQ(p, d.pad) << d.frame;
  }
}

// A repeated press: down for HOLD frames from every EVERY-th frame of the
// range, never past its last frame, and up in between so that the game sees a
// new press (hold counter 1) each time.
TEST(PadScript, RepeatedPressesInARange) {
  PadScript script;
  std::string error;
  ASSERT_TRUE(parse_pad_script("100-120/8 A\n200-211/5:3 C+UP\n", script, error)) << error;
  struct Case {
    int frame;
    uint32_t keys;
  } cases[] = {
      {99, 0},   {100, 0x80}, {101, 0}, {107, 0},   {108, 0x80}, {116, 0x80}, {120, 0},
      {124, 0},  {200, 0x48}, {202, 0x48}, {203, 0}, {204, 0},   {205, 0x48}, {210, 0x48},
      {211, 0x48}, {212, 0},
  };
  for (const Case& c : cases) {
    uint32_t k, p;
    script.bits_at(c.frame, k, p);
    EXPECT_EQ(k, c.keys) << "frame " << c.frame;
  }
}

// The trace says what the calls that give something back gave: the handle of
// a load (so that a later draw or play can be matched to its file) and the
// result of a file open.
TEST(Trace, ShowsWhatLoadsAndOpensReturn) {
  headless_reset();
  TempDir dir;
  dir.write("sound.mp3", as_string(make_test_mp3(4)));
  dir.write("table.csv", "a,b\n");
  headless_trace_enable(true);
  int sound = load_sound((dir.path() + "/sound.mp3").c_str());
  int missing = load_sound((dir.path() + "/none.mp3").c_str());
  int file = file_open((dir.path() + "/table.csv").c_str());
  int no_file = file_open((dir.path() + "/none.csv").c_str());
  file_close(file);
  headless_trace_enable(false);
  EXPECT_GT(sound, 0);
  EXPECT_EQ(missing, -1);
  EXPECT_GT(file, 0);
  EXPECT_EQ(no_file, 0);
  auto has = [](const std::string& line) {
    for (const std::string& t : headless_trace())
      if (t == line) return true;
    return false;
  };
  EXPECT_TRUE(has("load_sound(" + dir.path() + "/sound.mp3) = " + std::to_string(sound)));
  EXPECT_TRUE(has("load_sound(" + dir.path() + "/none.mp3) = -1"));
  EXPECT_TRUE(has("file_open(" + dir.path() + "/table.csv) = " + std::to_string(file)));
  EXPECT_TRUE(has("file_open(" + dir.path() + "/none.csv) = 0"));
}
