// Text drawing and the on-screen log.
//
// Texts given to draw_text* are code page 932 bytes, as the tables store
// them; invalid or cut sequences are skipped. The code's own Japanese
// literals go through cp932() first.
#pragma once

int set_font_size(int size);
int set_font_thickness(int thickness);
// face is UTF-8. type 2 anti-aliased, 3 anti-aliased with an edge.
// Handle or -1.
int create_font_handle(const char* face, int size, int thickness, int type);

int draw_text(int x, int y, const char* text, int colour);
int draw_text_with_font(int x, int y, const char* text, int colour, int font, int edge_colour = 0);
int draw_formatted_text(int x, int y, int colour, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
int draw_formatted_text_with_font(int x, int y, int colour, int font, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));

// Width in pixels of a code page 932 text drawn with a font handle, or with
// the default font for -1 (0 for an invalid handle).
int text_width(const char* text, int font = -1);

// The on-screen log: UTF-8 lines drawn over every frame until cleared.
// Accepted before platform_init.
// Every text is copied to standard error too.
int log_screen_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A text for the screen alone, for a caller that writes its own line on
// standard error (one line there for the fault, the screen's text included).
int log_screen_text_only(const char* text);
int clear_screen_log();

// A UTF-8 literal converted to code page 932 (converted once, kept for the run).
const char* cp932(const char* utf8);
