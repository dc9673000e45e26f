// Area set-up: scrolling areas by checkpoint, boss and re-fight rooms, the
// hub, carry-over, music and voices, hidden items, and that a set-up leaves
// nothing of the area before it behind.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "shell/catalogue_tables.h"
#include "shell/placement_tables.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "stage/area_setup.h"
#include "stage/menus.h"
#include "stage/player.h"
#include "stage/stage_frame.h"
#include "stage_support.h"

namespace {

// Fake sound handles, one range per table, so the trace names the sound:
// sound effect n is 100 + n, music n is 200 + n, voice n is 300 + n.
constexpr int se_base = 100, bgm_base = 200, voice_base = 300;

// Fixture for the set-up tests: each test starts with a 1280 by 720 screen, sound handles that
// name their table, and animation rows for every object a set-up spawns, so spawned objects get a
// box.
class AreaSetupTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    loop.screen_h = 720;
    // Handles come out as 100 + n, 200 + n and 300 + n, so a traced play_sound(222, ...) is music
    // 22.
    fake_sound_handles(se_base, bgm_base, voice_base);
    // Rows every set-up uses: marker, pickups, cursor, player, doors.
    set_anim_row(category_effect, 48, 0, 40, 64);
    set_anim_row(category_effect, 11, 0, 16, 16);
    set_anim_row(category_effect, 120, 0, 32, 32);
    set_anim_row(category_effect, 12, 0, 64, 96);
    set_anim_row(category_effect, 12, 1, 64, 96);
    set_anim_row(category_player, 0, 0, 32, 64, 3, 5, 0, 1.0f);
    set_anim_row(category_player, 1, 0, 32, 64, 3, 6, 0, 1.0f);
    set_anim_row(category_enemy, 70, 0, 48, 16);
    // Boss kinds 1 to 14 get rows in variants 0, 1, 4 and 5; the room test below expects its
    // bosses in variant 4 or 0, which must have rows here.
    for (int k = 1; k <= 14; k++)
      for (int v : {0, 1, 4, 5}) set_anim_row(category_boss, k, v, 100, 120, 60);
  }
  // Counts live objects of one category and kind across the object table.
  static int count_kind(int category, int kind) { return count_objects(category, kind); }
  // Keeps the traced sound calls in order; rfind(prefix, 0) == 0 is a starts-with test, so other
  // trace lines are dropped. The trace must be switched on first.
  static std::vector<std::string> sound_calls() {
    std::vector<std::string> calls;
    for (const std::string& line : headless_trace())
      if (line.rfind("play_sound", 0) == 0 || line.rfind("stop_sound", 0) == 0 ||
          line.rfind("load_sound", 0) == 0)
        calls.push_back(line);
    return calls;
  }
  // True if any traced line starts with "play_sound(handle, mode, "; the third argument is not
  // matched, so played(222, 3) accepts "play_sound(222, 3, 1)".
  static bool played(int handle, int mode) {
    std::string call = "play_sound(" + std::to_string(handle) + ", " + std::to_string(mode) + ", ";
    for (const std::string& line : headless_trace())
      if (line.rfind(call, 0) == 0) return true;
    return false;
  }
};

// Each case sets sentinel values first, so a value the set-up leaves alone shows as the sentinel
// rather than a stale one from the case before.
TEST_F(AreaSetupTest, ScrollingAreasFollowTheTableByCheckpoint) {
  struct Case {
    int area, checkpoint;
    float scroll;  // -1: left as it was
    int marker_y;
  } cases[] = {
      {0, 0, 753, 288},   {0, 1, 12351, 288},  {0, 2, -1, 288},   {1, 0, 549, 480},
      {1, 1, 12703, 320}, {2, 0, 767, 548},    {7, 1, 11871, 512}, {8, 1, 11839, 414},
      {11, 1, 11295, 480}, {11, 2, 20223, 192}, {12, 0, 767, 512}, {12, 1, -1, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("area " + std::to_string(c.area) + " checkpoint " + std::to_string(c.checkpoint));
    // 42, 1.0 and 99 are values no case produces: a scroll of 42 after set-up means a -1 entry,
    // the gate and music sentinels prove area 12 writes neither.
    stage.scroll_x = 42.0f;
    area.boss_gate_x = 1.0f;
    area.area_bgm = 99;
    run.boss_area_reached = 0;
    run.area_index = c.area;
    run.checkpoint = c.checkpoint;
    restart_area();
    EXPECT_FLOAT_EQ(stage.scroll_x, c.scroll < 0 ? 42.0f : c.scroll);
    const GameObject& marker = obj(0);
    EXPECT_EQ(marker.category, category_effect);
    EXPECT_EQ(marker.kind, 48);
    EXPECT_FLOAT_EQ(marker.left[0], 562.0f);
    EXPECT_FLOAT_EQ(marker.top[0], static_cast<float>(c.marker_y));
    // Twenty pickups of kind 11, in the unbroken run of slots 8 to 27 checked on the next line.
    EXPECT_EQ(count_kind(category_effect, 11), 20);
    for (int s = 8; s < 28; s++) EXPECT_EQ(obj(s).kind, 11) << s;
    EXPECT_EQ(play.awaiting_player, 1);
    EXPECT_EQ(run.checkpoint, c.checkpoint);  // set-up never moves the checkpoint
    if (c.area == 12) {
      EXPECT_FLOAT_EQ(area.boss_gate_x, 1.0f);  // area 12 has no gate and no music of its own
      EXPECT_EQ(area.area_bgm, 99);
      EXPECT_EQ(run.boss_area_reached, 1);
      EXPECT_FLOAT_EQ(area.scroll_limit_right, 3040.0f);
      EXPECT_EQ(area.goal_x, 4192);
      EXPECT_EQ(area.goal_y, 576);
    } else {
      // Music follows the area: area 7 gives 7 + 3 = 10.
      EXPECT_EQ(area.area_bgm, c.area + 3);
      EXPECT_EQ(run.boss_area_reached, 0);
    }
  }
  // A last set-up of area 0 checkpoint 0 checks the limits and goal that the loop checks only for
  // area 12.
  run.area_index = 0;
  run.checkpoint = 0;
  restart_area();
  EXPECT_FLOAT_EQ(area.scroll_limit_right, 23488.0f);
  EXPECT_FLOAT_EQ(area.scroll_limit_left, 750.0f);
  EXPECT_FLOAT_EQ(area.boss_gate_x, 6616.0f);
  EXPECT_EQ(area.goal_x, 24576);
  EXPECT_EQ(area.goal_y, 192);
}

// Six scripted draws cover exactly one pickup, in the order the test's name gives.
TEST_F(AreaSetupTest, PickupsDrawYThenXThenTheirThrow) {
  // First pickup: y, x, then the throw's sign, size, sign, size.
  const int script[] = {100, 200, 1, 300, 0, 200};
  // Traced through: y draw 100 gives top 150, x draw 200 gives left 300, sign 1 with size 300
  // gives vy +30, sign 0 with size 200 gives vx -20; the check below shows all six draws were
  // used.
  script_random(script, 6);
  run.area_index = 3;
  restart_area();
  const GameObject& p = obj(8);
  EXPECT_FLOAT_EQ(p.top[0], 150.0f);
  EXPECT_FLOAT_EQ(p.left[0], 300.0f);
  EXPECT_FLOAT_EQ(p.vy[0], 30.0f);
  EXPECT_FLOAT_EQ(p.vx[0], -20.0f);
  EXPECT_EQ(scripted_random_left(), 0);
}

// Every boss room and re-fight room places the player and holds its own
// boss, facing left at y 580.
TEST_F(AreaSetupTest, RoomsPlaceThePlayerAndTheirBoss) {
  // Rooms 13 to 25 open with a talk (talk 1), re-fight rooms 27 to 34 do not; room 22 alone puts
  // its boss at x 1020.
  struct Case {
    int room, kind, variant, x, talk;
  } cases[] = {{13, 4, 4, 1040, 1},  {14, 2, 4, 1040, 1},  {15, 3, 4, 1040, 1},  {16, 1, 4, 1040, 1},
               {17, 7, 4, 1040, 1},  {18, 8, 4, 1040, 1},  {19, 9, 0, 1040, 1},  {20, 10, 0, 1040, 1},
               {21, 11, 0, 1040, 1}, {22, 13, 0, 1020, 1}, {23, 12, 0, 1040, 1}, {24, 6, 0, 1040, 1},
               {25, 14, 0, 1040, 1}, {27, 4, 4, 1040, 0},  {28, 2, 4, 1040, 0},  {29, 3, 4, 1040, 0},
               {30, 1, 4, 1040, 0},  {31, 7, 4, 1040, 0},  {32, 8, 4, 1040, 0},  {33, 9, 0, 1040, 0},
               {34, 10, 0, 1040, 0}};
  // The expected player kind of 1 rests on this slot's character.
  save_data.slots[0].character = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE("room " + std::to_string(c.room));
    // Stale flags from a scrolling area; every room must clear all three.
    play.awaiting_player = 1;  // left over from a scrolling area
    play.boss_fight_started = 1;
    play.boss_intro_timer = 77;
    run.area_index = c.room;
    restart_area();
    const GameObject& p = obj(0);
    EXPECT_EQ(p.category, category_player);
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.dir, 1);
    EXPECT_FLOAT_EQ(p.left[0], 200.0f);
    EXPECT_FLOAT_EQ(p.top[0], 560.0f);
    EXPECT_EQ(p.traces, 0);
    const GameObject& b = obj(8);
    EXPECT_EQ(b.category, category_boss);
    EXPECT_EQ(b.kind, c.kind);
    EXPECT_EQ(b.variant, c.variant);
    EXPECT_EQ(b.dir, 0);
    EXPECT_FLOAT_EQ(b.left[0], static_cast<float>(c.x));
    EXPECT_FLOAT_EQ(b.top[0], 580.0f);
    EXPECT_EQ(play.talk_mode, c.talk);
    EXPECT_EQ(play.boss_fight_started, 0);
    EXPECT_EQ(play.boss_intro_timer, 0);
    EXPECT_EQ(play.awaiting_player, 0);
    EXPECT_EQ(run.boss_area_reached, 1);
    // Rooms do not scroll: no right limit and the scroll fixed at 767.
    EXPECT_FLOAT_EQ(area.scroll_limit_right, 0.0f);
    EXPECT_FLOAT_EQ(stage.scroll_x, 767.0f);
  }
}

// Slots 21 to 24 hold the springs (enemy kind 70) and slot 24 + d holds door d, param d, for d
// from 1 to 8.
TEST_F(AreaSetupTest, TheHubPlacesSpringsTheDoorsNotClearedAndThePlayer) {
  run.area_index = hub_area;
  stage.scroll_x = 20000.0f;  // left by the area before
  restart_area();
  // The hub's blocks are read against a scroll of 767, as in the rooms.
  EXPECT_FLOAT_EQ(stage.scroll_x, 767.0f);
  EXPECT_FLOAT_EQ(area.scroll_limit_right, 0.0f);
  for (int s = 21; s <= 24; s++) EXPECT_EQ(obj(s).kind, 70) << s;
  EXPECT_EQ(obj(21).category, category_enemy);
  for (int d = 1; d <= 8; d++) {
    EXPECT_EQ(obj(24 + d).category, category_effect) << d;
    EXPECT_EQ(obj(24 + d).kind, 12) << d;
    EXPECT_EQ(obj(24 + d).param, d);
  }
  // The springs in two columns, the doors in three, where the player walks
  // to them.
  const struct {
    int slot;
    float x, y;
  } pieces[] = {{21, 386, 256}, {22, 386, 448}, {23, 834, 256},  {24, 834, 448},
                {25, 192, 128}, {26, 192, 320}, {27, 192, 512},  {28, 640, 128},
                {29, 640, 512}, {30, 1088, 128}, {31, 1088, 320}, {32, 1088, 512}};
  for (const auto& piece : pieces) {
    EXPECT_FLOAT_EQ(obj(piece.slot).left[0], piece.x) << piece.slot;
    EXPECT_FLOAT_EQ(obj(piece.slot).top[0], piece.y) << piece.slot;
  }
  EXPECT_FLOAT_EQ(obj(0).left[0], 630.0f);
  EXPECT_FLOAT_EQ(obj(0).top[0], 288.0f);
  EXPECT_EQ(play.awaiting_player, 0);

  // Clearing rooms 27 and 28 frees doors 1 and 2, so door d answers to room 26 + d; door 3 keeps
  // its slot and param.
  run.refight_cleared[27] = run.refight_cleared[28] = 1;
  restart_area();
  EXPECT_EQ(obj(25).category, category_free);
  EXPECT_EQ(obj(26).category, category_free);
  EXPECT_EQ(obj(27).param, 3);
  EXPECT_FLOAT_EQ(obj(0).top[0], 288.0f);

  // With all eight cleared, slots 25 to 31 are freed and slot 32 turns into a ninth door (variant
  // 1, param 9) in the middle column, with the player placed higher at y 36.
  for (int a = 27; a <= 34; a++) run.refight_cleared[a] = 1;
  restart_area();
  for (int s = 25; s <= 31; s++) EXPECT_EQ(obj(s).category, category_free) << s;
  EXPECT_EQ(obj(32).kind, 12);
  EXPECT_EQ(obj(32).variant, 1);
  EXPECT_EQ(obj(32).param, 9);
  EXPECT_FLOAT_EQ(obj(32).left[0], 640.0f);
  EXPECT_FLOAT_EQ(obj(0).left[0], 630.0f);
  EXPECT_FLOAT_EQ(obj(0).top[0], 36.0f);
}

// Both passes start from the same preset values; p refers to slot 0, which set-up rewrites in
// place, so the checks read the new player.
TEST_F(AreaSetupTest, CarryOverKeepsMeterLevelsAndShotValues) {
  for (int carry : {0, 1}) {
    SCOPED_TRACE(carry);
    run.area_index = 16;
    run.carry_over = carry;
    // Seven levels are set but only the first six are cleared or kept; index 6 shows set-up stops
    // at six.
    for (int s = 0; s < 7; s++) player.meter_levels[s] = s + 1;
    player.hover_level = 2;
    player.dash_level = 1;
    player.weapon = 5;
    GameObject& p = obj(0);
    p.max_jumps = 3;
    p.shot_level = 2;
    p.shot_power = 9;
    restart_area();
    EXPECT_EQ(player.weapon, 0);
    EXPECT_EQ(player.meter_levels[6], 7);  // never touched
    if (carry) {
      EXPECT_EQ(player.meter_levels[0], 1);
      EXPECT_EQ(player.meter_levels[5], 6);
      EXPECT_EQ(player.hover_level, 2);
      EXPECT_EQ(player.dash_level, 1);
      EXPECT_EQ(p.max_jumps, 3);
      EXPECT_EQ(p.shot_level, 2);
      EXPECT_EQ(p.shot_power, 9);
      EXPECT_EQ(p.speed_x, 5 + 1);  // walk speed plus the speed installs
    } else {
      for (int s = 0; s < 6; s++) EXPECT_EQ(player.meter_levels[s], 0);
      EXPECT_EQ(player.hover_level, 0);
      EXPECT_EQ(player.dash_level, 0);
      EXPECT_EQ(p.max_jumps, 1);
      EXPECT_EQ(p.shot_level, 0);
      EXPECT_EQ(p.shot_power, 1);
    }
    EXPECT_EQ(p.traces, 0);
    EXPECT_EQ(run.carry_over, carry);  // set-up leaves the flag alone
  }
}

// Area 2 opens on music 22; after the boss gate the same area plays music 5, its area_bgm of 2 +
// 3, and the extra timer is cleared.
TEST_F(AreaSetupTest, MusicByPlace) {
  headless_trace_enable(true);
  run.area_index = 2;
  restart_area();
  EXPECT_TRUE(played(bgm_base + 22, 3));

  headless_trace_clear();
  run.boss_area_reached = 1;  // a restart past the boss gate
  play.extra_timer = 50;
  restart_area();
  EXPECT_TRUE(played(bgm_base + 5, 3));
  EXPECT_EQ(play.extra_timer, 0);

  headless_trace_clear();
  run.area_index = hub_area;
  restart_area();
  EXPECT_TRUE(played(bgm_base + 15, 3));

  // The extra area only stops sounds: 32 stop calls and no play or load.
  headless_trace_clear();
  run.area_index = extra_area;
  restart_area();
  std::vector<std::string> calls = sound_calls();
  EXPECT_EQ(calls.size(), 32u);  // every music stopped, nothing started
  for (const std::string& c : calls) EXPECT_EQ(c.rfind("stop_sound", 0), 0u) << c;
}

TEST_F(AreaSetupTest, ABossRoomTalksOnceAndLoadsItsVoicesOnce) {
  // Index 3 here and the 03 in the voice path both match room 16 less the first boss room, 13.
  snprintf(texts.talk_text[0][3][0][0], 64, "hello");
  headless_trace_enable(true);
  run.area_index = 16;
  play.talk_page = 0;
  restart_area();
  EXPECT_TRUE(played(bgm_base + 16, 3));
  EXPECT_GE(trace_find("load_sound(voice/03/00/00.mp3)"), 0);

  // A second attempt after a death: the talk stopped at its empty closing page.
  headless_trace_clear();
  // A talk already past its first page skips the room music and every voice load; trace_find gives
  // a negative index when nothing matches.
  play.talk_page = 1;
  restart_area();
  EXPECT_FALSE(played(bgm_base + 16, 3));
  EXPECT_LT(trace_find("load_sound("), 0);
  EXPECT_EQ(play.talk_mode, 1);  // the talk ends on the next frame

  // Left for the map in the middle of the talk: the next area or the hub has
  // no conversation running.
  for (int next : {0, 26}) {
    run.area_index = 16;
    restart_area();
    ASSERT_EQ(play.talk_mode, 1);
    run.area_index = next;
    restart_area();
    EXPECT_EQ(play.talk_mode, 0) << next;
  }
}

TEST_F(AreaSetupTest, HiddenItemsOnlyWhileNotFoundAndOnlyInTheFirstEightAreas) {
  set_anim_row(category_item, 1, 0, 24, 24, 1, 0, 2);
  // Twenty-six rows, at x 2000 + r: area a uses rows 2a and 2a + 1, so area 5 gives x 2010 and
  // 2011 in the table, 767 less on screen.
  for (int r = 0; r < 26; r++) catalogue.item_positions[r] = {2000 + r, 300, 1};
  run.area_index = 5;
  restart_area();
  std::vector<int> items;
  for (int s = 0; s < object_count; s++)
    if (obj(s).category == category_item) items.push_back(s);
  ASSERT_EQ(items.size(), 2u);
  for (int k = 0; k < 2; k++) {
    const GameObject& it = obj(items[k]);
    EXPECT_EQ(it.param, k);
    EXPECT_EQ(it.spawn_origin, k);
    EXPECT_EQ(it.hp, 1);
    EXPECT_FLOAT_EQ(it.left[0], 2010.0f + k - 767.0f);
    EXPECT_FLOAT_EQ(it.top[0], 300.0f);
    // Upright, with its row's own speed.
    EXPECT_DOUBLE_EQ(it.angle, 0.0);
    EXPECT_FLOAT_EQ(it.vy[0], 2.0f);
  }

  // Found flag 11 is row 2 x 5 + 1, area 5's second item, so one item is left.
  ASSERT_TRUE(set_treasure_found(0, 11));  // area 5, item 1
  restart_area();
  EXPECT_EQ(count_kind(category_item, 1), 1);

  // Areas past 7 have no found flag of their own: no hidden item there.
  for (int a : {8, 11, 12, 13, 26}) {
    run.area_index = a;
    restart_area();
    EXPECT_EQ(count_kind(category_item, 1), 0) << a;
  }
}

// A running extra timer of 300 survives a room set-up and brings back its two kind 68 effects.
TEST_F(AreaSetupTest, ExtraCarriedIntoARoomBringsItsCompanionsAgain) {
  set_anim_row(category_effect, 68, 0, 16, 16);
  run.area_index = 16;
  play.extra_timer = 300;
  restart_area();
  EXPECT_EQ(count_kind(category_effect, 68), 2);
  EXPECT_EQ(play.extra_timer, 300);
  // The lock-on cursor comes last, at the foot of the screen.
  int cursor = -1;
  // The loop keeps the last match, so the cursor found is the one spawned last.
  for (int s = 0; s < object_count; s++)
    if (obj(s).kind == 120 && obj(s).category == category_effect) cursor = s;
  ASSERT_GE(cursor, 0);
  EXPECT_FLOAT_EQ(obj(cursor).left[0], 0.0f);
  EXPECT_FLOAT_EQ(obj(cursor).top[0], 710.0f);
}

// Blocks of the area before, left active and solid, must not stay once room 20's layout fails to
// read.
TEST_F(AreaSetupTest, AMissingRoomLayoutLeavesNoBlockBehind) {
  // Rows of the previous area: solid, with timers that were never set.
  placements.block_count = 3;
  for (int i = 0; i < 3; i++) {
    Block& b = placements.block_table[i];
    b = Block{};
    b.left = 100.0f * i;
    b.top = 600.0f;
    b.right = b.left + 64.0f;
    b.bottom = 664.0f;
    b.w_cells = b.h_cells = 8;
    b.active = b.solid = 1;
    b.alpha = 40;
  }
  headless_trace_enable(true);
  run.area_index = 20;
  restart_area();
  EXPECT_GE(trace_find("log_screen_text(Position read error"), 0);
  // 120 frames of block timers, to show nothing reactivates the old rows later.
  for (int f = 0; f < 120; f++) update_block_timers();
  for (int i = 0; i < 3; i++) {
    const Block& b = placements.block_table[i];
    EXPECT_EQ(b.active, 0) << i;
    EXPECT_EQ(b.solid, 0) << i;
  }
}

// Set-up is repeated over a dirtied state and must give byte-identical objects, placements and
// play state.
TEST_F(AreaSetupTest, ASecondSetUpGivesTheSameState) {
  // Every draw of the 20 pickups scripted, the same both times.
  int script[120];
  // Values 0 to 300; 120 draws is 20 pickups times six draws each.
  for (int i = 0; i < 120; i++) script[i] = (i * 37) % 301;
  auto snapshot = std::make_unique<ObjectTable>();
  auto placements_before = std::make_unique<PlacementTables>();
  for (int area_index : {0, 11, 17, 26, 31}) {
    SCOPED_TRACE(area_index);
    run.area_index = area_index;
    run.checkpoint = area_index == 11 ? 1 : 0;
    stage.scroll_x = 500.0f;
    script_random(script, 120);
    restart_area();
    // The object and placement tables are copied raw, as memcmp later compares them byte for byte.
    std::memcpy(static_cast<void*>(snapshot.get()), &objects, sizeof objects);
    std::memcpy(static_cast<void*>(placements_before.get()), &placements, sizeof placements);
    PlayState play_before = play;
    float scroll_before = stage.scroll_x;

    // What an area leaves behind when the player dies in it.
    run.boss_gate_slot = 40;
    run.goal_spawned = 1;
    play.death_flag = 1;
    play.death_timer = 180;
    play.boss_dead = 1;
    play.boss_dead_timer = 3;
    play.keys = 2;
    play.curtain_gone = 1;
    play.block_window_first = -100;
    play.block_window_last = 300;
    play.chain_timer[30] = 5;
    play.chain_triangle_x[30][1] = 77;
    play.satellite_alive[2] = 1;
    play.talk_frames = 75;  // a talk shown for a while: the next one starts over
    play.boss6_phase = 2;
    player.weapon_cursor = 7;
    menus.pause_cursor = 2;
    loop.stage_frame = 900;
    obj(0).on_ice = 1;
    obj(0).captured = 1;
    for (int s = 0; s < 40; s++) {
      obj(s).hp = -3;
      obj(s).left[5] = 9.0f;
      obj(s).state = 4;
    }
    for (int i = 0; i < placements.block_count && i < 5; i++) {
      placements.block_table[i].crumble_timer = 12;
      placements.block_table[i].alpha = 20;
    }
    // Areas 0 to 12 get their first scroll back, since checkpoints marked -1 leave the scroll as
    // found; the rooms and hub set 767 themselves.
    if (area_index <= 12) stage.scroll_x = 500.0f;
    script_random(script, 120);
    restart_area();
    EXPECT_EQ(std::memcmp(snapshot.get(), &objects, sizeof objects), 0);
    EXPECT_EQ(std::memcmp(placements_before.get(), &placements, sizeof placements), 0);
    const unsigned char* a = reinterpret_cast<const unsigned char*>(&play_before);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&play);
    // Byte by byte so a failure names the first differing byte of the play state; ASSERT stops
    // there.
    for (size_t i = 0; i < sizeof play; i++) ASSERT_EQ(a[i], b[i]) << "play state byte " << i;
    EXPECT_FLOAT_EQ(stage.scroll_x, scroll_before);
    // Fields outside the compared tables come back to fixed values: gate slot 0, weapon cursor 4,
    // pause cursor 0, frame 0.
    EXPECT_EQ(run.boss_gate_slot, 0);
    EXPECT_EQ(run.goal_spawned, 0);
    EXPECT_EQ(player.weapon_cursor, 4);
    EXPECT_EQ(menus.pause_cursor, 0);
    EXPECT_EQ(loop.stage_frame, 0);
  }
}

// start_area switches from the area select to the stage, sets lives from the save slot (4 with
// skill 8 at 2), clears the gate and boss flags, then runs the same scrolling set-up as
// restart_area.
TEST_F(AreaSetupTest, StartAreaGivesLivesAndEntersTheStage) {
  save_data.slots[1].skill_levels[8] = 2;
  run.save_slot = 1;
  run.area_index = 4;
  run.boss_gate_slot = 33;
  run.boss_area_reached = 1;
  loop.scene = scene_area_select;
  start_area();
  EXPECT_EQ(loop.scene, scene_stage);
  EXPECT_EQ(run.lives, 4);
  EXPECT_EQ(run.boss_gate_slot, 0);
  EXPECT_EQ(run.boss_area_reached, 0);
  EXPECT_EQ(obj(0).kind, 48);
  EXPECT_EQ(play.awaiting_player, 1);
}

}  // namespace

namespace {

// Every scrolling area's own values, and the start height of the marker at
// each checkpoint.
TEST_F(AreaSetupTest, EveryScrollingAreaSetsItsOwnValues) {
  // One row per scrolling area 0 to 11; start[2] is -1 except in area 11, the one area with a
  // third start.
  struct Row {
    int start[3];  // scroll start by checkpoint, -1 left unchanged
    int limit_right, limit_left, gate, goal_x, goal_y, bgm;
  } rows[12] = {
      {{753, 12351, -1}, 23488, 750, 6616, 24576, 192, 3},
      {{549, 12703, -1}, 22463, 552, 7488, 23520, 192, 4},
      {{767, 12431, -1}, 22970, 750, 7136, 24000, 160, 5},
      {{767, 12911, -1}, 23418, 750, 7392, 24320, 544, 6},
      {{767, 11967, -1}, 23674, 750, 6400, 24672, 256, 7},
      {{767, 11487, -1}, 22874, 750, 5952, 23872, 96, 8},
      {{767, 11935, -1}, 23232, 750, 6464, 24352, 256, 9},
      {{767, 11871, -1}, 23416, 750, 5726, 24512, 288, 10},
      {{767, 11839, -1}, 24428, 750, 5696, 25408, 224, 11},
      {{767, 11903, -1}, 22272, 750, 5728, 23264, 288, 12},
      {{767, 13247, -1}, 24090, 750, 6688, 24800, 192, 13},
      {{767, 11295, 20223}, 28986, 750, 5817, 30112, 128, 14},
  };
  // Indexed by checkpoint first, then area; area 12 starts at 512 at each checkpoint.
  const int respawn_y[3][13] = {
      {288, 480, 548, 512, 480, 480, 512, 342, 160, 320, 448, 128, 512},
      {288, 320, 512, 320, 352, 480, 480, 512, 414, 352, 512, 480, 512},
      {288, 320, 512, 320, 352, 480, 480, 512, 414, 352, 512, 192, 512},
  };
  // Thirteen areas times three checkpoints, each with the scroll reset to the 42 sentinel.
  for (int a = 0; a <= 12; a++) {
    for (int cp = 0; cp < 3; cp++) {
      SCOPED_TRACE("area " + std::to_string(a) + " checkpoint " + std::to_string(cp));
      stage.scroll_x = 42.0f;
      run.area_index = a;
      run.checkpoint = cp;
      restart_area();
      EXPECT_FLOAT_EQ(obj(0).top[0], static_cast<float>(respawn_y[cp][a]));
      // Area 12 has no row (rows has 12 entries), so skipping it also keeps rows[a] in range.
      if (a == 12) continue;  // area 12: its own test above
      const Row& r = rows[a];
      EXPECT_FLOAT_EQ(stage.scroll_x, r.start[cp] < 0 ? 42.0f : static_cast<float>(r.start[cp]));
      EXPECT_FLOAT_EQ(area.scroll_limit_right, static_cast<float>(r.limit_right));
      EXPECT_FLOAT_EQ(area.scroll_limit_left, static_cast<float>(r.limit_left));
      EXPECT_FLOAT_EQ(area.boss_gate_x, static_cast<float>(r.gate));
      EXPECT_EQ(area.goal_x, r.goal_x);
      EXPECT_EQ(area.goal_y, r.goal_y);
      EXPECT_EQ(area.area_bgm, r.bgm);
    }
  }
}

}  // namespace
