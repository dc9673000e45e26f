// The screens after play: area clear, game over, and the ending with its
// staff roll. Timelines and transitions run through game_frame with the hold
// counters a frame reads; drawing is checked through the call trace.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "shell/anim_tables.h"
#include "shell/area_map.h"
#include "shell/image_catalogue.h"
#include "shell/pad_input.h"
#include "platform/draw.h"
#include "shell/results.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "shell/title.h"
#include "shell/trophies.h"
#include "run_reset_support.h"
#include "test_support.h"

namespace {

// Fake handles, one range per table, so the trace names the picture. Sound
// effect n is 100 + n, music n is 200 + n.
constexpr int talk = 300, ending_img = 400, ending_text = 440, face = 540, decide = 580,
              menu = 600, stage_end = 720, title_img = 800, advice_panel = 999;
// Animation row 3 gives each boss kind k handle 910 + k. The two player images are 950 and 951,
// and the two overlays are 960 and 961.
constexpr int boss_base = 910, player_base = 950, overlay_base = 960;

// Gives every image table its own fake handle range and turns on the call trace. The static
// helpers read that trace back as draw calls, blend states and sound events.
class ResultsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // A 1280×720 screen matches the stretched background call draw_image_stretched(0, 0, 1280,
    // 720, ...) that the tests expect.
    loop.screen_w = 1280;
    loop.screen_h = 720;
    init_colours();
    fake_sound_handles(100, 200);
    ImageCatalogue& c = images;
    for (int i = 0; i < 32; i++) {
      c.talk_portraits[i] = talk + i;
      c.ending_images[i] = ending_img + i;
      c.ending_text_images[0][i] = ending_text + i;
      // Text line n of character 1 is ending_text + 20 + n, which is what the epilogue tests build
      // as ending_text + 20 * character + line.
      c.ending_text_images[1][i] = ending_text + 20 + i;
      c.area_decide_images[i] = decide + i;
      c.stage_end_images[i] = stage_end + i;
      c.title_images[i] = title_img + i;
    }
    for (int i = 0; i < 16; i++) c.area_face_images[i] = face + i;
    for (int i = 0; i < 64; i++) c.slot_menu_images[i] = menu + i;
    c.advice_panel_image = advice_panel;
    for (int k = 0; k < 16; k++) anim.animation_table[3][k][0][0].image = boss_base + k;
    anim.animation_table[1][0][0][0].image = player_base;
    anim.animation_table[1][1][0][0].image = player_base + 1;
    anim.animation_table[6][3][0][0].image = overlay_base;
    anim.animation_table[6][3][1][0].image = overlay_base + 1;
    for (int g = 0; g < 41; g++)
      for (int n = 0; n < advice_lines; n++) snprintf(texts.advice_text[g][n], 128, "A%d.%d", g, n);
    for (int e = 0; e < 8; e++)
      for (int p = 0; p < 2; p++)
        for (int n = 0; n < 8; n++) snprintf(texts.slot_menu_text[e][p][n], 64, "R%d.%d", e, p * 8 + n);
    headless_trace_enable(true);
  }

  // One frame of the main loop; `action` (0..3) reads as just pressed.
  void frame(int action = -1) {
    // All holds are cleared every frame, so a press lasts one frame and a value of 1 reads as just
    // pressed.
    for (int& h : pad.action_hold) h = 0;
    if (action >= 0) pad.action_hold[action] = 1;
    // The trace is cleared before the frame, so every helper below sees only this frame's calls.
    headless_trace_clear();
    ASSERT_TRUE(game_frame());
  }
  // Frames without a press until the scene's counter reads `f` after one.
  void run_until(int& counter, int f) {
    while (counter < f - 1) frame();
  }

  // The game is taken to have saved when the save file exists.
  bool save_written() { return std::ifstream(save_file_path()).good(); }
  SaveData saved() {
    SaveData d;
    // The buffer starts zeroed, so a short or missing file decodes from zero bytes.
    uint8_t bytes[save_file_size] = {};
    std::ifstream in(save_file_path(), std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes), save_file_size);
    save_data_from_bytes(bytes, d);
    return d;
  }

  // Trace entries of the last frame without the blend state.
  static std::vector<std::string> calls() {
    std::vector<std::string> out;
    // Text from " [blend" onward is cut off so calls can be matched exactly; an entry without it
    // is kept whole, because find gives npos.
    for (const auto& t : headless_trace()) out.push_back(t.substr(0, t.find(" [blend")));
    return out;
  }
  static bool has(const std::string& call) {
    for (const auto& s : calls())
      if (s == call) return true;
    return false;
  }
  static int count(const std::string& prefix) {
    int n = 0;
    // rfind(prefix, 0) == 0 is a starts-with test, so a prefix such as "load_image(" counts every
    // call of that kind.
    for (const auto& s : calls()) n += s.rfind(prefix, 0) == 0;
    return n;
  }
  // The blend state ("mode param") in force for a traced call, or "" when
  // the call is not in the trace.
  static std::string blend_of(const std::string& call) {
    for (const auto& t : headless_trace()) {
      // Only an entry that starts with the call followed by " [blend " matches; the first such
      // entry wins.
      if (t.rfind(call + " [blend ", 0) != 0) continue;
      int mode = 0, param = 0;
      // For example, "draw_image(255, 410, 300, 1) [blend 1 184]" gives "1 184".
      sscanf(t.c_str() + call.size(), " [blend %d %d", &mode, &param);
      return std::to_string(mode) + " " + std::to_string(param);
    }
    return "";
  }
  // A text line in white, whatever the font's handle.
  static std::string text_at(int x, int y, const std::string& text) {
    // The string ends before the font handle, so it never equals a whole trace entry; it is used
    // with count(), which matches by prefix.
    return "draw_text_with_font(" + std::to_string(x) + ", " + std::to_string(y) + ", " + text +
           ", 0xFFFFFF, ";
  }
  static std::string img(int x, int y, int handle, int trans = 1) {
    return "draw_image(" + std::to_string(x) + ", " + std::to_string(y) + ", " +
           std::to_string(handle) + ", " + std::to_string(trans) + ")";
  }
  // Sounds of the last frame: "se N", "bgm N", "bgm N loop", "stop all",
  // "stop N".
  static std::string sound_events() {
    std::string out;
    int in_stop_all = 0;
    for (const std::string& line : headless_trace()) {
      int handle = 0, mode = 0, top = 0;
      char text[32] = "";
      // Handles 200 and up are music, lower ones sound effects, and mode 3 marks looping. For
      // example, play_sound(225, 3, 1) becomes "bgm 25 loop".
      if (sscanf(line.c_str(), "play_sound(%d, %d, %d)", &handle, &mode, &top) == 3) {
        if (handle >= 200)
          snprintf(text, sizeof text, "bgm %d%s", handle - 200, mode == 3 ? " loop" : "");
        else
          snprintf(text, sizeof text, "se %d", handle - 100);
      } else if (line == "stop_sound(200)") {
        snprintf(text, sizeof text, "stop all");
        in_stop_all = 31;  // the stops of music 1 to 31 follow
      } else if (in_stop_all > 0) {
        in_stop_all -= 1;
      } else if (sscanf(line.c_str(), "stop_sound(%d)", &handle) == 1) {
        snprintf(text, sizeof text, "stop %d", handle - 200);
      }
      if (!text[0]) continue;
      if (!out.empty()) out += ", ";
      out += text;
    }
    return out;
  }

  // Only the scene and area are set; the scene's frame counter keeps its value, so a test resets
  // it when re-entering.
  void enter(int scene, int area) {
    loop.scene = scene;
    run.area_index = area;
  }
};

// Area clear -----------------------------------------------------------------

TEST_F(ResultsTest, AreaClearBannerOpensThenPanelFadesInWithBlinkingPrompt) {
  // Room 16 is cleared-area index 3 (room minus 13). The banner widens through frame 157; from 158
  // the portrait fades in by 8 a frame (184 at 158, 184 + 8*8 = 248 at 166) and is opaque from
  // 167. The prompt shows from 200 and is gone at 250.
  enter(scene_area_clear, 16);
  struct Step {
    int f;
    std::string banner;  // the banner call
    std::string panel_blend;  // blend of the portrait, "" when not drawn
    bool prompt;
  } steps[] = {
      {1, "draw_image_part(638, 100, 313, 0, 4, 80, 722, 1)", "", false},
      {157, "draw_image_part(326, 100, 1, 0, 628, 80, 722, 1)", "", false},
      {158, img(325, 100, stage_end + 2), "1 184", false},
      {166, img(325, 100, stage_end + 2), "1 248", false},
      {167, img(325, 100, stage_end + 2), "0 0", false},
      {200, img(325, 100, stage_end + 2), "0 0", true},
      {249, img(325, 100, stage_end + 2), "0 0", true},
      {250, img(325, 100, stage_end + 2), "0 0", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.f);
    // run_until stops one frame short, so the frame() that follows is frame f itself.
    run_until(loop.area_clear_frames, s.f);
    frame();
    ASSERT_EQ(loop.area_clear_frames, s.f);
    // Handle 720 is stage_end + 0, stretched over the whole screen on every step.
    EXPECT_TRUE(has("draw_image_stretched(0, 0, 1280, 720, 720, 0)"));
    EXPECT_TRUE(has(s.banner));
    EXPECT_EQ(blend_of(img(255, 410, talk)), s.panel_blend);
    EXPECT_EQ(has(img(18, 681, stage_end + 17)), s.prompt);
  }
}

// run_until leaves the counter at 156. The first press lands on frame 157 and is ignored; the
// second lands on 158, leaves the screen and zeroes the counter.
TEST_F(ResultsTest, AreaClearAcceptsAPressFromFrame158) {
  for (int action = 0; action < 4; action++) {
    SCOPED_TRACE(action);
    // SetUp is called again so each action starts from fresh fixture state.
    SetUp();
    enter(scene_area_clear, 16);
    run_until(loop.area_clear_frames, 157);
    frame(action);
    EXPECT_EQ(loop.scene, scene_area_clear);
    EXPECT_EQ(loop.area_clear_frames, 157);
    frame(action);
    EXPECT_EQ(loop.scene, scene_area_select);
    EXPECT_EQ(loop.area_clear_frames, 0);
  }
  // Other actions do nothing.
  SetUp();
  enter(scene_area_clear, 16);
  run_until(loop.area_clear_frames, 170);
  // The press here is on action 4, outside the four actions that move on.
  frame(4);
  EXPECT_EQ(loop.scene, scene_area_clear);
}

TEST_F(ResultsTest, FirstClearShowsTheRewardARepeatedClearTheAdvice) {
  enter(scene_area_clear, 16);
  run_until(loop.area_clear_frames, 200);
  frame();
  EXPECT_TRUE(has(img(296, 290, menu + 13)));
  EXPECT_TRUE(has(img(410, 303, menu + 36)));
  EXPECT_TRUE(has(img(286, 435, menu + 21)));
  EXPECT_TRUE(count(text_at(286, 495, "R3.0")) == 1);
  EXPECT_TRUE(count(text_at(286, 735, "R3.8")) == 1);
  EXPECT_TRUE(count(text_at(286, 945, "R3.15")) == 1);
  EXPECT_FALSE(has(img(286, 440, advice_panel)));

  // With the area already cleared, the advice panel replaces the reward, and its lines are 32
  // pixels apart: 500 + 15*32 = 980.
  SetUp();
  save_data.area_cleared[0][3] = 1;
  enter(scene_area_clear, 16);
  run_until(loop.area_clear_frames, 200);
  frame();
  EXPECT_FALSE(has(img(296, 290, menu + 13)));
  EXPECT_TRUE(has(img(286, 440, advice_panel)));
  EXPECT_TRUE(count(text_at(286, 500, "A39.0")) == 1);
  EXPECT_TRUE(count(text_at(286, 980, "A39.15")) == 1);
}

// Each case marks its own room as cleared (index room − 13) so the advice shows instead of the
// reward. The group is then read from both the results state and the first drawn line.
TEST_F(ResultsTest, AreaClearAdviceGroupByRoom) {
  struct Case {
    int room, group;
  } cases[] = {{13, 39}, {20, 39}, {21, 35}, {24, 38}, {25, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    SetUp();
    save_data.area_cleared[0][c.room - 13] = 1;
    enter(scene_area_clear, c.room);
    run_until(loop.area_clear_frames, 200);
    frame();
    EXPECT_EQ(results.area_clear_advice_group, c.group);
    char first_line[16];
    snprintf(first_line, sizeof first_line, "A%d.0", c.group);
    EXPECT_EQ(count(text_at(286, 500, first_line)), 1);
  }
}

// The press is made on frame 159, after the 158 reached here. It marks index 3 cleared, saves,
// sends the map back to page 0 and plays effect 2, then stops all music before looping track 25.
TEST_F(ResultsTest, LeavingAnAreaClearMarksTheAreaSavesAndPlaysTheMapMusic) {
  area_map.map_page = 2;
  enter(scene_area_clear, 16);
  run_until(loop.area_clear_frames, 158);
  EXPECT_FALSE(save_written());
  leave_run_unreset();
  frame(1);
  expect_run_reset(0, 3);
  EXPECT_EQ(loop.scene, scene_area_select);
  EXPECT_EQ(run.area_index, 3);
  EXPECT_EQ(run.checkpoint, 0);
  EXPECT_EQ(area_map.map_page, 0);
  EXPECT_EQ(save_data.area_cleared[0][3], 1);
  EXPECT_EQ(sound_events(), "se 2, stop all, bgm 25 loop");
  ASSERT_TRUE(save_written());
  EXPECT_EQ(saved().area_cleared[0][3], 1);
}

// Slot 2 has indices 0 to 6 cleared, and room 20 is index 7, so this clear completes eight. Track
// 20 then loops in place of 25.
TEST_F(ResultsTest, ClearingTheEighthEarlyAreaStartsMusic20) {
  run.save_slot = 2;
  for (int a = 0; a < 7; a++) save_data.area_cleared[2][a] = 1;
  enter(scene_area_clear, 20);
  run_until(loop.area_clear_frames, 158);
  frame(0);
  EXPECT_EQ(sound_events(), "se 2, stop all, bgm 20 loop");
  EXPECT_EQ(saved().area_cleared[2][7], 1);
  // The run reset saw all early areas cleared.
  EXPECT_EQ(run.unlock_tier, 1);
}

// Room 25 maps to area 12. The ending starts with effect 2 and a looping track 23; no stop-all is
// sent and nothing is saved.
TEST_F(ResultsTest, ClearingTheFinalRoomGoesToTheEndingWithoutSaving) {
  enter(scene_area_clear, 25);
  run_until(loop.area_clear_frames, 158);
  frame(2);
  EXPECT_EQ(loop.scene, scene_ending);
  EXPECT_EQ(loop.area_clear_frames, 0);
  EXPECT_EQ(run.area_index, 12);
  EXPECT_EQ(save_data.area_cleared[0][12], 1);
  EXPECT_EQ(sound_events(), "se 2, bgm 23 loop");
  EXPECT_FALSE(save_written());
  // The first ending frame counts 1 and opens in the epilogue phase.
  frame();
  EXPECT_EQ(loop.ending_frames, 1);
  EXPECT_EQ(results.ending_phase, ending_epilogue);
}

// Game over ------------------------------------------------------------------

TEST_F(ResultsTest, GameOverPressesByFrame) {
  struct Case {
    int f;            // frame of the press
    int after;        // counter after it
    int scene;        // scene after it
    std::string sounds;
  } cases[] = {
      {1, 133, scene_game_over, "bgm 18, se 2"},
      {50, 133, scene_game_over, "se 2"},
      {133, 133, scene_game_over, "se 2"},
      {134, 134, scene_game_over, ""},
      {135, 0, scene_area_select, "se 2, stop all, bgm 25 loop"},
      {400, 0, scene_area_select, "se 2, stop all, bgm 25 loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    SetUp();
    enter(scene_game_over, 20);
    run_until(loop.game_over_frames, c.f);
    frame(3);
    EXPECT_EQ(loop.game_over_frames, c.after);
    EXPECT_EQ(loop.scene, c.scene);
    EXPECT_EQ(sound_events(), c.sounds);
    // The game saves only when a press leaves the screen.
    EXPECT_EQ(save_written(), c.scene == scene_area_select);
  }
}

// Areas 13 and up go back 13 (20 → 7, 30 → 17); lower areas stay as they are.
TEST_F(ResultsTest, LeavingAGameOverGoesToTheAreaOfTheRoom) {
  struct Case {
    int area, after;
  } cases[] = {{5, 5}, {12, 12}, {20, 7}, {25, 12}, {30, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    SetUp();
    area_map.map_page = 3;
    enter(scene_game_over, c.area);
    run_until(loop.game_over_frames, 135);
    // Lost past a checkpoint with the meter carried over: the next area
    // starts from its beginning, with nothing carried.
    leave_run_unreset();
    frame(0);
    expect_run_reset(0, 3);
    EXPECT_EQ(run.area_index, c.after);
    EXPECT_EQ(area_map.map_page, 0);
    EXPECT_EQ(loop.scene, scene_area_select);
  }
}

// The banner widens through frame 134. The portrait then fades in from 0 at 135 by 8 a frame,
// reaching 0 + 31*8 = 248 at 166, and is opaque from 167.
TEST_F(ResultsTest, GameOverBannerThenPanel) {
  enter(scene_game_over, 3);
  struct Step {
    int f;
    std::string banner;
    std::string panel_blend;
  } steps[] = {
      {1, "draw_image_part(638, 100, 267, 0, 4, 83, 723, 1)", ""},
      {134, "draw_image_part(372, 100, 1, 0, 536, 83, 723, 1)", ""},
      {135, img(371, 100, stage_end + 3), "1 0"},
      {166, img(371, 100, stage_end + 3), "1 248"},
      {167, img(371, 100, stage_end + 3), "0 0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.f);
    run_until(loop.game_over_frames, s.f);
    frame();
    // Handle 721 is stage_end + 1, the game-over background.
    EXPECT_TRUE(has("draw_image_stretched(0, 0, 1280, 720, 721, 0)"));
    EXPECT_TRUE(has(s.banner));
    EXPECT_EQ(blend_of(img(255, 360, talk)), s.panel_blend);
    if (!s.panel_blend.empty()) {
      EXPECT_TRUE(has(img(286, 386, advice_panel)));
      // Advice lines are 32 pixels apart here too: 441 + 15*32 = 921.
      EXPECT_TRUE(count(text_at(286, 441, "A0.0")) == 1);
      EXPECT_TRUE(count(text_at(286, 921, "A0.15")) == 1);
    }
  }
}

// The group is chosen on the first frame. Zeroing the counter makes the next case start a new game
// over without running the rest of this one.
TEST_F(ResultsTest, GameOverAdviceGroupByArea) {
  struct Case {
    int area, group;
  } cases[] = {{12, 34}, {13, 20}, {24, 31}, {25, 33}, {26, 32}, {34, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    enter(scene_game_over, c.area);
    frame();
    EXPECT_EQ(results.game_over_advice_group, c.group);
    loop.game_over_frames = 0;
  }
  // The rotations only turn for their own areas.
  EXPECT_EQ(results.advice_cycle_early, 0);
  EXPECT_EQ(results.advice_cycle_late, 0);
}

// Each early game over gives the next group, 0 to 9 and then wrapping, so step i shows group i %
// 10. The area-9 game over slipped in at step 4 takes group 10 from the other rotation without
// moving this one, and area 11 at the end gets 11.
TEST_F(ResultsTest, SuccessiveGameOversRotateTheAdvice) {
  // Areas 0 to 7 share one rotation, 8 to 11 another, over any areas.
  const int early_areas[] = {0, 7, 3, 3, 1, 2, 4, 5, 6, 0, 7};
  for (int i = 0; i < 11; i++) {
    SCOPED_TRACE(i);
    enter(scene_game_over, early_areas[i]);
    if (i == 4) {
      enter(scene_game_over, 9);
      frame();
      EXPECT_EQ(results.game_over_advice_group, 10);
      loop.game_over_frames = 0;
      enter(scene_game_over, early_areas[i]);
    }
    // Each game over runs to frame 135, and the press on frame 0 leaves it, turning the rotation
    // once.
    run_until(loop.game_over_frames, 135);
    frame(0);
    ASSERT_EQ(loop.scene, scene_area_select);
    EXPECT_EQ(results.game_over_advice_group, i % 10);
  }
  enter(scene_game_over, 11);
  frame();
  EXPECT_EQ(results.game_over_advice_group, 11);
}

// The press on frame 1 jumps to 133. Two plain frames then reach 135, where the panel draws.
TEST_F(ResultsTest, AnEarlyPressStillChoosesThisGameOversAdvice) {
  // A press read on the first frame skips the banner; the group is chosen
  // all the same and the rotation turns once.
  enter(scene_game_over, 2);
  frame(0);
  EXPECT_EQ(loop.game_over_frames, 133);
  EXPECT_EQ(results.game_over_advice_group, 0);
  EXPECT_EQ(results.advice_cycle_early, 1);
  frame();
  frame();  // 135: the panel shows this game over's group
  EXPECT_TRUE(count(text_at(286, 441, "A0.0")) == 1);
  frame(1);
  ASSERT_EQ(loop.scene, scene_area_select);

  enter(scene_game_over, 6);
  frame(2);
  EXPECT_EQ(results.game_over_advice_group, 1);
  EXPECT_EQ(results.advice_cycle_early, 2);
  frame();
  frame();
  EXPECT_TRUE(count(text_at(286, 441, "A1.0")) == 1);
}

// With the panel handle set to 0, the first game-over frame loads the panel image and creates the
// font; the next frame does neither. The area-clear frame creates the font once more but loads no
// image.
TEST_F(ResultsTest, FontsAndTheAdvicePanelAreMadeOnceAndShared) {
  images.advice_panel_image = 0;
  enter(scene_game_over, 3);
  frame();
  EXPECT_EQ(count("create_font_handle(HGS明朝B, 26, 1, 3)"), 1);
  EXPECT_EQ(count("load_image(img/etc/Advice.png)"), 1);
  frame();
  EXPECT_EQ(count("create_font_handle("), 0);
  EXPECT_EQ(count("load_image("), 0);
  enter(scene_area_clear, 21);
  frame();
  EXPECT_EQ(count("create_font_handle(HGS明朝B, 26, 1, 3)"), 1);
  EXPECT_EQ(count("load_image("), 0);
}

// Ending ---------------------------------------------------------------------

class EndingTest : public ResultsTest {
 protected:
  // A character's own trophy is trophies[1 + character]. Index 12 is marked cleared as the final
  // clear would leave it.
  void enter_ending(int character, bool trophy_held) {
    save_data.slots[0].character = character;
    save_data.trophies[1 + character] = trophy_held ? 1 : 0;
    enter(scene_ending, 12);
    save_data.area_cleared[0][12] = 1;
  }
};

// The counter starts two short of the character's end frame. Frame start − 1 is still epilogue;
// frame start switches to the roll with the counter at 0, stops all music and plays track 24 once.
// On roll frame 1 the title sits at 800 − 1 = 799.
TEST_F(EndingTest, EpilogueRunsIntoTheStaffRollOnTheCharactersFrame) {
  for (int character = 0; character < 2; character++) {
    SCOPED_TRACE(character);
    SetUp();
    enter_ending(character, false);
    const int start = epilogue_end_frame[character];
    loop.ending_frames = start - 2;
    frame();
    EXPECT_EQ(results.ending_phase, ending_epilogue);
    EXPECT_EQ(sound_events(), "");
    frame();
    EXPECT_EQ(results.ending_phase, ending_staff_roll);
    EXPECT_EQ(loop.ending_frames, 0);
    EXPECT_EQ(sound_events(), "stop all, bgm 24");
    frame();
    EXPECT_EQ(loop.ending_frames, 1);
    EXPECT_TRUE(has(img(0, 799, title_img + 1)));
  }
}

// With the character's own trophy, action 1 skips the epilogue to roll frame 0 and cuts the roll
// to 7750. Without the trophy it does nothing until after 7750, where any viewer finishes to the
// logo with phase and counter reset.
TEST_F(EndingTest, ActionOnePressesByPhaseFrameAndTrophy) {
  struct Case {
    int character;
    bool trophy;
    int phase;        // before the press
    int f;            // counter of the frame with the press
    int action;
    int phase_after;
    int f_after;
    int scene_after;
  } cases[] = {
      // A first viewing can be neither skipped nor cut short.
      {0, false, ending_epilogue, 10, 1, ending_epilogue, 10, scene_ending},
      {1, false, ending_epilogue, 3000, 1, ending_epilogue, 3000, scene_ending},
      {0, false, ending_staff_roll, 100, 1, ending_staff_roll, 100, scene_ending},
      // The other character's trophy does not count.
      {1, false, ending_staff_roll, 100, 1, ending_staff_roll, 100, scene_ending},
      // With the character's own trophy: to the roll, then to its end.
      {0, true, ending_epilogue, 10, 1, ending_staff_roll, 0, scene_ending},
      {1, true, ending_epilogue, 3479, 1, ending_staff_roll, 0, scene_ending},
      {0, true, ending_staff_roll, 100, 1, ending_staff_roll, 7750, scene_ending},
      {1, true, ending_staff_roll, 7749, 1, ending_staff_roll, 7750, scene_ending},
      // Only action 1.
      {0, true, ending_epilogue, 10, 0, ending_epilogue, 10, scene_ending},
      {0, true, ending_staff_roll, 100, 2, ending_staff_roll, 100, scene_ending},
      // On frame 7750 itself nothing; after it the ending finishes.
      {0, true, ending_staff_roll, 7750, 1, ending_staff_roll, 7750, scene_ending},
      {0, false, ending_staff_roll, 7751, 1, ending_epilogue, 0, scene_logo},
      {1, true, ending_staff_roll, 9000, 1, ending_epilogue, 0, scene_logo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.character << " " << c.trophy << " " << c.phase << " "
                                    << c.f << " " << c.action);
    SetUp();
    enter_ending(c.character, c.trophy);
    // Character 1 is given character 0's trophy (index 1), so its cases show that only index 2
    // counts for it.
    if (c.character == 1) save_data.trophies[1] = 1;
    results.ending_phase = c.phase;
    // The counter is one short, so the frame with the press reads f.
    loop.ending_frames = c.f - 1;
    frame(c.action);
    EXPECT_EQ(results.ending_phase, c.phase_after);
    EXPECT_EQ(loop.ending_frames, c.f_after);
    EXPECT_EQ(loop.scene, c.scene_after);
  }
}

// Character 1 finishes with nine areas cleared and stated counts. The saved trophies are indices
// 2, 5, 8 and 10; index 2 is this character's own.
TEST_F(EndingTest, FinishingAwardsTrophiesSavesAndReturnsToTheLogo) {
  enter_ending(1, false);
  save_data.slot_used[0] = 1;
  save_data.damage_count[0] = 5;
  save_data.install_count[0] = 3;
  save_data.special_install_count[0] = 0;
  save_data.play_frames[0] = 80 * 3600;
  title.title_state = title_gallery;
  timers.opening_frame = 77;
  area_map.map_page = 2;
  for (int a = 0; a < 9; a++) save_data.area_cleared[0][a] = 1;
  leave_run_unreset();
  // Row text is filled with 'x' so the last byte of row 2 shows the finish blanked it to spaces.
  memset(area_map.text_buffer, 'x', sizeof area_map.text_buffer);
  area_map.typewriter_pos[1] = 9;
  // The counter is past 7750, so the press on frame 7801 finishes the ending.
  loop.ending_frames = 7800;
  frame(1);
  expect_run_reset(2, 14);

  EXPECT_EQ(loop.scene, scene_logo);
  EXPECT_EQ(loop.ending_frames, 0);
  EXPECT_EQ(results.ending_phase, ending_epilogue);
  EXPECT_EQ(title.title_state, title_opening);
  EXPECT_EQ(timers.opening_frame, 0);
  EXPECT_EQ(area_map.map_page, 0);
  EXPECT_EQ(run.checkpoint, 0);
  EXPECT_EQ(area_map.text_buffer[2][255], ' ');
  EXPECT_EQ(area_map.typewriter_pos[1], 0);
  EXPECT_EQ(sound_events(), "stop 24");

  const int expected_trophies[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0};
  ASSERT_TRUE(save_written());
  SaveData d = saved();
  for (int n = 0; n < trophy_count; n++) {
    SCOPED_TRACE(n);
    EXPECT_EQ(save_data.trophies[n], expected_trophies[n]);
    EXPECT_EQ(d.trophies[n], expected_trophies[n]);
  }
  EXPECT_EQ(d.game_cleared[0], 1);
  EXPECT_EQ(d.area_cleared[0][12], 1);
}

// The first press skips to the roll, the second cuts it to 7750, a plain frame reaches 7751, and a
// press on 7752 finishes. A new ending then opens in the epilogue at frame 1, with the background
// at alpha 2.
TEST_F(EndingTest, TheNextEndingOfTheRunStartsWithTheEpilogue) {
  enter_ending(0, true);
  frame(1);  // to the staff roll
  frame(1);  // to its end
  frame();
  frame(1);  // finished
  ASSERT_EQ(loop.scene, scene_logo);
  enter(scene_ending, 12);
  frame(0);
  EXPECT_EQ(results.ending_phase, ending_epilogue);
  EXPECT_EQ(loop.ending_frames, 1);
  EXPECT_EQ(blend_of("draw_image_stretched(0, 0, 1280, 720, 404, 1)"), "1 2");
}

// Handle 404 is ending_img + 4, and it fades in by 2 a frame (alpha 2f, so 238 at 119) and is
// opaque from 120. It fades out from 255 by 2 a frame after 4510 for character 0 (255 − 2*120 = 15
// at 4630) and after 3360 for character 1.
TEST_F(EndingTest, EpilogueBackgroundAlphaByFrame) {
  struct Case {
    int character, f;
    std::string blend;
  } cases[] = {
      {0, 1, "1 2"},    {0, 119, "1 238"}, {0, 120, "0 0"},  {0, 4510, "0 0"},
      {0, 4511, "1 253"}, {0, 4630, "1 15"}, {1, 119, "1 238"}, {1, 3360, "0 0"},
      {1, 3361, "1 253"}, {1, 3480, "1 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.character << " " << c.f);
    SetUp();
    enter_ending(c.character, false);
    loop.ending_frames = c.f - 1;
    frame();
    EXPECT_EQ(blend_of("draw_image_stretched(0, 0, 1280, 720, 404, 1)"), c.blend);
  }
}

// The pictures go at (300, 50), the running text at (320, 550) and the last line at (320, 300).
// Where two pictures show, both are drawn, in handle order.
TEST_F(EndingTest, EpiloguePicturesAndTextsFollowTheCharactersSchedule) {
  struct Case {
    int character, f;
    std::vector<std::string> drawn;
  } cases[] = {
      {0, 149, {}},
      {0, 150, {img(300, 50, ending_img + 0), img(320, 550, ending_text + 0)}},
      {0, 2500,
       {img(300, 50, ending_img + 0), img(300, 50, ending_img + 1),
        img(320, 550, ending_text + 10)}},
      {0, 2700, {img(300, 50, ending_img + 0), img(300, 50, ending_img + 1),
                 img(320, 550, ending_text + 11)}},
      {0, 3400, {img(300, 50, ending_img + 1), img(320, 550, ending_text + 14)}},
      {0, 3900, {img(320, 300, ending_text + 15)}},
      {1, 1400, {img(300, 50, ending_img + 2), img(320, 550, ending_text + 20 + 5)}},
      {1, 1800, {img(300, 50, ending_img + 2), img(300, 50, ending_img + 3),
                 img(320, 550, ending_text + 20 + 7)}},
      {1, 2100, {img(300, 50, ending_img + 3), img(320, 550, ending_text + 20 + 8)}},
      {1, 2300, {img(300, 50, ending_img + 3), img(320, 550, ending_text + 20 + 9)}},
      {1, 2500, {img(300, 50, ending_img + 3), img(320, 550, ending_text + 20 + 10)}},
      {1, 3000, {img(320, 300, ending_text + 20 + 11)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.character << " " << c.f);
    SetUp();
    enter_ending(c.character, false);
    loop.ending_frames = c.f - 1;
    frame();
    // Every picture but the background, in order.
    std::vector<std::string> drawn;
    for (const auto& s : calls())
      if (s.rfind("draw_image(", 0) == 0) drawn.push_back(s);
    EXPECT_EQ(drawn, c.drawn);
  }
}

// Each picture and text of the epilogue shows from its first frame up to the
// frame before its last: checked on both sides of both ends of every window.
TEST_F(EndingTest, EpilogueWindowsOpenAndCloseOnTheirFrames) {
  struct Window {
    std::string call;
    int start, end;
  };
  auto picture = [&](int n, int start, int end) {
    return Window{img(300, 50, ending_img + n), start, end};
  };
  auto text = [](int character, int row, int line, int start, int end) {
    // Row 1 lies 250 pixels higher, at y 300.
    return Window{img(320, 550 - 250 * row, ending_text + 20 * character + line), start, end};
  };
  std::vector<Window> windows[2];
  windows[0] = {picture(0, 150, 2900), picture(1, 2450, 3820), text(0, 1, 15, 3830, 4280)};
  for (int i = 0; i <= 10; i++) windows[0].push_back(text(0, 0, i, 150 + 230 * i, 370 + 230 * i));
  for (int i = 0; i <= 3; i++)
    windows[0].push_back(text(0, 0, 11 + i, 2680 + 230 * i, 2900 + 230 * i));
  windows[1] = {picture(2, 150, 1980),        picture(3, 1760, 2900),
                text(1, 0, 7, 1760, 1980),    text(1, 0, 8, 1990, 2210),
                text(1, 0, 9, 2220, 2440),    text(1, 0, 10, 2450, 2900),
                text(1, 1, 11, 2910, 3360)};
  for (int i = 0; i <= 6; i++) windows[1].push_back(text(1, 0, i, 150 + 230 * i, 370 + 230 * i));
  for (int character = 0; character < 2; character++) {
    enter_ending(character, false);
    for (const Window& w : windows[character]) {
      // Each window is checked on the frame before it opens, its first frame, its last frame and
      // the frame where it closes.
      for (int f : {w.start - 1, w.start, w.end - 1, w.end}) {
        SCOPED_TRACE(testing::Message() << "character " << character << ", " << w.call
                                        << " on frame " << f);
        // No SetUp between windows: only the counter moves, and the assert below confirms the
        // epilogue never ended.
        loop.ending_frames = f - 1;
        frame();
        ASSERT_EQ(results.ending_phase, ending_epilogue);
        EXPECT_EQ(count(w.call), f >= w.start && f < w.end ? 1 : 0);
      }
    }
  }
}

// On roll frame 100, everything sits at its frame-0 y minus 100. The count is the 3 title
// pictures, the heading, 13 areas × 3, 2 player images with 2 captions, and 3 closing pictures: 50
// in all.
TEST_F(EndingTest, StaffRollMovesUpOnePixelPerFrame) {
  enter_ending(0, false);
  results.ending_phase = ending_staff_roll;
  loop.ending_frames = 99;
  frame();
  // The title is drawn with no blend.
  EXPECT_EQ(blend_of(img(0, 700, title_img + 1)), "0 0");
  EXPECT_TRUE(has(img(0, 700, title_img + 2)));
  EXPECT_TRUE(has(img(0, 700, title_img + 7)));
  EXPECT_TRUE(has(img(280, 1900, ending_img + 5)));
  EXPECT_TRUE(has(img(100, 2140, face + 0)));
  EXPECT_TRUE(has(img(270, 2164, boss_base + 4)));
  EXPECT_TRUE(has(img(360, 2190, decide + 2)));
  EXPECT_TRUE(has(img(100, 5740, face + 12)));
  EXPECT_TRUE(has(img(270, 5764, boss_base + 14)));
  EXPECT_TRUE(has(img(360, 5790, decide + 14)));
  EXPECT_TRUE(has(img(270, 6484, player_base)));
  EXPECT_TRUE(has(img(360, 6510, ending_img + 6)));
  EXPECT_TRUE(has(img(270, 7204, player_base + 1)));
  EXPECT_TRUE(has(img(360, 7230, ending_img + 7)));
  EXPECT_TRUE(has(img(280, 7900, ending_img + 8)));
  EXPECT_TRUE(has(img(310, 7980, ending_img + 10)));
  EXPECT_TRUE(has(img(280, 8100, ending_img + 9)));
  EXPECT_EQ(count("draw_image("), 3 + 1 + 39 + 2 + 2 + 3);
  frame();
  EXPECT_TRUE(has(img(0, 699, title_img + 1)));
  EXPECT_TRUE(has(img(280, 8099, ending_img + 9)));
}

// Every picture of the roll in drawing order: the title, the heading, then
// per area its face, its boss (frame 0 of variant 0) and its name, then the
// two characters with their captions and the closing pictures.
TEST_F(EndingTest, StaffRollShowsEachAreaWithItsBossInOrder) {
  // Each base is a row's y at frame 0: face at base, boss at base + 24, name at base + 50. The
  // gaps after 3920 and 5120 hold no area.
  struct Entry {
    int base, boss_kind;
  } const entries[13] = {{2240, 4},  {2480, 2},  {2720, 3},  {2960, 1},  {3200, 7},
                         {3440, 8},  {3680, 9},  {3920, 10}, {4400, 11}, {4640, 13},
                         {4880, 12}, {5120, 6},  {5840, 14}};
  enter_ending(0, false);
  results.ending_phase = ending_staff_roll;
  const int f = 1000;
  loop.ending_frames = f - 1;
  frame();
  std::vector<std::string> expected = {img(0, 800 - f, title_img + 1),
                                       img(0, 800 - f, title_img + 2),
                                       img(0, 800 - f, title_img + 7),
                                       img(280, 2000 - f, ending_img + 5)};
  for (int i = 0; i < 13; i++) {
    const Entry& e = entries[i];
    expected.push_back(img(100, e.base - f, face + i));
    // The boss drawn for each row is boss_base + its kind, which is not the row order.
    expected.push_back(img(270, e.base + 24 - f, boss_base + e.boss_kind));
    // Area names start at decide + 2.
    expected.push_back(img(360, e.base + 50 - f, decide + i + 2));
  }
  for (const std::string& s :
       {img(270, 6584 - f, player_base), img(360, 6610 - f, ending_img + 6),
        img(270, 7304 - f, player_base + 1), img(360, 7330 - f, ending_img + 7),
        img(280, 8000 - f, ending_img + 8), img(310, 8080 - f, ending_img + 10),
        img(280, 8200 - f, ending_img + 9)})
    expected.push_back(s);
  std::vector<std::string> drawn;
  for (const auto& s : calls())
    if (s.rfind("draw_image(", 0) == 0) drawn.push_back(s);
  EXPECT_EQ(drawn, expected);
}

// The first overlay fades in by 4 a frame from 6085 (236 = 4*59 at 6143), holds at 128 from 6144
// to 6444, then falls from 255 by 4 (251 at 6445, 19 at 6503). The second fades out by 2 a frame,
// 126 at 7165 down to 10 at 7223.
TEST_F(EndingTest, StaffRollOverlaysFadeBySchedule) {
  struct Case {
    int f;
    int handle;  // 0 when no overlay shows
    int alpha;
  } cases[] = {
      {6084, 0, 0},     {6085, overlay_base, 4},       {6143, overlay_base, 236},
      {6144, overlay_base, 128}, {6444, overlay_base, 128}, {6445, overlay_base, 251},
      {6503, overlay_base, 19},  {6504, 0, 0},              {6805, overlay_base + 1, 2},
      {6864, overlay_base + 1, 128}, {7165, overlay_base + 1, 126}, {7223, overlay_base + 1, 10},
      {7224, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    SetUp();
    enter_ending(0, false);
    results.ending_phase = ending_staff_roll;
    loop.ending_frames = c.f - 1;
    frame();
    int overlays = count(img(0, 0, overlay_base)) + count(img(0, 0, overlay_base + 1));
    EXPECT_EQ(overlays, c.handle ? 1 : 0);
    if (!c.handle) continue;
    EXPECT_EQ(blend_of(img(0, 0, c.handle)), "1 " + std::to_string(c.alpha));
    // Set back to none at once: the roll after it is opaque.
    const int player = c.handle == overlay_base ? player_base : player_base + 1;
    const int base = c.handle == overlay_base ? 6584 : 7304;
    EXPECT_EQ(blend_of(img(270, base - c.f, player)), "0 0");
  }
}

TEST_F(EndingTest, RollStopsWithItsLastPicturesUntilThePress) {
  enter_ending(0, false);
  results.ending_phase = ending_staff_roll;
  // Frame 7750 is where the roll stops: the closing pictures rest at 8000 − 7750 = 250, 330 and
  // 450.
  loop.ending_frames = 7749;
  // The blend is left at 1 15 before the frame, so the opaque result shows the roll resets it.
  set_blend_mode(1, 15);  // as a skipped epilogue may leave it
  frame();
  const std::vector<std::string> last = {img(280, 250, ending_img + 8),
                                         img(310, 330, ending_img + 10),
                                         img(280, 450, ending_img + 9)};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    std::vector<std::string> drawn;
    for (const auto& s : calls())
      if (s.rfind("draw_image(", 0) == 0) drawn.push_back(s);
    EXPECT_EQ(drawn, last);
    EXPECT_EQ(blend_of(last[0]), "0 0");
    // Each presses-nothing frame still counts, so three more take the counter from 7750 to 7753.
    frame(0);  // no effect: only action 1 counts
  }
  EXPECT_EQ(loop.ending_frames, 7753);
  EXPECT_EQ(loop.scene, scene_ending);
}

// Character 7 gets character 0's first text on frame 150 and character 0's end frame for the
// switch to the roll.
TEST_F(EndingTest, AStrayCharacterNumberPlaysTheFirstEnding) {
  enter_ending(0, false);
  save_data.slots[0].character = 7;
  loop.ending_frames = 149;
  frame();
  EXPECT_TRUE(has(img(320, 550, ending_text + 0)));
  loop.ending_frames = epilogue_end_frame[0] - 1;
  frame();
  EXPECT_EQ(results.ending_phase, ending_staff_roll);
}

}  // namespace
