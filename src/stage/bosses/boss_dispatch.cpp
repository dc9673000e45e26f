// Boss behaviours. Not built yet.
#include "stage/bosses/bosses.h"

void run_boss_behaviour(int) {}
void reset_boss_state() {}
