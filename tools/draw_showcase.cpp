// Draws one test scene that uses every drawing and text operation and
// writes it to a PNG file: korr_draw_showcase [out.png]
#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "showcase_scene.h"

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "draw_showcase.png";
  headless_reset();
  draw_showcase_scene(out);
  std::string reason;
  if (!headless_save_frame_png(out, false, &reason)) {
    fprintf(stderr, "korr_draw_showcase: cannot write %s: %s\n", out, reason.c_str());
    return 1;
  }
  printf("%s\n", out);
  return 0;
}
