// One update of the play field. Not built yet.
#include "stage/stage.h"

void update_stage_frame() {}
