// Drawing into the 1280 x 720 frame.
//
// Handles are never 0 or -1 and never reused; every call with 0, -1 or a
// stale handle draws nothing. Blend mode, blend parameter and brightness are
// kept until changed, across frames too, and apply to images, primitives and
// text alike.
#pragma once
#include <string>
#include <vector>

// Loads a PNG or BMP through the file streams. Handle or -1. The file is
// read at once and its size known; the pixels are decoded by worker
// threads, in the order of loading, and the first draw of a picture not
// decoded yet waits for it (or decodes it itself). A PNG whose header reads
// but whose data proves broken draws nothing.
int load_image(const char* path, int flags = 0);
// Number of threads that decode pictures.
int image_decode_threads();
// 0 and the size, or -1 and 0 x 0 for an invalid handle.
int image_size(int handle, int* w, int* h);
// Pixels of exactly this colour become transparent in images loaded later.
int set_transparent_colour(int r, int g, int b);

// trans 1 honours transparency, 0 draws opaque.
int draw_image(int x, int y, int handle, int trans);
int draw_image_stretched(int x1, int y1, int x2, int y2, int handle, int trans);
int draw_image_part(int dx, int dy, int sx, int sy, int w, int h, int handle, int trans);
// Image centre at (cx, cy); mirrored first, then scaled, then rotated by
// angle radians clockwise on screen.
int draw_image_rotated(double cx, double cy, double scale, double angle, int handle, int trans,
                       int mirror = 0);
// Image point (ox, oy) placed at (x, y); scaled and rotated about it.
int draw_image_rotated_about(double x, double y, double ox, double oy, double scale, double angle,
                             int handle, int trans, int mirror = 0);

// 0 none, 1 alpha, 2 additive, 10 alpha of the inverted source colours.
// param is clamped to 0..255.
int set_blend_mode(int mode, int param);
int set_draw_brightness(int r, int g, int b);
int make_colour(int r, int g, int b);

// Covers x1 <= x < x2, y1 <= y < y2; an outline traces the same rectangle.
int draw_box(int x1, int y1, int x2, int y2, int colour, int filled);
int draw_line(int x1, int y1, int x2, int y2, int colour, int thickness = 1);
int draw_circle(int x, int y, int r, int colour, int filled = 1);
int draw_triangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour, int filled);

// Masks limit drawing while a mask screen exists.
int load_mask(const char* path);
// Frees a mask loaded with load_mask; its handle becomes stale. Masks are not
// freed by delete_all_images.
int delete_mask(int mask);
int create_mask_screen();
int delete_mask_screen();
// mode 0 AND, 1 OR, 2 copy.
int draw_mask(int x, int y, int mask, int mode);
