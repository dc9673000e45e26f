// The behaviour dispatchers of the three families, as the stage frame calls
// them (each family's own header has the rest).
#pragma once

void run_enemy_behaviour(int kind);
// Once a frame before the behaviour pass: see enemies.h.
void start_enemy_pass();
void run_boss_behaviour(int kind);
void run_effect_behaviour(int kind);
