// Effect behaviours (category 4): the dispatcher and one routine per kind.
#pragma once

void run_effect_behaviour(int kind);
void reset_effect_state();
