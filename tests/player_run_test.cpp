// Both characters played through area 0 of the demo tree with the runner's
// pad scripts: running, jumping, hovering or dashing, shooting and meter
// installs, up to the boss gate.
#include <fstream>
#include <sstream>

#include "pad_script.h"
#include "reference_images.h"
#include "shell/area_map.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "stage/area_setup.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"

namespace {

// Plays area 0 frame by frame under a pad script and tallies what the player did, so the tests can
// check the counts against thresholds.
class PlayerRunTest : public DemoTreeTest {
 protected:
  // What the run showed, frame by frame.
  struct Seen {
    // Each tally is summed only over frames where slot 0 holds the player. A jump counts once
    // whenever the jump count rises; hover and dash frames add their flag each frame.
    int jumps = 0, hover_frames = 0, dash_frames = 0, shots = 0, max_scroll = 0;
    // The first frame on which the boss area was reached, or -1 if it never was.
    int gate_frame = -1;
  };

  Seen play_area0(int character, const char* script_name) {
    Seen seen;
    // The script file is read whole. If the parse fails, the error is reported but the run still
    // goes ahead.
    std::ifstream in(std::string(KORR_TEST_DATA) + "/stage/pad/" + script_name);
    std::stringstream text;
    text << in.rdbuf();
    PadScript script;
    std::string error;
    EXPECT_TRUE(parse_pad_script(text.str(), script, error)) << error;

    // As the runner's --scene 3 --area 0 starts it.
    save_data.slots[run.save_slot].character = character;
    load_sounds();
    enter_area_select();
    stop_all_bgm();
    clear_text_buffer();
    run.area_index = 0;
    start_area();

    // The effect kind of the basic shot: 0 for character 0, and 55 for any other character.
    const int basic_shot = character == 0 ? 0 : 55;
    int last_jump_count = 0;
    // Runs a fixed 2300 frames. Each frame feeds in the script's keyboard and pad bits before
    // game_frame advances the game.
    for (int frame = 0; frame < 2300; ++frame) {
      uint32_t keyboard, pad_bits;
      script.bits_at(frame, keyboard, pad_bits);
      headless_set_input(pad_bits, keyboard);
      game_frame();
      const GameObject& p = player_obj();
      // Frames where slot 0 is not the player skip every tally, including the gate check.
      if (p.category != category_player) continue;
      if (p.jump_count > last_jump_count) ++seen.jumps;
      last_jump_count = p.jump_count;
      seen.hover_frames += p.hovering;
      seen.dash_frames += p.dashing;
      // Each shot is counted once, on the frame its timer reads 1. The scan starts at slot 8.
      for (int s = 8; s < object_count; ++s)
        if (obj(s).category == category_effect && obj(s).kind == basic_shot && obj(s).timer == 1)
          ++seen.shots;
      if (run.boss_area_reached == 1 && seen.gate_frame < 0) seen.gate_frame = frame;
    }
    return seen;
  }
};

TEST_F(PlayerRunTest, CharacterZeroRunsJumpsHoversAndShootsToTheBossGate) {
  if (!ready()) GTEST_SKIP() << "no demo tree";
  Seen seen = play_area0(0, "area0_character0.pad");
  // On failure, the message prints the scroll, state, hp and death flag to show where the run
  // stopped.
  EXPECT_GE(seen.gate_frame, 0) << "the boss gate was never passed; scroll " << stage.scroll_x << " state " << player_obj().state << " hp " << player_obj().hp << " death " << play.death_flag;
  EXPECT_GT(seen.jumps, 10);
  EXPECT_GT(seen.shots, 100);
  EXPECT_GT(seen.hover_frames, 0);
  EXPECT_EQ(player.meter_levels[1], 1) << "the hover segment was installed";
  EXPECT_EQ(play.death_flag, 0);
  EXPECT_GT(player_obj().hp, 0);
  // The scroll must end within 600 pixels before the boss gate's x.
  EXPECT_GT(stage.scroll_x, area.boss_gate_x - 600.0f);
}

TEST_F(PlayerRunTest, CharacterOneRunsJumpsDashesAndShootsToTheBossGate) {
  if (!ready()) GTEST_SKIP() << "no demo tree";
  Seen seen = play_area0(1, "area0_character1.pad");
  EXPECT_GE(seen.gate_frame, 0) << "the boss gate was never passed; scroll " << stage.scroll_x << " state " << player_obj().state << " hp " << player_obj().hp << " death " << play.death_flag;
  EXPECT_GT(seen.jumps, 10);
  EXPECT_GT(seen.shots, 100);
  EXPECT_GT(seen.dash_frames, 0);
  EXPECT_EQ(player.meter_levels[1], 1) << "the dash segment was installed";
  EXPECT_EQ(play.death_flag, 0);
  EXPECT_GT(player_obj().hp, 0);
}

}  // namespace
