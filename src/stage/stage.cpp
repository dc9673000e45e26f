// Stage play: not built yet. Scene 3 shows only its background.
#include "stage/stage.h"

StageState stage;

double player_centre_x() { return 0.0; }
void update_pause_menu() {}
void update_weapon_menu() {}
void update_player_control() {}
void update_stage_frame() {}
void draw_stage() {}
void restart_area() {}
void reset_stage_state() { stage = StageState{}; }
