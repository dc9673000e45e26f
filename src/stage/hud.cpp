// The head-up display and the menu overlays. Not built yet.
#include "stage/hud.h"

void draw_hud() {}
void draw_pause_menu() {}
void draw_weapon_menu() {}
