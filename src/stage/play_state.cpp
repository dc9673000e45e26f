// The stage's shared play state.
#include "stage/play_state.h"

PlayState play;

void reset_play_state() { play = PlayState{}; }
