// The headless runner's own commands: how a direct start into an area
// sounds, where a run keeps its save file, and the answers it takes.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "runner_support.h"

namespace {

class RunnerCommands : public RunnerEndToEnd {
 protected:
  // The music files (sound/bgmNN.mp3) played in a trace, in order.
  static std::vector<std::string> music_played(const std::string& trace) {
    std::map<std::string, std::string> file_of;  // handle -> path
    std::vector<std::string> played;
    std::stringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("load_sound(", 0) == 0) {
        size_t close = line.find(") = ");
        if (close != std::string::npos) file_of[line.substr(close + 4)] = line.substr(11, close - 11);
      } else if (line.rfind("play_sound(", 0) == 0) {
        std::string handle = line.substr(11, line.find(',') - 11);
        auto it = file_of.find(handle);
        if (it != file_of.end() && it->second.find("bgm") != std::string::npos) played.push_back(it->second);
      }
    }
    return played;
  }

  // A tree of the demo's asset directories (linked) in which a run that
  // wrote into its asset tree would leave SaveData.dat.
  std::string make_tree(const std::string& name) {
    std::string tree = dir_ + "/" + name;
    EXPECT_EQ(mkdir(tree.c_str(), 0755), 0);
    for (const char* sub : {"img", "script", "sound", "voice"})
      EXPECT_EQ(symlink((demo_ + "/" + sub).c_str(), (tree + "/" + sub).c_str()), 0);
    return tree;
  }

  // Runs the runner without --save on `tree`, with its temporary directory
  // in the scratch directory; returns the JSON summary.
  std::string run_without_save(const std::string& tree, const std::string& args, const std::string& tag) {
    std::string tmp = dir_ + "/tmp";
    mkdir(tmp.c_str(), 0755);
    std::string out = dir_ + "/out" + tag + ".json", err = dir_ + "/err" + tag + ".txt";
    std::string cmd = "TMPDIR='" + tmp + "' '" + runner_ + "' --assets '" + tree + "' " + args + " > '" + out +
                      "' 2> '" + err + "'";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd << "\n" << read_bytes(err);
    return read_bytes(out);
  }
  std::string scratch_tmp() const { return dir_ + "/tmp"; }
};

TEST_F(RunnerCommands, DirectStartPlaysOnlyTheAreasOwnMusic) {
  // A pick on the map stops all music before the area starts, so the area's
  // set-up is the only music of a direct start.
  struct Case {
    int area;
    std::vector<std::string> music;
  } cases[] = {
      {0, {"sound/bgm22.mp3"}},   // a scrolling area: the common stage music
      {16, {"sound/bgm16.mp3"}},  // a boss room with talk: the talk music
      {26, {"sound/bgm15.mp3"}},  // the hub
      {12, {}},                   // the extra area starts silent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("area " + std::to_string(c.area));
    const std::string trace = dir_ + "/trace" + std::to_string(c.area) + ".txt";
    run("", "--scene 3 --area " + std::to_string(c.area) + " --frames 3 --trace '" + trace + "'");
    EXPECT_EQ(music_played(read_bytes(trace)), c.music);
  }
}

TEST_F(RunnerCommands, WithoutSaveARunStartsFromTheDefaultsAndLeavesTheTreeAlone) {
  // Area 0: the slot counts the frames played, then the pause menu leaves
  // for the map, which saves them.
  const std::string args = "--scene 3 --area 0 --frames 260 --pad '" + std::string(KORR_TEST_DATA) +
                           "/stage/pad/pause_map.pad'";
  const std::string tree = make_tree("tree");
  std::string first = run_without_save(tree, args, "first");
  ASSERT_EQ(json_number(first, "scene"), 2) << "the run left for the map";
  const long long played_frames = json_number(first, "play_frames");
  EXPECT_GT(played_frames, 0) << "the run saved the frames played";
  std::string second = run_without_save(tree, args, "second");
  EXPECT_TRUE(without_timing(first) == without_timing(second))
      << "the second run started from the first one's save: play_frames " << json_number(second, "play_frames")
      << " after " << played_frames;
  EXPECT_FALSE(exists(tree + "/SaveData.dat")) << "the run wrote into the asset tree";
  EXPECT_EQ(std::system(("rmdir '" + scratch_tmp() + "'").c_str()), 0) << "the temporary save is left behind";

  // A save file in the tree is neither read nor changed.
  const std::string played = make_tree("played");
  const std::string kept = played + "/SaveData.dat";
  std::string cmd = "'" + runner_ + "' --assets '" + played + "' --save '" + kept + "' " + args + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string bytes = read_bytes(kept);
  ASSERT_FALSE(bytes.empty());
  std::string beside = run_without_save(played, args, "beside");
  EXPECT_TRUE(without_timing(beside) == without_timing(first))
      << "the run read the tree's save file: play_frames " << json_number(beside, "play_frames");
  EXPECT_TRUE(read_bytes(kept) == bytes) << "the run changed the tree's save file";
}

TEST_F(RunnerCommands, AGivenSaveFileIsLoadedAndWritten) {
  const std::string args = "--scene 3 --area 0 --frames 260";
  const std::string save = dir_ + "/given.dat";
  auto run_on_save = [&](const std::string& tag) {
    std::string out = dir_ + "/out" + tag + ".json";
    std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + save + "' " + args + " --pad '" +
                      std::string(KORR_TEST_DATA) + "/stage/pad/pause_map.pad' > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return read_bytes(out);
  };
  long long once = json_number(run_on_save("once"), "play_frames");
  ASSERT_GT(once, 0);
  EXPECT_EQ(json_number(run_on_save("twice"), "play_frames"), 2 * once) << "the second run went on from the save";
}

// The start-up question's answer is one of three words (any other is a
// usage error, in the table below).
TEST_F(RunnerCommands, AnswerIsYesNoOrNone) {
  struct Case {
    const char* args;
    const char* asked;  // the question's result in the trace
  } cases[] = {
      {"", ") = 1"},
      {"--answer yes", ") = 1"},
      {"--answer no", ") = 0"},
      {"--answer none", ") = -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string trace = dir_ + "/trace.txt", err = dir_ + "/err.txt";
    std::remove(trace.c_str());
    std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + dir_ + "/s.dat' --frames 1 --trace '" +
                      trace + "' " + c.args + " > /dev/null 2> '" + err + "'";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << cmd;
    EXPECT_EQ(WEXITSTATUS(rc), 0) << read_bytes(err);
    const std::string traced = read_bytes(trace);
    const std::string first = traced.substr(0, traced.find('\n'));
    EXPECT_EQ(first.rfind("ask_yes_no(", 0), 0u) << first;
    EXPECT_TRUE(first.ends_with(c.asked)) << first;
  }
}

// A wrong value, an unknown option or a missing value stops the runner with
// status 2 before anything runs: the first line names the option and what
// was given, the second (and last) points to --help.
TEST_F(RunnerCommands, AWrongOptionOrValueIsNamedOnTheFirstLine) {
  struct Case {
    const char* args;  // after --assets, --save and --trace
    const char* first_line;
  } cases[] = {
      {"--frames abc", "--frames: 'abc' is not a whole number from 0 to 2147483647"},
      {"--frames -5", "--frames: '-5' is not a whole number from 0 to 2147483647"},
      {"--frames 99999999999", "--frames: '99999999999' is not a whole number from 0 to 2147483647"},
      {"--frames 2147483648", "--frames: '2147483648' is not a whole number from 0 to 2147483647"},
      {"--frames 1e3", "--frames: '1e3' is not a whole number from 0 to 2147483647"},
      {"--frames ''", "--frames: '' is not a whole number from 0 to 2147483647"},
      {"--seed xyz", "--seed: 'xyz' is not a whole number from 0 to 4294967295"},
      {"--seed 4294967296", "--seed: '4294967296' is not a whole number from 0 to 4294967295"},
      {"--seed 0x10", "--seed: '0x10' is not a whole number from 0 to 4294967295"},
      {"--shot abc:x.png", "--shot: 'abc' in 'abc:x.png' is not a whole number from 0 to 599"},
      {"--frames 10 --state -1:x.json", "--state: '-1' in '-1:x.json' is not a whole number from 0 to 9"},
      {"--shot x.png", "--shot: 'x.png' is not FRAME:FILE"},
      {"--state 3:", "--state: '3:' is not FRAME:FILE"},
      // A frame the run never reaches, whichever option comes first.
      {"--frames 10 --shot 10:x.png",
       "--shot: frame 10 of '10:x.png' is never reached: --frames 10 runs frames 0 to 9"},
      {"--state 600:x.json", "--state: frame 600 of '600:x.json' is never reached: --frames 600 runs frames 0 to 599"},
      {"--shot 5:x.png --frames 0", "--shot: '5:x.png': --frames 0 runs no frame"},
      {"--answer maybe", "--answer: 'maybe' is not yes, no or none"},
      {"--answer YES", "--answer: 'YES' is not yes, no or none"},
      {"--answer ''", "--answer: '' is not yes, no or none"},
      {"--scene 9", "--scene: '9' is not a whole number from 0 to 6"},
      {"--area 35", "--area: '35' is not a whole number from 0 to 34"},
      {"--slot -1", "--slot: '-1' is not a whole number from 0 to 2"},
      {"--checkpoint 1.5", "--checkpoint: '1.5' is not a whole number from 0 to 2"},
      {"--boss 15", "--boss: '15' is not a whole number from 1 to 14"},
      {"--boss 14:2", "--boss: '2' in '14:2' is not a whole number from 0 to 1"},
      {"--boss x:1", "--boss: 'x' in 'x:1' is not a whole number from 1 to 14"},
      {"--boss-hp 0", "--boss-hp: '0' is not a whole number from 1 to 100000"},
      {"--random 5,x,1", "--random: 'x' in '5,x,1' is not a whole number from -2147483648 to 2147483647"},
      {"--random 2147483648", "--random: '2147483648' in '2147483648' is not a whole number from -2147483648 to "
                              "2147483647"},
      {"--bogus", "unknown option '--bogus'"},
      {"--answr yes", "unknown option '--answr'"},
      {"stray", "unknown option 'stray'"},
      {"--frames", "--frames: the value is missing"},
      {"--answer", "--answer: the value is missing"},
      {"--shot", "--shot: the value is missing"},
  };
  const std::string trace = dir_ + "/trace.txt", out = dir_ + "/out.json", err = dir_ + "/err.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + dir_ + "/s.dat' --trace '" + trace +
                      "' " + c.args + " > '" + out + "' 2> '" + err + "'";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << cmd;
    EXPECT_EQ(WEXITSTATUS(rc), 2) << read_bytes(err);
    const std::string said = read_bytes(err);
    EXPECT_EQ(said, "korr_runner: " + std::string(c.first_line) +
                        "\nkorr_runner: 'korr_runner --help' prints the usage\n");
    EXPECT_EQ(read_bytes(out), "") << "a run started";
    EXPECT_FALSE(exists(trace)) << "a run started";
    EXPECT_FALSE(exists(dir_ + "/s.dat")) << "a run started";
  }
  // The whole usage is there for the asking.
  std::string cmd = "'" + runner_ + "' --help > '" + out + "' 2> '" + err + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read_bytes(out).rfind("usage: korr_runner --assets DIR", 0), 0u) << read_bytes(out);
  EXPECT_EQ(read_bytes(err), "");
}

// An output asked for and not written (a --shot, --state, --trace or --save
// in a missing directory, under a file, or a read-only save file) is named
// with the system's reason, every other output is still written, and the
// runner ends with status 1.
TEST_F(RunnerCommands, AnOutputThatCannotBeWrittenIsNamedAndTheRunFails) {
  const std::string missing = dir_ + "/missing", file = dir_ + "/file", read_only = dir_ + "/read_only.dat";
  std::ofstream(file) << "a file, not a directory\n";
  // A save file made by a run, then made read-only.
  std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + read_only + "' --frames 1 > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
  const std::string read_only_bytes = read_bytes(read_only);
  struct Case {
    std::string option, value, file, reason;
  } cases[] = {
      {"--shot", "2:" + missing + "/x.png", missing + "/x.png", "No such file or directory"},
      {"--shot", "2:" + file + "/x.png", file + "/x.png", "Not a directory"},
      {"--state", "2:" + missing + "/x.json", missing + "/x.json", "No such file or directory"},
      {"--state", "0:" + file + "/x.json", file + "/x.json", "Not a directory"},
      {"--trace", missing + "/trace.txt", missing + "/trace.txt", "No such file or directory"},
      {"--trace", file + "/trace.txt", file + "/trace.txt", "Not a directory"},
      {"--save", missing + "/s.dat", missing + "/s.dat", "No such file or directory"},
      {"--save", file + "/s.dat", file + "/s.dat", "Not a directory"},
      {"--save", read_only, read_only, "the file is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.value);
    const std::string out = dir_ + "/out.json", err = dir_ + "/err.txt", shot = dir_ + "/ok.png",
                      state = dir_ + "/ok.json";
    std::remove(shot.c_str());
    std::remove(state.c_str());
    std::string save = c.option == "--save" ? "" : " --save '" + dir_ + "/s.dat'";
    cmd = "'" + runner_ + "' --assets '" + demo_ + "'" + save + " --frames 3 --shot 1:'" + shot + "' --state 1:'" +
          state + "' " + c.option + " '" + c.value + "' > '" + out + "' 2> '" + err + "'";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << cmd;
    EXPECT_EQ(WEXITSTATUS(rc), 1) << read_bytes(err);
    const std::string line = "korr_runner: " + c.option + ": cannot write " + c.file + ": " + c.reason + "\n";
    const std::string said = read_bytes(err);
    EXPECT_TRUE(said.rfind(line, 0) == 0 || said.find("\n" + line) != std::string::npos) << said;
    EXPECT_EQ(said.find(line), said.rfind(line)) << "named more than once: " << said;
    // Every other output is there.
    EXPECT_EQ(json_number(read_bytes(out), "frames_run"), 3);
    EXPECT_TRUE(exists(shot));
    EXPECT_EQ(json_number(read_bytes(state), "frame_counter"), json_number(read_bytes(out), "frame_counter") - 1);
  }
  EXPECT_EQ(read_bytes(read_only), read_only_bytes);
  chmod(read_only.c_str(), 0644);
}

// Frames the game never ran, as it quit first, leave their pictures and
// states missing: each is named and the runner ends with status 1.
TEST_F(RunnerCommands, AFrameTheGameNeverRanFailsTheRun) {
  // Area 0: pause, down three times to quitting, decide, down to yes, decide.
  const std::string pad = dir_ + "/quit.pad", out = dir_ + "/out.json", err = dir_ + "/err.txt";
  std::ofstream(pad) << "200 ESC\n210 DOWN\n214 DOWN\n218 DOWN\n224 X\n230 DOWN\n240 X\n";
  const std::string early = dir_ + "/early.png", late = dir_ + "/late.png", late_state = dir_ + "/late.json";
  std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + dir_ + "/s.dat' --scene 3 --area 0" +
                    " --frames 400 --pad '" + pad + "' --shot 100:'" + early + "' --shot 399:'" + late +
                    "' --state 300:'" + late_state + "' > '" + out + "' 2> '" + err + "'";
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc)) << cmd;
  EXPECT_EQ(WEXITSTATUS(rc), 1) << read_bytes(err);
  const long long ran = json_number(read_bytes(out), "frames_run");
  ASSERT_GT(ran, 100);
  ASSERT_LT(ran, 300) << "the game did not quit";
  const std::string said = read_bytes(err);
  const std::string after = " not written: the game ended after " + std::to_string(ran) + " frames\n";
  EXPECT_NE(said.find("korr_runner: --shot: " + late + after), std::string::npos) << said;
  EXPECT_NE(said.find("korr_runner: --state: " + late_state + after), std::string::npos) << said;
  EXPECT_TRUE(exists(early));
  EXPECT_EQ(said.find(early), std::string::npos) << said;
}

}  // namespace
