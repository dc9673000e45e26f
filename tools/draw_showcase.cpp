// Draws one test scene that uses every drawing and text operation and
// writes it to a PNG file: korr_draw_showcase [out.png]
//
// An option, an empty name or a name too many is named on the first line,
// with the usage on the second, and the tool exits 2 before it draws or
// writes anything. A file that cannot be written (the scene's mask picture
// in its scratch directory under TMPDIR, or out.png itself, a pipe whose
// reader left included) is named with the system's reason, and the tool
// exits 1 without writing out.png. The name printed at the end goes to
// standard output, which is checked as the tool ends; to standard error when
// out.png is standard output itself (/dev/stdout), so that it holds only the
// picture. --help prints the usage.
#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "showcase_scene.h"
#include "tool_options.h"

constexpr char usage_line[] = "korr_draw_showcase [out.png]";

int main(int argc, char** argv) {
  tool_options_name("korr_draw_showcase", usage_line);
  const char* out = "draw_showcase.png";
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (help_option(arg))
      answer_help(std::string("usage: ") + usage_line +
                  "\n"
                  "Draws one test scene that uses every drawing and text operation and writes\n"
                  "it to out.png (default draw_showcase.png).\n");
    if (!arg.empty() && arg[0] == '-') usage_error("unknown option '%s'", arg.c_str());
    if (i > 1) usage_error("'%s' is one argument too many", arg.c_str());
    if (arg.empty()) usage_error("the file name is empty");
    out = argv[i];
  }
  const bool standard_output = tool_output_is_standard_output(out);
  headless_reset();
  std::string reason;
  if (!draw_showcase_scene("korr_draw_showcase_", &reason)) {
    fprintf(stderr, "korr_draw_showcase: %s\n", reason.c_str());
    return 1;
  }
  BrokenPipeFails pipes;
  if (!headless_save_frame_png(out, false, &reason)) {
    fprintf(stderr, "korr_draw_showcase: %s: %s\n", out, reason.c_str());
    return 1;
  }
  pipes.end();
  tool_note_output(out, standard_output);
  return standard_output_status(0);
}
