// The behaviour dispatchers of the three families, as the stage frame calls
// them (each family's own header has the rest).
#pragma once

void run_enemy_behaviour(int kind);
void run_boss_behaviour(int kind);
void run_effect_behaviour(int kind);
