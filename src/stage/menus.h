// The pause and weapon menus that interrupt stage play.
#pragma once

struct MenuState {
  int pause_cursor = 0;  // item 0..3, or the answer 0 (decline) / 1 (confirm)
  int confirm_map = 0;   // 1 while that confirmation is open; at most one is
  int confirm_title = 0;
  int confirm_quit = 0;
};
extern MenuState menus;

// The weapon of each cell of the weapon menu, row by row.
constexpr int weapon_cells[9] = {1, 2, 3, 4, 0, 5, 6, 7, 8};

void reset_menu_state();
