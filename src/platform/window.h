// Window and system operations of the platform layer.
//
// Every call is accepted before platform_init (the game sets its window up
// before it starts the platform); settings made then take effect at
// platform_init. Calling platform_init a second time applies a changed window
// mode and keeps sound, font and mask handles valid.
#pragma once

// 1 window, 0 full screen (the default). Before platform_init it picks the
// first mode; after it, the next platform_init switches.
int set_window_mode(int windowed);
int set_log_file_enabled(int enabled);
// Title text is UTF-8.
int set_window_title(const char* title);
int set_window_icon(int resource_id);
// 0: while the window is not focused, process_messages waits (pumping events)
// until it is again.
int set_run_while_inactive(int enabled);
// 1 bilinear, 0 nearest: used for scaled and rotated image draws and for
// presenting the frame in the window.
int set_draw_filter(int filter);
// Window size factor; a rate of 0 or below means 1.0, a vertical rate of -1
// means the same as the horizontal one.
int set_window_scale(double rate_x, double rate_y);
int set_screen_mode(int width, int height, int bits, int refresh_hz);
// 0 on success, -1 when the window or the frame cannot be made.
int platform_init();
int platform_end();
// -2 draws to the back buffer (the only target there is). 0 on success.
int set_draw_target(int target);
// Pumps window events. Non-zero when the window was closed.
int process_messages();
// Clears the frame to black. Non-zero on failure.
int clear_screen();
// Shows the frame (with the on-screen log over it).
int present_screen();
// Invalidates every image handle; later handles never reuse an old number.
int delete_all_images(int unused = 0);

// The start-up question: 1 yes, 0 no, -1 when it could not be asked.
// Caption and text are UTF-8.
int ask_yes_no(const char* caption, const char* text);

// Frame size of the logical screen (fixed).
constexpr int frame_width = 1280;
constexpr int frame_height = 720;
