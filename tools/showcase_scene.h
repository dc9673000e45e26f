// A test scene that uses every drawing and text operation, for the drawing
// showcase tool and the runner's --showcase.
#pragma once

#include <string>

// Draws the scene into the frame and presents it. `scratch` names a path the
// scene writes a temporary file next to (its mask picture, "SCRATCH.mask.bmp",
// written whole and removed once read). False when that file cannot be
// written, with the file and the system's reason in `reason` when one is
// given; the scene is then drawn without its mask.
bool draw_showcase_scene(const char* scratch, std::string* reason = nullptr);
