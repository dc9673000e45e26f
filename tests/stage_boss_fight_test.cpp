// Boss fights won at full strength by a pad script, through the headless
// runner: the room as the map starts it (talk, intro, fight), the boss with
// the hit points of its animation table (no --boss-hp), the player's default
// kit (basic shot, a fresh power meter, no weapons) and the runner's default
// seed. Each script (tests/data/stage/pad/boss_room_NN_full_strength.pad)
// says how it wins. The runner's record of the fight lists the patterns the
// boss ran, checked against the pattern cycle: a boss that stood still, or
// ran its patterns out of turn or out of time, fails its room.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <vector>

#include "runner_support.h"

namespace {

// One attack pattern as the runner saw it: the pattern, the frames it began
// and ended (-1: still running at the fall), the boss's hit points at the end
// of its first frame and of the frame before, and at the end of its last.
struct PatternRun {
  int pattern, start, end, hp, hp_before, end_hp;
};

// The runner's `patterns` list of the fight.
std::vector<PatternRun> patterns_of(const std::string& json) {
  std::vector<PatternRun> runs;
  size_t at = json.find("\"patterns\": [", json.find("\"boss_fight\": {"));
  if (at == std::string::npos) return runs;
  at = json.find('[', at);
  std::vector<long> numbers;
  int depth = 0;
  for (size_t i = at; i < json.size(); i++) {
    const char c = json[i];
    if (c == '[') depth++;
    if (c == ']' && --depth == 0) break;
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      char* end = nullptr;
      numbers.push_back(std::strtol(json.c_str() + i, &end, 10));
      i = static_cast<size_t>(end - json.c_str()) - 1;
    }
  }
  for (size_t i = 0; i + 6 <= numbers.size(); i += 6)
    runs.push_back({int(numbers[i]), int(numbers[i + 1]), int(numbers[i + 2]), int(numbers[i + 3]),
                    int(numbers[i + 4]), int(numbers[i + 5])});
  return runs;
}

// The next pattern of the standard choice: by hit points and the last
// pattern that ran to its end; 0 when no pattern starts.
int standard_choice(int hp, int prev) {
  if (hp >= 51) return prev == 2 ? 1 : 2;
  if (hp >= 21) return prev == 2 ? 3 : prev == 3 ? 1 : 2;
  if (hp >= 1) return prev == 2 ? 3 : prev == 3 ? 4 : prev == 4 ? 1 : 2;
  return 0;
}

// Boss 6 chooses by how far its fight has gone: pattern 1 once, then 2 (or
// 2 and 3 by turns below 51 hit points) until a choice below 21, pattern 4
// once, then 2 and 3 by turns.
int boss6_choice(int phase, int hp, int prev) {
  if (phase == 0) return 1;
  if (phase == 1) return hp < 21 ? 4 : hp < 51 ? (prev == 2 ? 3 : 2) : 2;
  if (phase == 2) return prev == 2 ? 3 : 2;
  return 0;
}

// Frames from a pattern's start to its end (the calls its script runs); 0
// where the length is not fixed (boss 7's dash stops by distance). Boss 12's
// first pattern lasts 79 + 38 x the hover installs, none with the default kit.
int pattern_length(int kind, int pattern) {
  static const int lengths[15][4] = {
      {},
      {120, 120, 160, 320},  // boss 1
      {60, 180, 230, 160},   // boss 2
      {50, 97, 30, 629},     // boss 3
      {240, 120, 5, 1},      // boss 4
      {250, 239, 0, 0},      // boss 5
      {60, 300, 300, 100},   // boss 6
      {0, 40, 160, 1},       // boss 7
      {300, 300, 40, 230},   // boss 8
      {120, 120, 240, 480},  // boss 9
      {200, 120, 640, 120},  // boss 10
      {120, 240, 240, 10},   // boss 11
      {79, 420, 620, 20},    // boss 12
      {155, 240, 520, 320},  // boss 13
      {390, 1205, 390, 300}, // the final boss's first form
  };
  return lengths[kind][pattern - 1];
}

// Frames from a pattern's end to the next choice: a whole idle phase (the
// choice at its 119th call), shorter after boss 3's throw (the timer set to
// 100) and boss 7's edge attack (58).
int idle_after(int kind, int pattern) {
  if (kind == 3 && pattern == 3) return 19;
  if (kind == 7 && pattern == 3) return 61;
  return 119;
}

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

  // The boss fought: it began its first pattern at the 119th call of the
  // fight (the routine runs from the fight's first frame), each pattern ran
  // its length, a new one began as each idle phase ran out, every one was
  // the one its hit points and the last pattern call for, and the fall came
  // while a pattern ran or before the next choice was due.
  const std::vector<PatternRun> runs = patterns_of(json);
  const int fight_frame = static_cast<int>(json_number(json, "fight_frame", watch));
  ASSERT_FALSE(runs.empty()) << "the boss ran no pattern";
  EXPECT_EQ(runs.front().start, fight_frame + 118);
  int prev = 0, phase = 0, idle_since = fight_frame, idle_hp = 60;
  for (size_t i = 0; i < runs.size(); i++) {
    const PatternRun& r = runs[i];
    SCOPED_TRACE("pattern " + std::to_string(i) + " (" + std::to_string(r.pattern) + ", from frame " +
                 std::to_string(r.start) + ")");
    if (i > 0) {
      EXPECT_EQ(r.start, runs[i - 1].end + idle_after(f.boss_kind, runs[i - 1].pattern));
    }
    // The choice read the hit points somewhere between the end of the frame
    // before and the end of its own; boss 2 chose already on the first
    // frame of its idle phase.
    const int hp_high = f.boss_kind == 2 ? idle_hp : r.hp_before;
    bool allowed = false;
    for (int hp = r.hp; hp <= hp_high; hp++)
      allowed |= r.pattern == (f.boss_kind == 6 ? boss6_choice(phase, hp, prev) : standard_choice(hp, prev));
    EXPECT_TRUE(allowed) << "after pattern " << prev << " at " << r.hp << " to " << hp_high << " hit points";
    if (r.end < 0) {
      EXPECT_EQ(i + 1, runs.size()) << "only the last pattern runs at the fall";
      EXPECT_GE(f.fallen_frame, r.start);
      break;
    }
    const int length = pattern_length(f.boss_kind, r.pattern);
    if (length > 0) {
      EXPECT_EQ(r.end - r.start, length);
    } else {
      EXPECT_GE(r.end - r.start, 31) << "the dash and its 31-frame pause";
    }
    if (!(f.boss_kind == 6 && r.pattern == 1)) prev = r.pattern;
    if (f.boss_kind == 6 && (r.pattern == 1 || r.pattern == 4)) phase++;
    idle_since = r.end;
    idle_hp = r.end_hp;
    if (i + 1 == runs.size()) {
      EXPECT_LT(f.fallen_frame, r.end + idle_after(f.boss_kind, r.pattern)) << "no pattern began after " << idle_since;
    }
  }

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
