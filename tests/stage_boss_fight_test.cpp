// Boss fights won at full strength by a pad script, through the headless
// runner: the room as the map starts it (talk, intro, fight), the boss with
// the hit points of its animation table (no --boss-hp), the player's default
// kit (basic shot, a fresh power meter, no weapons) and the runner's default
// seed. Each script (tests/data/stage/pad/boss_room_NN_full_strength.pad)
// says how it wins.
#include <ostream>

#include "runner_support.h"

namespace {

// What the boss's fall leads to, 180 frames later.
enum class AfterFall {
  area_clear,  // the area-clear screen
  last_form,   // the final boss's last form, placed in the first form's stead
};

struct BossFight {
  int room;
  int boss_kind;
  int fallen_frame;  // the frame whose hit takes the boss's last hit points
  int lives_lost;    // deaths the script goes through
  int hits_taken;    // hits that got through to the player
  AfterFall after = AfterFall::area_clear;
};

void PrintTo(const BossFight& f, std::ostream* out) { *out << "room " << f.room << ", boss " << f.boss_kind; }

std::string pad_of(const BossFight& f) {
  return "boss_room_" + std::to_string(f.room) + "_full_strength.pad";
}

class BossFightEndToEnd : public RunnerEndToEnd, public ::testing::WithParamInterface<BossFight> {};

// One run, up to the frame after the fall's 180: the runner's record of the
// fight gives the start and the fall, the state at the end what followed.
TEST_P(BossFightEndToEnd, PadScriptBeatsTheBossAtFullStrengthAndWhatFollowsComes) {
  const BossFight& f = GetParam();
  const std::string room = "--scene 3 --area " + std::to_string(f.room);
  const std::string watch = "\"boss_fight\": {";
  const std::string boss = "\"boss\": {";
  std::string json = run(pad_of(f), room + " --frames " + std::to_string(f.fallen_frame + 181));

  // The talk and the intro over, the boss fights with every hit point the
  // demo tree gives it.
  EXPECT_GT(json_number(json, "fight_frame", watch), 0);
  EXPECT_EQ(json_number(json, "fight_kind", watch), f.boss_kind);
  EXPECT_EQ(json_number(json, "fight_hp", watch), 60);

  // The last hit, on the frame the script says: the boss's hit points reach
  // 0 and the fight is won (the final boss's first form falls as the one
  // that hands over).
  EXPECT_EQ(json_number(json, "fallen_frame", watch), f.fallen_frame);
  EXPECT_EQ(json_number(json, "fallen_kind", watch), f.boss_kind);
  EXPECT_LE(json_number(json, "fallen_hp", watch), 0);
  EXPECT_EQ(json_number(json, "fallen_boss_dead", watch), f.after == AfterFall::last_form ? 2 : 1);

  // 180 frames later the area-clear screen, or the last form, with the lives
  // the script expects and the hits it let through counted on the save slot.
  EXPECT_EQ(json_number(json, "lives"), 2 - f.lives_lost);
  EXPECT_EQ(json_number(json, "damage_count", "\"slots\""), f.hits_taken);
  EXPECT_GE(json_number(json, "kill_count", "\"slots\""), 1) << "the boss counts as a kill";
  if (f.after == AfterFall::area_clear) {
    EXPECT_EQ(json_number(json, "scene"), 4);
  } else {
    EXPECT_EQ(json_number(json, "scene"), 3);
    EXPECT_EQ(json_number(json, "boss_dead", "\"stage\""), 0) << "the fight goes on";
    EXPECT_EQ(json_number(json, "category", boss), 3);
    EXPECT_EQ(json_number(json, "kind", boss), f.boss_kind);
    EXPECT_EQ(json_number(json, "variant", boss), 1) << "the last form";
    EXPECT_GT(json_number(json, "hp", boss), 0) << "its seconds to survive";
  }
}

const BossFight boss_fights[] = {
    // Boss 4: blocked shots and the POWER install.
    {13, 4, 3909, 0, 0},
    // Bosses 2 and 3: everything they fire blocked where the player stands,
    // the basic shot and the POWER install.
    {14, 2, 4601, 0, 0},
    {15, 3, 4206, 0, 0},
    // Boss 1: its rain blocked, its laser made to lock above the player by a
    // jump.
    {16, 1, 4587, 0, 0},
    // Boss 7: its dashes blocked, the player backing off and turning to face
    // it from either side of the room.
    {17, 7, 4862, 0, 0},
    // Bosses 8, 9, 10, 11 and 6: as bosses 2 and 3.
    {18, 8, 3957, 0, 0},
    {19, 9, 4958, 0, 0},
    {20, 10, 4299, 0, 0},
    {21, 11, 4512, 0, 0},
    // Boss 13: as bosses 2 and 3, and jumps to shoot at it on its ledges.
    {22, 13, 8180, 0, 0},
    // Boss 12: as bosses 2 and 3, and jumps to shoot at its glide above the
    // basic shot's height, turning as it passes overhead.
    {23, 12, 6305, 0, 0},
    {24, 6, 3997, 0, 0},
    // The final boss's first form, the same way: its fall brings the last
    // form.
    {25, 14, 4819, 0, 0, AfterFall::last_form},
};

INSTANTIATE_TEST_SUITE_P(Rooms, BossFightEndToEnd, ::testing::ValuesIn(boss_fights),
                         [](const ::testing::TestParamInfo<BossFight>& info) {
                           return "Room" + std::to_string(info.param.room);
                         });

}  // namespace
