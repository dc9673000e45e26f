// Enemy behaviours. Not built yet.
#include "stage/enemies/enemies.h"

void run_enemy_behaviour(int) {}
void reset_enemy_state() {}
