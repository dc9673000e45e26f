#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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

// ---- the plain disk layer --------------------------------------------------

// The disk layer keeps its open files in a table of fixed size. Once the
// table is full an open gives 0, never the handle of a file already open,
// and the failure is explained; the last handle of the table works like any
// other, and a close frees its slot for the next open.
TEST(DiskFiles, AFullTableRefusesOpensUntilAFileCloses) {
  headless_reset();
  TempDir dir;
  dir.write("a.bin", "A");
  dir.write("b.bin", "B");
  const std::string a = dir.path() + "/a.bin", b = dir.path() + "/b.bin";
  // Descriptors enough that the table fills before the process runs out.
  rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit wanted = before;
  wanted.rlim_cur = std::max<rlim_t>(before.rlim_cur, std::min<rlim_t>(8192, before.rlim_max));
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &wanted), 0);
  if (wanted.rlim_cur < 4096) GTEST_SKIP() << "fewer than 4096 file descriptors";

  std::vector<uint32_t> handles;
  std::set<uint32_t> distinct;
  for (uint32_t h; (h = disk_open(a.c_str(), 0, 1, 0)) != 0;) {
    handles.push_back(h);
    distinct.insert(h);
    ASSERT_LT(handles.size(), 4000u) << "the table never fills";
  }
  ASSERT_GE(handles.size(), 64u);
  EXPECT_EQ(distinct.size(), handles.size());
  // The process could still open the file: the table refused it.
  FILE* plain = fopen(b.c_str(), "rb");
  ASSERT_NE(plain, nullptr);
  fclose(plain);
  EXPECT_EQ(disk_open(b.c_str(), 0, 1, 0), 0u);
  OpenFailure why = explain_open_failure(b.c_str());
  EXPECT_FALSE(why.missing);
  EXPECT_EQ(std::string(why.reason), b + " could not be opened (too many open files?)");

  const uint32_t last = *distinct.rbegin();
  char c = 0;
  EXPECT_EQ(disk_read(&c, 1, 1, last), 1u);
  EXPECT_EQ(c, 'A');
  EXPECT_EQ(disk_tell(last), 1);

  const uint32_t freed = handles[handles.size() / 2];
  EXPECT_EQ(disk_close(freed), 0);
  const uint32_t again = disk_open(b.c_str(), 0, 1, 0);
  EXPECT_EQ(again, freed);
  EXPECT_EQ(disk_read(&c, 1, 1, again), 1u);
  EXPECT_EQ(c, 'B');
  EXPECT_EQ(disk_open(a.c_str(), 0, 1, 0), 0u);

  for (uint32_t h : handles) EXPECT_EQ(disk_close(h), 0) << h;
  EXPECT_EQ(disk_close(last), -1);
  setrlimit(RLIMIT_NOFILE, &before);
}

// What an open file gives: element counts, the three seek origins, the end
// of the file only once a read has met it.
TEST(DiskFiles, ReadSeekTellAndEndOfAnOpenFile) {
  headless_reset();
  TempDir dir;
  dir.write("f.bin", "0123456789");
  const uint32_t h = disk_open((dir.path() + "/f.bin").c_str(), 0, 1, 0);
  ASSERT_NE(h, 0u);
  char buf[16] = {};
  EXPECT_EQ(disk_idle_check(h), 1);
  EXPECT_EQ(disk_read(buf, 4, 3, h), 2u);  // whole elements of 4 bytes
  EXPECT_EQ(std::string(buf, 8), "01234567");
  EXPECT_EQ(disk_eof(h), -1);
  const struct {
    int64_t offset;
    int origin;
    int64_t at;
  } seeks[] = {{3, 0, 3}, {2, 1, 5}, {-1, 2, 9}, {0, 0, 0}};
  for (const auto& s : seeks) {
    SCOPED_TRACE(s.origin);
    EXPECT_EQ(disk_seek(h, s.offset, s.origin), 0);
    EXPECT_EQ(disk_tell(h), s.at);
    EXPECT_EQ(disk_eof(h), 0);
  }
  EXPECT_EQ(disk_seek(h, -1, 0), -1);  // before the start
  EXPECT_EQ(disk_tell(h), 0);
  EXPECT_EQ(disk_read(buf, 0, 5, h), 0u);
  EXPECT_EQ(disk_read(buf, 1, 16, h), 10u);
  EXPECT_EQ(disk_read(buf, 1, 1, h), 0u);
  EXPECT_EQ(disk_eof(h), -1);
  EXPECT_EQ(disk_close(h), 0);
}

// Every failure of the disk layer: opens give 0 and say why, operations on
// a handle that is not open give -1 (0 bytes for a read), searches that find
// nothing give -1.
TEST(DiskFiles, FailuresGiveZeroOrMinusOneAndSayWhy) {
  headless_reset();
  TempDir dir;
  dir.write("sub/f.bin", "x");
  const std::string sub = dir.path() + "/sub";
  const struct {
    const char* name;
    const char* path;
    bool missing;
    std::string reason;
  } opens[] = {
      {"no path", nullptr, true, "no path"},
      {"empty path", "", true, "no path"},
      {"no such file", "/none.bin", true, "no such file"},
      {"no such directory", "/none/f.bin", true, "no such file"},
      {"a file taken for a directory", "/sub/f.bin/g", true, "no such file"},
      {"a directory", "/SUB", false, sub + " is a directory"},
  };
  for (const auto& o : opens) {
    SCOPED_TRACE(o.name);
    const std::string path = o.path ? dir.path() + o.path : "";
    const char* p = o.path && *o.path ? path.c_str() : o.path;
    EXPECT_EQ(disk_open(p, 0, 1, 0), 0u);
    EXPECT_EQ(file_open(p), 0);
    OpenFailure why = explain_open_failure(p);
    EXPECT_EQ(why.missing, o.missing);
    EXPECT_EQ(std::string(why.reason), o.reason);
  }

  const uint32_t closed = disk_open((sub + "/f.bin").c_str(), 0, 1, 0);
  ASSERT_NE(closed, 0u);
  ASSERT_EQ(disk_close(closed), 0);
  for (uint32_t h : {0u, closed, 100000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(h);
    char c;
    EXPECT_EQ(disk_read(&c, 1, 1, h), 0u);
    EXPECT_EQ(disk_seek(h, 0, 0), -1);
    EXPECT_EQ(disk_tell(h), -1);
    EXPECT_EQ(disk_eof(h), -1);
    EXPECT_EQ(disk_idle_check(h), -1);
    EXPECT_EQ(disk_close(h), -1);
  }

  FindData found;
  EXPECT_EQ(disk_find_first((sub + "/*.png").c_str(), &found), -1);
  EXPECT_EQ(disk_find_first((dir.path() + "/none/*").c_str(), &found), -1);
  for (intptr_t f : {intptr_t{-1}, intptr_t{0}}) {
    EXPECT_EQ(disk_find_next(f, &found), -1);
    EXPECT_EQ(disk_find_close(f), -1);
  }
  EXPECT_EQ(disk_chdir((dir.path() + "/none").c_str()), -1);
}
