// Whole-game runs through the headless runner, as a player or a bug report
// would reproduce them: the runner is launched with a pad script (under
// tests/data/stage/pad/) and its JSON summary and screenshots are checked.
// Nothing is set up inside the test: every run starts from the logo, or from
// the runner's own --scene 3 --area A start.
#include "runner_support.h"

namespace {

class StageEndToEnd : public RunnerEndToEnd {};

TEST_F(StageEndToEnd, SamePadScriptAndSeedGiveTheSameSummaryAndPictures) {
  struct Case {
    const char* pad;
    const char* args;
    std::vector<int> shots;
  } cases[] = {
      // Area 0: gathering, enemies, shots, meter installs.
      {"area0_character0.pad", "--scene 3 --area 0 --frames 420 --seed 11", {120, 260, 419}},
      // Boss room 13: the talk, the boss's random patterns, a death.
      {"boss_room_lives.pad", "--scene 3 --area 13 --frames 1000 --seed 5", {200, 700, 999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pad) + " " + c.args);
    std::string a = run(c.pad, c.args, c.shots, "a");
    std::string b = run(c.pad, c.args, c.shots, "b");
    ASSERT_FALSE(without_timing(a).empty());
    EXPECT_NE(json_number(a, "frames_run"), json_absent);
    EXPECT_EQ(without_timing(a), without_timing(b));
    for (int f : c.shots) {
      std::string pa = file_contents(shot(f, "a")), pb = file_contents(shot(f, "b"));
      ASSERT_GT(pa.size(), 100u) << "no screenshot at frame " << f;
      EXPECT_TRUE(pa == pb) << "screenshots at frame " << f << " differ";
    }
  }
}

TEST_F(StageEndToEnd, NewGameThroughTheMapIntoAreaZeroAndRunningRight) {
  // Title, new game on slot 0, character 0, the new-game intro, the map with
  // area 0 picked: the gathering brings the player in, then it runs and jumps.
  std::string at_start = run("new_game_area0.pad", "--frames 600", {}, "start");
  EXPECT_EQ(json_number(at_start, "scene"), 3);
  EXPECT_EQ(json_number(at_start, "area_index"), 0);
  EXPECT_EQ(json_number(at_start, "awaiting_player", "\"stage\""), 1) << "the gathering is under way";
  EXPECT_EQ(json_number(at_start, "category", "\"player\": {"), 4) << "slot 0 still holds the gathering";
  EXPECT_NE(at_start.find("\"slot_used\": [1, 0, 0]"), std::string::npos);

  std::string json = run("new_game_area0.pad", "--frames 1400", {1399}, "run");
  EXPECT_EQ(json_number(json, "scene"), 3);
  EXPECT_EQ(json_number(json, "lives"), 2);
  EXPECT_EQ(json_number(json, "awaiting_player", "\"stage\""), 0);
  EXPECT_EQ(json_number(json, "category", "\"player\": {"), 1) << "the player stands in slot 0";
  EXPECT_GT(json_number(json, "hp", "\"player\": {"), 0);
  EXPECT_GT(json_number(json, "scroll_x", "\"stage\""), 2000) << "the run scrolled the area right";
  EXPECT_EQ(json_number(json, "death_flag", "\"stage\""), 0);
  EXPECT_GT(file_contents(shot(1399, "run")).size(), 100u);
}

// One run in boss room 13, cut at three points (the runs are deterministic,
// so a shorter run is the start of a longer one).
TEST_F(StageEndToEnd, BossRoomTalkFightDeathsGameOverAndBackToTheMap) {
  const std::string pad = "boss_room_lives.pad";

  // The talk opens the room; decide turns its pages; the fight starts.
  std::string talk = run(pad, "--scene 3 --area 13 --frames 120", {}, "talk");
  EXPECT_EQ(json_number(talk, "talk_mode", "\"stage\""), 1);
  EXPECT_EQ(json_number(talk, "talk_page", "\"stage\""), 0);
  EXPECT_EQ(json_number(talk, "boss_fight_started", "\"stage\""), 0);
  std::string fight = run(pad, "--scene 3 --area 13 --frames 800", {}, "fight");
  EXPECT_EQ(json_number(fight, "talk_mode", "\"stage\""), 0);
  EXPECT_GE(json_number(fight, "talk_page", "\"stage\""), 3);
  EXPECT_EQ(json_number(fight, "boss_fight_started", "\"stage\""), 1);
  EXPECT_EQ(json_number(fight, "category", "\"boss\": {"), 3);
  EXPECT_EQ(json_number(fight, "lives"), 2);

  // Beaten once: a life is gone, the player is back with full hp at the
  // room's restart point, and the boss intro runs again without the talk.
  std::string restart = run(pad, "--scene 3 --area 13 --frames 1100", {}, "restart");
  EXPECT_EQ(json_number(restart, "scene"), 3);
  EXPECT_EQ(json_number(restart, "lives"), 1);
  EXPECT_EQ(json_number(restart, "death_flag", "\"stage\""), 0);
  EXPECT_EQ(json_number(restart, "checkpoint", "\"stage\""), 0);
  EXPECT_EQ(json_number(restart, "hp", "\"player\": {"), 3);
  EXPECT_EQ(json_number(restart, "talk_mode", "\"stage\""), 0);
  EXPECT_GT(json_number(restart, "boss_intro_timer", "\"stage\""), 0);
  EXPECT_EQ(json_number(restart, "damage_count", "\"slots\""), 1);

  // The last life lost: game over, and decide twice returns to the map.
  std::string over = run(pad, "--scene 3 --area 13 --frames 2690", {2689}, "over");
  EXPECT_EQ(json_number(over, "scene"), 6);
  EXPECT_EQ(json_number(over, "damage_count", "\"slots\""), 3);
  EXPECT_GT(json_number(over, "game_over_frames"), 0);
  EXPECT_GT(file_contents(shot(2689, "over")).size(), 100u);
  std::string map = run(pad, "--scene 3 --area 13 --frames 2750", {}, "map");
  EXPECT_EQ(json_number(map, "scene"), 2);
  EXPECT_EQ(json_number(map, "area_index"), 0) << "the room's area is picked on the map";
  EXPECT_EQ(json_number(map, "game_over_frames"), 0);
}

TEST_F(StageEndToEnd, EachExitOfThePauseMenu) {
  struct Case {
    const char* pad;
    int frames;
    int scene;
    int paused;
  } cases[] = {
      {"pause_resume.pad", 199, 3, 0},  // not yet paused
      {"pause_resume.pad", 205, 3, 1},  // paused
      {"pause_resume.pad", 230, 3, 0},  // resumed
      {"pause_map.pad", 260, 2, 0},     // left for the area map
      {"pause_title.pad", 260, 1, 0},   // left for the title
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pad) + " for " + std::to_string(c.frames) + " frames");
    std::string json = run(c.pad, "--scene 3 --area 0 --frames " + std::to_string(c.frames));
    EXPECT_EQ(json_number(json, "scene"), c.scene);
    EXPECT_EQ(json_number(json, "paused", "\"stage\""), c.paused);
  }
}

TEST_F(StageEndToEnd, HubDoorsLeadIntoTheirRefightRooms) {
  struct Case {
    const char* pad;
    int room;
  } cases[] = {{"hub_left_door.pad", 28}, {"hub_right_door.pad", 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    std::string hub = run(c.pad, "--scene 3 --area 26 --frames 150");
    EXPECT_EQ(json_number(hub, "area_index"), 26) << "still on the way to the door";
    std::string room = run(c.pad, "--scene 3 --area 26 --frames 300");
    EXPECT_EQ(json_number(room, "scene"), 3);
    EXPECT_EQ(json_number(room, "area_index"), c.room);
    EXPECT_EQ(json_number(room, "category", "\"player\": {"), 1);
    EXPECT_GT(json_number(room, "hp", "\"player\": {"), 0);
    EXPECT_EQ(json_number(room, "category", "\"boss\": {"), 3) << "the room's boss is in place";
    EXPECT_EQ(json_number(room, "talk_mode", "\"stage\""), 0) << "a re-fight has no talk";
    EXPECT_EQ(json_number(room, "lives"), 2);
  }
}

TEST_F(StageEndToEnd, DeathPastTheBossGateRestartsAtTheLastCheckpointReached) {
  // Area 0 run right past the boss gate; the player dies short of the
  // checkpoint (world x 12864), so the area starts over from its beginning
  // with one life fewer and the gathering runs again.
  std::string past = run("area0_past_the_gate.pad", "--scene 3 --area 0 --frames 2900", {}, "past");
  EXPECT_EQ(json_number(past, "lives"), 2);
  EXPECT_EQ(json_number(past, "boss_area_reached", "\"stage\""), 1);
  EXPECT_GT(json_number(past, "scroll_x", "\"stage\""), 6616) << "past the boss gate";
  EXPECT_EQ(json_number(past, "checkpoint", "\"stage\""), 0);

  std::string json = run("area0_past_the_gate.pad", "--scene 3 --area 0 --frames 3200", {3199}, "restart");
  EXPECT_EQ(json_number(json, "scene"), 3);
  EXPECT_EQ(json_number(json, "lives"), 1);
  EXPECT_EQ(json_number(json, "damage_count", "\"slots\""), 3);
  EXPECT_EQ(json_number(json, "checkpoint", "\"stage\""), 0);
  EXPECT_EQ(json_number(json, "death_flag", "\"stage\""), 0);
  EXPECT_EQ(json_number(json, "scroll_x", "\"stage\""), 753) << "the area's start at checkpoint 0";
  EXPECT_EQ(json_number(json, "awaiting_player", "\"stage\""), 1) << "the gathering runs again";
  EXPECT_GT(file_contents(shot(3199, "restart")).size(), 100u);
}

}  // namespace

// A boss fight won (the boss given 1 hit point by the runner, so that a
// short script can finish it): the area-clear screen, then decide saves the
// cleared area and leaves for the map.
TEST_F(StageEndToEnd, ABossBeatenClearsTheAreaAndTheClearIsSaved) {
  const std::string pad = "boss_room_clear.pad";
  const std::string args = "--scene 3 --area 13 --boss-hp 1";
  std::string cleared = run(pad, args + " --frames 1400", {}, "clear");
  EXPECT_EQ(json_number(cleared, "scene"), 4) << "the area-clear screen";
  EXPECT_EQ(json_number(cleared, "boss_dead", "\"stage\""), 1);
  EXPECT_NE(cleared.find("\"area_cleared\": [0, "), std::string::npos);

  std::string saved = run(pad, args + " --frames 1530", {}, "saved");
  EXPECT_NE(saved.find("\"area_cleared\": [1, "), std::string::npos) << "area 0 is cleared";
  EXPECT_TRUE(exists(dir_ + "/savesaved.dat")) << "the clear was written to the save file";
}

// The final boss's last form survived (2 seconds, set by the runner): the
// area-clear screen, then the ending.
TEST_F(StageEndToEnd, TheFinalBossLastFormLeadsToTheEnding) {
  const std::string pad = "final_form_ending.pad";
  const std::string args = "--scene 3 --area 25 --boss 14:1 --boss-hp 2";
  std::string cleared = run(pad, args + " --frames 780", {}, "clear");
  EXPECT_EQ(json_number(cleared, "scene"), 4);
  std::string ending = run(pad, args + " --frames 1500", {1499}, "ending");
  EXPECT_EQ(json_number(ending, "scene"), 5) << "the ending";
  EXPECT_GT(json_number(ending, "ending_frames"), 0);
  EXPECT_GT(file_contents(shot(1499, "ending")).size(), 100u);
}
