// Helpers of the archive tests: archives built with the packer, and a fixture
// that runs in a scratch working directory with the routed streams installed.
#pragma once
#include <unistd.h>

#include <string>
#include <vector>

#include "archive/packer.h"
#include "archive/routing.h"
#include "test_support.h"

inline PackEntry pack_file(const std::string& path, const std::string& bytes,
                           PackEntry::Mode mode = PackEntry::Mode::automatic) {
  PackEntry e;
  e.path = path;
  e.data.assign(bytes.begin(), bytes.end());
  e.mode = mode;
  return e;
}

inline PackEntry pack_dir(const std::string& path) {
  PackEntry e;
  e.path = path;
  e.is_dir = true;
  return e;
}

inline std::string build_archive(const std::vector<PackEntry>& entries,
                                 const PackOptions& options = PackOptions{}) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(pack_entries(entries, options, bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

class ArchiveTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    archive_routing_reset();
    set_archive_extension("vrk");
    set_archive_key("KORRBRAS");
    install_stream_functions(nullptr);
    char buffer[4096];
    saved_dir_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override {
    archive_routing_reset();
    set_stream_functions(disk_stream_functions());
    EXPECT_EQ(chdir(saved_dir_.c_str()), 0);
    GameTest::TearDown();
  }
  // Reads a whole file through the installed streams ("<missing>" when it
  // does not open).
  static std::string read_all(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!file_read_all(path.c_str(), bytes)) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
  }
  TempDir dir_;
  std::string saved_dir_;
};
