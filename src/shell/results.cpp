// Result screens: placeholder until built.
#include "shell/scenes.h"

void update_area_clear() {}
void draw_area_clear() {}
void update_ending() {}
void draw_ending() {}
void update_game_over() {}
void draw_game_over() {}
void reset_ending_phase() {}
