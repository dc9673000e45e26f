// Drawing: placeholder until the compositor lands. Every image load fails,
// every draw does nothing; the draw state is kept.
#include "platform/draw.h"

#include <algorithm>

#include "platform/internal.h"

void draw_reset_all() {}
void draw_images_delete_all() {}

int load_image(const char* path, int) {
  trace_call("load_image(%s)", path ? path : "");
  return -1;
}
int image_size(int, int* w, int* h) {
  if (w) *w = 0;
  if (h) *h = 0;
  return -1;
}
int set_transparent_colour(int r, int g, int b) {
  DrawState& d = draw_state();
  d.trans_r = r, d.trans_g = g, d.trans_b = b;
  return 0;
}
int draw_image(int, int, int, int) { return 0; }
int draw_image_stretched(int, int, int, int, int, int) { return 0; }
int draw_image_part(int, int, int, int, int, int, int, int) { return 0; }
int draw_image_rotated(double, double, double, double, int, int, int) { return 0; }
int draw_image_rotated_about(double, double, double, double, double, double, int, int, int) {
  return 0;
}
int set_blend_mode(int mode, int param) {
  trace_call("set_blend_mode(%d, %d)", mode, param);
  draw_state().blend_mode = mode;
  draw_state().blend_param = std::clamp(param, 0, 255);
  return 0;
}
int set_draw_brightness(int r, int g, int b) {
  trace_call("set_draw_brightness(%d, %d, %d)", r, g, b);
  DrawState& d = draw_state();
  d.bright_r = std::clamp(r, 0, 255), d.bright_g = std::clamp(g, 0, 255),
  d.bright_b = std::clamp(b, 0, 255);
  return 0;
}
int make_colour(int r, int g, int b) {
  return static_cast<int>(0xFF000000u | (std::clamp(r, 0, 255) << 16) |
                          (std::clamp(g, 0, 255) << 8) | std::clamp(b, 0, 255));
}
int draw_box(int, int, int, int, int, int) { return 0; }
int draw_line(int, int, int, int, int, int) { return 0; }
int draw_circle(int, int, int, int, int) { return 0; }
int draw_triangle(int, int, int, int, int, int, int, int) { return 0; }
int load_mask(const char*) { return -1; }
int create_mask_screen() { return 0; }
int delete_mask_screen() { return 0; }
int draw_mask(int, int, int, int) { return 0; }
