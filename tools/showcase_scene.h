// A test scene that uses every drawing and text operation, for the drawing
// showcase tool and the runner's --showcase.
#pragma once

#include <string>

// Draws the scene into the frame and presents it. The scene's mask picture
// goes through a scratch directory of its own, PREFIXxxxxxx under TMPDIR
// (else /tmp), as mask.bmp: written whole, read, and removed with the
// directory at once, or when a signal ends the tool meanwhile (see
// tool_scratch_dir). Nothing is written beside the picture's own file. False
// when the directory or the file cannot be made, with what and the system's
// reason in `reason` when one is given; the scene is then drawn without its
// mask.
bool draw_showcase_scene(const char* scratch_prefix, std::string* reason = nullptr);
