// The head-up display and the menu overlays.
#pragma once

void draw_hud();
void draw_pause_menu();
void draw_weapon_menu();
