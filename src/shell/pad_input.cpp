#include "shell/pad_input.h"

#include "platform/input.h"

PadState pad;

void reset_pad_state() {
  pad = PadState{};
  int map[binding_count];
  set_default_button_map(map);
  for (int e = 0; e < binding_count; e++) pad.button_bindings[e].button = map[e];
}

void set_default_button_map(int map[binding_count]) {
  for (int e = 0; e < binding_count; e++) map[e] = e + 1;
}

bool button_map_is_valid(const int map[binding_count]) {
  bool seen[binding_count + 1] = {};
  for (int e = 0; e < binding_count; e++) {
    int b = map[e];
    if (b < 1 || b > binding_count || seen[b]) return false;
    seen[b] = true;
  }
  return true;
}

void bindings_from_button_map(int map[binding_count]) {
  // A zeroed or edited save file must not leave the game without decide and
  // back: anything but a permutation falls back to the default map.
  if (!button_map_is_valid(map)) set_default_button_map(map);
  for (int e = 0; e < binding_count; e++) pad.button_bindings[e].button = map[e];
}

void bindings_to_button_map(int map[binding_count]) {
  for (int e = 0; e < binding_count; e++) map[e] = pad.button_bindings[e].button;
}

void rebind_action(int r, int b) {
  if (r < 0 || r >= binding_count) return;
  int old = pad.button_bindings[r].button;
  for (int e = 0; e < binding_count; e++) {
    if (e != r && pad.button_bindings[e].button == b) pad.button_bindings[e].button = old;
  }
  pad.button_bindings[r].button = b;
}

void update_hold_counters(uint32_t bits) {
  // Directions, in the order up, down, left, right.
  static const uint32_t direction_bits[4] = {0x8, 0x1, 0x2, 0x4};
  for (int d = 0; d < 4; d++)
    pad.pad_hold[d] = (bits & direction_bits[d]) ? pad.pad_hold[d] + 1 : 0;

  // Physical buttons 1..10 on bits 4..13.
  for (int i = 1; i <= 10; i++) {
    int& hold = pad.button_bindings[i - 1].hold;
    hold = (bits & (0x10u << (i - 1))) ? hold + 1 : 0;
  }

  // Actions: for each physical button, the first record bound to it.
  for (int b = 1; b <= binding_count; b++) {
    for (int e = 0; e < binding_count; e++) {
      if (pad.button_bindings[e].button != b) continue;
      if (e < action_count) pad.action_hold[e] = pad.button_bindings[b - 1].hold;
      break;
    }
  }
}

void read_pad_input() { update_hold_counters(read_pad(pad_source_pad | pad_source_keyboard)); }
