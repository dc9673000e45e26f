// Screenshots drawn from the demo asset tree (build/demo) compared with
// reference images kept under tests/data/<group>/. Set
// KORR_UPDATE_REFERENCES=1 to write the references anew (then look at them).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

// Decodes a PNG into 0xAARRGGBB pixels; false when it cannot be read.
bool read_png(const std::string& path, int& w, int& h, std::vector<uint32_t>& pixels);

// The pixels of two pictures w pixels wide whose colour differs at all, and
// the box that holds them (inclusive; meaningless when count is 0). The
// drawing is exact, its text too (the same fonts and font library draw the
// same pixels every run): a picture one pixel off is a picture drawn
// otherwise.
struct PixelDifference {
  int count = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};
PixelDifference compare_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                               int w);

// Whether the references are being rewritten (KORR_UPDATE_REFERENCES set).
bool updating_references();

// The game started on the demo tree as its working directory; ready() is
// false (and the test should skip) when the build has not written the tree.
class DemoTreeTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  bool ready() const { return ready_; }

  // Compares the frame presented last with tests/data/<group>/<name>.png,
  // pixel for pixel (no pixel may differ), or writes it there when the
  // references are being rewritten. Fails the test (non-fatally) on a
  // mismatch, naming how many pixels differ and the box they lie in and
  // keeping the picture drawn under <build>/reference-mismatches/<group>/,
  // or on a missing reference.
  void check_frame(const std::string& group, const std::string& name);

  std::string demo_, cwd_;

 private:
  bool ready_ = false;
};
