// Whole areas played through the headless runner at full strength: no
// weakened boss, no cheats, the runner's default random seed. One run per
// script, with the state summary written at the frames that matter
// (--state), so each run is played once.
#include "runner_support.h"

namespace {

class StagePlaythrough : public RunnerEndToEnd {
 protected:
  // Runs `pad` from the start of area 0 for `frames`, writing the state
  // summary after each frame of `at`; returns the summaries in that order.
  std::vector<std::string> play(const std::string& pad, int frames, const std::vector<int>& at,
                                const std::string& extra = "") {
    std::string args = "--scene 3 --area 0 --frames " + std::to_string(frames) + extra;
    for (int f : at) args += " --state " + std::to_string(f) + ":'" + state_file(f) + "'";
    run(pad, args);
    std::vector<std::string> out;
    for (int f : at) {
      out.push_back(read_bytes(state_file(f)));
      EXPECT_FALSE(out.back().empty()) << "no state after frame " << f;
    }
    return out;
  }
  std::string state_file(int frame) const { return dir_ + "/state_" + std::to_string(frame) + ".json"; }
};

}  // namespace

// Area 0 as far as checkpoint 1, then into an enemy until the last hit
// point is gone: the area starts again from the checkpoint, not from its
// beginning, with one life fewer; the gathering then places the player there.
TEST_F(StagePlaythrough, ADeathAfterCheckpointOneRestartsAtTheCheckpoint) {
  const std::vector<std::string> s =
      play("area0_death_after_checkpoint.pad", 4520, {2934, 2935, 4158, 4337, 4338, 4519});
  const std::string &before = s[0], &reached = s[1], &dead = s[2], &last = s[3], &restart = s[4],
                    &placed = s[5];
  EXPECT_EQ(json_number(before, "checkpoint", "\"stage\""), 0);
  EXPECT_EQ(json_number(reached, "checkpoint", "\"stage\""), 1) << "world x 12864 passed";
  EXPECT_GT(json_number(reached, "cx", "\"player\": {") + json_number(reached, "scroll_x", "\"stage\""), 12864);

  EXPECT_EQ(json_number(dead, "death_flag", "\"stage\""), 1);
  EXPECT_EQ(json_number(dead, "hp", "\"player\": {"), 0);
  EXPECT_EQ(json_number(dead, "lives"), 2);
  EXPECT_EQ(json_number(dead, "damage_count", "\"slots\""), 3);
  EXPECT_EQ(json_number(last, "death_flag", "\"stage\""), 1) << "the death runs for 180 frames";
  EXPECT_EQ(json_number(last, "lives"), 2);

  EXPECT_EQ(json_number(restart, "scene"), 3);
  EXPECT_EQ(json_number(restart, "lives"), 1);
  EXPECT_EQ(json_number(restart, "death_flag", "\"stage\""), 0);
  EXPECT_EQ(json_number(restart, "checkpoint", "\"stage\""), 1) << "a death keeps the checkpoint";
  EXPECT_EQ(json_number(restart, "scroll_x", "\"stage\""), 12351) << "area 0's scroll start at checkpoint 1";
  EXPECT_EQ(json_number(restart, "boss_area_reached", "\"stage\""), 1) << "the restart is past the boss gate";
  EXPECT_EQ(json_number(restart, "awaiting_player", "\"stage\""), 1);
  EXPECT_EQ(json_number(restart, "category", "\"player\": {"), 4) << "slot 0 holds the start marker";
  EXPECT_EQ(json_number(restart, "kind", "\"player\": {"), 48);
  EXPECT_EQ(json_number(restart, "left", "\"player\": {"), 562);

  EXPECT_EQ(json_number(placed, "awaiting_player", "\"stage\""), 0);
  EXPECT_EQ(json_number(placed, "category", "\"player\": {"), 1) << "the gathering placed the player";
  EXPECT_EQ(json_number(placed, "hp", "\"player\": {"), 3);
  EXPECT_EQ(json_number(placed, "traces", "\"player\": {"), 20);
  EXPECT_EQ(json_number(placed, "checkpoint", "\"stage\""), 1);
  EXPECT_EQ(json_number(placed, "lives"), 1);
}
