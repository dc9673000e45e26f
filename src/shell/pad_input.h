// Pad input: hold counters of the pad directions, the physical buttons and
// the game's actions, read at the end of every frame.
#pragma once
#include <cstdint>

enum PadDirection { pad_up = 0, pad_down = 1, pad_left = 2, pad_right = 3 };

struct ButtonBinding {
  int button;  // physical button (1..16) bound to action E (record E)
  int hold;    // hold counter of physical button E + 1
};

constexpr int action_count = 10;
constexpr int binding_count = 16;

struct PadState {
  int pad_hold[4] = {};
  ButtonBinding button_bindings[binding_count] = {};
  int action_hold[action_count] = {};
};
extern PadState pad;

// The default map: action E on physical button E + 1.
void set_default_button_map(int map[binding_count]);
// A map is usable when it is a permutation of 1..16.
bool button_map_is_valid(const int map[binding_count]);
// Copies between the saved map and the bindings. A saved map that is not a
// permutation of 1..16 is replaced by the default.
void bindings_from_button_map(int map[binding_count]);
void bindings_to_button_map(int map[binding_count]);
// Binds physical button b to action r, keeping the bindings a permutation:
// the action that had b receives r's old button.
void rebind_action(int r, int b);

// Once per frame, after the scene ran.
void read_pad_input();
// The counter update itself, for a given pad state.
void update_hold_counters(uint32_t pad_bits);

void reset_pad_state();
