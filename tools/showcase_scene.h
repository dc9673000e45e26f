// A test scene that uses every drawing and text operation, for the drawing
// showcase tool and the runner's --showcase.
#pragma once

// Draws the scene into the frame and presents it. `scratch` names a path the
// scene may write a temporary file next to (its mask picture).
void draw_showcase_scene(const char* scratch);
