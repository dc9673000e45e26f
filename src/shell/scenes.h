// The per-frame routines of the scenes, as the main loop calls them.
#pragma once

// Scene 0
void update_logo_scene();
// Scene 1
void update_title();
void draw_title();
// Scenes 4, 5, 6
void update_area_clear();
void draw_area_clear();
void update_ending();
void draw_ending();
void update_game_over();
void draw_game_over();
// The ending's phase back to its start (the run reset).
void reset_ending_phase();
// Every scene: the trophy notice over the frame.
void update_trophy_popup();
// Start-up: the save file and the loading before the first frame.
void load_game();
void load_all_data();
