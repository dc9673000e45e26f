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

// Pixels whose colour differs by more than a little in any channel (text
// edges may shift slightly between font library versions).
int differing_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// Whether the references are being rewritten (KORR_UPDATE_REFERENCES set).
bool updating_references();

// The game started on the demo tree as its working directory; ready() is
// false (and the test should skip) when the build has not written the tree.
class DemoTreeTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  bool ready() const { return ready_; }

  // Compares the frame presented last with tests/data/<group>/<name>.png
  // (at most one pixel in 2000 may differ: text edges may shift a little
  // with another font library version, a missing picture may not), or
  // writes it there when the references are being rewritten. Fails the test (non-fatally) on a
  // mismatch, keeping the picture drawn under
  // <build>/reference-mismatches/<group>/, or on a missing reference.
  void check_frame(const std::string& group, const std::string& name);

  std::string demo_, cwd_;

 private:
  bool ready_ = false;
};
