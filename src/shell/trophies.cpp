// Trophies: placeholder until built.
#include "shell/scenes.h"

void update_trophy_popup() {}
