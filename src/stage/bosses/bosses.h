// Boss behaviours (category 3): the dispatcher and one routine per kind.
#pragma once

void run_boss_behaviour(int kind);
void reset_boss_state();
