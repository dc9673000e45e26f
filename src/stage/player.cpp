// Player control and the power meter. Not built yet.
#include "stage/player.h"

#include "stage/stage.h"

PlayerState player;

void update_player_control() {}
void select_player_pose() {}
void update_meter_selection() {}
void spend_weapon_traces() {}
void remember_playing_bgm() {}
void reset_player_state() { player = PlayerState{}; }
