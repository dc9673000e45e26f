// Shared helpers of the end-to-end tests that drive the headless runner: a
// fixture that runs build/korr_runner on the demo tree with a pad script from
// tests/data/stage/pad/ and a fresh save file in a scratch directory, and
// readers of its JSON summary.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// What json_number gives for a key that is not there.
constexpr long long json_absent = -0x7fffffffLL - 1;

// The integer (or the integer part of the number) after "key": at the first
// match past `anchor` ("" = from the start). json_absent when absent.
inline long long json_number(const std::string& json, const std::string& key,
                             const std::string& anchor = "") {
  size_t from = 0;
  if (!anchor.empty()) {
    from = json.find(anchor);
    if (from == std::string::npos) return json_absent;
  }
  size_t at = json.find("\"" + key + "\": ", from);
  if (at == std::string::npos) return json_absent;
  return std::strtoll(json.c_str() + at + key.size() + 4, nullptr, 10);
}

// The summary without the runner's own timing line (wall clock, memory),
// which differs from run to run by nature.
inline std::string without_timing(const std::string& json) {
  std::stringstream in(json), out;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("{\"runner\":", 0) != 0) out << line << '\n';
  return out.str();
}

class RunnerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_ = std::string(KORR_BUILD_DIR) + "/korr_runner";
    demo_ = std::string(KORR_BUILD_DIR) + "/demo";
    if (!exists(runner_) || !exists(demo_ + "/script")) GTEST_SKIP() << "runner or demo tree not built";
    dir_ = make_scratch_dir("korr_stage_e2e_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // Runs the runner on a fresh save file in the scratch directory; returns
  // the JSON summary. `shots` are frame numbers, written to shot<F>.png.
  std::string run(const std::string& pad, const std::string& args, const std::vector<int>& shots = {},
                  const std::string& tag = "") {
    std::string save = dir_ + "/save" + tag + ".dat";
    std::remove(save.c_str());
    std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + save + "' " + args;
    if (!pad.empty()) cmd += " --pad '" + std::string(KORR_TEST_DATA) + "/stage/pad/" + pad + "'";
    for (int f : shots) cmd += " --shot " + std::to_string(f) + ":'" + shot(f, tag) + "'";
    cmd += " > '" + dir_ + "/out" + tag + ".json' 2> '" + dir_ + "/err" + tag + ".txt'";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd << "\n" << file_contents(dir_ + "/err" + tag + ".txt");
    return file_contents(dir_ + "/out" + tag + ".json");
  }
  std::string shot(int frame, const std::string& tag = "") const {
    return dir_ + "/shot" + tag + "_" + std::to_string(frame) + ".png";
  }

  std::string runner_, demo_, dir_;
};
