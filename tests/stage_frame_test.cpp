// One stage frame: the order of its steps, enemies from the placement table,
// death and restart, the boss-room sequences, freezing, invincibility, the
// weapons' busy flags, crumbling blocks, the area-start gathering,
// checkpoints, the goal, the inline items and system effects, and trails.
#include <string>
#include <vector>

#include "shell/placement_tables.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "stage/area_setup.h"
#include "stage/enemies/enemies.h"
#include "stage/player.h"
#include "stage/stage_frame.h"
#include "stage_support.h"

namespace {

constexpr int se_base = 100, bgm_base = 200, voice_base = 300;

class StageFrameTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    loop.screen_h = 720;
    loop.scene = scene_stage;
    fake_sound_handles(se_base, bgm_base, voice_base);
    set_anim_row(category_effect, 48, 0, 40, 64);
    set_anim_row(category_effect, 11, 0, 16, 16);
    set_anim_row(category_effect, 120, 0, 32, 32);
    set_anim_row(category_effect, 12, 0, 64, 96);
    set_anim_row(category_effect, 12, 1, 64, 96);
    set_anim_row(category_effect, 3, 0, 64, 64);
    set_anim_row(category_effect, 5, 0, 32, 32);
    set_anim_row(category_player, 0, 0, 32, 64, 3, 5, 0, 1.0f);
    set_anim_row(category_enemy, 3, 0, 32, 32, 2);
    set_anim_row(category_enemy, 58, 0, 32, 32, 2);
    for (int k = 1; k <= 14; k++)
      for (int v : {0, 1, 4, 5}) set_anim_row(category_boss, k, v, 100, 120, 60);
    placements.block_count = 0;
  }
  static int count(int category, int kind) { return count_objects(category, kind); }
  static bool played(int handle, int mode, int from_top) {
    std::string call = "play_sound(" + std::to_string(handle) + ", " + std::to_string(mode) + ", " +
                       std::to_string(from_top) + ")";
    for (const std::string& line : headless_trace())
      if (line == call) return true;
    return false;
  }
  static int times_played(int handle) {
    std::string call = "play_sound(" + std::to_string(handle) + ", ";
    int n = 0;
    for (const std::string& line : headless_trace()) n += line.rfind(call, 0) == 0;
    return n;
  }
  // A player in slot 0 standing still in the middle of the screen.
  static GameObject& put_player() {
    place_object(category_player, 0, 600.0f, 400.0f, 0, 1, 0, 0, 255, 1.0);
    return obj(0);
  }
  static EnemyPlacement& row(int i, int x, int kind, int group = 0) {
    EnemyPlacement& e = placements.enemy_placements[i];
    e = EnemyPlacement{};
    e.x = x;
    e.y = 300;
    e.kind = kind;
    e.group = group;
    e.traces = 2;
    return e;
  }
};

// The order of the frame's steps, seen by what each step leaves for a later
// one.

TEST_F(StageFrameTest, ThePoseIsChosenBeforeTheRecordsPassCountsTheFrame) {
  run.area_index = 1;
  GameObject& p = put_player();
  p.state = 3;  // began walking: the pose restarts its timer
  p.prev_state = 0;
  p.timer = 40;
  update_stage_frame();
  EXPECT_EQ(p.variant, 4);
  EXPECT_EQ(p.timer, 1);
}

TEST_F(StageFrameTest, EndedRecordsAreFreedBeforeEnemiesSpawnAndBeforeContacts) {
  run.area_index = 1;
  player.meter_capacity = 100;
  GameObject& p = put_player();
  p.traces = 0;
  // An enemy that ended last frame holds slot 8; a pickup that ended last
  // frame lies on the player, old enough to be collected.
  spawn_object(category_enemy, 8, 100.0f, 100.0f, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  obj(8).hp = 0;
  spawn_object(category_effect, 8, p.cx[0], p.cy[0], 11, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  const int pickup = objects.last_spawned_slot;
  obj(pickup).hp = 0;
  obj(pickup).timer = 10;
  row(0, 1280 + 150, 3);
  update_stage_frame();
  EXPECT_EQ(obj(8).category, category_enemy);
  EXPECT_EQ(obj(8).placement_index, 0) << "the new enemy takes the freed slot";
  EXPECT_EQ(p.traces, 0) << "a freed pickup is not collected";
}

TEST_F(StageFrameTest, BlockTimersRunBeforeMovement) {
  run.area_index = 1;
  anim.block_anim_table[2][0].crumbling = 1;
  anim.block_anim_table[2][0].duration = 1;
  Block& b = placements.block_table[0];
  b = Block{};
  b.left = 500;
  b.right = 800;
  b.top = 464;
  b.bottom = 500;
  b.w_cells = 37;
  b.h_cells = 4;
  b.type = 2;
  b.solid = 1;
  b.active = 1;
  b.crumble_timer = 1;  // gives way this frame
  b.respawn_timer = -1;
  placements.block_count = 1;
  GameObject& p = put_player();  // bottom 464: standing on it
  p.jump_count = 0;
  p.vy[0] = 0.5f;
  update_stage_frame();
  EXPECT_EQ(b.solid, 0);
  EXPECT_FLOAT_EQ(p.bottom[0], 464.5f) << "the block was gone before the player was moved";
}

TEST_F(StageFrameTest, GravityIsAddedAfterMovement) {
  run.area_index = 1;
  put_player();
  set_anim_row(category_effect, 7, 0, 16, 16, 1, 0, 0, 1.0f);  // no routine of its own
  spawn_object(category_effect, 8, 300.0f, 100.0f, 7, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  GameObject& e = obj(objects.last_spawned_slot);
  update_stage_frame();
  EXPECT_FLOAT_EQ(e.top[0], 100.0f);
  EXPECT_FLOAT_EQ(e.vy[0], 0.5f);
  update_stage_frame();
  EXPECT_FLOAT_EQ(e.top[0], 100.5f);
  EXPECT_FLOAT_EQ(e.vy[0], 1.0f);
}

// A dash on the ground ends once it has run (dash level + 1) x 30 frames,
// and its gauge is full again.
TEST_F(StageFrameTest, ADashOnTheGroundEndsAfterItsTimeWithTheGaugeFullAgain) {
  run.area_index = 1;
  GameObject& p = put_player();
  player.dash_level = 1;
  p.dashing = 1;
  p.jump_count = 0;
  p.dash_time = 59;
  update_stage_frame();  // 60: not past the time yet
  EXPECT_EQ(p.dashing, 1);
  EXPECT_EQ(p.dash_time, 60);
  p.jump_count = 0;
  update_stage_frame();  // 61
  EXPECT_EQ(p.dashing, 0);
  EXPECT_EQ(p.dash_time, 0);
}

TEST_F(StageFrameTest, TrailsKeepWhatTheRoutinesLeft) {
  run.area_index = 1;
  GameObject& p = put_player();
  set_anim_row(category_effect, 57, 0, 8, 8);
  spawn_object(category_effect, 8, 0.0f, 100.0f, 57, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  GameObject& flash = obj(objects.last_spawned_slot);
  update_stage_frame();
  EXPECT_FLOAT_EQ(flash.left[0], p.cx[0]);  // the install flash follows the player
  EXPECT_FLOAT_EQ(flash.left[1], flash.left[0]);
}

TEST_F(StageFrameTest, TheLockOnIsClearedBeforeTheEnemiesOfferIt) {
  run.area_index = 1;
  put_player();  // facing right, centre (616, 432)
  player.weapon = 1;
  play.lock_on_target = 77;  // last frame's target
  spawn_object(category_enemy, 8, 800.0f, 416.0f, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  update_stage_frame();
  EXPECT_EQ(play.lock_on_target, 8);
  obj(8).hp = 0;
  update_stage_frame();
  EXPECT_EQ(play.lock_on_target, 0);
}

// A frozen chain whose anchor a shot kills in this frame's contacts is ended
// before the frame is drawn, though the one enemy still running lies past
// every slot the last frame's pass reached.
TEST_F(StageFrameTest, AFrozenChainShotDeadLosesItsTriangleThatFrame) {
  // The frame of the kill runs another enemy, or none at all.
  for (bool other_runs : {true, false}) {
    SCOPED_TRACE(other_runs ? "another enemy runs" : "no enemy runs");
    if (!other_runs) {
      TearDown();
      SetUp();
    }
    run.area_index = 1;
    put_player().shot_power = 5;
    set_anim_row(category_enemy, 27, 0, 32, 32, 5).hittable = 1;
    set_anim_row(category_enemy, 28, 0, 16, 16, 5);
    set_anim_row(category_effect, 0, 0, 8, 8, 1);
    // A chain spanned long ago, far from the player: its anchor in slot 8, its
    // links in 9 and 10; an enemy in 11 frozen for now.
    spawn_object(category_enemy, 8, 900.0f, 100.0f, 27, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
    spawn_object(category_enemy, 8, 850.0f, 150.0f, 28, 0, 0, 8, 0, 255, 1.0, 0, 1, 999);
    spawn_object(category_enemy, 8, 850.0f, 50.0f, 28, 0, 0, 8, 0, 255, 1.0, 0, 1, 999);
    spawn_object(category_enemy, 8, 1000.0f, 300.0f, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
    ASSERT_EQ(objects.last_spawned_slot, 11);
    play.chain_launched[8] = 1;
    play.chain_timer[8] = 40;
    enemies.chain_links[8] = 2;
    obj(11).frozen = 1000;
    update_stage_frame();
    ASSERT_EQ(play.chain_triangle_x[8][0], 916.0f);
    ASSERT_EQ(play.chain_triangle_x[8][1], 858.0f);

    // The chain frozen, the other enemy running again or still frozen, a basic
    // shot on the anchor.
    for (int s = 8; s <= 10; ++s) obj(s).frozen = 1000;
    obj(11).frozen = other_runs ? 0 : 1000;
    spawn_object(category_effect, 8, 912.0f, 112.0f, 0, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
    update_stage_frame();
    ASSERT_EQ(obj(8).kind, 27);
    ASSERT_LE(obj(8).hp, 0);  // killed this frame
    EXPECT_EQ(play.chain_triangle_x[8][0], 0.0f);
    EXPECT_EQ(play.chain_launched[8], 0);
    EXPECT_LE(obj(9).hp, 0);
    EXPECT_LE(obj(10).hp, 0);
  }
}

TEST_F(StageFrameTest, EnemiesSpawnInTheBandsOffEitherEdge) {
  run.area_index = 1;
  stage.scroll_x = 1000.0f;
  struct Case {
    int x, kind;
    bool spawns;
  } cases[] = {{2430, 3, true},  {2381, 3, true},  {2380, 3, false}, {2480, 3, false},
               {650, 3, true},   {600, 3, false},  {700, 3, false},  {1500, 3, false},
               {601, 3, true},   {699, 3, true},
               {1001, 58, true}, {1000, 58, false}, {2280, 58, false}, {2430, 58, false}};
  int i = 0;
  for (const Case& c : cases) row(i++, c.x, c.kind);
  row(i, 2430, 3).spawn_state = 1;  // still alive
  row(i + 1, 2430, 3).spawn_state = 2;  // killed for good
  spawn_enemies_from_placements();
  for (int r = 0; r < i; r++) {
    EXPECT_EQ(placements.enemy_placements[r].spawn_state, cases[r].spawns ? 1 : 0) << r;
    bool found = false;
    for (const GameObject& o : objects.object_table)
      found |= o.category == category_enemy && o.placement_index == r;
    EXPECT_EQ(found, cases[r].spawns) << r;
  }
  EXPECT_EQ(count(category_enemy, 3) + count(category_enemy, 58), 6);
  // Position on screen, the row's values carried into the record.
  for (const GameObject& o : objects.object_table) {
    if (o.category != category_enemy || o.placement_index != 0) continue;
    EXPECT_FLOAT_EQ(o.left[0], 1430.0f);
    EXPECT_FLOAT_EQ(o.top[0], 300.0f);
    EXPECT_EQ(o.traces, 2);
  }
}

TEST_F(StageFrameTest, AGroupSpawnsTogetherButNeverTwice) {
  run.area_index = 1;
  stage.scroll_x = 1000.0f;
  row(0, 2430, 3, 5);
  row(1, 9000, 3, 5);                   // far away: spawned with its leader
  row(2, 9100, 3, 5).spawn_state = 1;   // its enemy still lives
  row(3, 9200, 3, 5).spawn_state = 2;   // a respawning member comes back
  row(4, 650, 3, 6);                    // a second leader on the same frame
  row(5, 8000, 3, 6);
  spawn_enemies_from_placements();
  for (int r = 0; r < 6; r++) EXPECT_EQ(placements.enemy_placements[r].spawn_state, 1) << r;
  EXPECT_EQ(count(category_enemy, 3), 5);  // not row 2
  for (const GameObject& o : objects.object_table)
    EXPECT_FALSE(o.category == category_enemy && o.placement_index == 2);
}

TEST_F(StageFrameTest, ASpawnIntoAFullTableStillMarksTheRow) {
  run.area_index = 1;
  stage.scroll_x = 1000.0f;
  for (int s = 8; s < object_count; s++) {
    obj(s).category = category_effect;
    obj(s).kind = 200;
    obj(s).hp = 1;
  }
  row(0, 2430, 3);
  spawn_enemies_from_placements();
  EXPECT_EQ(placements.enemy_placements[0].spawn_state, 1);
  EXPECT_EQ(count(category_enemy, 3), 0);
}

TEST_F(StageFrameTest, DeathTakesALifeAndRestartsOrEndsTheRun) {
  struct Case {
    int lives, area, scene_after, area_after;
  } cases[] = {{0, 5, scene_game_over, 5}, {1, 5, scene_stage, 5}, {2, 30, scene_stage, 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    headless_trace_enable(true);
    headless_trace_clear();
    loop.scene = scene_stage;
    run.area_index = c.area;
    run.lives = static_cast<int8_t>(c.lives);
    run.carry_over = 1;
    play.extra_timer = 1000;  // an EXTRA that would outlast the death
    put_player().hp = 0;
    play.death_flag = 1;
    play.death_timer = 0;
    for (int f = 1; f < 180; f++) update_stage_frame();
    EXPECT_EQ(times_played(se_base + 7), 1);
    EXPECT_EQ(run.lives, c.lives);
    update_stage_frame();
    EXPECT_EQ(run.lives, c.lives - 1);
    EXPECT_EQ(play.extra_timer, 0);
    EXPECT_EQ(loop.scene, c.scene_after);
    EXPECT_EQ(run.area_index, c.area_after);
    if (c.scene_after == scene_stage) {
      EXPECT_EQ(run.carry_over, 0);
      EXPECT_EQ(play.death_flag, 0);
      EXPECT_EQ(play.death_timer, 0);
    } else {
      EXPECT_EQ(play.death_flag, 1);  // nothing restarts after the last life
    }
  }
}

// A fall below y 770 costs 999 hit points: it kills on any hit points and
// any traces unless a shield takes it, stops every music at once, and a
// player already down is not hit again.
TEST_F(StageFrameTest, AFallBelowTheScreenKillsOnAnyHitPoints) {
  headless_trace_enable(true);
  set_anim_row(category_effect, 14, 0, 32, 32, 1);
  struct Case {
    const char* name;
    int hp, traces;
    float cy;
    bool shield, dies;
  } cases[] = {{"one hit point", 1, 0, 771.0f, false, true},
               {"just below the line", 1, 5, 770.5f, false, true},
               {"full health and traces", 3, 5, 771.0f, false, true},
               {"on the line", 1, 0, 770.0f, false, false},
               {"a shield takes it", 1, 0, 771.0f, true, false},
               {"already down", 0, 0, 771.0f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_objects();
    reset_play_state();
    save_data = SaveData{};
    run.area_index = 1;
    run.boss_area_reached = 1;  // past the gate: no music of its own starts
    GameObject& p = put_player();
    p.hp = c.hp;
    p.traces = c.traces;
    p.cy[0] = c.cy;  // where the last frame left its centre
    if (c.shield) spawn_object(category_effect, 8, 0, 0, 14, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
    headless_trace_clear();
    update_stage_frame();
    EXPECT_EQ(play.death_flag, c.dies ? 1 : 0);
    EXPECT_EQ(save_data.damage_count[0], c.dies ? 1 : 0);
    if (c.dies) {
      EXPECT_LE(p.hp, 0);
      for (int n = 0; n < 32; n++)
        EXPECT_GE(trace_find("stop_sound(" + std::to_string(bgm_base + n) + ")"), 0) << n;
      EXPECT_EQ(times_played(se_base + 10), 0);  // a death is no hurt
    } else {
      EXPECT_EQ(trace_find("stop_sound("), -1);
    }
    if (c.shield) {
      EXPECT_EQ(p.hp, 1);
      EXPECT_EQ(count(category_effect, 14), 0);
    }
  }
}

// The death sound comes on the death's second frame; the music stays off
// through all of it and the game over follows on the last life.
TEST_F(StageFrameTest, TheDeathSoundsOnItsSecondFrameAndTheMusicStaysOff) {
  headless_trace_enable(true);
  run.area_index = 1;
  run.boss_area_reached = 1;  // past the gate: no music of its own starts
  run.lives = 0;
  GameObject& p = put_player();
  p.hp = 1;
  p.cy[0] = 800.0f;
  update_stage_frame();
  EXPECT_EQ(play.death_timer, 1);
  EXPECT_EQ(times_played(se_base + 7), 0);
  update_stage_frame();
  EXPECT_EQ(times_played(se_base + 7), 1);
  EXPECT_TRUE(played(se_base + 7, 1, 1));
  for (int f = 3; f <= 180; f++) update_stage_frame();
  EXPECT_EQ(loop.scene, scene_game_over);
  EXPECT_EQ(times_played(se_base + 7), 1);
  for (int n = 0; n < 64; n++) EXPECT_EQ(times_played(bgm_base + n), 0) << n;
}

TEST_F(StageFrameTest, EndedRecordsAreFreedAndSlotZeroKeepsItsPlace) {
  run.area_index = 13;
  put_player().hp = 0;
  obj(0).left[3] = 77.0f;
  spawn_object(category_enemy, 300, 100.0f, 100.0f, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  ASSERT_EQ(objects.last_spawned_slot, 300);
  obj(300).hp = -4;
  obj(300).left[3] = 55.0f;
  update_stage_frame();
  EXPECT_EQ(obj(0).category, category_free);
  EXPECT_FLOAT_EQ(obj(0).left[3], 77.0f);
  EXPECT_EQ(obj(300).category, category_free);
  EXPECT_EQ(obj(300).hp, -4);
  EXPECT_FLOAT_EQ(obj(300).left[3], 0.0f);
}

TEST_F(StageFrameTest, AFrozenWorldStopsAllButSystemEffects) {
  run.area_index = 1;
  set_anim_row(category_system, 3, 0, 16, 16);
  spawn_object(category_enemy, 8, 100.0f, 100.0f, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  obj(8).gravity_factor = 1.0f;
  obj(8).vy[0] = 0.0f;
  spawn_object(category_system, 8, 0, 0, 3, 0, 0, 0, 0, 200, 1.0, 0, 1, 999);
  play.world_frozen = 1;
  update_stage_frame();
  EXPECT_EQ(obj(8).frozen, 1);
  EXPECT_EQ(obj(8).timer, 0);
  EXPECT_FLOAT_EQ(obj(8).vy[0], 0.0f);
  EXPECT_EQ(obj(9).frozen, 0);
  EXPECT_EQ(obj(9).timer, 1);
  EXPECT_EQ(obj(9).alpha, 194);

  play.world_frozen = 0;
  update_stage_frame();  // frozen 1 -> 0 in the pass: moves again this frame
  EXPECT_EQ(obj(8).timer, 1);
  EXPECT_FLOAT_EQ(obj(8).vy[0], 0.5f);
}

TEST_F(StageFrameTest, InvincibilityEndsWithFullAlphaAndCanDropTheWeapon) {
  run.area_index = 1;
  GameObject& p = put_player();
  p.invincible = 1;
  p.invincible_timer = 1;
  p.alpha = 100;
  update_stage_frame();
  EXPECT_EQ(p.invincible, 0);
  EXPECT_EQ(p.alpha, 255);
  EXPECT_EQ(p.invincible_timer, 0);

  p.invincible = 1;
  p.invincible_timer = 120;
  p.traces = 0;
  player.weapon = 3;
  player.weapon_cursor = 1;
  update_stage_frame();
  EXPECT_EQ(player.weapon, 0);
  EXPECT_EQ(player.weapon_cursor, 4);
}

TEST_F(StageFrameTest, WeaponFlagsClearOnlyWhenTheirShotsAreGone) {
  run.area_index = 1;
  set_anim_row(category_effect, 93, 0, 8, 8);
  set_anim_row(category_enemy, 93, 0, 8, 8);
  set_anim_row(category_enemy, 95, 0, 8, 8);
  play.weapon2_state = 1;
  play.weapon3_active = 1;
  play.lock_on_target = 12;
  // Enemies that share a shot's kind number are no shots.
  spawn_object(category_enemy, 8, 100.0f, 100.0f, 93, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  spawn_object(category_enemy, 8, 100.0f, 100.0f, 95, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  update_stage_frame();
  EXPECT_EQ(play.weapon2_state, 0);
  EXPECT_EQ(play.weapon3_active, 0);
  EXPECT_EQ(play.lock_on_target, 0);

  play.weapon2_state = 2;
  spawn_object(category_effect, 8, 100.0f, 100.0f, 93, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  obj(objects.last_spawned_slot).frozen = 5;  // held still: its own routine does not run
  update_stage_frame();
  EXPECT_EQ(play.weapon2_state, 2);
}

TEST_F(StageFrameTest, CrumblingBlocksFadeVanishAndReturn) {
  placements.block_count = 2;
  Block& b = placements.block_table[0];
  b = Block{};
  b.active = 1;
  b.solid = 0;  // even a block whose type is not solid comes back solid
  b.alpha = 255;
  b.crumble_timer = 30;
  b.respawn_timer = -1;
  // A row whose timers were never set (0): it must never turn into a block.
  placements.block_table[1] = Block{};
  for (int f = 1; f <= 29; f++) update_block_timers();
  EXPECT_EQ(b.alpha, 255 - 29 * 5);
  EXPECT_EQ(b.active, 1);
  update_block_timers();
  EXPECT_EQ(b.active, 0);
  EXPECT_EQ(b.solid, 0);
  // The vanishing frame already counts the first of the 60.
  for (int f = 1; f <= 58; f++) update_block_timers();
  EXPECT_EQ(b.active, 0);
  update_block_timers();
  EXPECT_EQ(b.active, 1);
  EXPECT_EQ(b.solid, 1);
  EXPECT_EQ(b.alpha, 255);
  EXPECT_EQ(b.respawn_timer, -1);
  EXPECT_EQ(placements.block_table[1].active, 0);
  EXPECT_EQ(placements.block_table[1].solid, 0);
}

TEST_F(StageFrameTest, TheMarkerGathersTwentyAndThePlayerAppears) {
  run.area_index = 1;
  run.checkpoint = 1;
  restart_area();
  EXPECT_EQ(count(category_effect, 11), 20);
  update_stage_frame();
  EXPECT_EQ(count(category_effect, 11), 20);  // 20 in all: nothing new

  // A pickup lost: one new one per frame, not while a death runs.
  obj(8).hp = 0;
  play.death_timer = 5;
  update_stage_frame();
  EXPECT_EQ(count(category_effect, 11), 19);
  play.death_timer = 0;
  update_stage_frame();
  EXPECT_EQ(count(category_effect, 11), 20);

  // Pickups taken by the marker count as gathered.
  for (int s = 8; s < 13; s++) obj(s).hp = 0;
  obj(0).traces = 5;
  update_stage_frame();
  EXPECT_EQ(count(category_effect, 11), 15);

  // More than 20 (several taken in one frame): no endless pickups, and the
  // player still appears.
  obj(0).traces = 25;
  update_stage_frame();
  EXPECT_EQ(play.awaiting_player, 0);
  const GameObject& p = obj(0);
  EXPECT_EQ(p.category, category_player);
  EXPECT_FLOAT_EQ(p.left[0], 562.0f);
  EXPECT_FLOAT_EQ(p.top[0], 320.0f);
  EXPECT_EQ(p.dir, 1);
  EXPECT_EQ(p.traces, 20);
  int before = count(category_effect, 11);
  update_stage_frame();
  EXPECT_LE(count(category_effect, 11), before);  // gathering is over
}

TEST_F(StageFrameTest, CheckpointsByWorldX) {
  struct Case {
    int area, checkpoint_before;
    float world_x;
    int checkpoint_after;
  } cases[] = {{0, 0, 12864.0f, 0}, {0, 0, 12866.0f, 1}, {10, 0, 13640.0f, 1},
               {11, 1, 20736.0f, 1}, {11, 1, 20738.0f, 2}, {11, 0, 20738.0f, 2},
               {12, 0, 99999.0f, 0}, {13, 0, 99999.0f, 0}, {26, 0, 99999.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    run.area_index = c.area;
    run.checkpoint = c.checkpoint_before;
    stage.scroll_x = 1000.0f;
    GameObject& p = put_player();
    float cx = c.world_x - 1000.0f;
    p.left[0] = cx - 16.0f;
    p.right[0] = cx + 16.0f;
    p.jump_count = 0;
    p.gravity_factor = 0.0f;
    update_stage_frame();
    EXPECT_EQ(run.checkpoint, c.checkpoint_after);
  }
}

TEST_F(StageFrameTest, TheGoalDoorAppearsOnceAndOnlyInScrollingAreas) {
  run.area_index = 0;
  area.goal_x = 24576;
  area.goal_y = 192;
  stage.scroll_x = 24576.0f - 1344.0f;  // exactly screen width + 64 away
  update_stage_frame();
  EXPECT_EQ(run.goal_spawned, 0);
  stage.scroll_x += 1.0f;
  update_stage_frame();
  EXPECT_EQ(run.goal_spawned, 1);
  EXPECT_EQ(count(category_effect, 12), 1);
  update_stage_frame();
  EXPECT_EQ(count(category_effect, 12), 1);

  reset_objects();
  run.goal_spawned = 0;
  run.area_index = 26;  // a hub that drifted near the old area's goal
  update_stage_frame();
  EXPECT_EQ(run.goal_spawned, 0);
  EXPECT_EQ(count(category_effect, 12), 0);
}

TEST_F(StageFrameTest, TheTalkEndsOnTheFirstEmptyPage) {
  headless_trace_enable(true);
  run.area_index = 16;
  restart_area();
  sounds.voice_handles[0] = voice_base;  // the set-up loaded the room's (missing) voices
  snprintf(texts.talk_text[0][3][0][0], 64, "one");
  snprintf(texts.talk_text[0][3][1][0], 64, "two");
  play.talk_mode = 1;
  play.talk_page = 0;
  update_stage_frame();
  EXPECT_EQ(play.talk_mode, 1);
  EXPECT_EQ(play.talk_frames, 1);
  play.talk_page = 2;
  headless_trace_clear();
  update_stage_frame();
  EXPECT_EQ(play.talk_mode, 0);
  EXPECT_TRUE(played(voice_base, 1, 1));
  EXPECT_TRUE(played(bgm_base + 17, 3, 1));
  // The talk music stops before the boss music starts.
  EXPECT_GE(trace_find("stop_sound(" + std::to_string(bgm_base + 31) + ")"), 0);
  EXPECT_LT(trace_find("stop_sound(" + std::to_string(bgm_base + 31) + ")"),
            trace_find("play_sound(" + std::to_string(bgm_base + 17) + ", 3, 1)"));

  // Every page with text: the page past the last ends the talk.
  for (int page = 0; page < talk_pages; page++) snprintf(texts.talk_text[0][3][page][0], 64, "x");
  play.talk_mode = 1;
  play.talk_page = talk_pages;
  update_stage_frame();
  EXPECT_EQ(play.talk_mode, 0);
}

TEST_F(StageFrameTest, TheIntroLastsOneHundredSixtyOneFramesThenTheFightStarts) {
  run.area_index = 30;
  restart_area();
  obj(0).frozen = 100000;  // no floor here: the player is held where it stands
  ASSERT_EQ(obj(8).category, category_boss);
  obj(8).state = 3;
  headless_trace_enable(true);
  headless_trace_clear();
  update_stage_frame();
  // While the boss music is not playing, every music stops and it starts
  // from the top with the boss in its intro pose.
  EXPECT_EQ(obj(8).variant, 5);
  EXPECT_LT(trace_find("stop_sound(" + std::to_string(bgm_base + 31) + ")"),
            trace_find("play_sound(" + std::to_string(bgm_base + 17) + ", 3, 1)"));
  EXPECT_GE(trace_find("stop_sound(" + std::to_string(bgm_base + 31) + ")"), 0);
  for (int f = 2; f <= 160; f++) update_stage_frame();
  EXPECT_EQ(play.boss_fight_started, 0);
  EXPECT_EQ(obj(8).variant, 5);
  update_stage_frame();
  EXPECT_EQ(play.boss_fight_started, 1);
  EXPECT_EQ(obj(8).variant, 0);
  EXPECT_EQ(obj(8).state, 0);
  EXPECT_EQ(obj(8).timer, 1);  // reset by the intro, raised by the same frame's pass
  for (int f = 0; f < 400; f++) update_stage_frame();
  EXPECT_EQ(play.boss_intro_timer, 0);  // never counts during the fight
}

TEST_F(StageFrameTest, ABeatenBossClearsTheAreaAfterThreeSeconds) {
  headless_trace_enable(true);
  run.area_index = 16;
  restart_area();
  obj(0).frozen = 100000;  // no floor here: the player is held where it stands
  play.talk_mode = 0;
  play.boss_fight_started = 1;
  play.boss_dead = 1;
  for (int f = 1; f < 180; f++) update_stage_frame();
  EXPECT_EQ(loop.scene, scene_stage);
  headless_trace_clear();
  update_stage_frame();
  EXPECT_EQ(loop.scene, scene_area_clear);
  EXPECT_TRUE(played(bgm_base + 19, 1, 1));
  // Whatever plays then (the boss music resumed from the pause) stops first.
  EXPECT_GE(trace_find("stop_sound(" + std::to_string(bgm_base + 17) + ")"), 0);
  EXPECT_LT(trace_find("stop_sound(" + std::to_string(bgm_base + 31) + ")"),
            trace_find("play_sound(" + std::to_string(bgm_base + 19)));

  // A player down at that moment: nothing happens.
  loop.scene = scene_stage;
  restart_area();
  play.talk_mode = 0;
  play.boss_dead = 1;
  play.boss_dead_timer = 179;
  obj(0).hp = 0;
  update_boss_beaten();
  EXPECT_EQ(play.boss_dead_timer, 180);
  EXPECT_EQ(loop.scene, scene_stage);
}

TEST_F(StageFrameTest, AReFightRoomOpensItsExitDoorOnTheNextFrame) {
  run.area_index = 31;
  restart_area();
  obj(0).frozen = 100000;  // no floor here: the player is held where it stands
  play.boss_dead = 1;
  update_stage_frame();
  EXPECT_EQ(run.refight_cleared[31], 1);
  EXPECT_EQ(play.boss_dead, 0);
  EXPECT_EQ(obj(7).category, category_effect);
  EXPECT_EQ(obj(7).kind, 12);
  EXPECT_FLOAT_EQ(obj(7).left[0], 128.0f);
  EXPECT_FLOAT_EQ(obj(7).top[0], 544.0f);
  for (int f = 0; f < 200; f++) update_stage_frame();
  EXPECT_EQ(loop.scene, scene_stage);
}

TEST_F(StageFrameTest, TheFinalBossSecondFormComesOnceThenTheAreaClears) {
  headless_trace_enable(true);
  run.area_index = 25;
  restart_area();
  sounds.voice_handles[21] = voice_base + 21;  // the set-up loaded the room's (missing) voices
  play.talk_mode = 0;
  play.boss_dead = 2;
  play.boss_dead_timer = 179;
  update_stage_frame();
  EXPECT_TRUE(played(voice_base + 21, 1, 1));
  EXPECT_EQ(obj(8).category, category_boss);
  EXPECT_EQ(obj(8).kind, 14);
  EXPECT_EQ(obj(8).variant, 1);
  EXPECT_EQ(obj(8).alpha, 0);
  EXPECT_FLOAT_EQ(obj(8).left[0], 640.0f);
  EXPECT_FLOAT_EQ(obj(8).top[0], 344.0f);
  EXPECT_EQ(count(category_effect, 3), 1);
  EXPECT_EQ(play.boss_dead, 0);
  EXPECT_EQ(loop.scene, scene_stage);

  // The second form falls with the first form's mark: a defeat all the same.
  play.boss_dead = 2;
  play.boss_dead_timer = 179;
  update_stage_frame();
  EXPECT_EQ(loop.scene, scene_area_clear);
}

TEST_F(StageFrameTest, TheMusicComesBackAfterTheTreasureJingleByPlace) {
  headless_trace_enable(true);
  run.area_index = 3;
  area.area_bgm = 6;
  play.world_frozen = 1;
  play.bgm_resume_timer = 2;
  run.boss_area_reached = 0;
  update_stage_frame();
  EXPECT_EQ(play.world_frozen, 1);
  update_stage_frame();
  EXPECT_EQ(play.world_frozen, 0);
  EXPECT_TRUE(played(bgm_base + 22, 3, 0));  // resumed, not from the top

  headless_trace_clear();
  run.boss_area_reached = 1;
  play.bgm_resume_timer = 1;
  update_stage_frame();
  EXPECT_TRUE(played(bgm_base + 6, 3, 0));
}

TEST_F(StageFrameTest, ExtraStartsAfterItsDelayAndEnds) {
  set_anim_row(category_effect, 68, 0, 16, 16);
  run.area_index = 1;
  put_player();
  player.meter_levels[5] = 1;
  play.extra_delay = 2;
  play.world_frozen = 1;
  update_stage_frame();
  EXPECT_EQ(play.extra_timer, 0);
  update_stage_frame();
  EXPECT_EQ(play.world_frozen, 0);
  EXPECT_EQ(play.extra_timer, 599);  // started, then one frame counted
  EXPECT_EQ(count(category_effect, 68), 2);
  play.extra_timer = 1;
  update_stage_frame();
  EXPECT_EQ(player.meter_levels[5], 0);

  player.meter_levels[5] = 2;
  play.extra_delay = 1;
  update_stage_frame();
  EXPECT_EQ(play.extra_timer, 1999);
}

// The companions of EXTRA start where the player is on the frame EXTRA
// starts: character 0's two orbs beside its head and 70 pixels lower,
// character 1's shade on its centre.
TEST_F(StageFrameTest, ExtraCompanionsStartBesideThePlayer) {
  set_anim_row(category_effect, 68, 0, 16, 16);
  set_anim_row(category_effect, 78, 0, 16, 16);
  struct Case {
    int character, dir;
  } cases[] = {{0, 1}, {0, 0}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character * 10 + c.dir);
    reset_objects();
    save_data.slots[0].character = c.character;
    GameObject& p = put_player();
    p.dir = c.dir;
    spawn_extra_companions();
    std::vector<const GameObject*> made;
    for (int s = 8; s < object_count; s++)
      if (obj(s).category == category_effect) made.push_back(&obj(s));
    if (c.character == 0) {
      ASSERT_EQ(made.size(), 2u);
      float x = p.cx[0] + 64.0f - 160.0f * static_cast<float>(c.dir);
      const float tops[2] = {p.top[0] - 10.0f, p.top[0] + 60.0f};
      for (int i = 0; i < 2; i++) {
        const GameObject& o = *made[i];
        EXPECT_EQ(o.kind, 68);
        EXPECT_EQ(o.variant, 0);
        EXPECT_EQ(o.param, i);
        EXPECT_EQ(o.dir, c.dir);
        EXPECT_EQ(o.alpha, 255);
        EXPECT_FLOAT_EQ(o.left[0], x);
        EXPECT_FLOAT_EQ(o.top[0], tops[i]);
      }
    } else {
      ASSERT_EQ(made.size(), 1u);
      const GameObject& o = *made[0];
      EXPECT_EQ(o.kind, 78);
      EXPECT_EQ(o.param, 0);
      EXPECT_EQ(o.dir, 0);
      EXPECT_EQ(o.alpha, 96);
      EXPECT_FLOAT_EQ(o.left[0], p.cx[0]);
      EXPECT_FLOAT_EQ(o.top[0], p.cy[0]);
    }
  }
}

// During EXTRA character 1 blocks whatever the pad does; character 0 and a
// character 1 without EXTRA get no window from the frame.
TEST_F(StageFrameTest, ExtraHoldsTheBlockingWindowOpenForCharacterOne) {
  struct Case {
    int character, extra_timer, window;
  } cases[] = {{1, 50, 1}, {0, 50, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character * 1000 + c.extra_timer);
    reset_objects();
    save_data.slots[0].character = c.character;
    put_player();
    play.extra_timer = c.extra_timer;
    player.blocking_window = 0;
    update_stage_frame();
    EXPECT_EQ(player.blocking_window, c.window);
  }
}

// Every frame counts into the slot's play time; only areas 4 and 9, the
// areas with switches, count the switch timer.
TEST_F(StageFrameTest, TheFrameCountsPlayTimeAndInSwitchAreasTheSwitchTimer) {
  struct Case {
    int area, switch_counts;
  } cases[] = {{4, 1}, {9, 1}, {3, 0}, {5, 0}, {8, 0}, {10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    reset_objects();
    run.area_index = c.area;
    run.save_slot = 2;
    save_data.play_frames[2] = 41;
    play.switch_timer = 7;
    put_player();
    update_stage_frame();
    update_stage_frame();
    EXPECT_EQ(save_data.play_frames[2], 43);
    EXPECT_EQ(save_data.play_frames[0], 0);
    EXPECT_EQ(play.switch_timer, 7 + 2 * c.switch_counts);
  }
}

TEST_F(StageFrameTest, ItemsAndSystemEffectsRunInline) {
  run.area_index = 1;
  set_anim_row(category_item, 1, 0, 20, 20);
  for (int k = 1; k <= 3; k++) set_anim_row(category_system, k, 0, 8, 8);
  GameObject& p = put_player();
  p.traces = 0;
  spawn_object(category_item, 8, 300.0f, 200.0f, 1, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);   // 8
  spawn_object(category_system, 8, 0, 0, 1, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);           // 9
  spawn_object(category_system, 8, 0, 0, 2, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);           // 10
  update_stage_frame();
  // The turning item spawns its ring on its first frame, param its own slot.
  EXPECT_NEAR(obj(8).angle, 0.1, 1e-9);
  int ring = -1;
  for (int s = 0; s < object_count; s++)
    if (obj(s).category == category_effect && obj(s).kind == 5) ring = s;
  ASSERT_GE(ring, 0);
  EXPECT_EQ(obj(ring).param, 8);
  EXPECT_FLOAT_EQ(obj(ring).left[0], 310.0f);
  // The sign hangs 30 pixels above the player.
  EXPECT_FLOAT_EQ(obj(10).left[0], p.cx[0]);
  EXPECT_FLOAT_EQ(obj(10).top[0], p.top[0] - 30.0f);
  EXPECT_GT(obj(10).hp, 0);
  p.traces = 1;
  for (int f = 0; f < 39; f++) update_stage_frame();
  EXPECT_LE(obj(10).hp, 0);
  EXPECT_EQ(obj(9).timer, 40);
  EXPECT_LE(obj(9).hp, 0);
}

TEST_F(StageFrameTest, TrailsKeepHistories) {
  run.area_index = 1;
  GameObject& p = put_player();
  p.gravity_factor = 0.0f;
  p.vx[0] = 3.0f;
  p.vy[0] = -2.0f;
  spawn_object(category_enemy, 8, 100.0f, 100.0f, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  update_stage_frame();
  EXPECT_FLOAT_EQ(p.vx[1], 3.0f);
  EXPECT_FLOAT_EQ(p.cx[1], p.cx[0] - 3.0f);
  EXPECT_FLOAT_EQ(p.cy[1], p.cy[0] + 2.0f);
  EXPECT_FLOAT_EQ(obj(8).left[1], 100.0f);
  EXPECT_FLOAT_EQ(obj(8).top[1], 100.0f);
}

// Every entry moves down by one place, the oldest included; what was in the
// last place is gone.
TEST_F(StageFrameTest, TrailsMoveEveryEntryDownToTheOldest) {
  run.area_index = 1;
  GameObject& p = put_player();
  p.gravity_factor = 0.0f;
  for (int i = 1; i < 16; i++) p.vx[i] = 10.0f * i;
  p.cx[14] = 777.0f;
  spawn_object(category_enemy, 8, 100.0f, 100.0f, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  GameObject& e = obj(8);
  for (int i = 1; i < 16; i++) {
    e.left[i] = 1000.0f + i;
    e.bottom[i] = 2000.0f + i;
  }
  update_stage_frame();
  for (int i = 2; i < 16; i++) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(p.vx[i], 10.0f * (i - 1));
    EXPECT_FLOAT_EQ(e.left[i], 1000.0f + (i - 1));
    EXPECT_FLOAT_EQ(e.bottom[i], 2000.0f + (i - 1));
  }
  // The oldest position comes from the one before it, less its speed.
  EXPECT_FLOAT_EQ(p.cx[15], 777.0f - 130.0f);
}

// Boss 6 keeps its long trail only while it moves, in either direction.
TEST_F(StageFrameTest, BossSixTrailMovesWhenEitherSpeedIsNotZero) {
  run.area_index = 1;
  put_player();
  struct Row {
    float vx, vy;
    bool moves;
  } rows[] = {{0.0f, 0.0f, false}, {2.0f, 0.0f, true}, {0.0f, 2.0f, true}, {-1.0f, 3.0f, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.vx * 10 + r.vy);
    reset_objects();
    put_player();
    spawn_object(category_boss, 8, 300.0f, 200.0f, 6, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
    GameObject& b = obj(objects.last_spawned_slot);
    b.hp = 100;
    b.gravity_factor = 0.0f;
    b.vx[0] = r.vx;
    b.vy[0] = r.vy;
    for (int i = 1; i < 128; i++) {
      b.cx[i] = 5000.0f + i;
      b.cy[i] = 6000.0f + i;
    }
    update_stage_frame();
    int shift = r.moves ? 1 : 0;
    EXPECT_FLOAT_EQ(b.cx[2], 5000.0f + 2 - shift);
    EXPECT_FLOAT_EQ(b.cy[2], 6000.0f + 2 - shift);
    EXPECT_FLOAT_EQ(b.cx[127], 5000.0f + 127 - shift);
    EXPECT_FLOAT_EQ(b.cy[127], 6000.0f + 127 - shift);
  }
}

}  // namespace

namespace {

// The player who appears at the marker is the save slot's character.
TEST_F(StageFrameTest, TheAppearingPlayerIsTheSlotsCharacter) {
  set_anim_row(category_player, 1, 0, 32, 64, 3, 5, 0, 1.0f);
  for (int c : {1, 0}) {
    SCOPED_TRACE(c);
    save_data.slots[0].character = c;
    run.area_index = 1;
    run.checkpoint = 0;
    restart_area();
    obj(0).traces = 20;
    update_stage_frame();
    ASSERT_EQ(obj(0).category, category_player);
    EXPECT_EQ(obj(0).kind, c);
  }
}

// Invincibility lasts exactly its timer: with 2 frames left it holds for one
// more frame and ends on the second.
TEST_F(StageFrameTest, InvincibilityLastsItsWholeTimer) {
  run.area_index = 1;
  GameObject& p = put_player();
  p.invincible = 1;
  p.invincible_timer = 2;
  p.alpha = 100;
  update_stage_frame();
  EXPECT_EQ(p.invincible, 1);
  EXPECT_EQ(p.invincible_timer, 1);
  update_stage_frame();
  EXPECT_EQ(p.invincible, 0);
  EXPECT_EQ(p.alpha, 255);
}

// The sign that no traces are held stays while the player lives without
// traces, even on its last hit point, and goes on the frame a trace is held.
TEST_F(StageFrameTest, TheNoTracesSignGoesWithTheFirstTrace) {
  run.area_index = 1;
  set_anim_row(category_system, 2, 0, 8, 8);
  GameObject& p = put_player();
  p.traces = 0;
  p.hp = 1;
  spawn_object(category_system, 8, 0, 0, 2, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  const int s = objects.last_spawned_slot;
  update_stage_frame();
  EXPECT_GT(obj(s).hp, 0);
  p.traces = 1;
  update_stage_frame();
  EXPECT_LE(obj(s).hp, 0);
}

}  // namespace
