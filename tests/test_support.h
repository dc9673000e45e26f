// Shared helpers of the tests: a fresh headless platform and game state, and
// temporary directories.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/main_loop.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"

// Makes a new directory PREFIXxxxxxx under temporary_root() (TMPDIR, else
// /tmp) and gives its absolute path; "" when it cannot, failing the test
// with the directory and the reason.
std::string make_scratch_dir(const std::string& prefix);

// A scratch directory (korr_test_xxxxxx, made as above) removed at the end
// of the test; its path is "" when it could not be made.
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

// Called in a child between fork and exec: `sig` acts again in the program
// the child starts (its default action, not blocked). A suite started in the
// background of a script or under nohup hands every child SIGINT (or SIGHUP)
// ignored, and a program keeps ignoring a signal it was started ignoring; a
// test that sends a signal to a program it starts wants the signal to count.
void let_signal_act(int sig);

// This process's environment with TMPDIR set to `tmp`, made before a fork so
// that the child only hands data() to execve.
class EnvironmentWithTmpdir {
 public:
  explicit EnvironmentWithTmpdir(const std::string& tmp);
  EnvironmentWithTmpdir(const EnvironmentWithTmpdir&) = delete;
  EnvironmentWithTmpdir& operator=(const EnvironmentWithTmpdir&) = delete;
  char** data() { return pointers_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;
};

// The lines of `text` that hold `part`.
int lines_naming(const std::string& text, const std::string& part);

// The bytes of a file ("" when it cannot be read).
std::string file_contents(const std::string& path);

// Writes the demo asset tree to `out` with the generator built beside the
// tests; `extra` is handed to it as it stands (--omit patterns, --packed).
// The generator's exit status, 0 when the tree is written.
int make_demo_tree(const std::string& out, const std::string& extra = "");
// What a test that reads only the tree's tables leaves out: the pictures and
// sounds take nearly all of the generator's time.
inline const char* demo_tree_tables_only() { return "--omit '*.png' --omit '*.bmp' --omit '*.mp3'"; }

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

// How many trace entries start with `prefix`.
int trace_count(const std::string& prefix);

// Sound handles that name themselves in the platform trace: sound effect n
// is se_base + n and music n bgm_base + n; the voices keep theirs.
inline void fake_sound_handles(int se_base, int bgm_base) {
  for (int n = 0; n < 64; n++) {
    sounds.se_handles[n] = se_base + n;
    sounds.bgm_handles[n] = bgm_base + n;
  }
}

// As above, and voice n is voice_base + n.
inline void fake_sound_handles(int se_base, int bgm_base, int voice_base) {
  fake_sound_handles(se_base, bgm_base);
  for (int n = 0; n < 32; n++) sounds.voice_handles[n] = voice_base + n;
}
