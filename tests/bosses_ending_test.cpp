// The end of the game, through the game's own frames on the demo tree: the
// final boss's last form placed in room 25 as the runner's --boss 14:1 places
// it, its time run out, the area-clear screen and the ending.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/area_map.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "stage/area_setup.h"
#include "stage/bosses/bosses.h"
#include "stage/play_state.h"
#include "test_support.h"

namespace {

constexpr uint32_t key_decide = 0x20;

class FinalBossEnding : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    root_ = std::string(KORR_BUILD_DIR) + "/demo";
    if (!std::filesystem::exists(root_ + "/img/chara/Boss/Boss14Anime.csv"))
      GTEST_SKIP() << "no demo tree";
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(root_.c_str()), 0);
    moved_ = true;
    headless_set_answer(1);
    ASSERT_EQ(game_startup(), 0);
    load_sounds();
    // Room 25 as the runner starts it: as a pick on the map would.
    enter_area_select();
    stop_all_bgm();
    clear_text_buffer();
    run.area_index = 25;
    start_area();
  }
  void TearDown() override {
    headless_set_input(0, 0);
    if (moved_) {
      EXPECT_EQ(chdir(cwd_), 0);
    }
    GameTest::TearDown();
  }
  // One frame; the player stays out of harm's way so that only the boss's
  // clock decides.
  void frame(uint32_t bits = 0) {
    GameObject& p = player_obj();
    if (p.category == category_player) {
      p.invincible = 1;
      p.invincible_timer = 200;
    }
    headless_set_input(bits, 0);
    ASSERT_TRUE(game_frame());
  }

  std::string root_;
  char cwd_[4096] = {};
  bool moved_ = false;
};

TEST_F(FinalBossEnding, SurvivingTheLastFormLeadsToTheAreaClearAndTheEnding) {
  ASSERT_EQ(loop.scene, scene_stage);
  ASSERT_EQ(obj(8).kind, 14);
  replace_room_boss(14, 1);
  GameObject& b = obj(8);
  ASSERT_EQ(b.variant, 1);
  EXPECT_EQ(b.alpha, 0);
  // Two seconds to survive instead of the demo's 96: the form ends at t 479.
  b.hp = 2;
  const int kills = save_data.kill_count[run.save_slot];
  int frames = 0;
  while (play.boss_dead == 0 && frames < 600) {
    frame();
    frames++;
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(play.boss_dead, 1);
  EXPECT_EQ(b.timer, 479);
  EXPECT_EQ(save_data.kill_count[run.save_slot], kills + 1);
  int pickups = 0;
  for (int s = 8; s < object_count; s++)
    pickups += obj(s).category == category_effect && obj(s).kind == 11;
  EXPECT_EQ(pickups, 100);
  frame();
  EXPECT_EQ(b.category, category_free);  // freed once, counted once
  EXPECT_EQ(save_data.kill_count[run.save_slot], kills + 1);
  for (int i = 0; i < 200 && loop.scene == scene_stage; i++) frame();
  ASSERT_EQ(loop.scene, scene_area_clear);
  for (int i = 0; i < 600 && loop.scene == scene_area_clear; i++) {
    frame(i % 2 == 0 ? key_decide : 0);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(loop.scene, scene_ending);
}

// The whole last form of the demo: its rings of spinning shots fly off the
// screen and end there, so the table has room for the hundred pickups when
// the form ends. A shot of the demo flies at 4 pixels a frame from about the
// form's centre (640, 344); the farthest point of the removal lines, their
// corner (1792, 1020), lies some 1336 pixels from there: past them within
// 334 frames, 340 with the shot's own half box.
TEST_F(FinalBossEnding, TheRingsLeaveTheScreenAndTheLastFormsPickupsAppear) {
  replace_room_boss(14, 1);
  GameObject& b = obj(8);
  const int hp = b.hp;
  ASSERT_GT(hp, 40);  // long enough to reach phase 4 or later
  struct Track {
    bool live;
    float cx, cy;
    int timer;
  };
  std::vector<Track> tracks(object_count, Track{false, 0, 0, 0});
  int most_shots = 0, ended = 0, ended_on_screen = 0, oldest = 0;
  int frames = 0;
  while (play.boss_dead == 0 && frames < 400 + 60 * hp) {
    frame();
    frames++;
    if (HasFatalFailure()) return;
    int shots = 0;
    for (int s = 8; s < object_count; s++) {
      const GameObject& o = obj(s);
      const bool live = o.category == category_effect && o.kind == 108 && o.hp > 0;
      Track& tr = tracks[s];
      // A shot gone, or its record taken by a new one: where it was last.
      if (tr.live && (!live || o.timer <= tr.timer)) {
        ended++;
        if (tr.cx >= 0 && tr.cx <= 1280 && tr.cy >= 0 && tr.cy <= 720) ended_on_screen++;
      }
      tr = {live, o.cx[0], o.cy[0], o.timer};
      if (!live) continue;
      shots++;
      oldest = std::max(oldest, o.timer);
    }
    if (shots > most_shots) most_shots = shots;
  }
  ASSERT_EQ(play.boss_dead, 1);
  EXPECT_EQ(b.timer, 419 + 60 * (hp - 1));
  EXPECT_LT(most_shots, 200);
  EXPECT_GT(ended, 1000) << "the rings' shots end";
  EXPECT_EQ(ended_on_screen, 0) << "a shot vanished on the screen";
  EXPECT_LE(oldest, 340) << "a shot stayed";
  int pickups = 0;
  for (int s = 8; s < object_count; s++)
    pickups += obj(s).category == category_effect && obj(s).kind == 11;
  EXPECT_EQ(pickups, 100);
}

}  // namespace
