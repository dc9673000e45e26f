/*
 * Loads PNG screenshots into one packed 32-bit value per pixel and counts the pixels whose colour
 * differs, with the box that holds them. DemoTreeTest builds on these. SetUp starts the game
 * inside the demo tree only when the build wrote that tree. check_frame saves the frame presented
 * last and then either writes it as the reference or compares it with the stored one, keeping the
 * drawn copy on a mismatch. TearDown clears input and goes back to the saved working directory.
 */
#include "reference_images.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

bool read_png(const std::string& path, int& w, int& h, std::vector<uint32_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format is set between begin_read and finish_read, so libpng converts any PNG to four bytes
  // per pixel in B, G, R, A order, one uint32_t each.
  image.format = PNG_FORMAT_BGRA;
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  // The buffer is sized w*h before finish_read writes into it; the stride of 0 asks for packed
  // rows.
  pixels.assign(static_cast<size_t>(w) * h, 0);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

PixelDifference compare_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                               int w) {
  PixelDifference d;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) {
    // Only the low 24 colour bits are compared, so 0xFF102030 and 0x00102030 count as equal.
    if (((a[i] ^ b[i]) & 0xFFFFFFu) == 0) continue;
    // The flat index becomes a position: with w = 1280, i = 2565 gives x = 5, y = 2.
    const int x = static_cast<int>(i % static_cast<size_t>(w));
    const int y = static_cast<int>(i / static_cast<size_t>(w));
    // The first differing pixel seeds the box, so the min and max below never start from the
    // default zeros.
    if (d.count == 0) {
      d.left = d.right = x;
      d.top = d.bottom = y;
    }
    d.count++;
    d.left = std::min(d.left, x);
    d.right = std::max(d.right, x);
    d.top = std::min(d.top, y);
    d.bottom = std::max(d.bottom, y);
  }
  return d;
}

// Only whether the variable exists matters; any value, even an empty one, turns rewriting on.
bool updating_references() { return getenv("KORR_UPDATE_REFERENCES") != nullptr; }

void DemoTreeTest::SetUp() {
  GameTest::SetUp();
  demo_ = std::string(KORR_BUILD_DIR) + "/demo";
  // Without the built tree, ready_ stays false and cwd_ stays empty, so TearDown skips the chdir
  // back.
  if (!std::filesystem::exists(demo_ + "/img/end/StageEnd/00.png")) return;
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  cwd_ = cwd;
  ASSERT_EQ(chdir(demo_.c_str()), 0);
  headless_set_answer(1);
  ASSERT_EQ(game_startup(), 0);
  ready_ = true;
}

void DemoTreeTest::TearDown() {
  headless_set_input(0, 0);
  if (!cwd_.empty()) {
    EXPECT_EQ(chdir(cwd_.c_str()), 0);
  }
  GameTest::TearDown();
}

void DemoTreeTest::check_frame(const std::string& group, const std::string& name) {
  SCOPED_TRACE(group + "/" + name);
  const std::string data = std::string(KORR_TEST_DATA) + "/" + group + "/";
  const std::string reference = data + name + ".png";
  // When rewriting, the frame goes straight to the reference path and nothing is compared.
  if (updating_references()) {
    std::filesystem::create_directories(data);
    ASSERT_TRUE(headless_save_frame_png(reference.c_str()));
    return;
  }
  const std::string drawn = save_dir.path() + "/drawn.png";
  ASSERT_TRUE(headless_save_frame_png(drawn.c_str()));
  int w = 0, h = 0, rw = 0, rh = 0;
  std::vector<uint32_t> got, want;
  ASSERT_TRUE(read_png(drawn, w, h, got));
  ASSERT_TRUE(read_png(reference, rw, rh, want)) << reference;
  // The sizes must match before comparing, because compare_pixels places pixels using the drawn
  // width.
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  const PixelDifference d = compare_pixels(got, want, w);
  if (d.count == 0) return;
  // Keep the picture drawn for a look beside the reference.
  const std::string kept_dir = std::string(KORR_BUILD_DIR) + "/reference-mismatches/" + group;
  std::error_code made;
  // Errors while keeping the copy are collected and ignored, so the failure below is still
  // reported.
  std::filesystem::create_directories(kept_dir, made);
  const std::string kept = kept_dir + "/" + name + ".png";
  std::error_code error;
  std::filesystem::copy_file(drawn, kept, std::filesystem::copy_options::overwrite_existing, error);
  ADD_FAILURE() << d.count << " pixels differ from " << reference << ", within (" << d.left << ", "
                << d.top << ") to (" << d.right << ", " << d.bottom << "); drawn: " << kept;
}
