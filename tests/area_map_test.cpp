/*
 * Unit tests for the area-select scene, driven one update at a time through update_area_select
 * with nothing drawn. The fixture starts each test from a fresh save file with the scene set to
 * area select, a 1280x720 screen, a filled skill price table and the headless trace on, so sound
 * calls appear as text entries. A test sets run, area_map, timers, save_data or catalogue, calls
 * press for one frame of input, then checks that state and counts matching trace lines.
 * Table-driven tests call reset_game_state and then SetUp again before each case, so no case sees
 * state from the one before.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/area_map.h"
#include "shell/catalogue_tables.h"
#include "shell/image_catalogue.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/title.h"
#include "test_support.h"

namespace {

// Indexes into pad.pad_hold, used by press and by tests that write hold counts directly.
enum { up = 0, down = 1, left = 2, right = 3 };
// Indexes into pad.action_hold; index 0 is never pressed here.
enum { decide = 1, back = 2, tier_step = 5 };

// Distinct handles so that the trace tells the sounds apart.
int se(int n) { return 100 + n; }
// Tests look for sound n in the trace under handle se(n) or bgm(n), counting from the bases that
// SetUp passes to fake_sound_handles.
int bgm(int n) { return 200 + n; }

class AreaMapTest : public GameTest {
 protected:
  // SetUp is also called again inside loops after reset_game_state, so each step here must work on
  // a state that was just reset.
  void SetUp() override {
    GameTest::SetUp();
    fake_sound_handles(se(0), bgm(0));
    load_game();  // a fresh save file with the defaults
    loop.scene = scene_area_select;
    loop.screen_w = 1280;
    loop.screen_h = 720;
    // The shop reads its price from images.skill_prices, so without this step every purchase test
    // would run against whatever the reset left there.
    images_with_prices();
    headless_trace_enable(true);
  }
  void images_with_prices() {
    // Indexed by skill and by the level already owned; for example skill 2 at level 1 costs 2000,
    // so a balance of 2500 leaves 500.
    static const int prices[skill_count][3] = {
        {1000, 2000, 6000}, {1000, 2000, 6000}, {1000, 2000, 6000},  {1000, 2000, 6000},
        {1000, 2000, 6000}, {1000, 2000, 6000}, {1000, 2000, 6000},  {1000, 2000, 6000},
        {2000, 4800, 8000}, {3000, 6000, 12000}, {2000, 8000, 20000}, {600, 1600, 3000}};
    for (int k = 0; k < skill_count; k++)
      for (int l = 0; l < 3; l++) images.skill_prices[k][l] = prices[k][l];
  }
  // One frame of input: the given directions and actions just pressed.
  void press(std::initializer_list<int> directions, std::initializer_list<int> actions = {}) {
    // Clearing the pad first means only the listed inputs are held; a hold count of 1 marks a
    // press made on this very frame.
    pad = PadState{};
    reset_pad_state();
    for (int d : directions) pad.pad_hold[d] = 1;
    for (int a : actions) pad.action_hold[a] = 1;
    update_area_select();
  }
  // Counts trace entries equal to the whole string, so sounds with other handles or modes are
  // never counted.
  int count(const std::string& entry) {
    int n = 0;
    for (const auto& t : headless_trace()) n += t == entry;
    return n;
  }
  // The mode is 1 for sound effects; the title-menu music is checked with mode 3.
  std::string played(int handle, int mode = 1) {
    return "play_sound(" + std::to_string(handle) + ", " + std::to_string(mode) + ", 1)";
  }
  // The buffer counts as cleared only when every character is a space.
  bool text_cleared() {
    for (auto& line : area_map.text_buffer)
      for (char c : line)
        if (c != ' ') return false;
    return true;
  }
  // Filling with 'x' and setting positions to 5 makes a clear visible as spaces and zero
  // positions, while an untouched buffer keeps both.
  void dirty_text() {
    memset(area_map.text_buffer, 'x', sizeof area_map.text_buffer);
    for (int& p : area_map.typewriter_pos) p = 5;
  }
  // Returns -1 when the file is missing; tests delete the save file first, so -1 afterwards means
  // nothing was written.
  long file_size() {
    std::error_code ec;
    auto n = std::filesystem::file_size(save_file_path(), ec);
    return ec ? -1 : static_cast<long>(n);
  }
  // Reads the file back through load_game, then restores the in-memory data so the test goes on
  // with the state it had.
  SaveData saved() {
    SaveData kept = save_data;
    load_game();
    SaveData out = save_data;
    save_data = kept;
    return out;
  }
};

}  // namespace

// Every edge of the map at the tiers on both sides of its condition.
TEST_F(AreaMapTest, MapMovesFollowTheMoveTableAndTheUnlockTier) {
  // Each case is a single press: `to` is the expected cursor and `sounds` means a move was taken,
  // so the move sound plays, the text is cleared and the typewriter restarts. Some moves that land
  // on their own node still count, as every direction from node 12 does. For example, up from 4
  // gives 0 at tiers 0 and 1, 8 at tiers 2 and 3, and 10 at tier 4.
  struct Case {
    int from, direction, tier, to;
    bool sounds;
  } cases[] = {
      {0, up, 5, 0, false},     {0, down, 0, 4, true},    {0, down, 1, 4, true},
      {0, down, 2, 8, true},    {0, left, 5, 0, false},   {0, right, 0, 1, true},
      {1, up, 0, 1, false},     {1, down, 0, 5, true},    {1, left, 0, 0, true},
      {1, right, 0, 13, true},  {2, down, 0, 6, true},    {2, left, 0, 13, true},
      {2, right, 0, 3, true},   {3, down, 2, 7, true},    {3, down, 3, 9, true},
      {3, left, 0, 2, true},    {3, right, 5, 3, false},  {4, up, 0, 0, true},
      {4, up, 1, 0, true},      {4, up, 2, 8, true},      {4, up, 3, 8, true},
      {4, up, 4, 10, true},     {4, down, 5, 4, false},   {4, left, 5, 4, false},
      {4, right, 0, 5, true},   {5, up, 0, 1, true},      {5, down, 0, 5, false},
      {5, left, 0, 4, true},    {5, right, 0, 14, true},  {6, up, 0, 2, true},
      {6, left, 0, 14, true},   {6, right, 0, 7, true},   {7, up, 2, 3, true},
      {7, up, 3, 9, true},      {7, up, 4, 9, true},      {7, up, 5, 11, true},
      {7, left, 0, 6, true},    {7, right, 5, 7, false},  {8, up, 2, 0, true},
      {8, down, 3, 4, true},    {8, down, 4, 10, true},   {8, left, 5, 8, false},
      {8, right, 2, 8, true},   {8, right, 3, 9, true},   {9, up, 3, 3, true},
      {9, down, 4, 7, true},    {9, down, 5, 11, true},   {9, left, 3, 8, true},
      {9, right, 5, 9, false},  {10, up, 4, 8, true},     {10, down, 4, 4, true},
      {10, left, 5, 10, false}, {10, right, 4, 10, true}, {10, right, 5, 11, true},
      {11, up, 5, 9, true},     {11, down, 5, 7, true},   {11, left, 5, 10, true},
      {11, right, 5, 11, false}, {12, up, 0, 12, true},   {12, down, 0, 12, true},
      {12, left, 0, 12, true},  {12, right, 0, 12, true}, {13, up, 0, 13, true},
      {13, down, 0, 14, true},  {13, left, 0, 1, true},   {13, right, 0, 2, true},
      {14, up, 0, 13, true},    {14, down, 3, 14, true},  {14, left, 0, 5, true},
      {14, right, 0, 6, true},
  };
  // The text is dirtied and the trace cleared before each case, so each check sees only this
  // press.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " dir " << c.direction << " tier "
                                    << c.tier);
    run.map_cursor = c.from;
    run.unlock_tier = c.tier;
    dirty_text();
    headless_trace_clear();
    press({c.direction});
    EXPECT_EQ(run.map_cursor, c.to);
    EXPECT_EQ(count(played(se(9))), c.sounds ? 1 : 0);
    EXPECT_EQ(text_cleared(), c.sounds);
    // A position still at 5 proves the cursor did not move and the text was left as it was.
    EXPECT_EQ(area_map.typewriter_pos[0], c.sounds ? 0 : 5);
  }
}

// A hold count of 2 is a key held since an earlier frame: neither the cursor nor the sound reacts,
// because only a count of 1 acts.
TEST_F(AreaMapTest, OnlyAFreshPressMoves) {
  run.map_cursor = 0;
  pad.pad_hold[right] = 2;
  update_area_select();
  EXPECT_EQ(run.map_cursor, 0);
  EXPECT_EQ(count(played(se(9))), 0);
}

// Node 13 opens the shop with a cooldown of 10, and node 14 at tier 0 opens the manual. Every
// other case is a pick: it records map_frame as pick_time, sets the boss preview, starts music 21
// and stops music 0. Pages opened without a pick reset map_frame to 0. For node 14 the area is the
// tier plus 7; at tier 3 that is area 10, with preview 12.
TEST_F(AreaMapTest, DecideOnTheMap) {
  struct Case {
    int node, tier;
    int page, cooldown, picked, preview;
  } cases[] = {
      {13, 0, map_page_shop, 10, 0, -1},
      {14, 0, map_page_manual, 0, 0, -1},
      {0, 0, map_page_map, 0, 1, 4},
      {3, 0, map_page_map, 0, 1, 1},
      {4, 0, map_page_map, 0, 1, 7},
      {7, 0, map_page_map, 0, 1, 10},
      {9, 3, map_page_map, 0, 1, 13},
      {11, 5, map_page_map, 0, 1, 5},
      {14, 1, map_page_map, 0, 1, 11},
      {14, 3, map_page_map, 0, 1, 12},
      {14, 4, map_page_map, 0, 1, 5},
      {14, 5, map_page_map, 0, 1, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "node " << c.node << " tier " << c.tier);
    // Each case starts over, so one pick's flags and music cannot leak into the next case.
    reset_game_state();
    SetUp();
    run.map_cursor = c.node;
    run.unlock_tier = c.tier;
    // A nonzero frame tells pick_time apart from its default of 0 and shows whether map_frame was
    // reset.
    timers.map_frame = 37;
    area_map.boss_preview_kind = -1;
    press({}, {decide});
    EXPECT_EQ(area_map.map_page, c.page);
    EXPECT_EQ(area_map.map_cooldown, c.cooldown);
    EXPECT_EQ(run.area_picked, c.picked);
    EXPECT_EQ(run.pick_time, c.picked ? 37 : 0);
    EXPECT_EQ(timers.map_frame, c.picked ? 37 : 0);
    EXPECT_EQ(area_map.boss_preview_kind, c.preview);
    EXPECT_EQ(count(played(se(2))), 1);
    EXPECT_EQ(count(played(bgm(21))), c.picked);
    EXPECT_EQ(count("stop_sound(" + std::to_string(bgm(0)) + ")"), c.picked);
    // map_node_area is -1 for the shop and manual nodes at these tiers and gives an area number
    // for the nodes that picked.
    EXPECT_EQ(map_node_area(c.node, c.tier), c.picked ? (c.node == 14 ? c.tier + 7 : c.node) : -1);
  }
}

// A pick on the very first map frame (frame count still 0) is a pick all the
// same: input freezes and the timers can start the area.
TEST_F(AreaMapTest, PickOnMapFrameZeroIsKept) {
  // Here pick_time stays 0, the same as when nothing was picked, so area_picked alone must freeze
  // input; the second press of right and decide leaves no trace.
  timers.map_frame = 0;
  run.map_cursor = 0;
  press({}, {decide});
  EXPECT_EQ(run.area_picked, 1);
  EXPECT_EQ(run.pick_time, 0);
  headless_trace_clear();
  press({right}, {decide});
  EXPECT_EQ(run.map_cursor, 0);
  EXPECT_TRUE(headless_trace().empty());
}

// load_game leaves the tier at 0, where down from node 0 reaches 4 rather than 8, and node 14
// opens the manual instead of an area.
TEST_F(AreaMapTest, NoProgressKeepsTheLateAreasClosed) {
  run.map_cursor = 0;
  press({down});
  EXPECT_EQ(run.map_cursor, 4);
  press({up});
  EXPECT_EQ(run.map_cursor, 0);
  run.map_cursor = 14;
  press({}, {decide});
  EXPECT_EQ(area_map.map_page, map_page_manual);
}

// Four steps take the tier from 1 to 5, and the next step wraps it to 0. At tier 1 node 14 is area
// 8 with boss kind 11, and each step redraws its box. The cursor on node 9 stays at 9 even after
// the tier drops to 0.
TEST_F(AreaMapTest, TierStepCyclesAndChangesNodeFourteen) {
  run.unlock_tier = 1;
  run.map_cursor = 14;
  EXPECT_EQ(map_node_area(14, run.unlock_tier), 8);
  EXPECT_EQ(map_node_boss_kind(14, run.unlock_tier), 11);
  for (int i = 0; i < 4; i++) {
    dirty_text();
    press({}, {tier_step});
    EXPECT_TRUE(text_cleared());  // node 14's boss changed with the tier
  }
  EXPECT_EQ(run.unlock_tier, 5);
  EXPECT_EQ(run.map_cursor, 14);
  run.map_cursor = 8;
  press({right});
  EXPECT_EQ(run.map_cursor, 9);
  press({}, {tier_step});
  EXPECT_EQ(run.unlock_tier, 0);
  EXPECT_EQ(run.map_cursor, 9);  // the cursor stays where it is
  // Away from node 14 the text is left alone.
  dirty_text();
  press({}, {tier_step});
  EXPECT_FALSE(text_cleared());
  // Only on the map page.
  area_map.map_page = map_page_shop;
  // On the shop page the step is ignored, so the tier stays 1.
  press({}, {tier_step});
  EXPECT_EQ(run.unlock_tier, 1);
}

// While new_game_intro is nonzero even a fresh right and decide on the character page do nothing:
// no switch and no sound.
TEST_F(AreaMapTest, InputRestsWhileAPickOrTheNewGameIntroRuns) {
  timers.new_game_intro = 5;
  area_map.map_page = map_page_character;
  press({right}, {decide});
  EXPECT_EQ(area_map.chosen_character, 0);
  EXPECT_TRUE(headless_trace().empty());
}

// The shop is a grid of three rows of four cells (0 to 11), with no wrap. Up and down move by 4,
// as when 5 goes up to 1 and 3 goes down to 7. A move off the edge leaves the cursor in place
// without a sound, as 8 down and 7 right show.
TEST_F(AreaMapTest, ShopCursorStaysOnTheGrid) {
  area_map.map_page = map_page_shop;
  struct Case {
    int from, direction, to;
  } cases[] = {{0, up, 0},    {5, up, 1},     {8, down, 8},  {3, down, 7},  {4, left, 4},
               {5, left, 4},  {7, right, 7},  {10, right, 11}, {11, right, 11}};
  for (const Case& c : cases) {
    area_map.shop_cursor = c.from;
    headless_trace_clear();
    press({c.direction});
    EXPECT_EQ(area_map.shop_cursor, c.to) << c.from << " " << c.direction;
    EXPECT_EQ(count(played(se(9))), c.from != c.to ? 1 : 0);
  }
}

// A purchase needs a level from 0 to 2, a balance at least prices[skill][level] and, for skills
// below 8, that slot's area of the same number cleared. A purchase plays sound 16, raises the
// level, takes the price and writes the save file. A refusal plays sound 18 and writes nothing.
// For example, a balance of 999 against a price of 1000 is refused.
TEST_F(AreaMapTest, ShopPurchase) {
  struct Case {
    const char* what;
    int skill, level, balance, area_cleared;
    bool bought;
    int balance_after;
  } cases[] = {
      {"weapon skill of an uncleared area", 3, 0, 5000, 0, false, 5000},
      {"first skill", 0, 0, 1000, 1, true, 0},
      {"too few traces", 3, 0, 999, 1, false, 999},
      {"already at level 3", 3, 3, 99999, 1, false, 99999},
      {"status skill needs no area", 9, 0, 3000, 0, true, 0},
      {"second level", 2, 1, 2500, 1, true, 500},
      {"last level", 10, 2, 20000, 0, true, 0},
      {"level out of range in the save", 8, 7, 99999, 0, false, 99999},
      {"negative level in the save", 8, -1, 99999, 0, false, 99999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_game_state();
    SetUp();
    // Slot 1 rather than the default 0 shows that the shop works on run.save_slot.
    run.save_slot = 1;
    area_map.map_page = map_page_shop;
    area_map.shop_cursor = c.skill;
    SaveSlot& s = save_data.slots[1];
    s.trace_balance = c.balance;
    s.skill_levels[c.skill] = c.level;
    // Only skills below 8 have an area flag here; skill 9 sells with no area cleared.
    if (c.skill < 8) save_data.area_cleared[1][c.skill] = c.area_cleared;
    // Deleting the file first lets file_size tell whether this purchase saved.
    std::remove(save_file_path());
    press({}, {decide});
    EXPECT_EQ(s.trace_balance, c.balance_after);
    EXPECT_EQ(s.skill_levels[c.skill], c.bought ? c.level + 1 : c.level);
    EXPECT_EQ(count(played(se(16))), c.bought ? 1 : 0);
    EXPECT_EQ(count(played(se(18))), c.bought ? 0 : 1);
    EXPECT_EQ(file_size(), c.bought ? save_file_size : -1);
    if (c.bought) {
      EXPECT_EQ(saved().slots[1].trace_balance, c.balance_after);
    }
  }
}

// Skill 11 is the only one below level 3. Buying level 2 costs 1600 and level 3 costs 3000, so
// 5000 falls to 400. Trophy 11 is set and saved only on the purchase that brings the last skill to
// 3.
TEST_F(AreaMapTest, LastSkillToLevelThreeAwardsTheSkillTrophy) {
  area_map.map_page = map_page_shop;
  SaveSlot& s = save_data.slots[0];
  for (int k = 0; k < 12; k++) s.skill_levels[k] = 3;
  s.skill_levels[11] = 1;
  s.trace_balance = 5000;
  area_map.shop_cursor = 11;
  press({}, {decide});
  EXPECT_EQ(s.skill_levels[11], 2);
  EXPECT_EQ(save_data.trophies[11], 0);
  press({}, {decide});
  EXPECT_EQ(s.skill_levels[11], 3);
  EXPECT_EQ(s.trace_balance, 400);
  EXPECT_EQ(save_data.trophies[11], 1);
  EXPECT_EQ(saved().trophies[11], 1);
}

// On the character page only a hold count of 1 switches, and later frames of the same hold leave
// character_page_frames at 9. With both keys held each frame makes two switches with two sounds, 6
// over three frames, so the choice ends back at 1. Each switch clears the text and zeroes
// character_page_frames.
TEST_F(AreaMapTest, CharacterPageSwitchesWhileHeld) {
  area_map.map_page = map_page_character;
  // Right held alone for three frames: one switch.
  for (int hold = 1; hold <= 3; hold++) {
    pad.pad_hold[right] = hold;
    timers.character_page_frames = 9;
    update_area_select();
    if (hold > 1) {
      EXPECT_EQ(timers.character_page_frames, 9);
    }
  }
  EXPECT_EQ(area_map.chosen_character, 1);
  EXPECT_EQ(count(played(se(9))), 1);
  // Both held: left then right act in every frame.
  headless_trace_clear();
  for (int hold = 1; hold <= 3; hold++) {
    pad.pad_hold[left] = hold;
    pad.pad_hold[right] = hold + 3;
    dirty_text();
    update_area_select();
    EXPECT_EQ(area_map.chosen_character, 1);
    EXPECT_EQ(timers.character_page_frames, 0);
    EXPECT_TRUE(text_cleared());
  }
  EXPECT_EQ(count(played(se(9))), 6);
}

// A new game on slot 2 wipes that slot's progress, balance, skills, treasures, damage, play time
// and clear flag, but keeps kill_count and special_install_count. It also sets the tier and cursor
// to 0, starts a 120-frame intro, plays sound 16, stops music 0 and saves. Other slots are left
// alone.
TEST_F(AreaMapTest, CharacterDecideStartsTheNewGame) {
  run.save_slot = 2;
  SaveData& d = save_data;
  d.slots[2].trace_balance = 777;
  d.slots[2].skill_levels[4] = 2;
  d.area_cleared[2][3] = 1;
  d.treasure_found[2][5] = 1;
  d.kill_count[2] = 1000;
  d.special_install_count[2] = 4;
  d.damage_count[2] = 9;
  d.play_frames[2] = 12345;
  d.game_cleared[2] = 1;
  d.slots[0].trace_balance = 55;  // another slot is left alone
  run.unlock_tier = 3;
  run.map_cursor = 14;
  // These stray flags inside segments and options 0 to 7 must be cleared by the reseed, while
  // segment 9 lies outside that range and keeps its flag.
  catalogue.slot_table[5][0][0].equipped = 1;
  catalogue.slot_table[0][0][4].unlocked = 1;
  catalogue.slot_table[7][7][7].unlocked = 1;
  catalogue.slot_table[9][0][0].unlocked = 1;  // beyond the meter: untouched
  area_map.map_page = map_page_character;
  area_map.chosen_character = 1;
  std::remove(save_file_path());

  press({}, {decide});

  EXPECT_EQ(timers.new_game_intro, 120);
  EXPECT_EQ(d.slots[2].character, 1);
  EXPECT_EQ(d.slots[2].trace_balance, 0);
  EXPECT_EQ(d.slots[2].skill_levels[4], 0);
  EXPECT_EQ(d.area_cleared[2][3], 0);
  EXPECT_EQ(d.treasure_found[2][5], 0);
  EXPECT_EQ(d.kill_count[2], 1000);
  EXPECT_EQ(d.special_install_count[2], 4);
  EXPECT_EQ(d.damage_count[2], 0);
  EXPECT_EQ(d.play_frames[2], 0);
  EXPECT_EQ(d.game_cleared[2], 0);
  EXPECT_EQ(d.slot_used[2], 1);
  EXPECT_EQ(d.slots[0].trace_balance, 55);
  EXPECT_EQ(run.unlock_tier, 0);
  EXPECT_EQ(run.map_cursor, 0);
  EXPECT_EQ(count(played(se(16))), 1);
  EXPECT_GE(trace_find("stop_sound(" + std::to_string(bgm(0)) + ")"), 0);
  EXPECT_EQ(file_size(), save_file_size);
  EXPECT_EQ(saved().slots[2].character, 1);
  EXPECT_EQ(saved().slot_used[2], 1);

  // The meter as a new game of character 1 starts it.
  auto& t = catalogue.slot_table;
  // Character 1 starts with option 0 equipped in segments 0, 2, 3 and 4 and option 1 in segment 1.
  // Each of these has level 0 open, and segment 0 also has level 1.
  for (int seg = 0; seg < 8; seg++)
    for (int opt = 0; opt < 8; opt++) {
      bool starting = (seg == 0 && opt == 0) || (seg == 1 && opt == 1) ||
                      (seg >= 2 && seg <= 4 && opt == 0);
      EXPECT_EQ(t[seg][opt][0].equipped, starting ? 1 : 0) << seg << " " << opt;
      for (int level = 0; level < 8; level++) {
        bool open = starting && (level == 0 || (seg == 0 && level == 1));
        EXPECT_EQ(t[seg][opt][level].unlocked, open ? 1 : 0) << seg << " " << opt << " " << level;
      }
    }
  EXPECT_EQ(t[9][0][0].unlocked, 1);

  // Input rests through the intro.
  headless_trace_clear();
  // The 120-frame intro is still running, so a second decide leaves no trace.
  press({}, {decide});
  EXPECT_TRUE(headless_trace().empty());
}

// Back from the shop or the manual returns to the map with a cooldown of 10 and map_frame reset to
// 0, plays sound 5 and stays in the area-select scene.
TEST_F(AreaMapTest, BackLeavesTheShopAndTheManualForTheMap) {
  for (int page : {map_page_shop, map_page_manual}) {
    area_map.map_page = page;
    timers.map_frame = 50;
    headless_trace_clear();
    press({}, {back});
    EXPECT_EQ(area_map.map_page, map_page_map);
    EXPECT_EQ(area_map.map_cooldown, 10);
    EXPECT_EQ(timers.map_frame, 0);
    EXPECT_EQ(count(played(se(5))), 1);
    EXPECT_EQ(loop.scene, scene_area_select);
  }
}

// Back from the map or the character page goes to the title scene with title_state 2, zeroes the
// idle timer, resets the chosen character to 0, clears the text and plays sound 5. Only the map
// page also starts title music 2 in mode 3.
TEST_F(AreaMapTest, BackLeavesTheMapAndTheCharacterPageForTheTitleMenu) {
  for (int page : {map_page_map, map_page_character}) {
    SCOPED_TRACE(page);
    loop.scene = scene_area_select;
    title.title_state = 0;
    area_map.map_page = page;
    area_map.chosen_character = 1;
    timers.title_idle_frames = 99;
    dirty_text();
    headless_trace_clear();
    press({}, {back});
    EXPECT_EQ(loop.scene, scene_title);
    EXPECT_EQ(title.title_state, 2);
    EXPECT_EQ(timers.title_idle_frames, 0);
    EXPECT_EQ(area_map.chosen_character, 0);
    EXPECT_TRUE(text_cleared());
    EXPECT_EQ(count(played(se(5))), 1);
    EXPECT_EQ(count(played(bgm(2), 3)), page == map_page_map ? 1 : 0);
  }
}

// Pages run from 0 to 6 and the sound plays only on a real turn. Eight rights make 6 turns; then
// one left and six of the next seven lefts make 6 more, 12 in all.
TEST_F(AreaMapTest, ManualPagesTurnWithinSeven) {
  area_map.map_page = map_page_manual;
  press({left});
  EXPECT_EQ(area_map.manual_page, 0);
  for (int i = 0; i < 8; i++) press({right});
  EXPECT_EQ(area_map.manual_page, 6);
  EXPECT_EQ(count(played(se(9))), 6);
  press({left});
  EXPECT_EQ(area_map.manual_page, 5);
  // Back to the first page, and no further.
  for (int i = 0; i < 7; i++) press({left});
  EXPECT_EQ(area_map.manual_page, 0);
  EXPECT_EQ(count(played(se(9))), 12);
}

// Each treasure found adds levels to one option of the meter seeded for the character. For speed,
// four treasures on top of the seeded levels 0 and 1 open levels 0 to 5. Treasure 4 equips segment
// 5, and treasure 6 adds its level 1.
TEST_F(AreaMapTest, ApplyTreasures) {
  struct Case {
    const char* what;
    int character;
    std::vector<int> treasures;
    int segment, option;
    std::vector<int> unlocked;  // levels 0..7 of that option afterwards
    int equipped;               // level 0's flag afterwards
  } cases[] = {
      {"none", 0, {}, 0, 0, {1, 1, 0, 0, 0, 0, 0, 0}, 1},
      {"speed", 0, {0, 8, 11, 13}, 0, 0, {1, 1, 1, 1, 1, 1, 0, 0}, 1},
      {"hover of character 1", 1, {2, 5}, 1, 1, {1, 1, 1, 0, 0, 0, 0, 0}, 1},
      {"spread", 0, {1, 10, 14}, 2, 0, {1, 1, 1, 1, 0, 0, 0, 0}, 1},
      {"power", 0, {7, 9, 12}, 3, 0, {1, 1, 1, 1, 0, 0, 0, 0}, 1},
      {"segment 4", 0, {3, 15}, 4, 0, {1, 1, 1, 0, 0, 0, 0, 0}, 1},
      {"EXTRA equipped", 0, {4}, 5, 0, {1, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"EXTRA level 1", 1, {4, 6}, 5, 0, {1, 1, 0, 0, 0, 0, 0, 0}, 1},
      {"a flag other than 1 is not a find", 0, {}, 5, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_game_state();
    SetUp();
    run.save_slot = 1;
    save_data.slots[1].character = c.character;
    for (int t : c.treasures) save_data.treasure_found[1][t] = 1;
    // When treasure 6 is not in the case its flag is set to 2, so every case also checks that 2
    // does not count as found; the last case shows segment 5 left untouched.
    save_data.treasure_found[1][6] = save_data.treasure_found[1][6] ? 1 : 2;
    // apply_treasures works on the seeded table, so the reseed must come first or the previous
    // case's unlocks would remain.
    reseed_slot_table(c.character);
    apply_treasures();
    const auto& option = catalogue.slot_table[c.segment][c.option];
    std::vector<int> got;
    for (int level = 0; level < 8; level++) got.push_back(option[level].unlocked);
    EXPECT_EQ(got, c.unlocked);
    EXPECT_EQ(option[0].equipped, c.equipped);
  }
}

// With levels 0 to 4 of segment 3 option 0 open, treasure 7 leaves every byte of the catalogue
// unchanged. Once level 2 is closed, treasure 9 opens that gap.
TEST_F(AreaMapTest, TreasureOnAFullRangeChangesNothing) {
  reseed_slot_table(0);
  for (int level = 1; level <= 4; level++) catalogue.slot_table[3][0][level].unlocked = 1;
  CatalogueTables before = catalogue;
  apply_treasure(7);
  EXPECT_EQ(memcmp(&before, &catalogue, sizeof catalogue), 0);
  // The same unlock one at a time, as the treasure chest gives it.
  catalogue.slot_table[3][0][2].unlocked = 0;
  apply_treasure(9);
  EXPECT_EQ(catalogue.slot_table[3][0][2].unlocked, 1);
}

// clear_text_buffer fills the text with spaces and zeroes the typewriter positions.
// enter_character_page moves the scene from title to area select on the character page, and the
// trace shows its set_run_while_inactive(0) call.
TEST_F(AreaMapTest, ClearTextBufferAndCharacterPageEntry) {
  dirty_text();
  clear_text_buffer();
  EXPECT_TRUE(text_cleared());
  for (int p : area_map.typewriter_pos) EXPECT_EQ(p, 0);

  loop.scene = scene_title;
  enter_character_page();
  EXPECT_EQ(loop.scene, scene_area_select);
  EXPECT_EQ(area_map.map_page, map_page_character);
  EXPECT_GE(trace_find("set_run_while_inactive(0)"), 0);
}
