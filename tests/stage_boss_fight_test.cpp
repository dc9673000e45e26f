// Boss fights won at full strength by a pad script, through the headless
// runner: the room as the map starts it (talk, intro, fight), the boss with
// the hit points of its animation table (no --boss-hp), the player's default
// kit (basic shot, a fresh power meter, no weapons) and the runner's default
// seed. Each script (tests/data/stage/pad/boss_room_NN_full_strength.pad)
// says how it wins.
#include <ostream>

#include "e2e_support.h"

namespace {

struct BossFight {
  int room;
  int boss_kind;
  int fight_frame;   // a frame of the fight before the first hit lands
  int fallen_frame;  // the frame whose hit takes the boss's last hit points
  int lives_lost;    // deaths the script goes through
  int hits_taken;    // hits that got through to the player
};

void PrintTo(const BossFight& f, std::ostream* out) { *out << "room " << f.room << ", boss " << f.boss_kind; }

std::string pad_of(const BossFight& f) {
  return "boss_room_" + std::to_string(f.room) + "_full_strength.pad";
}

class BossFightEndToEnd : public RunnerEndToEnd, public ::testing::WithParamInterface<BossFight> {};

TEST_P(BossFightEndToEnd, PadScriptBeatsTheBossAtFullStrengthAndTheAreaClearFollows) {
  const BossFight& f = GetParam();
  const std::string pad = pad_of(f);
  const std::string room = "--scene 3 --area " + std::to_string(f.room);
  const std::string boss = "\"boss\": {";

  // The talk and the intro are over and the boss fights with every hit point
  // the demo tree gives it.
  std::string fight = run(pad, room + " --frames " + std::to_string(f.fight_frame + 1), {}, "fight");
  EXPECT_EQ(json_number(fight, "talk_mode", "\"stage\""), 0);
  EXPECT_EQ(json_number(fight, "boss_fight_started", "\"stage\""), 1);
  EXPECT_EQ(json_number(fight, "category", boss), 3);
  EXPECT_EQ(json_number(fight, "kind", boss), f.boss_kind);
  EXPECT_EQ(json_number(fight, "hp", boss), 60);

  // The last hit: the boss's hit points reach 0 and the fight is won.
  std::string fallen = run(pad, room + " --frames " + std::to_string(f.fallen_frame + 1), {}, "fallen");
  EXPECT_EQ(json_number(fallen, "category", boss), 3);
  EXPECT_EQ(json_number(fallen, "kind", boss), f.boss_kind);
  EXPECT_LE(json_number(fallen, "hp", boss), 0);
  EXPECT_EQ(json_number(fallen, "boss_dead", "\"stage\""), 1);
  EXPECT_EQ(json_number(fallen, "death_flag", "\"stage\""), 0);

  // 180 frames later the area-clear screen, with the lives the script
  // expects and the hits it let through counted on the save slot.
  std::string cleared = run(pad, room + " --frames " + std::to_string(f.fallen_frame + 181), {}, "cleared");
  EXPECT_EQ(json_number(cleared, "scene"), 4);
  EXPECT_EQ(json_number(cleared, "lives"), 2 - f.lives_lost);
  EXPECT_EQ(json_number(cleared, "damage_count", "\"slots\""), f.hits_taken);
  EXPECT_GE(json_number(cleared, "kill_count", "\"slots\""), 1) << "the boss counts as a kill";
}

const BossFight boss_fights[] = {
    // Boss 4: blocked shots and the POWER install.
    {13, 4, 600, 3909, 0, 0},
    // Boss 1: its rain blocked, its laser made to lock above the player by a
    // jump.
    {16, 1, 600, 4587, 0, 0},
    // Boss 7: its dashes blocked, the player backing off and turning to face
    // it from either side of the room.
    {17, 7, 600, 4862, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Rooms, BossFightEndToEnd, ::testing::ValuesIn(boss_fights),
                         [](const ::testing::TestParamInfo<BossFight>& info) {
                           return "Room" + std::to_string(info.param.room);
                         });

}  // namespace
