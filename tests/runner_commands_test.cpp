// The headless runner's own commands: how a direct start into an area
// sounds, where a run keeps its save file, and the answers it takes.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <map>
#include <thread>
#include <utility>

#include "runner_support.h"

namespace {

struct Ran {
  int status = -1;  // the exit status, -1 when it did not exit
  std::string out, err;
};

// Runs `command` (shell words) in a child under a file-size limit of `limit`
// bytes (a write past it fails with "File too large"), its standard output
// and error read through pipes, which no limit cuts. `drain` are more
// descriptors read as it runs (the read ends of named pipes it writes).
Ran run_with_file_limit(const std::string& command, rlim_t limit,
                        const std::vector<std::pair<int, std::string*>>& drain = {}) {
  Ran ran;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return ran;
  const pid_t child = fork();
  if (child == 0) {
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = std::min(limit, r.rlim_max);
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(126);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  std::vector<std::pair<int, std::string*>> open = {{out[0], &ran.out}, {err[0], &ran.err}};
  auto read_some = [](int fd, std::string* into) {
    char chunk[65536];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) into->append(chunk, static_cast<size_t>(n));
    return n;
  };
  while (!open.empty()) {
    std::vector<pollfd> fds;
    for (const auto& [fd, into] : open) fds.push_back({fd, POLLIN, 0});
    for (const auto& [fd, into] : drain) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (size_t i = fds.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (i >= open.size()) {
        read_some(fds[i].fd, drain[i - open.size()].second);
      } else if (read_some(fds[i].fd, open[i].second) <= 0) {
        close(fds[i].fd);
        open.erase(open.begin() + static_cast<long>(i));
      }
    }
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  for (const auto& [fd, into] : drain)
    while (read_some(fd, into) > 0) {
    }
  return ran;
}

// The names in a directory, but . and ..
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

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
    EXPECT_EQ(rc, 0) << cmd << "\n" << file_contents(err);
    return file_contents(out);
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
    EXPECT_EQ(music_played(file_contents(trace)), c.music);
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
  const std::string bytes = file_contents(kept);
  ASSERT_FALSE(bytes.empty());
  std::string beside = run_without_save(played, args, "beside");
  EXPECT_TRUE(without_timing(beside) == without_timing(first))
      << "the run read the tree's save file: play_frames " << json_number(beside, "play_frames");
  EXPECT_TRUE(file_contents(kept) == bytes) << "the run changed the tree's save file";
}

TEST_F(RunnerCommands, AGivenSaveFileIsLoadedAndWritten) {
  const std::string args = "--scene 3 --area 0 --frames 260";
  const std::string save = dir_ + "/given.dat";
  auto run_on_save = [&](const std::string& tag) {
    std::string out = dir_ + "/out" + tag + ".json";
    std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + save + "' " + args + " --pad '" +
                      std::string(KORR_TEST_DATA) + "/stage/pad/pause_map.pad' > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return file_contents(out);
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
    EXPECT_EQ(WEXITSTATUS(rc), 0) << file_contents(err);
    const std::string traced = file_contents(trace);
    const std::string first = traced.substr(0, traced.find('\n'));
    EXPECT_EQ(first.rfind("ask_yes_no(", 0), 0u) << first;
    EXPECT_TRUE(first.ends_with(c.asked)) << first;
  }
}

// An --assets directory that holds none of the game's files is named first,
// in the game's own line, before the files it cannot read, and the run goes
// on as the game does; on a tree, plain or packed, no such line comes.
TEST_F(RunnerCommands, ADirectoryWithoutTheGamesFilesIsNamedFirst) {
  const std::string empty = dir_ + "/empty";
  ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
  const std::string said = "assets: the game reads its files from ";
  const struct {
    std::string assets;
    bool named;
  } cases[] = {
      {empty, true},
      {demo_, false},
      {std::string(KORR_BUILD_DIR) + "/demo-packed", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assets);
    const std::string err = dir_ + "/err.txt";
    const std::string cmd = "'" + runner_ + "' --assets '" + c.assets + "' --save '" + dir_ +
                            "/s.dat' --frames 2 > /dev/null 2> '" + err + "'";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << cmd;
    EXPECT_EQ(WEXITSTATUS(rc), 0) << file_contents(err);
    const std::string text = file_contents(err);
    EXPECT_EQ(lines_naming(text, said), c.named ? 1 : 0) << text;
    if (!c.named) continue;
    const std::string real = std::filesystem::canonical(c.assets).string();
    EXPECT_EQ(text.rfind(said + real + ", and they are not there (", 0), 0u) << text;
    EXPECT_GT(lines_naming(text, "cannot be read"), 0) << "the files were not named after it: " << text;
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
      // A sign or a blank is no part of a whole number.
      {"--frames +5", "--frames: '+5' is not a whole number from 0 to 2147483647"},
      {"--frames ' 5'", "--frames: ' 5' is not a whole number from 0 to 2147483647"},
      {"--frames '5 '", "--frames: '5 ' is not a whole number from 0 to 2147483647"},
      // A minus stands only before a number below 0.
      {"--frames -0", "--frames: '-0' is not a whole number from 0 to 2147483647"},
      {"--random 5,-0,1", "--random: '-0' in '5,-0,1' is not a whole number from -2147483648 to 2147483647"},
      {"--seed +1", "--seed: '+1' is not a whole number from 0 to 4294967295"},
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
      // What shapes the area --scene 3 starts is refused without it.
      {"--boss 3", "--boss: '3' applies only to an area started with --scene 3"},
      {"--scene 4 --area 16 --boss-hp 9", "--boss-hp: '9' applies only to an area started with --scene 3"},
      {"--checkpoint 1 --boss 14:1 --scene 0", "--checkpoint: '1' applies only to an area started with --scene 3"},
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
    EXPECT_EQ(WEXITSTATUS(rc), 2) << file_contents(err);
    const std::string said = file_contents(err);
    EXPECT_EQ(said, "korr_runner: " + std::string(c.first_line) +
                        "\nkorr_runner: 'korr_runner --help' prints the usage\n");
    EXPECT_EQ(file_contents(out), "") << "a run started";
    EXPECT_FALSE(exists(trace)) << "a run started";
    EXPECT_FALSE(exists(dir_ + "/s.dat")) << "a run started";
    // What a run that started left would fail every later case.
    std::remove(trace.c_str());
    std::remove((dir_ + "/s.dat").c_str());
  }
  // The whole usage is there for the asking.
  std::string cmd = "'" + runner_ + "' --help > '" + out + "' 2> '" + err + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(file_contents(out).rfind("usage: korr_runner --assets DIR", 0), 0u) << file_contents(out);
  EXPECT_EQ(file_contents(err), "");
}

// An output asked for and not written (a --shot, --state, --trace or --save
// in a missing directory, under a file, a read-only save file, or a --shot,
// --state or --trace cut short by a file-size limit) is named on one line
// with the reason, what stood at its path is left as it was, every other
// output is still written, and the runner ends with status 1.
TEST_F(RunnerCommands, AnOutputThatCannotBeWrittenIsNamedAndTheRunFails) {
  const std::string missing = dir_ + "/missing", file = dir_ + "/file", read_only = dir_ + "/read_only.dat",
                    kept = dir_ + "/kept";
  std::ofstream(file) << "a file, not a directory\n";
  // A save file made by a run, then made read-only.
  std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + read_only + "' --frames 1 > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
  const std::string read_only_bytes = file_contents(read_only);
  // Outputs of an earlier run, which a write cut short must leave whole.
  ASSERT_EQ(mkdir(kept.c_str(), 0755), 0);
  const std::string old_bytes = "an earlier run's output\n";
  for (const char* name : {"x.png", "x.json", "trace.txt"}) std::ofstream(kept + "/" + name) << old_bytes;
  const rlim_t no_limit = RLIM_INFINITY, cut = 64;  // every output is longer than 64 bytes
  const std::string no_dir = "cannot create a file beside it: No such file or directory";
  struct Case {
    std::string option, value, file, reason;
    rlim_t limit;
  } cases[] = {
      {"--shot", "2:" + missing + "/x.png", missing + "/x.png", no_dir, no_limit},
      {"--shot", "2:" + file + "/x.png", file + "/x.png", "Not a directory", no_limit},
      {"--state", "2:" + missing + "/x.json", missing + "/x.json", no_dir, no_limit},
      {"--state", "0:" + file + "/x.json", file + "/x.json", "Not a directory", no_limit},
      {"--trace", missing + "/trace.txt", missing + "/trace.txt", no_dir, no_limit},
      {"--trace", file + "/trace.txt", file + "/trace.txt", "Not a directory", no_limit},
      {"--save", missing + "/s.dat", missing + "/s.dat", "No such file or directory", no_limit},
      {"--save", file + "/s.dat", file + "/s.dat", "Not a directory", no_limit},
      {"--save", read_only, read_only, "the file is read-only", no_limit},
      {"--shot", "2:" + kept + "/x.png", kept + "/x.png", "cannot write: File too large", cut},
      {"--state", "2:" + kept + "/x.json", kept + "/x.json", "cannot write: File too large", cut},
      {"--trace", kept + "/trace.txt", kept + "/trace.txt", "cannot write: File too large", cut},
  };
  // A save file that stands already, so that a limited run writes none.
  const std::string save = dir_ + "/s.dat";
  cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + save + "' --frames 1 > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.value);
    const std::string shot = dir_ + "/ok.png", state = dir_ + "/ok.json";
    std::remove(shot.c_str());
    std::remove(state.c_str());
    const bool limited = c.limit != no_limit;
    cmd = "exec '" + runner_ + "' --assets '" + demo_ + "'" + (c.option == "--save" ? "" : " --save '" + save + "'") +
          " --frames 3 " + c.option + " '" + c.value + "'";
    // The other outputs would be cut short too under a limit.
    if (!limited) cmd += " --shot 1:'" + shot + "' --state 1:'" + state + "'";
    const Ran ran = run_with_file_limit(cmd, c.limit);
    EXPECT_EQ(ran.status, 1) << ran.err;
    const std::string line = "korr_runner: " + c.option + ": " +
                             (c.option == "--save" ? "cannot write " + c.file + ": " : c.file + " not written: ") +
                             c.reason + "\n";
    EXPECT_NE(ran.err.find(line), std::string::npos) << ran.err;
    EXPECT_EQ(lines_naming(ran.err, c.file), 1) << "one cause, one line: " << ran.err;
    EXPECT_EQ(json_number(ran.out, "frames_run"), 3);
    if (limited) {
      // What stood there is whole, and nothing is left beside it.
      EXPECT_EQ(file_contents(c.file), old_bytes);
      EXPECT_EQ(names_in(kept), (std::vector<std::string>{"trace.txt", "x.json", "x.png"}));
    } else {
      // Every other output is there.
      EXPECT_TRUE(exists(shot));
      EXPECT_EQ(json_number(file_contents(state), "frame_counter"), json_number(ran.out, "frame_counter") - 1);
    }
  }
  EXPECT_EQ(file_contents(read_only), read_only_bytes);
  chmod(read_only.c_str(), 0644);
}

// A --save file whose mode allows writing, on a file system mounted
// read-only, is named with the system's reason, not as a read-only file.
TEST_F(RunnerCommands, ASaveFileOnAReadOnlyFileSystemIsNamedWithTheSystemsReason) {
  const std::string made = dir_ + "/made.dat", mounted = dir_ + "/ro", save = mounted + "/s.dat";
  std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + made + "' --frames 1 > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(mkdir(mounted.c_str(), 0755), 0);
  // In a mount namespace of its own (through a user namespace when not
  // root): a tmpfs holding the save file, writable by its mode, then
  // remounted read-only; status 99 when that cannot be done here.
  const std::string script = dir_ + "/read_only_mount.sh";
  std::ofstream(script) << "mount --make-rprivate / && mount -t tmpfs tmpfs \"$1\" && cp \"$2\" \"$1/s.dat\" &&\n"
                           "  chmod 644 \"$1/s.dat\" && mount -t tmpfs -o remount,ro tmpfs \"$1\" || exit 99\n"
                           "shift 2\n"
                           "exec \"$@\"\n";
  cmd = std::string("command -v unshare > /dev/null || exit 99; exec unshare ") + (geteuid() == 0 ? "-m" : "-rm") +
        " sh '" + script + "' '" + mounted + "' '" + made + "' '" + runner_ + "' --assets '" + demo_ + "' --save '" +
        save + "' --frames 3";
  const Ran ran = run_with_file_limit(cmd, RLIM_INFINITY);
  if (ran.status == 99) GTEST_SKIP() << "no read-only file system can be mounted here: " << ran.err;
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_NE(ran.err.find("korr_runner: --save: cannot write " + save + ": " + strerror(EROFS) + "\n"),
            std::string::npos)
      << ran.err;
  EXPECT_EQ(lines_naming(ran.err, save), 1) << "one cause, one line: " << ran.err;
  EXPECT_EQ(json_number(ran.out, "frames_run"), 3);
}

// An output onto a named pipe or a device is written where it stands: the
// bytes go through the pipe as they would into a file, and a device that
// refuses them (a full device) is named and stays a device.
TEST_F(RunnerCommands, AnOutputOntoAPipeOrADeviceIsWrittenInPlace) {
  const std::string pipes = dir_ + "/pipes", save = dir_ + "/s.dat";
  ASSERT_EQ(mkdir(pipes.c_str(), 0755), 0);
  const std::string shot_fifo = pipes + "/shot", state_fifo = pipes + "/state", trace_fifo = pipes + "/trace";
  std::string through[3];
  std::vector<std::pair<int, std::string*>> drain;
  int i = 0;
  for (const std::string& fifo : {shot_fifo, state_fifo, trace_fifo}) {
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Read and write: the runner's open never waits, and nothing here waits
    // for a runner that wrote elsewhere.
    const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    drain.emplace_back(fd, &through[i++]);
  }
  const std::string shot = dir_ + "/shot.png", state = dir_ + "/state.json", trace = dir_ + "/trace.txt";
  const std::string common = "exec '" + runner_ + "' --assets '" + demo_ + "' --save '" + save + "' --frames 3 ";
  Ran ran = run_with_file_limit(common + "--shot 2:'" + shot_fifo + "' --state 2:'" + state_fifo + "' --trace '" +
                                    trace_fifo + "'",
                                RLIM_INFINITY, drain);
  for (const auto& [fd, into] : drain) close(fd);
  EXPECT_EQ(ran.status, 0) << ran.err;
  // The same outputs written to files.
  ran = run_with_file_limit(common + "--shot 2:'" + shot + "' --state 2:'" + state + "' --trace '" + trace + "'",
                            RLIM_INFINITY);
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(through[0] == file_contents(shot)) << through[0].size() << " bytes through the pipe";
  EXPECT_EQ(through[1], file_contents(state));
  EXPECT_TRUE(through[2] == file_contents(trace)) << through[2].size() << " bytes through the pipe";
  for (const std::string& fifo : {shot_fifo, state_fifo, trace_fifo}) {
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << fifo;
  }
  EXPECT_EQ(names_in(pipes), (std::vector<std::string>{"shot", "state", "trace"}));

  // A node of the full device, made here: every write fails with "No space
  // left on device".
  const std::string devices = dir_ + "/devices", full = devices + "/full";
  ASSERT_EQ(mkdir(devices.c_str(), 0755), 0);
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here: " << strerror(errno);
  const int probe = open(full.c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "device nodes cannot be opened here: " << strerror(errno);
  close(probe);
  ran = run_with_file_limit(common + "--shot 2:'" + full + "' --state 2:'" + full + "' --trace '" + full + "'",
                            RLIM_INFINITY);
  EXPECT_EQ(ran.status, 1) << ran.err;
  for (const char* option : {"--shot", "--state", "--trace"})
    EXPECT_NE(ran.err.find(std::string("korr_runner: ") + option + ": " + full +
                           " not written: cannot write: " + strerror(ENOSPC) + "\n"),
              std::string::npos)
        << ran.err;
  struct stat st;
  ASSERT_EQ(lstat(full.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 7));
  EXPECT_EQ(names_in(devices), std::vector<std::string>{"full"});
}

// A --trace onto a named pipe whose reader leaves before it is all through
// fails as any output does: named, every other output and the summary
// written, status 1.
TEST_F(RunnerCommands, ATracePipeWhoseReaderLeavesIsNamed) {
  const std::string fifo = dir_ + "/trace", shot = dir_ + "/shot.png", state = dir_ + "/state.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Opened before the runner, so that its open never waits; the pipe holds
  // one page, far less than the trace.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0) << strerror(errno);
  std::string first;
  // Reads the first bytes, then leaves.
  std::thread leaves([&] {
    pollfd p = {reader, POLLIN, 0};
    while (first.empty() && poll(&p, 1, -1) >= 0) {
      char chunk[256];
      const ssize_t n = read(reader, chunk, sizeof chunk);
      if (n > 0) first.assign(chunk, static_cast<size_t>(n));
    }
    close(reader);
  });
  const Ran ran = run_with_file_limit("exec '" + runner_ + "' --assets '" + demo_ + "' --save '" + dir_ +
                                          "/s.dat' --frames 3 --trace '" + fifo + "' --shot 2:'" + shot +
                                          "' --state 2:'" + state + "'",
                                      RLIM_INFINITY);
  // A runner that never wrote the trace would leave the reader waiting.
  const int wake = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (wake >= 0) {
    EXPECT_EQ(write(wake, "x", 1), 1);
    close(wake);
  }
  leaves.join();
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_EQ(ran.err, "korr_runner: --trace: " + fifo + " not written: cannot write: " + strerror(EPIPE) + "\n");
  EXPECT_EQ(first.rfind("ask_yes_no(", 0), 0u) << first;
  EXPECT_EQ(json_number(ran.out, "frames_run"), 3) << ran.out;
  EXPECT_TRUE(ran.out.ends_with("}\n"));
  EXPECT_TRUE(exists(shot));
  EXPECT_NE(json_number(file_contents(state), "frame_counter"), json_absent);
}

// The showcase onto a device is written where the device stands, its mask
// picture through a scratch directory under TMPDIR: nothing is made beside
// the device (root could make a file in the system's device directory), and
// an ordinary user, who cannot, still gets the picture. Standard output's own
// device file, piped into another program, takes the picture through the
// pipe.
TEST_F(RunnerCommands, TheShowcaseOntoADeviceIsWrittenInPlace) {
  std::string draw_showcase = std::string(KORR_BUILD_DIR) + "/korr_draw_showcase";
  if (!exists(draw_showcase)) GTEST_SKIP() << "korr_draw_showcase not built";
  // The ordinary user: this one when it is not root, else nobody.
  std::string as_user;
  if (geteuid() == 0) {
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (std::system((as_user + "true").c_str()) != 0) GTEST_SKIP() << "setpriv cannot run a command as nobody here";
    // The scratch directory is the test's: nobody passes through it. The
    // build directory may be one nobody cannot enter (a clone in a private
    // directory): both tools run from copies in the scratch directory.
    ASSERT_EQ(chmod(dir_.c_str(), 0711), 0);
    const std::string tools = dir_ + "/tools";
    ASSERT_EQ(mkdir(tools.c_str(), 0755), 0);
    for (std::string* tool : {&draw_showcase, &runner_}) {
      const std::string copy = tools + "/" + std::filesystem::path(*tool).filename().string();
      std::filesystem::copy_file(*tool, copy);
      ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
      *tool = copy;
    }
    // A TMPDIR nobody cannot pass through leaves root's cases alone.
    if (std::system((as_user + "test -x '" + runner_ + "'").c_str()) != 0) {
      std::cout << "nobody cannot enter " << dir_ << " (see TMPDIR): root's cases only\n";
      as_user.clear();
    }
  }
  const std::string devices = dir_ + "/devices", null_node = devices + "/null";
  ASSERT_EQ(mkdir(devices.c_str(), 0755), 0);
  const bool node_made = geteuid() == 0 && mknod(null_node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                         chmod(null_node.c_str(), 0666) == 0;
  // Files made in the devices' directories while the tools run.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, "/dev", IN_CREATE | IN_MOVED_TO), 0);
  ASSERT_GE(inotify_add_watch(watch, devices.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  struct Case {
    std::string who, target;
  };
  // The ordinary user's cases, then root's.
  std::vector<Case> cases;
  if (geteuid() != 0 || !as_user.empty()) {
    cases.insert(cases.end(), {{as_user, "/dev/null"}, {as_user, "/dev/stdout"}});
    if (node_made) cases.push_back({as_user, null_node});
  }
  if (geteuid() == 0) cases.insert(cases.end(), {{"", "/dev/null"}, {"", "/dev/stdout"}});
  if (node_made) cases.push_back({"", null_node});
  for (const Case& c : cases) {
    for (const std::string& tool : {draw_showcase, runner_ + " --showcase"}) {
      SCOPED_TRACE((c.who.empty() && geteuid() == 0 ? "root: " : "user: ") + tool + " " + c.target);
      const std::string tmp = dir_ + "/tmp";
      ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
      if (!c.who.empty() && geteuid() == 0) {
        ASSERT_EQ(chown(tmp.c_str(), 65534, 65534), 0);
      }
      // Piped into another program, the tool's status kept.
      const Ran ran = run_with_file_limit("exec " + c.who + "env TMPDIR='" + tmp +
                                              "' bash -c 'set -o pipefail; \"$0\" \"$@\" | cat' " + tool + " " +
                                              c.target,
                                          RLIM_INFINITY);
      EXPECT_EQ(ran.status, 0) << ran.err;
      EXPECT_EQ(ran.err.find("korr_"), std::string::npos) << ran.err;
      const std::string named = c.target + "\n";
      if (c.target == "/dev/stdout") {
        // Only the picture: its name goes to standard error.
        EXPECT_EQ(ran.out.rfind("\x89PNG\r\n\x1a\n", 0), 0u) << ran.out.substr(0, 64);
        EXPECT_GT(ran.out.size(), 10000u);
        EXPECT_TRUE(ran.out.ends_with(std::string("IEND\xae\x42\x60\x82", 8)));
        EXPECT_TRUE(ran.err.ends_with(named)) << ran.err;
      } else {
        EXPECT_EQ(ran.out, named);
      }
      EXPECT_EQ(names_in(tmp), std::vector<std::string>{}) << "left in the scratch directory";
      ASSERT_EQ(rmdir(tmp.c_str()), 0);
      // Nothing made beside any of the devices.
      char events[4096];
      ssize_t n;
      while ((n = read(watch, events, sizeof events)) > 0)
        for (char* at = events; at < events + n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(at);
          const std::string name = e->len ? e->name : "";
          EXPECT_TRUE(name.rfind("null", 0) != 0 && name.rfind("stdout", 0) != 0) << "made beside it: " << name;
          at += sizeof(inotify_event) + e->len;
        }
    }
  }
  close(watch);
  if (node_made) {
    EXPECT_EQ(names_in(devices), std::vector<std::string>{"null"});
  }
}

// A save the game refuses while the runner runs (here a file-size limit cuts
// it) is named by the game's line and fails the run; the save file stays
// as it was. Without --save the run's own save file is refused the same way.
TEST_F(RunnerCommands, ASaveRefusedDuringTheRunFailsIt) {
  // The area clear of room 16: a press after its banner goes to the map,
  // saving the cleared area.
  const std::string pad = dir_ + "/clear.pad", save = dir_ + "/s.dat", tmp = dir_ + "/tmp";
  std::ofstream(pad) << "170 Z\n";
  ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
  std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + save + "' --frames 1 > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string before = file_contents(save);
  const std::string run = "exec env TMPDIR='" + tmp + "' '" + runner_ + "' --assets '" + demo_ +
                          "' --scene 4 --area 16 --frames 180 --pad '" + pad + "'";
  struct Case {
    std::string args;
    rlim_t limit;
    int status;
    std::string refused;  // the save file named as not written, "" for none
  } cases[] = {
      {" --save '" + save + "'", RLIM_INFINITY, 0, ""},
      {" --save '" + save + "'", 0, 1, save},
      {"", 0, 1, tmp + "/korr_runner_"},  // refused as the game starts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " limit " + std::to_string(c.limit));
    std::ofstream(save, std::ios::binary) << before;
    const Ran ran = run_with_file_limit(run + c.args, c.limit);
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_EQ(json_number(ran.out, "scene"), 2) << "the clear went on to the map";
    const std::string line = "ファイルオープンエラー: save file " + c.refused;
    if (c.refused.empty()) {
      EXPECT_EQ(ran.err, "");
      EXPECT_NE(file_contents(save), before) << "the clear was not saved";
    } else {
      EXPECT_NE(ran.err.find(line), std::string::npos) << ran.err;
      EXPECT_NE(ran.err.find(" was not written: cannot write: File too large\n"), std::string::npos) << ran.err;
      EXPECT_EQ(file_contents(save), before);
    }
  }
  EXPECT_EQ(names_in(tmp), std::vector<std::string>{}) << "a temporary save was left behind";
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
  EXPECT_EQ(WEXITSTATUS(rc), 1) << file_contents(err);
  const long long ran = json_number(file_contents(out), "frames_run");
  ASSERT_GT(ran, 100);
  ASSERT_LT(ran, 300) << "the game did not quit";
  const std::string said = file_contents(err);
  const std::string after = " not written: the game ended after " + std::to_string(ran) + " frames\n";
  EXPECT_NE(said.find("korr_runner: --shot: " + late + after), std::string::npos) << said;
  EXPECT_NE(said.find("korr_runner: --state: " + late_state + after), std::string::npos) << said;
  EXPECT_TRUE(exists(early));
  EXPECT_EQ(said.find(early), std::string::npos) << said;
}

}  // namespace
