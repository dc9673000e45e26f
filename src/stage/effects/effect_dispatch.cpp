// Effect behaviours. Not built yet.
#include "stage/effects/effects.h"

void run_effect_behaviour(int) {}
void reset_effect_state() {}
