// Contacts and damage: the player's hits, blocks and shield, the damage and
// deaths of other objects, and what touching pickups, keys, boxes, treasures
// and doors does.
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "shell/catalogue_tables.h"
#include "shell/placement_tables.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/trophies.h"
#include "stage/contacts.h"
#include "stage/physics.h"
#include "stage/player.h"
#include "csv_test_support.h"
#include "sound_mp3_maker.h"
#include "stage_support.h"

namespace {

class ContactsTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    fake_sound_handles(100, 200);
    set_anim_row(category_player, 0, 0, 32, 48, 3);
    set_anim_row(category_effect, 11, 0, 8, 8, 1);
    set_anim_row(category_effect, 11, 1, 8, 8, 1);
    set_anim_row(category_effect, 14, 0, 32, 32, 1);
    set_anim_row(category_enemy, 3, 0, 32, 32, 5);
    set_anim_row(category_item, 0, 0, 16, 16);
    set_anim_row(category_item, 1, 0, 16, 16);
    set_anim_row(category_item, 2, 0, 16, 16);
    set_anim_row(category_system, 0, 0, 40, 30);
    place_player(100.0f, 100.0f);
    headless_trace_enable(true);
  }

  static void place_player(float x, float y) {
    place_object(category_player, 0, x, y, 0, 1, 0, 0, 255, 1.0);
    player_obj().traces = 0;
    player_obj().hp = 3;
  }

  // A table case's fresh start: no objects, state or save left from the
  // case before, an empty trace, the player at (100, 100) standing still
  // with `traces`.
  static GameObject& fresh_player(int traces, float vx, float vy) {
    reset_objects();
    reset_play_state();
    reset_contacts_state();
    save_data = SaveData{};
    headless_trace_clear();
    place_player(100.0f, 100.0f);
    GameObject& p = player_obj();
    p.traces = traces;
    p.state = 0;
    p.vx[0] = vx;
    p.vy[0] = vy;
    return p;
  }

  // An object spawned at (x, y); its slot.
  static int spawn(int category, int kind, float x, float y, int variant = 0) {
    spawn_object(category, 8, x, y, kind, variant, 0, 0, 0, 255, 1.0, 0, 1, 999);
    return objects.last_spawned_slot;
  }

  static int count(int category, int kind, int variant = -1) {
    int n = 0;
    for (int s = 0; s < object_count; s++) {
      const GameObject& o = obj(s);
      if (o.category == category && o.kind == kind && (variant < 0 || o.variant == variant)) n++;
    }
    return n;
  }

  static bool played_se(int n) {
    return trace_find("play_sound(" + std::to_string(100 + n) + ", 1, 1)") >= 0;
  }

  static SaveSlot& slot() { return save_data.slots[run.save_slot]; }
};

// Contact tests need the box overlap test of the movement code.
#define REQUIRE_OVERLAP(j) \
  ASSERT_EQ(objects_overlap(0, (j)), 1) << "the touching object must overlap the player"

// --- damage_player ----------------------------------------------------------

struct PlayerHit {
  const char* name;
  int push, amount, traces, window;
  int attacker;  // -1 none, 0 enemy body, 1 effect projectile
  int blockable;
  // expected
  int hp, state, rising_pickups, homing_pickups, damage_count, blocking_count, se, death;
  float vx, vy;
};

TEST_F(ContactsTest, PlayerHitsTable) {
  const PlayerHit rows[] = {
      {"no traces kills", 0, 1, 0, 0, -1, 0, 0, 21, 0, 0, 1, 0, -1, 1, -2.0f, -10.0f},
      {"traces are the armour", 0, 1, 5, 0, 0, 0, 2, 21, 5, 0, 1, 0, 10, 0, -2.0f, -10.0f},
      {"a fall costs 999", 0, 999, 5, 0, -1, 0, -996, 21, 5, 0, 1, 0, -1, 1, -2.0f, -10.0f},
      {"no attacker is never blocked", 0, 1, 5, 1, -1, 0, 2, 21, 5, 0, 1, 0, 10, 0, -2.0f, -10.0f},
      {"body not blockable", 0, 1, 5, 1, 0, 0, 2, 21, 5, 0, 1, 0, 10, 0, -2.0f, -10.0f},
      {"blocked body throws forward", 0, 1, 5, 1, 0, 1, 3, 0, 0, 0, 0, 0, 18, 0, 6.0f, -10.0f},
      {"blocked projectile", 0, 1, 5, 1, 1, 1, 3, 0, 0, 20, 0, 1, 18, 0, 0.0f, 0.0f},
      {"push hurts nothing", 1, 1, 5, 0, 1, 0, 3, 21, 0, 0, 0, 0, 10, 0, 6.0f, -10.0f},
      {"push in the window counts", 1, 1, 5, 1, 1, 0, 3, 21, 0, 20, 0, 1, 10, 0, 0.0f, 0.0f},
  };
  set_anim_row(category_effect, 10, 0, 8, 8, 5).blockable = 0;
  set_anim_row(category_effect, 10, 1, 8, 8, 5).blockable = 1;
  set_anim_row(category_enemy, 4, 0, 8, 8, 5).blockable = 0;
  set_anim_row(category_enemy, 4, 1, 8, 8, 5).blockable = 1;
  for (const PlayerHit& r : rows) {
    SCOPED_TRACE(r.name);
    GameObject& p = fresh_player(r.traces, 0.0f, 0.0f);
    player.blocking_window = r.window;
    int attacker = no_attacker;
    if (r.attacker == 0) attacker = spawn(category_enemy, 4, 0, 0, r.blockable);
    if (r.attacker == 1) attacker = spawn(category_effect, 10, 0, 0, r.blockable);
    int attacker_hp = attacker >= 0 ? obj(attacker).hp : 0;
    damage_player(r.push, r.amount, attacker);
    EXPECT_EQ(p.hp, r.hp);
    EXPECT_EQ(p.state, r.state);
    EXPECT_EQ(count(category_effect, 11, 1), r.rising_pickups);
    EXPECT_EQ(count(category_effect, 11, 0), r.homing_pickups);
    EXPECT_EQ(save_data.damage_count[0], r.damage_count);
    EXPECT_EQ(save_data.blocking_count[0], r.blocking_count);
    if (r.se >= 0) {
      EXPECT_TRUE(played_se(r.se));
    }
    EXPECT_EQ(play.death_flag, r.death);
    // A killing hit is an ordinary hit: the knock-back follows the death's stop.
    if (r.homing_pickups == 0) {
      EXPECT_FLOAT_EQ(p.vx[0], r.vx);
      EXPECT_FLOAT_EQ(p.vy[0], r.vy);
    }
    // A successful block destroys the projectile and shows the wave.
    bool block = r.homing_pickups == 20;
    if (attacker >= 0) {
      EXPECT_EQ(obj(attacker).hp, block ? attacker_hp - 999 : attacker_hp);
    }
    EXPECT_EQ(contacts.blocking_wave_timer, block ? 10 : 0);
    if (r.push == 0 && !(r.window && r.blockable && r.attacker >= 0)) {
      EXPECT_EQ(p.invincible, 1);
      EXPECT_EQ(p.invincible_timer, 180);
    }
  }
}

// Every music stops the moment the player dies, a boss falls or a treasure
// is found; a hit the player survives leaves the music playing.
TEST_F(ContactsTest, MusicStopsAtADeathABossFallAndATreasure) {
  set_anim_row(category_boss, 2, 0, 64, 64, 10);
  auto all_music_stopped = [] {
    for (int n = 0; n < 32; n++)
      if (trace_find("stop_sound(" + std::to_string(200 + n) + ")") < 0) return false;
    return true;
  };
  struct Row {
    const char* name;
    int traces, hp;
    bool stops, hurt_sound;
  } hits[] = {{"no traces", 0, 3, true, false},
              {"last hit point", 2, 1, true, false},
              {"survived", 2, 2, false, true}};
  for (const Row& r : hits) {
    SCOPED_TRACE(r.name);
    GameObject& p = fresh_player(r.traces, 0.0f, 0.0f);
    p.hp = r.hp;
    damage_player(0, 1, no_attacker);
    EXPECT_EQ(all_music_stopped(), r.stops);
    if (!r.stops) {
      EXPECT_EQ(trace_find("stop_sound("), -1);
    }
    EXPECT_EQ(played_se(10), r.hurt_sound);
  }

  fresh_player(0, 0.0f, 0.0f);
  run.area_index = 16;
  spawn_object(category_boss, 8, 0, 0, 2, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  int boss = objects.last_spawned_slot;
  damage_object(boss, 5, 1);
  EXPECT_EQ(trace_find("stop_sound("), -1) << "a boss still standing";
  damage_object(boss, 5, 1);
  EXPECT_EQ(play.boss_dead, 1);
  EXPECT_TRUE(all_music_stopped());

  fresh_player(0, 0.0f, 0.0f);
  run.area_index = 3;
  int treasure = spawn(category_item, 1, 110, 110);
  REQUIRE_OVERLAP(treasure);
  check_player_contacts();
  EXPECT_TRUE(all_music_stopped());
  // The jingle after the stop, not under the music.
  EXPECT_GT(trace_find("play_sound(115, 1, 1)"), trace_find("stop_sound(231)"));
}

TEST_F(ContactsTest, ShieldTakesTheHitUnlessSpent) {
  GameObject& p = player_obj();
  p.traces = 4;
  player.meter_levels[5] = 1;
  int shield = spawn(category_effect, 14, 0, 0);
  obj(shield).hp = 0;  // spent earlier this frame: absorbs nothing more
  int fresh = spawn(category_effect, 14, 0, 0);
  damage_player(0, 999, no_attacker);
  EXPECT_EQ(obj(fresh).hp, 0);
  EXPECT_EQ(p.hp, 3);
  EXPECT_EQ(p.traces, 4);
  EXPECT_EQ(player.meter_levels[5], 0);
  EXPECT_EQ(p.invincible, 1);
  EXPECT_EQ(p.invincible_timer, 180);
  EXPECT_EQ(play.death_flag, 0);
  EXPECT_EQ(trace_find("play_sound("), -1) << "a shield takes the hit silently";
  // Both shields spent: the next fall kills.
  damage_player(0, 999, no_attacker);
  EXPECT_EQ(play.death_flag, 1);
}

// After a hit or a throw the meter counts what is left: an ordinary hit
// empties it and shows the sign that no traces are held; a throw with none
// held shows the sign again.
TEST_F(ContactsTest, TheMeterFollowsTheHit) {
  // Segment 0 ends at 5 traces, segment 1 at 15.
  for (int seg = 0; seg < 2; seg++) {
    catalogue.slot_table[seg][0][0].equipped = 1;
    catalogue.slot_table[seg][0][0].cost = 5 + 5 * seg;
  }
  struct Row {
    const char* name;
    int push, traces, selection, signs;
  } rows[] = {{"ordinary hit", 0, 7, -1, 1}, {"throw with traces", 1, 7, 0, 0},
              {"throw with none", 1, 0, -1, 1}, {"block with none", 2, 0, -1, 1}};
  set_anim_row(category_effect, 10, 1, 8, 8, 5).blockable = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh_player(r.traces, 0.0f, 0.0f);
    player.meter_selection = 3;
    // Push 2 here: an ordinary hit on a blockable projectile, blocked.
    player.blocking_window = r.push == 2 ? 1 : 0;
    int by = r.push == 2 ? spawn(category_effect, 10, 0, 0, 1) : no_attacker;
    damage_player(r.push == 2 ? 0 : r.push, 1, by);
    EXPECT_EQ(player.meter_selection, r.selection);
    EXPECT_EQ(count(category_system, 2), r.signs);
  }
}

TEST_F(ContactsTest, BlocksDuringExtraOfCharacterOneAreNotCountedAndTheThirtiethWinsTheTrophy) {
  set_anim_row(category_effect, 10, 0, 8, 8, 5).blockable = 1;
  player.blocking_window = 1;
  save_data.blocking_count[0] = 28;
  slot().character = 1;
  play.extra_timer = 100;
  damage_player(0, 1, spawn(category_effect, 10, 0, 0));
  EXPECT_EQ(save_data.blocking_count[0], 28);
  play.extra_timer = 0;
  damage_player(0, 1, spawn(category_effect, 10, 0, 0));
  EXPECT_EQ(save_data.blocking_count[0], 29);
  EXPECT_EQ(save_data.trophies[3], 0);
  damage_player(0, 1, spawn(category_effect, 10, 0, 0));
  EXPECT_EQ(save_data.blocking_count[0], 30);
  EXPECT_EQ(save_data.trophies[3], 1);
}

// --- damage_object ----------------------------------------------------------

TEST_F(ContactsTest, SurvivingHitsPlayTheirSound) {
  struct Row {
    int kind, hp, amount, area, hp_after, se;  // se -1: silent
  } rows[] = {
      {3, 5, 1, 0, 4, 3},       {3, 600, 1, 0, 599, 9}, {106, 600, 1, 0, 599, -1},
      {103, 5, 1, 0, 4, -1},    {3, 999, 5, 9, 999, 9}, {3, 999, 5, 8, 994, 9},
      // The armour sound is for more than 500 hit points left.
      {3, 502, 1, 0, 501, 9},   {3, 501, 1, 0, 500, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind * 10000 + r.hp);
    headless_trace_clear();
    run.area_index = r.area;
    set_anim_row(category_enemy, r.kind, 0, 8, 8, r.hp);
    int s = spawn(category_enemy, r.kind, 0, 0);
    damage_object(s, r.amount, 1);
    EXPECT_EQ(obj(s).hp, r.hp_after);
    EXPECT_EQ(trace_find("play_sound("), r.se < 0 ? -1 : trace_find("play_sound(" + std::to_string(100 + r.se)));
    if (r.se >= 0) {
      EXPECT_EQ(trace_count("play_sound(" + std::to_string(100 + r.se) + ", 1, 1)"), 1);
    }
    obj(s).category = 0;
  }
}

TEST_F(ContactsTest, SwitchHitsTurnTheSwitchBlocksBothWays) {
  placements.block_count = 5;
  const int types[5] = {98, 99, 100, 101, 55};
  const int solid[5] = {0, 1, 0, 1, 1};
  for (int i = 0; i < 5; i++) {
    placements.block_table[i].type = types[i];
    placements.block_table[i].solid = solid[i];
    placements.block_table[i].anim_frame = 2;
    placements.block_table[i].anim_tick = 3;
  }
  set_anim_row(category_enemy, 65, 0, 8, 8, 100);
  int s = spawn(category_enemy, 65, 0, 0);
  damage_object(s, 1, 1);
  EXPECT_TRUE(played_se(17));
  EXPECT_EQ(obj(s).variant, 1);
  const int turned[5] = {99, 98, 101, 100, 55};
  const int turned_solid[5] = {1, 0, 1, 0, 1};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(placements.block_table[i].type, turned[i]);
    EXPECT_EQ(placements.block_table[i].solid, turned_solid[i]);
    EXPECT_EQ(placements.block_table[i].anim_frame, i == 4 ? 2 : 0);
    EXPECT_EQ(placements.block_table[i].anim_tick, i == 4 ? 3 : 0);
  }
  damage_object(s, 1, 1);
  EXPECT_EQ(obj(s).variant, 0);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(placements.block_table[i].type, types[i]);
    EXPECT_EQ(placements.block_table[i].solid, solid[i]);
  }
}

TEST_F(ContactsTest, KillsCountAboveMinusFiveHundred) {
  struct Row {
    int hp, amount, counted;
  } rows[] = {{1, 500, 1}, {1, 501, 0}, {4500, 4999, 1}, {4499, 4999, 0}, {5, 999, 0}, {3, 2, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hp * 10000 + r.amount);
    save_data.kill_count[0] = 0;
    set_anim_row(category_enemy, 3, 0, 8, 8, r.hp);
    int s = spawn(category_enemy, 3, 0, 0);
    obj(s).vx[0] = 3.0f;
    obj(s).vy[0] = -2.0f;
    damage_object(s, r.amount, 0);
    bool dead = r.hp - r.amount <= 0;
    EXPECT_EQ(save_data.kill_count[0], dead ? r.counted : 0);
    // A killed object stops where it was hit; a survivor keeps moving.
    EXPECT_FLOAT_EQ(obj(s).vx[0], dead ? 0.0f : 3.0f);
    EXPECT_FLOAT_EQ(obj(s).vy[0], dead ? 0.0f : -2.0f);
    obj(s).category = 0;
  }
}

TEST_F(ContactsTest, TheThousandFiveHundredthKillWinsTheTrophy) {
  save_data.kill_count[0] = 1499;
  int s = spawn(category_enemy, 3, 0, 0);
  damage_object(s, 10, 1);
  EXPECT_EQ(save_data.kill_count[0], 1500);
  EXPECT_EQ(save_data.trophies[7], 1);
}

TEST_F(ContactsTest, ASecondBlowOnADeadObjectDoesNothingMore) {
  set_anim_row(category_enemy, 108, 0, 8, 8, 2);
  int s = spawn(category_enemy, 108, 0, 0);
  obj(s).traces = 3;
  damage_object(s, 5, 1);
  damage_object(s, 5, 1);
  EXPECT_EQ(save_data.kill_count[0], 1);
  EXPECT_EQ(count(category_item, 2), 1);
  EXPECT_EQ(count(category_effect, 11), 3);
}

TEST_F(ContactsTest, DeathActions) {
  set_anim_row(category_enemy, 64, 0, 8, 8, 1);
  set_anim_row(category_enemy, 77, 0, 8, 8, 1);
  set_anim_row(category_enemy, 77, 1, 8, 8, 1);
  set_anim_row(category_enemy, 95, 0, 8, 8, 1);
  set_anim_row(category_enemy, 96, 0, 8, 8, 1);
  set_anim_row(category_enemy, 81, 0, 8, 8, 1);
  set_anim_row(category_enemy, 117, 0, 8, 8, 1);
  set_anim_row(category_enemy, 122, 0, 8, 8, 1);

  // Kind 64 leaves a key and its remains where it stood, facing its way,
  // with the kill's sound, and is not counted.
  int s = spawn(category_enemy, 64, 40, 50);
  obj(s).traces = 5;
  obj(s).dir = 1;
  damage_object(s, 1, 1);
  EXPECT_EQ(count(category_item, 2), 1);
  EXPECT_EQ(count(category_effect, 58), 1);
  for (int i = 0; i < object_count; i++)
    if ((obj(i).category == category_item && obj(i).kind == 2) ||
        (obj(i).category == category_effect && obj(i).kind == 58)) {
      EXPECT_FLOAT_EQ(obj(i).left[0], 40.0f);
      EXPECT_FLOAT_EQ(obj(i).top[0], 50.0f);
      if (obj(i).category == category_effect) {
        EXPECT_EQ(obj(i).dir, 1);
      }
    }
  EXPECT_TRUE(played_se(4));
  EXPECT_EQ(count(category_effect, 11), 0);
  EXPECT_EQ(save_data.kill_count[0], 0);

  // Kind 77 gets up again every time, even when removed. Each time three
  // pieces fly off its head: one at its centre on top, one 12 pixels right
  // and one 12 pixels left, both 6 lower.
  s = spawn(category_enemy, 77, 100, 50);  // centre x 104, top 50
  for (int amount : {1, 4999}) {
    SCOPED_TRACE(amount);
    for (int i = 8; i < object_count; i++)
      if (obj(i).category == category_effect && obj(i).kind == 70) obj(i).category = 0;
    obj(s).timer = 200;  // past the getting-up time: the count starts again
    damage_object(s, amount, 1);
    EXPECT_EQ(obj(s).hp, 1);
    EXPECT_EQ(obj(s).variant, 1);
    EXPECT_EQ(obj(s).timer, 0);
    EXPECT_FLOAT_EQ(obj(s).vy[0], -2.0f);
    const float piece_left[3] = {104.0f, 116.0f, 92.0f};
    const float piece_top[3] = {50.0f, 56.0f, 56.0f};
    for (int v = 0; v < 3; v++) {
      SCOPED_TRACE(v);
      ASSERT_EQ(count(category_effect, 70, v), 1);
      for (int i = 8; i < object_count; i++)
        if (obj(i).category == category_effect && obj(i).kind == 70 && obj(i).variant == v) {
          EXPECT_FLOAT_EQ(obj(i).left[0], piece_left[v]);
          EXPECT_FLOAT_EQ(obj(i).top[0], piece_top[v]);
        }
    }
  }
  EXPECT_EQ(save_data.kill_count[0], 0);
  // Removed (off the screen, by an area's end), it stays down like any
  // enemy, and its placement row may spawn it again.
  s = spawn(category_enemy, 77, 100, 50);
  obj(s).placement_index = 3;
  placements.enemy_placements[3].respawn = 1;
  placements.enemy_placements[3].spawn_state = 1;
  remove_object(s);
  EXPECT_LE(obj(s).hp, 0);
  EXPECT_EQ(obj(s).variant, 0);
  EXPECT_EQ(placements.enemy_placements[3].spawn_state, 0);

  // Kind 95 splits into four kind 96, which name no placement row: one of
  // each param 0 to 3, from 8 above its centre.
  s = spawn(category_enemy, 95, 0, 0);  // 8 x 8: centre (4, 4)
  damage_object(s, 1, 0);
  EXPECT_EQ(count(category_enemy, 96), 4);
  int params_seen = 0;
  for (int i = 0; i < object_count; i++)
    if (obj(i).category == category_enemy && obj(i).kind == 96) {
      EXPECT_EQ(obj(i).placement_index, 999);
      EXPECT_FLOAT_EQ(obj(i).left[0], 4.0f);
      EXPECT_FLOAT_EQ(obj(i).top[0], -4.0f);
      params_seen |= 1 << obj(i).param;
    }
  EXPECT_EQ(params_seen, 0xF);

  // Kind 75 breaks into five pieces (effect 67, params 0 to 4) from 12
  // pixels up and left of its centre, and counts as a kill.
  set_anim_row(category_enemy, 75, 0, 24, 24, 1);
  set_anim_row(category_effect, 67, 0, 8, 8, 1);
  int kills_before = save_data.kill_count[0];
  s = spawn(category_enemy, 75, 100, 200);  // centre (112, 212)
  damage_object(s, 1, 0);
  EXPECT_EQ(count(category_effect, 67), 5);
  params_seen = 0;
  for (int i = 0; i < object_count; i++)
    if (obj(i).category == category_effect && obj(i).kind == 67) {
      EXPECT_FLOAT_EQ(obj(i).left[0], 100.0f);
      EXPECT_FLOAT_EQ(obj(i).top[0], 200.0f);
      EXPECT_EQ(obj(i).variant, 0);
      params_seen |= 1 << obj(i).param;
    }
  EXPECT_EQ(params_seen, 0x1F);
  EXPECT_EQ(save_data.kill_count[0], kills_before + 1);

  // The keepers of keys (108, 113, 116, 119) drop one at their centre.
  for (int kind : {108, 113, 116, 119}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    set_anim_row(category_enemy, kind, 0, 8, 8, 1);
    for (int i = 0; i < object_count; i++)
      if (obj(i).category == category_item) obj(i).category = 0;
    s = spawn(category_enemy, kind, 300, 40);
    damage_object(s, 1, 0);
    ASSERT_EQ(count(category_item, 2), 1);
    for (int i = 0; i < object_count; i++)
      if (obj(i).category == category_item) {
        EXPECT_FLOAT_EQ(obj(i).left[0], 304.0f);
        EXPECT_FLOAT_EQ(obj(i).top[0], 44.0f);
      }
  }

  // Satellite and pipe bookkeeping, with indexes out of range ignored.
  play.satellite_alive[2] = 1;
  s = spawn(category_enemy, 81, 0, 0);
  obj(s).param = 2;
  damage_object(s, 1, 0);
  EXPECT_EQ(play.satellite_alive[2], 0);
  EXPECT_EQ(play.satellite_timer[2], 300);
  s = spawn(category_enemy, 81, 0, 0);
  obj(s).param = 7;
  damage_object(s, 1, 0);
  play.part117_count = 9;
  play.part117_alive[0] = 1;
  play.part117_alive[4] = 1;
  for (int aux : {0, 4, 40}) {
    s = spawn(category_enemy, 117, 0, 0);
    obj(s).aux = aux;
    damage_object(s, 1, 0);
  }
  EXPECT_EQ(play.part117_count, 6);
  EXPECT_EQ(play.part117_alive[0], 0);
  EXPECT_EQ(play.part117_alive[4], 0);

  // A grid part ends its owner, but never the player, nor a plain enemy that
  // took the owner's freed slot.
  set_anim_row(category_enemy, 125, 0, 8, 8, 50);
  set_anim_row(category_enemy, 122, 0, 8, 8, 1);
  set_anim_row(category_enemy, 123, 0, 8, 8, 1);
  int owner = spawn(category_enemy, 125, 0, 0);
  int stranger = spawn(category_enemy, 3, 0, 0);
  obj(stranger).hp = 50;
  int kills = save_data.kill_count[0];
  for (int part : {122, 123}) {
    for (int param : {owner, 0, stranger}) {
      s = spawn(category_enemy, part, 0, 0);
      obj(s).param = param;
      damage_object(s, 1, 0);
    }
  }
  EXPECT_EQ(obj(owner).hp, 0);
  EXPECT_EQ(player_obj().hp, 3);
  EXPECT_EQ(obj(stranger).hp, 50);
  EXPECT_EQ(save_data.kill_count[0], kills + 6);  // the parts themselves count as kills

  // The actions are those of enemies: an effect of kind 64 just dies.
  set_anim_row(category_effect, 64, 0, 8, 8, 1);
  int before = count(category_item, 2);
  s = spawn(category_effect, 64, 0, 0);
  damage_object(s, 1, 0);
  EXPECT_EQ(count(category_item, 2), before);
}

TEST_F(ContactsTest, PlacementRowsAndDrops) {
  EnemyPlacement* rows = placements.enemy_placements;
  rows[5] = EnemyPlacement{100, 0, 3, 1, 0, 1, 0, 1, 0};  // respawns
  rows[6] = EnemyPlacement{100, 0, 3, 1, 0, 1, 0, 0, 0};  // gone for this visit
  rows[999] = EnemyPlacement{100, 0, 3, 1, 0, 1, 0, 1, 0};
  slot().skill_levels[11] = 2;
  struct Row {
    int placement, traces, mode, state_after, drops, variant;
  } cases[] = {{5, 1, 1, 0, 1, 0}, {6, 4, 2, 2, 10, 1}, {999, 4, 1, -1, 10, 0}, {-1, 0, 1, -1, 0, 0},
               {6, 4, 0, 2, 0, 0},
               // The most traces a row holds fill every free record (slots 9 to
               // 511) and no more; the fewest drop nothing.
               {6, 2147483638, 1, 2, 503, 0}, {6, -2147483647 - 1, 1, 2, 0, 0}};
  for (const Row& c : cases) {
    SCOPED_TRACE(c.placement);
    rows[6].spawn_state = 1;
    reset_objects();
    place_player(100.0f, 100.0f);
    spawn_object(category_enemy, 8, 0, 0, 3, 0, 0, 0, 0, 255, 1.0, 0, c.traces, c.placement);
    int s = objects.last_spawned_slot;
    damage_object(s, 10, c.mode);
    if (c.state_after >= 0) {
      EXPECT_EQ(rows[c.placement].spawn_state, c.state_after);
    }
    EXPECT_EQ(count(category_effect, 11, c.variant), c.drops);
  }
  EXPECT_EQ(rows[999].spawn_state, 1);  // 999 names no row
}

TEST_F(ContactsTest, GroupBonusOnlyForTheLastLiveMember) {
  EnemyPlacement* rows = placements.enemy_placements;
  for (int i = 0; i < 3; i++) rows[i] = EnemyPlacement{100, 0, 3, 1, 0, 1, 7, 0, 0};
  rows[2].spawn_state = 0;  // not spawned yet: does not hold the bonus back
  slot().skill_levels[11] = 1;
  spawn_object(category_enemy, 8, 0, 0, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 0);
  damage_object(objects.last_spawned_slot, 10, 1);
  EXPECT_EQ(count(category_effect, 11), 1);
  spawn_object(category_enemy, 8, 40, 60, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 1);
  GameObject& last = obj(objects.last_spawned_slot);
  last.cx[1] = 500.0f;  // an older frame's centre: the bonus comes from this frame's
  last.cy[1] = 500.0f;
  damage_object(objects.last_spawned_slot, 10, 1);
  EXPECT_EQ(count(category_effect, 11), 1 + 1 + 20);
  int at_centre = 0;
  for (int s = 8; s < object_count; s++)
    if (obj(s).category == category_effect && obj(s).kind == 11 && obj(s).left[0] == last.cx[0] &&
        obj(s).top[0] == last.cy[0])
      at_centre++;
  EXPECT_EQ(at_centre, 1 + 20);
}

TEST_F(ContactsTest, ABossFallsWithItsMinions) {
  set_anim_row(category_boss, 2, 0, 64, 64, 10);
  set_anim_row(category_boss, 14, 0, 64, 64, 10);
  set_anim_row(category_boss, 14, 1, 64, 64, 10);
  // Only the final boss's first form leads on to a second form.
  struct Case {
    int area, kind, variant, boss_dead;
  } cases[] = {{16, 2, 0, 1}, {25, 14, 0, 2}, {25, 14, 1, 1}, {25, 2, 0, 1}};
  for (const Case& c : cases) {
    reset_objects();
    place_player(100.0f, 100.0f);
    run.area_index = c.area;
    spawn_object(category_boss, 8, 0, 0, c.kind, c.variant, 0, 0, 0, 255, 1.0, 0, 1, 999);
    int boss = objects.last_spawned_slot;
    int minion = spawn(category_enemy, 3, 0, 0);
    damage_object(boss, 20, 1);
    EXPECT_EQ(obj(minion).hp, 0);
    EXPECT_EQ(play.boss_dead, c.boss_dead) << c.area << " " << c.kind << " " << c.variant;
    EXPECT_EQ(count(category_effect, 11), 100);  // a boss holds 100 traces
  }
}

// --- check_player_contacts --------------------------------------------------

TEST_F(ContactsTest, TracePickupsFillTheMeterUpToItsCapacity) {
  int s = spawn(category_effect, 11, 110, 110);
  REQUIRE_OVERLAP(s);
  player.meter_capacity = 2;
  GameObject& p = player_obj();
  struct Row {
    int timer, traces, traces_after, balance_after, hp_after;
  } rows[] = {{5, 0, 0, 0, 1}, {6, 0, 1, 1, -9}, {6, 1, 2, 1, -9}, {6, 2, 2, 0, -9}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.timer * 10 + r.traces);
    obj(s).timer = r.timer;
    obj(s).hp = 1;
    player.meter_capacity = 2;  // the meter's own recomputation may change it
    p.traces = r.traces;
    slot().trace_balance = 0;
    headless_trace_clear();
    check_player_contacts();
    EXPECT_EQ(p.traces, r.traces_after);
    EXPECT_EQ(slot().trace_balance, r.balance_after);
    EXPECT_EQ(obj(s).hp, r.hp_after);
    EXPECT_EQ(played_se(2), r.timer > 5);  // every collected pickup sounds
  }
}

// A collected trace counts on the meter at once; a shield's hit recounts the
// capacity with EXTRA back at its first level.
TEST_F(ContactsTest, PickupsAndShieldHitsRecountTheMeter) {
  // Segment 0 ends at 1 trace, segment 1 at 11; EXTRA (segment 5) costs 10
  // at level 0 and 30 at level 1.
  for (int seg : {0, 1, 5}) catalogue.slot_table[seg][0][0].equipped = 1;
  catalogue.slot_table[0][0][0].cost = 1;
  catalogue.slot_table[1][0][0].cost = 10;
  catalogue.slot_table[5][0][0].cost = 10;
  catalogue.slot_table[5][0][1].cost = 30;
  player.meter_capacity = 5;
  int s = spawn(category_effect, 11, 110, 110);
  REQUIRE_OVERLAP(s);
  obj(s).timer = 6;
  check_player_contacts();
  ASSERT_EQ(player_obj().traces, 1);
  EXPECT_EQ(player.meter_selection, 0);

  player.meter_levels[5] = 1;
  player.meter_capacity = 41;
  spawn(category_effect, 14, 0, 0);
  damage_player(0, 1, no_attacker);
  EXPECT_EQ(player.meter_capacity, 21);
}

TEST_F(ContactsTest, KeysBoxesAndTreasures) {
  int key = spawn(category_item, 2, 110, 110);
  REQUIRE_OVERLAP(key);
  check_player_contacts();
  EXPECT_EQ(play.keys, 1);
  EXPECT_LE(obj(key).hp, 0);
  EXPECT_TRUE(played_se(16));
  obj(key).category = 0;

  headless_trace_clear();
  int box = spawn(category_item, 0, 110, 110);
  obj(box).param = 1;
  check_player_contacts();
  EXPECT_LE(obj(box).hp, 0);
  EXPECT_TRUE(played_se(16));
  EXPECT_EQ(play.keys, 1);
  obj(box).category = 0;
  int treasure = -1;
  for (int s = 8; s < object_count; s++)
    if (obj(s).category == category_item && obj(s).kind == 1) treasure = s;
  ASSERT_GE(treasure, 0);
  EXPECT_EQ(obj(treasure).param, 1);
  EXPECT_FLOAT_EQ(obj(treasure).left[0], 100.0f);
  EXPECT_FLOAT_EQ(obj(treasure).top[0], 68.0f);

  // The box's treasure falls onto the player in the next frames.
  obj(treasure).left[0] = 110;
  obj(treasure).right[0] = 126;
  obj(treasure).top[0] = 110;
  obj(treasure).bottom[0] = 126;
  run.area_index = 3;
  run.save_slot = 1;
  check_player_contacts();
  EXPECT_EQ(save_data.treasure_found[1][7], 1);
  EXPECT_EQ(play.world_frozen, 1);
  EXPECT_EQ(play.bgm_resume_timer, 240);
  EXPECT_TRUE(played_se(15));
  int chest = -1;
  for (int s = 8; s < object_count; s++)
    if (obj(s).category == category_system && obj(s).kind == 0) chest = s;
  ASSERT_GE(chest, 0);
  EXPECT_EQ(obj(chest).param, 1);
  EXPECT_FLOAT_EQ(obj(chest).left[0], player_obj().cx[0] - 20);
  EXPECT_FLOAT_EQ(obj(chest).top[0], player_obj().cy[0] - 15);
}

TEST_F(ContactsTest, ATreasureOutsideTheSixteenFlagsWritesNothing) {
  run.area_index = 8;
  run.save_slot = 1;
  SaveData before = save_data;
  int t = spawn(category_item, 1, 110, 110);
  REQUIRE_OVERLAP(t);
  obj(t).param = 1;
  check_player_contacts();
  EXPECT_EQ(memcmp(save_data.treasure_found, before.treasure_found, sizeof before.treasure_found),
            0);
  EXPECT_EQ(memcmp(save_data.damage_count, before.damage_count, sizeof before.damage_count), 0);
  EXPECT_EQ(play.world_frozen, 1);  // the chest still shows
}

// The sixteenth treasure of the slot wins the treasure trophy.
TEST_F(ContactsTest, TheLastTreasureWinsTheTrophy) {
  run.area_index = 3;
  for (int t = 0; t < 16; t++) save_data.treasure_found[0][t] = t == 7 ? 0 : 1;
  int t = spawn(category_item, 1, 110, 110);
  REQUIRE_OVERLAP(t);
  obj(t).param = 1;
  check_player_contacts();
  EXPECT_EQ(save_data.treasure_found[0][7], 1);
  EXPECT_EQ(save_data.trophies[6], 1);
}

TEST_F(ContactsTest, HarmfulTouchesHurtUnlessInvincible) {
  set_anim_row(category_enemy, 3, 0, 32, 32, 5).harmful = 1;
  int s = spawn(category_enemy, 3, 110, 110);
  REQUIRE_OVERLAP(s);
  player_obj().traces = 3;
  player_obj().invincible = 1;
  check_player_contacts();
  EXPECT_EQ(player_obj().traces, 3);
  player_obj().invincible = 0;
  check_player_contacts();
  EXPECT_EQ(player_obj().traces, 0);
  EXPECT_EQ(player_obj().hp, 2);
  // An object already killed this frame no longer hurts.
  player_obj().invincible = 0;
  player_obj().traces = 3;
  obj(s).hp = 0;
  check_player_contacts();
  EXPECT_EQ(player_obj().traces, 3);
}

TEST_F(ContactsTest, DoorsLeadOnWithWhatThePlayerCarries) {
  set_anim_row(category_effect, 12, 0, 32, 32, 1);
  struct Row {
    int area, param, target, talk, voice;  // voice: index of the re-fight voice, -1 none
  } rows[] = {{3, 0, 16, 1, -1},  {12, 9, 25, 1, -1}, {12, 2, 28, 0, 1},
              {26, 0, 26, 0, -1}, {26, 4, 30, 0, 3},  {26, 12, 26, 0, -1},
              {30, 0, 26, 0, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.area * 100 + r.param);
    reset_objects();
    reset_play_state();
    reset_contacts_state();
    run.carry_over = 0;
    place_player(100.0f, 100.0f);
    run.area_index = r.area;
    headless_trace_clear();
    int door = spawn(category_effect, 12, 110, 110);
    REQUIRE_OVERLAP(door);
    obj(door).param = r.param;
    player_obj().hp = 2;
    player_obj().traces = 7;
    int shield = spawn(category_effect, 14, 0, 0);
    // A meter whose first segment the carried traces reach.
    for (int seg = 0; seg < 2; seg++) {
      catalogue.slot_table[seg][0][0].equipped = 1;
      catalogue.slot_table[seg][0][0].cost = 5 + 5 * seg;
    }
    player.meter_selection = -1;
    check_player_contacts();
    EXPECT_EQ(run.area_index, r.target);
    // A boss room opens with its talk, a re-fight room without.
    EXPECT_EQ(play.talk_mode, r.talk);
    bool moved = r.param <= 9;
    EXPECT_EQ(run.carry_over, moved ? 1 : 0);
    EXPECT_EQ(player_obj().hp, 2);
    EXPECT_EQ(player_obj().traces, 7);
    EXPECT_EQ(contacts.shield_kept, moved ? 1 : 0);
    EXPECT_EQ(count(category_effect, 14, 0), 1);  // the carried shield is a plain one again
    (void)shield;
    if (moved) {
      // The meter counts the carried traces in the new area, and the shield
      // comes round the player.
      EXPECT_EQ(player.meter_selection, 0);
      for (int i = 8; i < object_count; i++)
        if (obj(i).category == category_effect && obj(i).kind == 14) {
          EXPECT_FLOAT_EQ(obj(i).left[0], player_obj().cx[0] - 16);
          EXPECT_FLOAT_EQ(obj(i).top[0], player_obj().cy[0] - 16);
        }
    }
    // The door's own voice loads before the new area sets up (which may load
    // the room's voices); no door builds a name from -1.
    if (r.voice >= 0) {
      // The extra area's doors lead on by their number like the hub's, with
      // the re-fight voice.
      EXPECT_GE(trace_find("load_sound(voice/0" + std::to_string(r.voice) + "/00/00.mp3)"), 0);
      EXPECT_EQ(trace_find("load_sound(voice/0" + std::to_string(r.voice) + "/00/00.mp3)"),
                trace_find("load_sound("));
    }
    EXPECT_EQ(trace_find("load_sound(voice/-1"), -1);
  }
}

// A re-fight door's voice takes voice slot 0 over: whatever the slot held
// (the title's options sample, the last door's voice) is freed first, so a
// run through every door keeps one voice loaded, never one per door.
TEST_F(ContactsTest, EachRefightDoorFreesTheVoiceBeforeIt) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::vector<uint8_t> mp3 = make_test_mp3(2205);
  std::string bytes(mp3.begin(), mp3.end());
  for (int v = 0; v < 8; v++) dir.write("voice/0" + std::to_string(v) + "/00/00.mp3", bytes);
  dir.write("voice/options.mp3", bytes);
  ASSERT_EQ(platform_init(), 0);
  set_anim_row(category_effect, 12, 0, 32, 32, 1);
  std::vector<int> loaded = {load_sound("voice/options.mp3")};
  sounds.voice_handles[0] = loaded[0];
  ASSERT_GT(loaded[0], 0);
  for (int param : {1, 2, 5, 8, 2}) {
    SCOPED_TRACE(param);
    fresh_player(0, 0.0f, 0.0f);
    run.area_index = 26;
    int door = spawn(category_effect, 12, 110, 110);
    REQUIRE_OVERLAP(door);
    obj(door).param = param;
    save_data.voice_volume = 60 + param;
    check_player_contacts();
    ASSERT_EQ(run.area_index, 26 + param);
    // The door's voice speaks once, at the saved voice volume.
    const std::string h = std::to_string(sounds.voice_handles[0]);
    EXPECT_GE(trace_find("set_sound_volume(" + std::to_string(60 + param) + ", " + h + ")"), 0);
    EXPECT_EQ(trace_count("play_sound(" + h + ", 1, 1)"), 1);
    ASSERT_GE(trace_find("load_sound(voice/0" + std::to_string(param - 1) + "/00/00.mp3)"), 0);
    loaded.push_back(sounds.voice_handles[0]);
    // A handle still loaded takes a volume; a freed one refuses it.
    int live = 0;
    for (int h : loaded) live += set_sound_volume(100, h) == 0 ? 1 : 0;
    EXPECT_EQ(live, 1);
    EXPECT_EQ(set_sound_volume(100, sounds.voice_handles[0]), 0);
  }
  platform_end();
}

TEST_F(ContactsTest, ChainTrianglesHurtThroughTheirEdgePoints) {
  // Edge from (0, 0) to (50, 0): points at x = 40, 30, 20, 10 and the corner 0.
  play.chain_triangle_x[20][0] = 50;
  play.chain_triangle_y[20][0] = 0;
  play.chain_triangle_x[20][1] = 0;
  play.chain_triangle_y[20][1] = 0;
  play.chain_triangle_x[20][2] = 50;
  play.chain_triangle_y[20][2] = 0;
  struct Row {
    float left, right;
    int hurt;
  } rows[] = {{25, 35, 1}, {30, 39, 0}, {41, 49, 0}, {-5, 5, 1}, {55, 65, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.left);
    place_player(r.left, -10);
    player_obj().right[0] = r.right;
    player_obj().bottom[0] = 10;
    player_obj().traces = 1;
    player.blocking_window = 1;
    check_player_contacts();
    EXPECT_EQ(player_obj().traces, r.hurt ? 0 : 1);
    EXPECT_EQ(player.blocking_window, r.hurt ? 0 : 1);
    player_obj().invincible = 0;
  }
  // An invincible player passes through the points.
  place_player(25, -10);
  player_obj().right[0] = 35;
  player_obj().bottom[0] = 10;
  player_obj().traces = 1;
  player_obj().invincible = 1;
  check_player_contacts();
  EXPECT_EQ(player_obj().traces, 1);
  // A slot without a triangle has no points, not a corner at the origin.
  play.chain_triangle_x[20][0] = 0;
  place_player(-5, -10);
  player_obj().right[0] = 5;
  player_obj().bottom[0] = 10;
  player_obj().traces = 1;
  player_obj().invincible = 0;
  check_player_contacts();
  EXPECT_EQ(player_obj().traces, 1);
  // No player yet: the start marker in slot 0 is left alone.
  place_player(25, -10);
  player_obj().category = category_effect;
  player_obj().traces = 5;
  check_player_contacts();
  EXPECT_EQ(player_obj().traces, 5);
}

TEST_F(ContactsTest, AKillingHitKnocksBackAwayFromTheFacing) {
  for (int dir : {0, 1}) {
    SCOPED_TRACE(dir);
    reset_play_state();
    place_player(100.0f, 100.0f);
    GameObject& p = player_obj();
    p.dir = dir;
    p.traces = 0;
    p.vx[0] = 5.0f;
    p.vy[0] = 3.0f;
    play.extra_timer = 50;
    damage_player(0, 1, no_attacker);
    EXPECT_EQ(play.death_flag, 1);
    EXPECT_EQ(play.extra_timer, 0) << "a death ends EXTRA";
    EXPECT_EQ(p.hp, 0);
    EXPECT_FLOAT_EQ(p.vx[0], dir == 0 ? 2.0f : -2.0f);
    EXPECT_FLOAT_EQ(p.vy[0], -10.0f);
  }
}

TEST_F(ContactsTest, TouchingCaptureFreezeDowndraftPushAndSwitch) {
  for (int k : {26, 27, 32, 35}) set_anim_row(category_effect, k, 0, 32, 32, 1);
  set_anim_row(category_effect, 60, 0, 8, 8, 1);
  set_anim_row(category_enemy, 67, 0, 32, 32, 5);
  struct Row {
    const char* name;
    int category, kind, captured, switch_timer, window;
    // expected
    int captured_after, captures, frozen, state, blocks, switch_timer_after;
    float vx, vy;
    bool switch_sound, hurt_sound;
  } rows[] = {
      {"capture", category_effect, 26, 0, 5, 0, 1, 1, 0, 0, 0, 5, 0.0f, 0.0f, false, false},
      {"already captured", category_effect, 26, 1, 5, 0, 1, 0, 0, 0, 0, 5, 3.0f, 1.5f, false,
       false},
      {"push throws forward", category_effect, 27, 0, 5, 0, 0, 0, 0, 21, 0, 5, 6.0f, -10.0f,
       false, true},
      {"push in the window is a block", category_effect, 27, 0, 5, 1, 0, 0, 0, 21, 1, 5, 3.0f,
       1.5f, false, true},
      {"freeze", category_effect, 32, 0, 5, 0, 0, 0, 2, 0, 0, 5, 3.0f, 1.5f, false, false},
      {"downdraft", category_effect, 35, 0, 5, 0, 0, 0, 0, 0, 0, 5, 3.0f, 5.5f, false, false},
      {"switch", category_enemy, 67, 0, 5, 0, 0, 0, 0, 0, 0, 0, 3.0f, 1.5f, true, false},
      {"switch held", category_enemy, 67, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3.0f, 1.5f, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GameObject& p = fresh_player(5, 3.0f, 1.5f);
    p.captured = r.captured;
    play.switch_timer = r.switch_timer;
    player.blocking_window = r.window;
    int j = spawn(r.category, r.kind, 110, 110);
    REQUIRE_OVERLAP(j);
    check_player_contacts();
    EXPECT_EQ(p.captured, r.captured_after);
    EXPECT_EQ(count(category_effect, 60), r.captures);
    if (r.captures == 1) {
      // Searched from slot 0: the first free reserved slot, at the player's centre.
      EXPECT_EQ(obj(1).kind, 60);
      EXPECT_EQ(obj(1).alpha, 128);
      EXPECT_FLOAT_EQ(obj(1).left[0], p.cx[0]);
      EXPECT_FLOAT_EQ(obj(1).top[0], p.cy[0]);
    }
    EXPECT_EQ(p.frozen, r.frozen);
    EXPECT_EQ(p.state, r.state);
    EXPECT_EQ(p.hp, 3);
    EXPECT_EQ(p.traces, 5) << "no touch here costs traces";
    EXPECT_EQ(save_data.blocking_count[0], r.blocks);
    EXPECT_EQ(count(category_effect, 11, 0), r.blocks * 20);
    EXPECT_EQ(obj(j).hp <= 0, r.blocks == 1);
    EXPECT_EQ(play.switch_timer, r.switch_timer_after);
    EXPECT_FLOAT_EQ(p.vx[0], r.vx);
    EXPECT_FLOAT_EQ(p.vy[0], r.vy);
    EXPECT_EQ(played_se(16), r.switch_sound);
    EXPECT_EQ(played_se(10), r.hurt_sound);
  }
}

}  // namespace
