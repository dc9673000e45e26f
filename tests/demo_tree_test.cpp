// The demo asset tree generator: the files the game reads are there, in the
// formats the readers expect, the same bytes on every run, and --omit leaves
// out exactly what it names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/headless.h"
#include "platform/internal.h"
#include "platform/window.h"
#include "shell/anim_tables.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> all_files(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = read_bytes(e.path());
  return files;
}

uint32_t be32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
int32_t le32(const std::string& b, size_t at) {
  return int32_t(uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) |
                 (uint32_t(uint8_t(b[at + 2])) << 16) | (uint32_t(uint8_t(b[at + 3])) << 24));
}

// Width and height from a PNG's header chunk, or -1 x -1.
std::pair<int, int> png_size(const std::string& b) {
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
    return {-1, -1};
  return {int(be32(b, 16)), int(be32(b, 20))};
}

std::pair<int, int> bmp_size(const std::string& b) {
  if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return {-1, -1};
  return {le32(b, 18), le32(b, 22)};
}

// The fields of a table as the game's readers cut them: skip `header` lines,
// then fields end at a comma or a line feed, and a '/' drops the field and
// the rest of its line. Returns the field count after the header and the
// longest field.
struct TableShape {
  int fields = 0;
  size_t longest = 0;
  int slash_lines = 0;
  bool ends_in_line_feed = false;
};
TableShape table_shape(const std::string& b, int header) {
  TableShape t;
  size_t i = 0;
  for (int h = 0; h < header && i < b.size(); i++)
    if (b[i] == '\n') h++;
  std::string field;
  for (; i < b.size(); i++) {
    char c = b[i];
    if (c == '/') {
      t.slash_lines++;
      field.clear();
      while (i < b.size() && b[i] != '\n') i++;
      continue;
    }
    if (c == ',' || c == '\n') {
      t.fields++;
      t.longest = std::max(t.longest, field.size());
      field.clear();
    } else {
      field += c;
    }
  }
  t.ends_in_line_feed = !b.empty() && b.back() == '\n';
  return t;
}

// Counts MPEG audio frames chained from the start of the file to its end
// (MPEG-1 and MPEG-2 layer III), or -1 when the chain breaks.
int mp3_frames(const std::string& b) {
  static const int kRate[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
  static const int kKbps[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                   {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
  size_t at = 0;
  int frames = 0;
  while (at + 4 <= b.size()) {
    uint8_t h1 = uint8_t(b[at]), h2 = uint8_t(b[at + 1]), h3 = uint8_t(b[at + 2]);
    if (h1 != 0xFF || (h2 & 0xE0) != 0xE0 || ((h2 >> 1) & 3) != 1) return -1;
    int mpeg1 = (h2 >> 3) & 1;
    int bitrate = (h3 >> 4) & 15, rate = (h3 >> 2) & 3, pad = (h3 >> 1) & 1;
    if (bitrate == 0 || bitrate == 15 || rate == 3) return -1;
    size_t len = size_t((mpeg1 ? 144 : 72) * kKbps[mpeg1][bitrate] * 1000 / kRate[mpeg1][rate] + pad);
    at += len;
    frames++;
  }
  return at == b.size() ? frames : -1;
}

class DemoTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    status_ = make_demo_tree(dir_->path() + "/a");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string file(const std::string& rel) { return read_bytes(fs::path(root()) / rel); }
  static bool exists(const std::string& rel) { return fs::exists(fs::path(root()) / rel); }
  static std::string root() { return dir_->path() + "/a"; }

  static TempDir* dir_;
  static int status_;
};
TempDir* DemoTreeTest::dir_ = nullptr;
int DemoTreeTest::status_ = -1;

TEST_F(DemoTreeTest, PicturesHaveTheirScreenSizes) {
  ASSERT_EQ(status_, 0);
  struct Case {
    const char* path;
    int w, h;
  } cases[] = {
      {"img/title/TitleGraph00.png", 1280, 720},
      {"img/title/Demo/00.png", 1280, 720},
      {"img/title/Erea/EreaGraph02.png", 1280, 720},
      {"img/end/StageEnd/00.png", 1280, 720},
      {"img/end/StageEnd/02.png", 630, 80},
      {"img/end/StageEnd/03.png", 538, 83},
      {"img/title/Demo/16.png", 150, 720},
      {"img/title/Demo/17.png", 210, 720},
      {"img/bg/EreaBG0.png", 1600, 720},
      {"img/bg/EreaBG11.png", 1600, 720},
      {"img/title/CPLG/CampanyLogo_12.png", 55, 80},
      {"img/title/EreaDecide/EreaDecide14.png", 600, 64},
      {"img/etc/manual/06.png", 1000, 650},
      {"img/effect/effect12_00_01.png", 64, 96},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(png_size(file(c.path)), std::make_pair(c.w, c.h)) << c.path;
  }
  struct BmpCase {
    const char* path;
    int w, h;
  } bmps[] = {
      {"img/chara/player/player00_00_00.bmp", 40, 64},
      {"img/chara/player/player01_06_03.bmp", 40, 64},
      {"img/chara/boss/boss14_00_00.bmp", 96, 96},
      {"img/block/Block00_00.bmp", 64, 64},
      {"img/block/Block160_00.bmp", 32, 32},
      {"img/title/Erea/EreaSelect01.bmp", 144, 144},
      {"img/etc/Number9.bmp", 40, 40},
      {"img/slotsetting/Slot/Slot01_01_01.bmp", 28, 14},
  };
  for (const BmpCase& c : bmps) {
    EXPECT_EQ(bmp_size(file(c.path)), std::make_pair(c.w, c.h)) << c.path;
  }
  // Sprites are keyed on pure green: the top-left pixel of a 24-bit
  // bottom-up BMP sprite lies in its last row.
  std::string sprite = file("img/chara/player/player00_00_00.bmp");
  ASSERT_EQ(sprite.size(), 54u + 40 * 64 * 3);
  size_t top_left = 54 + 63 * 40 * 3;
  EXPECT_EQ(uint8_t(sprite[top_left]), 0);        // blue
  EXPECT_EQ(uint8_t(sprite[top_left + 1]), 255);  // green
  EXPECT_EQ(uint8_t(sprite[top_left + 2]), 0);    // red
}

// Placeholders that the game lays over the player or the title's logo must
// let what is under them show: drawn over black as the game draws them
// (transparent colour on; the light added), more than half of their box
// stays black, or for the light nearly black.
TEST_F(DemoTreeTest, OverlaysOnThePlayerAndTheLogoLetWhatIsUnderShow) {
  ASSERT_EQ(status_, 0);
  struct Case {
    const char* path;
    bool added;
  } cases[] = {
      {"img/title/TitleGraph10.png", true},      // the light added over the logo
      {"img/etc/Blocking.png", false},           // the blocking wave, round the player
      {"img/effect/effect52_00_00.png", false},  // the shot flashes, on the player
      {"img/effect/effect56_00_00.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    headless_reset();
    set_transparent_colour(0, 255, 0);  // as the game loads its pictures
    int handle = load_image((root() + "/" + c.path).c_str());
    ASSERT_GE(handle, 0);
    int w = 0, h = 0;
    image_size(handle, &w, &h);
    ASSERT_EQ(clear_screen(), 0);
    set_blend_mode(c.added ? 2 : 0, 255);
    draw_image(0, 0, handle, 1);
    int showing = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint32_t p = frame_pixels()[y * frame_pitch + x] & 0xFFFFFFu;
        int sum = int(p >> 16) + int((p >> 8) & 0xFF) + int(p & 0xFF);
        showing += (c.added ? sum <= 3 * 64 : p == 0) ? 1 : 0;
      }
    EXPECT_GT(showing * 2, w * h) << showing << " of " << w * h << " pixels let what is under show";
  }
}

// The treasure chest (system effect 0) shows itself, opens and flies to the
// meter: variants 0, 1 and 2, each a row of the table and a picture per frame.
TEST_F(DemoTreeTest, TheTreasureChestHasARowAndAPictureForEachPhase) {
  ASSERT_EQ(status_, 0);
  char rel[256];
  ASSERT_TRUE(anim_csv_path(6, 0, rel, sizeof rel));
  reset_anim_tables();
  read_anim_csv(0, 6, (fs::path(root()) / rel).string().c_str());
  ASSERT_EQ(anim.kind_read[6][0], 1);
  for (int v = 0; v < 3; v++) {
    const AnimFrame& f0 = anim.animation_table[6][0][v][0];
    ASSERT_GT(f0.frame_count, 0) << "variant " << v;
    EXPECT_GT(f0.width, 0) << "variant " << v;
    for (int f = 0; f < f0.frame_count; f++) {
      char pic[64];
      std::snprintf(pic, sizeof pic, "img/systemeffect/systemeffect00_%02d_%02d.png", v, f);
      EXPECT_EQ(png_size(file(pic)), std::make_pair(f0.width, f0.height)) << pic;
    }
  }
  reset_anim_tables();
}

TEST_F(DemoTreeTest, EveryNumberedSeriesIsUnbroken) {
  ASSERT_EQ(status_, 0);
  struct Series {
    const char* format;
    int first, last;
  } series[] = {
      {"sound/bgm%02d.mp3", 0, 26},
      {"sound/se%02d.mp3", 0, 22},
      {"voice/12/01/%02d.mp3", 0, 26},
      {"voice/00/01/%02d.mp3", 0, 8},
      {"img/title/CPLG/CampanyLogo_%02d.png", 1, 12},
      {"img/title/EreaDecide/EreaDecide%02d.png", 0, 14},
      {"img/etc/Num/%d.png", 0, 9},
      {"img/etc/Trophy/text/%02d.png", 0, 11},
      {"img/title/TitleGraph%02d.png", 0, 10},
      {"img/title/button/%02d.png", 0, 30},
      {"img/title/system/%02d.png", 0, 15},
      {"img/title/Music/%02d.png", 0, 25},
      {"img/title/Trophy/%02d.png", 0, 26},
      {"img/title/Demo/%02d.png", 0, 17},
      {"img/title/Demo/text%02d.png", 0, 5},
      {"img/title/Erea/EreaGraph%02d.png", 0, 6},
      {"img/slotsetting/SlotSetting/SlotMenuGraph%02d.png", 0, 37},
      {"img/title/%02d.png", 0, 9},
      {"img/title/text%02d.png", 0, 7},
      {"img/title/Erea/erea%02dface.png", 0, 14},
      {"img/pause/%02d.png", 0, 13},
      {"img/end/StageEnd/%02d.png", 0, 18},
      {"img/etc/manual/%02d.png", 0, 6},
      {"img/end/Ending/text/00/%02d.png", 0, 15},
      {"img/end/Ending/text/01/%02d.png", 0, 11},
      {"img/end/Ending/img/%02d.png", 0, 10},
      {"img/etc/TalkImg/TalkImg%02d.png", 0, 15},
      {"img/bg/EreaBG%d.png", 0, 11},
      {"img/etc/Number%d.bmp", 0, 9},
      {"img/block/BlockPosition%02d.csv", 0, 34},
      {"img/chara/enemy/EnemyPosition%02d.csv", 0, 12},
      {"img/block/Block%02d_00.bmp", 0, 160},
  };
  char path[256];
  for (const Series& s : series)
    for (int n = s.first; n <= s.last; n++) {
      snprintf(path, sizeof path, s.format, n);
      EXPECT_TRUE(exists(path)) << path;
    }
  for (const char* single :
       {"img/etc/Blocking.png", "img/etc/ExtraAura.png", "img/tres.png", "img/etc/NumberPeriod.bmp",
        "img/title/CPLG/CampanyLogoBar.bmp", "img/title/CPLG/Sound.mp3", "img/etc/Advice.png",
        "img/title/TitleMask.png", "img/title/FadeGraph1.png", "img/title/Erea/EreaBack2.png",
        "img/slotsetting/CharaLevel1.png", "img/slotsetting/SlotImg/f05.png",
        "img/etc/WingGauge2.bmp", "img/chara/Boss/Boss14Anime.csv", "img/Block/BlockAnime.csv",
        "img/chara/enemy/Enemy100Anime.csv", "img/chara/enemy/Enemy05Anime.csv"})
    EXPECT_TRUE(exists(single)) << single;
}

TEST_F(DemoTreeTest, TablesHaveTheirHeaderAndFieldCounts) {
  ASSERT_EQ(status_, 0);
  struct Case {
    const char* path;
    int header, fields_per_row;
    size_t limit;
    int min_rows;
  } cases[] = {
      {"img/chara/player/Player0Anime.csv", 2, 19, 63, 32},
      {"img/chara/Boss/Boss04Anime.csv", 2, 19, 63, 16},
      {"img/effect/Effect50Anime.csv", 2, 19, 63, 1},
      {"img/Block/BlockAnime.csv", 2, 9, 63, 161},
      {"img/slotsetting/Slot/Slot.csv", 2, 6, 63, 10},
      {"img/item/ItemPosition.csv", 2, 6, 63, 26},
      {"img/block/BlockPosition00.csv", 3, 10, 63, 100},
      {"img/block/BlockPosition26.csv", 3, 10, 63, 40},
      {"img/chara/enemy/EnemyPosition12.csv", 3, 8, 63, 1},
      {"img/slotsetting/SlotSetting/SlotMenuText.csv", 2, 5, 63, 96},
      {"img/etc/TalkImg/TalkText.csv", 1, 5, 63, 50},
      {"script/AdviceText.csv", 1, 3, 127, 41 * 3},
  };
  for (const Case& c : cases) {
    std::string b = file(c.path);
    ASSERT_FALSE(b.empty()) << c.path;
    TableShape t = table_shape(b, c.header);
    EXPECT_EQ(t.fields % c.fields_per_row, 0) << c.path;
    EXPECT_GE(t.fields / c.fields_per_row, c.min_rows) << c.path;
    EXPECT_LE(t.longest, c.limit) << c.path;
    EXPECT_TRUE(t.ends_in_line_feed) << c.path;
    EXPECT_EQ(b.find('\r'), std::string::npos) << c.path;
  }
  // Block types are one per slash-separated group, 161 of them.
  EXPECT_EQ(table_shape(file("img/Block/BlockAnime.csv"), 2).slash_lines, 160);
  // The block layout lists rows by x.
  std::string blocks = file("img/block/BlockPosition03.csv");
  size_t at = 0;
  for (int h = 0; h < 3; h++) at = blocks.find('\n', at) + 1;
  long prev = -1;
  while (at < blocks.size()) {
    long x = std::strtol(blocks.c_str() + at, nullptr, 10);
    EXPECT_GE(x, prev);
    prev = x;
    at = blocks.find('\n', at) + 1;
  }
}

TEST_F(DemoTreeTest, TextsAreCodePage932) {
  ASSERT_EQ(status_, 0);
  // "ボス01：" in code page 932 opens the first talk page.
  std::string talk = file("img/etc/TalkImg/TalkText.csv");
  EXPECT_NE(talk.find("0,0,1,\x83{\x83X01\x81\x46,0\n"), std::string::npos);
  // "アドバイス00" opens advice group 0, and the shop's first line of skill
  // 9 ("【体力アップ】") is there too.
  EXPECT_NE(file("script/AdviceText.csv").find("0,\x83\x41\x83\x68\x83\x6F\x83\x43\x83\x58\x30\x30,0\n"),
            std::string::npos);
  EXPECT_NE(file("img/slotsetting/SlotSetting/SlotMenuText.csv")
                .find("9,0,0,\x81\x79\x91\xCC\x97\xCD\x83\x41\x83\x62\x83\x76\x81\x7A,0\n"),
            std::string::npos);
}

TEST_F(DemoTreeTest, SoundsAreWholeMp3Streams) {
  ASSERT_EQ(status_, 0);
  for (const char* path : {"sound/bgm00.mp3", "sound/bgm26.mp3", "sound/se08.mp3", "sound/se22.mp3",
                           "img/title/CPLG/Sound.mp3", "voice/01/01/00.mp3", "voice/12/00/26.mp3"}) {
    std::string b = file(path);
    EXPECT_GT(mp3_frames(b), 3) << path;
  }
  // Music is a few seconds long: at 22050 Hz an MPEG-2 frame holds 576
  // samples, so two seconds are about 77 frames.
  EXPECT_GT(mp3_frames(file("sound/bgm02.mp3")), 77);
  EXPECT_NE(file("sound/se01.mp3"), file("sound/se02.mp3"));
}

TEST_F(DemoTreeTest, SameBytesOnEveryRunAndOmitLeavesOutOnlyWhatItNames) {
  ASSERT_EQ(status_, 0);
  const std::string second = dir_->path() + "/b";
  ASSERT_EQ(make_demo_tree(second, "--omit sound/bgm05.mp3 --omit 'img/etc/Trophy/text/05.png' "
                                  "--omit 'img/chara/enemy/enemy03_01_*'"),
            0);
  std::map<std::string, std::string> a = all_files(root()), b = all_files(second);
  for (const char* gone : {"sound/bgm05.mp3", "img/etc/Trophy/text/05.png",
                           "img/chara/enemy/enemy03_01_00.png", "img/chara/enemy/enemy03_01_01.png"}) {
    EXPECT_EQ(a.count(gone), 1u) << gone;
    EXPECT_EQ(b.count(gone), 0u) << gone;
    a.erase(gone);
  }
  EXPECT_EQ(b.size(), a.size());
  for (const auto& [path, bytes] : a) {
    auto it = b.find(path);
    ASSERT_NE(it, b.end()) << path;
    EXPECT_TRUE(it->second == bytes) << path << " differs between two runs";
  }
}

}  // namespace
