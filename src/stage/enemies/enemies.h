// Enemy behaviours (category 2): the dispatcher and one routine per kind.
#pragma once

void run_enemy_behaviour(int kind);
void reset_enemy_state();
