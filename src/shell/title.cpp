// Title scene: placeholder until built.
#include "shell/scenes.h"

void update_title() {}
void draw_title() {}
