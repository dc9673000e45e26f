// Pictures of the logo, the opening and the title's menus drawn from the demo
// asset tree, compared with the reference images under tests/data/title/.
// The game is driven frame by frame with keyboard input from start-up; the
// opening is entered at a few of its frames by setting its frame count.
#include <functional>

#include "reference_images.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/title.h"

namespace {

constexpr uint32_t key_down = 0x1, key_up = 0x8, key_right = 0x4;
constexpr uint32_t key_z = 0x10, key_x = 0x20, key_c = 0x40;  // actions 0, 1, 2

class TitleScreensTest : public DemoTreeTest {
 protected:
  // One frame with these keys down (the game sees them in the next frame).
  void frame(uint32_t keys = 0) {
    headless_set_input(0, keys);
    ASSERT_TRUE(game_frame());
  }
  // A press: one frame down, one frame up, on which the game acts on it.
  void tap(uint32_t keys) {
    frame(keys);
    frame();
  }
  void taps(uint32_t keys, int n) {
    for (int i = 0; i < n; i++) tap(keys);
  }
  bool run_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); i++) {
      frame();
      if (HasFatalFailure()) return false;
    }
    return done();
  }
  // Slot 0 holds a game in progress with statistics, slot 1 is empty and
  // slot 2 holds a finished game; a few trophies are held.
  static void set_saved_progress() {
    save_data.slot_used[0] = 1;
    save_data.slots[0].character = 1;
    save_data.slots[0].trace_balance = 480;
    for (int a = 0; a < 5; a++) save_data.area_cleared[0][a] = 1;
    for (int t : {0, 3, 4, 9}) save_data.treasure_found[0][t] = 1;
    save_data.slots[0].skill_levels[0] = 2;
    save_data.slots[0].skill_levels[3] = 3;
    save_data.slots[0].skill_levels[8] = 1;
    save_data.slots[0].skill_levels[11] = 2;
    save_data.damage_count[0] = 57;
    save_data.install_count[0] = 12;
    save_data.blocking_count[0] = 230;
    save_data.play_frames[0] = 3600 * 95 + 100;
    save_data.slot_used[2] = 1;
    save_data.game_cleared[2] = 1;
    for (int a = 0; a < 13; a++) save_data.area_cleared[2][a] = 1;
    for (int t = 0; t < 16; t++) save_data.treasure_found[2][t] = 1;
    for (int k = 0; k < 12; k++) save_data.slots[2].skill_levels[k] = 3;
    save_data.damage_count[2] = 1204;
    save_data.install_count[2] = 88;
    save_data.blocking_count[2] = 3015;
    save_data.play_frames[2] = 3600 * 410;
    for (int t : {0, 3, 7, 10}) save_data.trophies[t] = 1;
  }
  // The opening at frame f: its frame count is set so that the next frame
  // draws f.
  void opening_at(int f) {
    timers.opening_frame = f - 1;
    frame();
  }
};

TEST_F(TitleScreensTest, LogoOpeningAndMenusMatchTheirReferencePictures) {
  if (!ready()) GTEST_SKIP() << "no demo asset tree in the build directory";
  // The logo half built, then whole (the bar gone). A step shows from the
  // frame after it.
  ASSERT_TRUE(run_until([] { return logo.logo_step == 6; }, 100));
  frame();
  check_frame("title", "logo_half");
  ASSERT_TRUE(run_until([] { return logo.logo_step == 12; }, 100));
  frame();
  check_frame("title", "logo_complete");
  ASSERT_TRUE(run_until([] { return loop.scene == scene_title; }, 100));

  // The opening: the first part with its first text, a text fading in, the
  // panels and curtains of the later part.
  // Its first frame places the particles.
  frame();
  ASSERT_EQ(title.title_state, title_opening);
  ASSERT_EQ(timers.opening_frame, 1);
  opening_at(300);
  check_frame("title", "opening_first_part");
  opening_at(1170);
  check_frame("title", "opening_text_fade");
  // A panel of the story sliding up into the lower half.
  opening_at(3520);
  check_frame("title", "opening_panel_slide");
  opening_at(4905);
  ASSERT_TRUE(run_until([] { return timers.opening_frame == 5000; }, 200));
  check_frame("title", "opening_curtains");
  // The curtains leaving, the left one down and the right one up, as the
  // picture between them narrows.
  ASSERT_TRUE(run_until([] { return timers.opening_frame == 5487; }, 600));
  check_frame("title", "opening_curtains_leave");

  // Skipped: the press-button screen with the light widening through the mask.
  tap(key_z);
  ASSERT_EQ(title.title_state, title_press_button);
  ASSERT_TRUE(run_until([] { return timers.title_idle_frames == 24; }, 100));
  check_frame("title", "press_button");

  set_saved_progress();
  // The main menu opens on continue, as a slot is used.
  tap(key_z);
  ASSERT_EQ(title.title_state, title_main_menu);
  ASSERT_EQ(timers.menu_cursor, 1);
  frame();
  check_frame("title", "main_menu");

  // Continue: the save-slot choice with its three panels.
  tap(key_x);
  ASSERT_EQ(title.title_state, title_slot_choice);
  tap(key_down);
  check_frame("title", "slot_choice");
  tap(key_c);
  ASSERT_EQ(title.title_state, title_main_menu);

  // Key configuration, the cursor on the fourth row.
  tap(key_down);
  tap(key_x);
  ASSERT_EQ(title.title_state, title_key_config);
  taps(key_down, 3);
  check_frame("title", "key_config");
  taps(key_up, 4);
  ASSERT_EQ(timers.menu_cursor, 10);
  tap(key_x);
  ASSERT_EQ(title.title_state, title_main_menu);

  // Options: full screen chosen, the music volume lowered, the cursor on the
  // sound-effect volume.
  tap(key_down);
  tap(key_x);
  ASSERT_EQ(title.title_state, title_options);
  tap(key_right);
  tap(key_down);
  for (int i = 0; i < 30; i++) frame(0x2);  // left held: repeats from the 21st frame
  frame();
  tap(key_down);
  EXPECT_EQ(title.window_choice, 1);
  check_frame("title", "options");
  tap(key_c);
  ASSERT_EQ(title.title_state, title_main_menu);

  // Sound test: locked pieces shaded (no ending seen), the cursor on one.
  tap(key_down);
  tap(key_x);
  ASSERT_EQ(title.title_state, title_sound_test);
  taps(key_down, 4);
  ASSERT_EQ(timers.menu_cursor, 12);
  check_frame("title", "sound_test");
  tap(key_c);
  ASSERT_EQ(title.title_state, title_main_menu);

  // Gallery: four trophies held, the cursor on a held one in the right column.
  tap(key_down);
  tap(key_x);
  ASSERT_EQ(title.title_state, title_gallery);
  tap(key_right);
  tap(key_down);
  ASSERT_EQ(timers.menu_cursor, 7);
  check_frame("title", "gallery");
}

}  // namespace
