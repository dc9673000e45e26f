// Shared helpers of the tests: a fresh headless platform and game state, and
// temporary directories.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "shell/main_loop.h"
#include "shell/save_file.h"

// A scratch directory removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Writes a file below the directory, creating its parent directories.
  void write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string path_;
};

// Every test of the game starts from here: headless platform reset, game
// state reset, working directory unchanged, the save file in a scratch
// directory of its own (save_dir).
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    reset_game_state();
    set_save_file_path((save_dir.path() + "/SaveData.dat").c_str());
  }
  void TearDown() override {
    headless_trace_enable(false);
    set_save_file_path(nullptr);
  }
  TempDir save_dir;
};

// Index of the first trace entry that starts with `prefix` at or after `from`,
// or -1.
int trace_find(const std::string& prefix, int from = 0);
