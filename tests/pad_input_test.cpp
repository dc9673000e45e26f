#include <gtest/gtest.h>

#include "shell/pad_input.h"
#include "test_support.h"

namespace {

constexpr uint32_t key_down = 0x1, key_left = 0x2, key_right = 0x4, key_up = 0x8;
constexpr uint32_t button(int n) { return 0x10u << (n - 1); }

}  // namespace

using PadInputTest = GameTest;

TEST_F(PadInputTest, HoldCountersCountUpAndDropToZero) {
  // Each row: bits down this frame, expected pad_hold, action_hold[0..3].
  struct Step {
    uint32_t bits;
    int up, down, left, right;
    int a0, a1, a2, a3;
  } steps[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {key_up | key_down | button(1), 1, 1, 0, 0, 1, 0, 0, 0},
      {key_up | button(1) | button(2), 2, 0, 0, 0, 2, 1, 0, 0},
      {key_left | key_right | button(2) | button(4), 0, 0, 1, 1, 0, 2, 0, 1},
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    update_hold_counters(s.bits);
    EXPECT_EQ(pad.pad_hold[pad_up], s.up);
    EXPECT_EQ(pad.pad_hold[pad_down], s.down);
    EXPECT_EQ(pad.pad_hold[pad_left], s.left);
    EXPECT_EQ(pad.pad_hold[pad_right], s.right);
    EXPECT_EQ(pad.action_hold[0], s.a0);
    EXPECT_EQ(pad.action_hold[1], s.a1);
    EXPECT_EQ(pad.action_hold[2], s.a2);
    EXPECT_EQ(pad.action_hold[3], s.a3);
  }
}

TEST_F(PadInputTest, ButtonStatesAreKeptPerPhysicalButton) {
  update_hold_counters(button(10) | button(9));
  EXPECT_EQ(pad.button_bindings[9].hold, 1);
  EXPECT_EQ(pad.button_bindings[8].hold, 1);
  EXPECT_EQ(pad.action_hold[8], 1);  // Escape: pause
  EXPECT_EQ(pad.action_hold[9], 1);
  // Buttons past the tenth never count.
  update_hold_counters(0xFFFFFFFFu);
  for (int e = 10; e < binding_count; e++) EXPECT_EQ(pad.button_bindings[e].hold, 0);
}

TEST_F(PadInputTest, BindingsEdgeCases) {
  // Action 0 on button 11: always 0.
  pad.button_bindings[0].button = 11;
  pad.button_bindings[10].button = 1;
  update_hold_counters(button(1));
  EXPECT_EQ(pad.action_hold[0], 0);

  // Two actions on one button: the lower one gets the counter, the other
  // keeps its last value.
  reset_pad_state();
  update_hold_counters(button(3));
  EXPECT_EQ(pad.action_hold[2], 1);
  pad.button_bindings[1].button = 3;  // action 1 also on button 3
  update_hold_counters(button(3));
  EXPECT_EQ(pad.action_hold[1], 2);
  EXPECT_EQ(pad.action_hold[2], 1);

  // An action bound outside 1..16 keeps its value.
  reset_pad_state();
  update_hold_counters(button(4));
  pad.button_bindings[3].button = 0;
  update_hold_counters(button(4));
  update_hold_counters(0);
  EXPECT_EQ(pad.action_hold[3], 1);
}

TEST(ButtonMap, OnlyPermutationsAreKept) {
  int map[binding_count];
  set_default_button_map(map);
  EXPECT_TRUE(button_map_is_valid(map));
  std::swap(map[0], map[8]);
  EXPECT_TRUE(button_map_is_valid(map));

  int zeroed[binding_count] = {};
  EXPECT_FALSE(button_map_is_valid(zeroed));
  int twice[binding_count];
  set_default_button_map(twice);
  twice[1] = 1;
  EXPECT_FALSE(button_map_is_valid(twice));
  int out_of_range[binding_count];
  set_default_button_map(out_of_range);
  out_of_range[15] = 17;
  EXPECT_FALSE(button_map_is_valid(out_of_range));

  // A bad saved map is replaced by the default one, in the bindings and in
  // the saved copy.
  reset_pad_state();
  bindings_from_button_map(zeroed);
  for (int e = 0; e < binding_count; e++) {
    EXPECT_EQ(pad.button_bindings[e].button, e + 1);
    EXPECT_EQ(zeroed[e], e + 1);
  }
  // A good one is taken as it is.
  bindings_from_button_map(map);
  EXPECT_EQ(pad.button_bindings[0].button, 9);
  EXPECT_EQ(pad.button_bindings[8].button, 1);
}

TEST(ButtonMap, RebindingSwapsAndStaysAPermutation) {
  reset_pad_state();
  rebind_action(1, 1);  // decide on Z: action 0 receives X
  EXPECT_EQ(pad.button_bindings[1].button, 1);
  EXPECT_EQ(pad.button_bindings[0].button, 2);
  int map[binding_count];
  bindings_to_button_map(map);
  EXPECT_TRUE(button_map_is_valid(map));
}
