// The pause and weapon menus.
#pragma once

struct MenuState {
  int pause_cursor = 0;
  int confirm_open = 0;  // 0 none, 1 map, 2 title, 3 quit
  int confirm_answer = 0;
};
extern MenuState menus;

void reset_menu_state();
