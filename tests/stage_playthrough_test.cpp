// Whole areas played through the headless runner at full strength: no
// weakened boss, no cheats, the runner's default random seed. One run per
// script, with the state summary written at the frames that matter
// (--state), so each run is played once.
#include "runner_support.h"

namespace {

class StagePlaythrough : public RunnerEndToEnd {
 protected:
  // Runs `pad` from the start of `area` (area 0 unless given) for `frames`,
  // writing the state summary after each frame of `at`; returns the
  // summaries in that order.
  std::vector<std::string> play(const std::string& pad, int frames, const std::vector<int>& at, int area = 0) {
    std::string args = "--scene 3 --area " + std::to_string(area) + " --frames " + std::to_string(frames);
    for (int f : at) args += " --state " + std::to_string(f) + ":'" + state_file(f) + "'";
    run(pad, args);
    std::vector<std::string> out;
    for (int f : at) {
      out.push_back(file_contents(state_file(f)));
      EXPECT_FALSE(out.back().empty()) << "no state after frame " << f;
    }
    return out;
  }
  std::string state_file(int frame) const { return dir_ + "/state_" + std::to_string(frame) + ".json"; }
};

}  // namespace

// Area 0 from its start marker to its end: the run past the boss gate and
// checkpoint 1 to the goal door on its stair, into boss room 13 with what
// the player held, the talk, the fight won without a hit taken, the area
// clear, and decide on it, which records the clear and writes the save.
TEST_F(StagePlaythrough, AreaZeroFromItsStartThroughItsBossToTheAreaClear) {
  const std::vector<std::string> s =
      play("area0_to_the_end.pad", 9520, {2935, 5384, 5385, 5836, 9147, 9327, 9499, 9501});
  const std::string &checkpoint = s[0], &at_door = s[1], &room = s[2], &fight = s[3], &fallen = s[4],
                    &clear = s[5], &before_decide = s[6], &map = s[7];
  EXPECT_EQ(json_number(checkpoint, "checkpoint", "\"stage\""), 1);
  EXPECT_EQ(json_number(checkpoint, "boss_area_reached", "\"stage\""), 1) << "past the boss gate";

  EXPECT_EQ(json_number(at_door, "area_index"), 0);
  EXPECT_EQ(json_number(at_door, "goal_spawned", "\"stage\""), 1);
  EXPECT_EQ(json_number(at_door, "hp", "\"player\": {"), 3) << "no hit taken on the way";

  // The goal door leads into the area's boss room, carrying the player over.
  EXPECT_EQ(json_number(room, "scene"), 3);
  EXPECT_EQ(json_number(room, "area_index"), 13);
  EXPECT_EQ(json_number(room, "talk_mode", "\"stage\""), 1);
  EXPECT_EQ(json_number(room, "carry_over", "\"stage\""), 1);
  EXPECT_EQ(json_number(room, "hp", "\"player\": {"), 3);
  EXPECT_EQ(json_number(room, "traces", "\"player\": {"), json_number(at_door, "traces", "\"player\": {"));
  EXPECT_EQ(json_number(room, "category", "\"boss\": {"), 3);
  EXPECT_EQ(json_number(room, "kind", "\"boss\": {"), 4);
  EXPECT_EQ(json_number(room, "lives"), 2);

  EXPECT_EQ(json_number(fight, "boss_fight_started", "\"stage\""), 1);
  EXPECT_EQ(json_number(fight, "talk_mode", "\"stage\""), 0);
  EXPECT_GT(json_number(fight, "hp", "\"boss\": {"), 1) << "the boss at full strength";

  EXPECT_EQ(json_number(fallen, "boss_dead", "\"stage\""), 1);
  EXPECT_EQ(json_number(fallen, "scene"), 3);
  EXPECT_EQ(json_number(fallen, "damage_count", "\"slots\""), 0);
  EXPECT_EQ(json_number(fallen, "lives"), 2);

  // 180 frames after the fall: the area clear, still in the room.
  EXPECT_EQ(json_number(clear, "scene"), 4);
  EXPECT_EQ(json_number(clear, "area_index"), 13);
  EXPECT_EQ(json_number(before_decide, "scene"), 4);
  EXPECT_NE(before_decide.find("\"area_cleared\": [0, "), std::string::npos);

  // Decide: the clear is recorded and saved, and the map follows.
  EXPECT_EQ(json_number(map, "scene"), 2);
  EXPECT_EQ(json_number(map, "area_index"), 0);
  EXPECT_EQ(json_number(map, "checkpoint", "\"stage\""), 0);
  EXPECT_EQ(json_number(map, "carry_over", "\"stage\""), 0);
  EXPECT_NE(map.find("\"area_cleared\": [1, 0, "), std::string::npos) << "area 0 is cleared";
  // The save file holds it: a new start of the game reads it back.
  ASSERT_EQ(file_contents(dir_ + "/save.dat").size(), 892u) << "the save file was written";
  const std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + dir_ + "/save.dat' --frames 1 > '" +
                          dir_ + "/reloaded.json'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(file_contents(dir_ + "/reloaded.json").find("\"area_cleared\": [1, 0, "), std::string::npos);
}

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

// The final boss at full strength, both forms, into the ending: the first
// form beaten, the last form (its hit points are the seconds to survive)
// outlasted with every shot blocked, the area clear, and decide on it, which
// leads to the ending rather than the map.
TEST_F(StagePlaythrough, TheFinalBossBothFormsAtFullStrengthIntoTheEnding) {
  const std::vector<std::string> s =
      play("boss_room_25_full_strength.pad", 12201, {5000, 11116, 11117, 11297, 12200}, 25);
  const std::string &last_form = s[0], &last_second = s[1], &beaten = s[2], &clear = s[3], &ending = s[4];
  const std::string boss = "\"boss\": {", player = "\"player\": {";
  EXPECT_EQ(json_number(last_form, "kind", boss), 14);
  EXPECT_EQ(json_number(last_form, "variant", boss), 1);
  EXPECT_EQ(json_number(last_form, "hp", boss), 96) << "the whole 96 seconds to survive";

  EXPECT_EQ(json_number(last_second, "hp", boss), 1);
  EXPECT_EQ(json_number(last_second, "boss_dead", "\"stage\""), 0);
  EXPECT_EQ(json_number(beaten, "hp", boss), 0);
  EXPECT_EQ(json_number(beaten, "boss_dead", "\"stage\""), 1);
  EXPECT_EQ(json_number(beaten, "hp", player), 3) << "no hit taken in either form";

  EXPECT_EQ(json_number(clear, "scene"), 4);
  EXPECT_EQ(json_number(ending, "scene"), 5) << "the ending";
  EXPECT_GT(json_number(ending, "ending_frames"), 0);
  EXPECT_EQ(json_number(ending, "lives"), 2);
}
