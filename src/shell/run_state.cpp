// Run state and scene timers: placeholder until built.
#include "shell/run_state.h"

RunState run;
SceneTimers timers;

void reset_run_state() {}
void enter_area_select() {}
void update_area_select_timers() {}
void update_title_timers() {}
