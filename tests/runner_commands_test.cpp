// The headless runner's own commands: how a direct start into an area
// sounds.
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

}  // namespace
