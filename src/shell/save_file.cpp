// Save file: placeholder until built. The default button map applies.
#include "shell/scenes.h"

void load_game() {}
