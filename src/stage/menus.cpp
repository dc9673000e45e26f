// The pause and weapon menus. Not built yet.
#include "stage/menus.h"

#include "stage/stage.h"

MenuState menus;

void update_pause_menu() {}
void update_weapon_menu() {}
void reset_menu_state() { menus = MenuState{}; }
