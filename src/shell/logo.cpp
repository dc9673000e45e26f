// Logo scene: placeholder until built.
#include "shell/scenes.h"

void update_logo_scene() {}
