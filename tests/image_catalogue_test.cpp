#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "csv_test_support.h"
#include "platform/draw.h"
#include "platform/internal.h"
#include "platform/window.h"
#include "shell/anim_tables.h"
#include "shell/image_catalogue.h"
#include "test_support.h"

namespace {

// The bytes of a PNG file of w x h pixels in a libpng simplified format.
std::string encode_png(int w, int h, uint32_t format, const void* pixels) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = format;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr);
  out.resize(size);
  return out;
}

// A small opaque PNG of the given size.
std::string png_bytes(int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0x80);
  return encode_png(w, h, PNG_FORMAT_RGBA, rgba.data());
}

// A 24-bit BMP of the given size.
std::string bmp_bytes(int w, int h) {
  int row = (w * 3 + 3) & ~3;
  uint32_t data = static_cast<uint32_t>(row * h);
  std::string b(54 + data, '\0');
  auto put32 = [&](int at, uint32_t v) { memcpy(&b[at], &v, 4); };
  auto put16 = [&](int at, uint16_t v) { memcpy(&b[at], &v, 2); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + data);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, data);
  return b;
}

}  // namespace

using ImageCatalogueTest = GameTest;

TEST_F(ImageCatalogueTest, SeriesEndAtTheirFirstMissingFile) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string png = png_bytes(4, 3);
  for (const char* name : {"00", "01", "02", "03", "04", "06"})
    dir.write(std::string("img/etc/Trophy/text/") + name + ".png", png);
  // The title menu's items and their descriptions alike.
  for (const char* name : {"00", "01", "03", "text00", "text02"})
    dir.write(std::string("img/title/") + name + ".png", png);
  // A series without a stop rule goes on past a gap.
  dir.write("img/pause/00.png", png);
  dir.write("img/pause/02.png", png);
  load_graphics();
  for (int n = 0; n < 5; n++) EXPECT_GT(images.trophy_name_images[n], 0) << n;
  EXPECT_EQ(images.trophy_name_images[5], -1);
  EXPECT_EQ(images.trophy_name_images[6], 0);
  EXPECT_GT(images.pause_images[0], 0);
  EXPECT_EQ(images.pause_images[1], -1);
  EXPECT_GT(images.pause_images[2], 0);
  EXPECT_EQ(images.pause_images[13], -1);
  EXPECT_GT(images.title_menu_images[1][0], 0);
  EXPECT_EQ(images.title_menu_images[2][0], -1);
  EXPECT_EQ(images.title_menu_images[3][0], 0);
  EXPECT_GT(images.title_menu_images[0][1], 0);
  EXPECT_EQ(images.title_menu_images[1][1], -1);
  EXPECT_EQ(images.title_menu_images[2][1], 0);
  EXPECT_EQ(images.trophy_frame_images[0], -1);
  EXPECT_EQ(images.trophy_frame_images[1], 0);
}

TEST_F(ImageCatalogueTest, LogoPiecesJoinIntoOneRow) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  for (int n = 1; n <= 12; n++) {
    char name[64];
    snprintf(name, sizeof name, "img/title/CPLG/CampanyLogo_%02d.png", n);
    if (n != 3) dir.write(name, png_bytes(10 + n, 20));
  }
  load_graphics();
  EXPECT_EQ(images.logo_pieces[0].x, 310);
  EXPECT_EQ(images.logo_pieces[0].y, 320);
  EXPECT_EQ(images.logo_pieces[1].x, 321);
  EXPECT_EQ(images.logo_pieces[2].image, -1);
  EXPECT_EQ(images.logo_pieces[2].width, 0);  // a missing piece takes no room
  EXPECT_EQ(images.logo_pieces[3].x, 333);
  EXPECT_EQ(images.logo_pieces[3].width, 14);
}

TEST_F(ImageCatalogueTest, BlockPicturesStopAtTheFirstTypeWithoutItsFirstFrame) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string bmp = bmp_bytes(32, 16);
  for (int type = 0; type < 12; type++) {
    anim.block_anim_table[type][0].duration = 1;
    anim.block_anim_table[type][0].frame_count = 2;
    char name[64];
    for (int frame = 0; frame < 2; frame++) {
      snprintf(name, sizeof name, "img/block/Block%02d_%02d.bmp", type, frame);
      if (!(type == 10 && frame == 0)) dir.write(name, bmp);
    }
  }
  load_graphics();
  EXPECT_GT(images.block_images[9][1], 0);
  EXPECT_EQ(images.block_images[10][0], -1);
  EXPECT_EQ(images.block_images[10][1], 0);
  EXPECT_EQ(images.block_images[11][0], 0);
  EXPECT_EQ(anim.block_anim_table[9][0].image_w, 32);
  EXPECT_EQ(anim.block_anim_table[10][0].image_w, 0);
}

// The block widths are taken for every type up to the first whose first
// frame has a duration of 0; a negative or long duration read from the block
// animation table counts as a type like any other.
TEST_F(ImageCatalogueTest, BlockWidthsGoOnPastNegativeAndLongDurations) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write("img/Block/BlockAnime.csv",
            "block anime\nno,frame,dur,offx,offy,-,solid,break,crumble\n"
            "0,0,4,0,0,0,1,0,0\n/\n"
            "1,0,-1,0,0,0,1,0,0\n/\n"
            "2,0,99999,0,0,0,1,0,0\n/\n"
            "3,0,0,0,0,0,1,0,0\n/\n"
            "4,0,4,0,0,0,1,0,0\n");
  read_block_anim_csv();
  for (int type = 0; type < 5; type++) {
    char name[64];
    snprintf(name, sizeof name, "img/block/Block%02d_00.bmp", type);
    dir.write(name, bmp_bytes(16 + 8 * type, 16));
  }
  load_graphics();
  EXPECT_EQ(anim.block_anim_table[0][0].image_w, 16);
  EXPECT_EQ(anim.block_anim_table[1][0].image_w, 24);
  EXPECT_EQ(anim.block_anim_table[2][0].image_w, 32);
  EXPECT_EQ(anim.block_anim_table[3][0].image_w, 0) << "the pass ends at a duration of 0";
  EXPECT_EQ(anim.block_anim_table[4][0].image_w, 0);
  EXPECT_GT(images.block_images[4][0], 0) << "the pictures themselves go on";
}

TEST_F(ImageCatalogueTest, SpriteFramesFollowTheirCategorysFileRules) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string png = png_bytes(8, 8);
  auto frames = [](int category, int kind, int variant, int count) {
    anim.animation_table[category][kind][variant][0].frame_count = count;
  };
  frames(1, 0, 0, 2);  // player: .png only does not count
  dir.write("img/chara/player/player00_00_00.png", png);
  dir.write("img/chara/player/player00_00_01.bmp", bmp_bytes(8, 8));
  frames(2, 5, 1, 3);  // enemy: the .png is tried; a frame with neither ends the variant
  dir.write("img/chara/enemy/enemy05_01_00.png", png);
  dir.write("img/chara/enemy/enemy05_01_02.png", png);
  frames(3, 2, 0, 2);  // boss: a missing frame stays -1, the next is still loaded
  dir.write("img/chara/boss/boss02_00_01.bmp", bmp_bytes(8, 8));
  load_graphics();
  const auto& t = anim.animation_table;
  EXPECT_EQ(t[1][0][0][0].image, -1);
  EXPECT_GT(t[1][0][0][1].image, 0);
  EXPECT_GT(t[2][5][1][0].image, 0);
  EXPECT_EQ(t[2][5][1][1].image, -1);
  EXPECT_EQ(t[2][5][1][2].image, 0);
  EXPECT_EQ(t[3][2][0][0].image, -1);
  EXPECT_GT(t[3][2][0][1].image, 0);
}

TEST_F(ImageCatalogueTest, ReloadKeepsPricesAndProfilesAndForgetsLazyPictures) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  load_graphics();
  // What the shop asks for each level of each skill; nothing past the third.
  const int prices[skill_count][4] = {
      {1000, 2000, 6000, 0}, {1000, 2000, 6000, 0},   {1000, 2000, 6000, 0},
      {1000, 2000, 6000, 0}, {1000, 2000, 6000, 0},   {1000, 2000, 6000, 0},
      {1000, 2000, 6000, 0}, {1000, 2000, 6000, 0},   {2000, 4800, 8000, 0},
      {3000, 6000, 12000, 0}, {2000, 8000, 20000, 0}, {600, 1600, 3000, 0}};
  for (int k = 0; k < skill_count; k++)
    for (int level = 0; level < 4; level++)
      EXPECT_EQ(images.skill_prices[k][level], prices[k][level]) << k << " " << level;
  EXPECT_EQ(images.boss_profiles[0].texts[0][0], ' ');
  EXPECT_NE(images.player_profiles[0].texts[0][0], ' ');
  EXPECT_STREQ(images.boss_profiles[12].texts[1], " No Data");
  EXPECT_STREQ(images.boss_profiles[12].texts[2], " No Data");
  EXPECT_EQ(images.boss_profiles[13].texts[0][0], 0);
  ImageCatalogue before = images;
  dir.write("mask.png", png_bytes(4, 4));
  int mask = load_mask("mask.png");
  ASSERT_GT(mask, 0);
  images.logo_bar_image = 12;
  images.title_mask = mask;
  load_graphics();
  EXPECT_EQ(delete_mask(mask), -1) << "the old title mask is freed, not left behind";
  EXPECT_EQ(images.logo_bar_image, 0);
  EXPECT_EQ(images.title_mask, 0);
  EXPECT_EQ(memcmp(images.skill_prices, before.skill_prices, sizeof before.skill_prices), 0);
  EXPECT_EQ(memcmp(images.boss_profiles, before.boss_profiles, sizeof before.boss_profiles), 0);
}

// Pictures are sized at load and decoded later: what a draw shows does not
// depend on it. The file is read at load; a picture whose data proves broken
// keeps its size and draws nothing; the colours under the transparent colour
// and under partial alpha come back for a draw with the transparent flag 0.
TEST_F(ImageCatalogueTest, PicturesDecodedLaterDrawAsLoaded) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  // Half pure green (transparent), half grey; a second one with a pixel of
  // partial alpha.
  std::vector<uint32_t> px(16 * 8);
  for (int i = 0; i < 16 * 8; i++) px[i] = (i % 16) < 8 ? 0xFF00FF00u : 0xFF808080u;
  dir.write("a.png", encode_png(16, 8, PNG_FORMAT_BGRA, px.data()));
  px[15] = 0x40FF0000u;
  dir.write("alpha.png", encode_png(16, 8, PNG_FORMAT_BGRA, px.data()));
  std::string broken = encode_png(16, 8, PNG_FORMAT_BGRA, px.data());
  broken.resize(broken.size() - 20);  // the end of the data cut off
  dir.write("broken.png", broken);

  auto row0 = [](int handle, int trans) {
    clear_screen();
    draw_image(0, 0, handle, trans);
    return std::vector<uint32_t>(frame_pixels(), frame_pixels() + 16);
  };
  set_transparent_colour(0, 255, 0);
  int a = load_image("a.png", 0);
  int alpha = load_image("alpha.png", 0);
  int cut = load_image("broken.png", 0);
  std::remove("a.png");
  ASSERT_GT(a, 0);
  ASSERT_GT(alpha, 0);
  ASSERT_GT(cut, 0);
  int w = 0, h = 0;
  EXPECT_EQ(image_size(cut, &w, &h), 0);
  EXPECT_EQ(w * 100 + h, 1608);

  std::vector<uint32_t> keyed = row0(a, 1);
  EXPECT_EQ(keyed[0], 0xFF000000u);  // the green half is transparent
  EXPECT_EQ(keyed[8], 0xFF808080u);
  std::vector<uint32_t> opaque = row0(a, 0);
  EXPECT_EQ(opaque[0], 0xFF00FF00u);
  EXPECT_EQ(opaque[8], 0xFF808080u);
  EXPECT_EQ(row0(a, 1), keyed);

  EXPECT_EQ(row0(alpha, 0)[15], 0xFFFF0000u);  // the colour as stored, made opaque
  EXPECT_EQ(row0(alpha, 0)[0], 0xFF00FF00u);
  EXPECT_EQ(row0(alpha, 1)[0], 0xFF000000u);

  EXPECT_EQ(draw_image(0, 0, cut, 1), -1);
  EXPECT_EQ(row0(cut, 1), std::vector<uint32_t>(16, 0xFF000000u));

  // A picture loaded under another transparent colour keeps its own.
  set_transparent_colour(255, 0, 255);
  int other = load_image("alpha.png", 0);
  EXPECT_EQ(row0(other, 1)[0], 0xFF00FF00u);
}
