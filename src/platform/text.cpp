// Text: fonts found through fontconfig, glyphs rasterised by SDL2_ttf once
// and kept, drawn through the compositor like any other draw (blend state,
// brightness and mask screen apply).
//
// Choices of this platform:
// - Faces: a name with "明朝" or "Mincho" in it is IPA Mincho; no name (the
//   default font) is IPA Gothic; any other name goes to fontconfig as it is.
// - Size is the font's em size in pixels (the line height of the IPA fonts).
// - Thickness 0 to 9: 7 and above draws bold, below 7 regular.
// - Every text is anti-aliased; type 3 adds an edge of 1 + size / 32 pixels
//   in the edge colour, drawn under the whole line first.
// - (x, y) is the top-left of the line box; '\n' starts a new line under it.
// - No kerning: the IPA faces are laid out on a fixed grid anyway.
#include "platform/text.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/compositor.h"
#include "platform/internal.h"
#include "platform/log.h"

namespace {

constexpr int default_font_size = 16;
constexpr int default_font_thickness = 4;
constexpr int bold_thickness = 7;
constexpr int log_font_size = 16;
constexpr size_t log_max_lines = 64;
constexpr int max_text_chars = 4096;

int rasterised = 0;  // glyphs made so far

struct Glyph {
  int x = 0, y = 0;  // ink box relative to (pen x, line top)
  int w = 0, h = 0;
  int advance = 0;
  std::vector<uint8_t> cover;
};

// One rasteriser (TTF font at a size and style) and the glyphs it has made.
struct Face {
  TTF_Font* font = nullptr;
  int outline = 0;
  std::unordered_map<uint32_t, Glyph> glyphs;
  ~Face() {
    if (font) TTF_CloseFont(font);
  }
};

struct Font {
  Face body;
  Face edge;  // type 3 only
  int size = 0;
  int line_height = 0;
  bool edged = false;
};

struct TextUnit {
  HandleTable<Font> fonts{font_handle_base};
  std::map<int, std::unique_ptr<Font>> default_fonts;  // by size * 16 + bold
  int font_size = default_font_size;
  int font_thickness = default_font_thickness;
  std::vector<std::string> log;  // complete lines, plus the open last one
  bool log_open_line = false;
};

TextUnit& unit() {
  static TextUnit* instance = new TextUnit;
  return *instance;
}

bool ttf_ready() {
  static int state = 0;  // 0 untried, 1 ready, -1 failed
  if (state == 0) {
    state = TTF_WasInit() || TTF_Init() == 0 ? 1 : -1;
    if (state < 0) error_log("text: SDL_ttf could not start: %s\n", TTF_GetError());
  }
  return state > 0;
}

// Font file of a family, found by fontconfig (cached per family).
std::string font_file(const std::string& family) {
  static std::map<std::string, std::string> found;
  auto it = found.find(family);
  if (it != found.end()) return it->second;
  std::string path;
  static bool fc_ready = false;
  if (!fc_ready && FcInit()) {
    fc_ready = true;
    atexit(FcFini);  // hands fontconfig's caches back at exit (leak checkers)
  }
  if (fc_ready) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  found[family] = path;
  return path;
}

std::string family_for(const char* face) {
  if (!face || !*face) return "IPAGothic";
  if (strstr(face, "明朝") || strstr(face, "Mincho") || strstr(face, "mincho")) return "IPAMincho";
  return face;
}

bool open_face(Face& f, const std::string& family, int size, bool bold, int outline) {
  if (!ttf_ready()) return false;
  std::string path = font_file(family);
  if (!path.empty()) f.font = TTF_OpenFont(path.c_str(), size);
  if (!f.font && family != "IPAGothic") {
    path = font_file("IPAGothic");
    if (!path.empty()) f.font = TTF_OpenFont(path.c_str(), size);
  }
  if (!f.font) {
    error_log("text: no font for \"%s\"\n", family.c_str());
    return false;
  }
  if (bold) TTF_SetFontStyle(f.font, TTF_STYLE_BOLD);
  if (outline) TTF_SetFontOutline(f.font, outline);
  TTF_SetFontHinting(f.font, TTF_HINTING_NORMAL);
  f.outline = outline;
  return true;
}

std::unique_ptr<Font> make_font(const char* face, int size, int thickness, bool edged) {
  size = std::clamp(size, 4, 256);
  auto font = std::make_unique<Font>();
  std::string family = family_for(face);
  bool bold = thickness >= bold_thickness;
  if (!open_face(font->body, family, size, bold, 0)) return nullptr;
  font->size = size;
  font->line_height = TTF_FontLineSkip(font->body.font);
  font->edged = edged;
  if (edged && !open_face(font->edge, family, size, bold, 1 + size / 32)) return nullptr;
  return font;
}

// The glyph of a code point, rasterised on first use.
const Glyph& glyph(Face& f, uint32_t cp) {
  auto it = f.glyphs.find(cp);
  if (it != f.glyphs.end()) return it->second;
  Glyph& g = f.glyphs[cp];
  rasterised++;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f.font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
  g.advance = advance;
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f.font, cp, SDL_Color{255, 255, 255, 255});
  if (!s) return g;
  if (s->format->BytesPerPixel == 4) {
    // Crop to the ink. The surface starts at the pen (or at the glyph's left
    // overhang) on the line top; an outline widens it by the outline on
    // every side.
    int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
    for (int y = 0; y < s->h; y++) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                               y * s->pitch);
      for (int x = 0; x < s->w; x++)
        if (row[x] >> 24) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                                   y1 = std::max(y1, y);
    }
    if (x1 >= x0) {
      g.w = x1 - x0 + 1;
      g.h = y1 - y0 + 1;
      g.x = x0 + std::min(0, minx) - f.outline;
      g.y = y0 - f.outline;
      g.cover.resize(static_cast<size_t>(g.w) * g.h);
      for (int y = 0; y < g.h; y++) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<uint8_t*>(s->pixels) + (y0 + y) * s->pitch);
        for (int x = 0; x < g.w; x++) g.cover[y * g.w + x] = static_cast<uint8_t>(row[x0 + x] >> 24);
      }
    }
  }
  SDL_FreeSurface(s);
  return g;
}

// ---- decoding ---------------------------------------------------------------

uint32_t code_points[max_text_chars];

// Code page 932 bytes to code points; invalid bytes are skipped and a cut
// sequence at the end is dropped.
int decode_cp932(const char* text, uint32_t* out, int capacity) {
  static iconv_t cd = iconv_open("UTF-32LE", "CP932");
  size_t in_left = strlen(text);
  if (cd == reinterpret_cast<iconv_t>(-1)) {  // no converter: ASCII only
    int n = 0;
    for (size_t i = 0; i < in_left && n < capacity; i++)
      if (static_cast<uint8_t>(text[i]) < 0x80) out[n++] = static_cast<uint8_t>(text[i]);
    return n;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text);
  char* o = reinterpret_cast<char*>(out);
  size_t out_left = static_cast<size_t>(capacity) * 4;
  while (in_left > 0 && out_left >= 4) {
    if (iconv(cd, &in, &in_left, &o, &out_left) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ) break;  // EINVAL: cut at the end; E2BIG: full
    in++, in_left--;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return static_cast<int>((static_cast<size_t>(capacity) * 4 - out_left) / 4);
}

// UTF-8 to code points; a line that is not UTF-8 is read as code page 932.
int decode_utf8(const char* text, uint32_t* out, int capacity) {
  int n = 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  while (*p && n < capacity) {
    uint32_t c = *p;
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return decode_cp932(text, out, capacity);
    c &= extra == 0 ? 0x7F : 0x3F >> extra;
    for (int i = 1; i <= extra; i++) {
      if ((p[i] & 0xC0) != 0x80) return decode_cp932(text, out, capacity);
      c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra + 1;
    out[n++] = c;
  }
  return n;
}

Font* default_font() {
  TextUnit& t = unit();
  bool bold = t.font_thickness >= bold_thickness;
  int size = std::clamp(t.font_size, 4, 256);
  int key = size * 16 + (bold ? 1 : 0);
  auto it = t.default_fonts.find(key);
  if (it == t.default_fonts.end())
    it = t.default_fonts.emplace(key, make_font(nullptr, size, t.font_thickness, false)).first;
  return it->second.get();
}

Font* log_font() {
  static Font* font = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    font = make_font(nullptr, log_font_size, 0, true).release();  // kept for the run
  }
  return font;
}

void draw_pass(Face& face, int x, int y, int line_height, const uint32_t* cps, int n,
               uint32_t colour, const BlendOp& op) {
  int pen = x, top = y;
  for (int i = 0; i < n; i++) {
    uint32_t cp = cps[i];
    if (cp == '\n') {
      pen = x, top += line_height;
      continue;
    }
    if (cp < 0x20 || cp == 0x7F) continue;
    const Glyph& g = glyph(face, cp);
    if (g.w > 0) comp_coverage(pen + g.x, top + g.y, g.cover.data(), g.w, g.w, g.h, colour, op);
    pen += g.advance;
  }
}

void draw_decoded(Font& font, int x, int y, const uint32_t* cps, int n, uint32_t colour,
                  uint32_t edge_colour) {
  BlendOp op = current_blend();
  if (font.edged) draw_pass(font.edge, x, y, font.line_height, cps, n, edge_colour, op);
  draw_pass(font.body, x, y, font.line_height, cps, n, colour, op);
}

int width_of(Font& font, const uint32_t* cps, int n) {
  int pen = 0, widest = 0;
  for (int i = 0; i < n; i++) {
    if (cps[i] == '\n') pen = 0;
    else if (cps[i] >= 0x20 && cps[i] != 0x7F) pen += glyph(font.body, cps[i]).advance;
    widest = std::max(widest, pen);
  }
  return widest;
}

// The text of a printf-style call; a null format gives an empty text.
void format_text(char* out, size_t size, const char* fmt, va_list args) {
  if (!fmt) {
    out[0] = '\0';
    return;
  }
  vsnprintf(out, size, fmt, args);
}

}  // namespace

int text_rasterised_glyphs() { return rasterised; }

void text_reset_all() {
  TextUnit& t = unit();
  t.fonts.clear();
  t.default_fonts.clear();
  t.font_size = default_font_size;
  t.font_thickness = default_font_thickness;
  t.log.clear();
  t.log_open_line = false;
}

void text_draw_screen_log() {
  TextUnit& t = unit();
  if (t.log.empty()) return;
  Font* font = log_font();
  if (!font) return;
  // The log belongs to no game draw: plain colours, no mask.
  DrawState& d = draw_state();
  DrawState saved = d;
  d.blend_mode = 0, d.blend_param = 255, d.bright_r = d.bright_g = d.bright_b = 255;
  mask_screen_suspend(true);
  int shown = std::min<int>(static_cast<int>(t.log.size()), frame_height / font->line_height);
  for (int i = 0; i < shown; i++) {
    const std::string& line = t.log[t.log.size() - shown + i];
    int n = decode_utf8(line.c_str(), code_points, max_text_chars);
    draw_decoded(*font, 2, i * font->line_height, code_points, n, 0xFFFFFFFFu, 0xFF000000u);
  }
  mask_screen_suspend(false);
  d = saved;
}

void text_log_flush_pending() {
  // Lines logged before start-up are kept in the log and drawn from the first
  // present on; nothing more to do.
}

int set_font_size(int size) {
  trace_call("set_font_size(%d)", size);
  unit().font_size = size;
  return 0;
}

int set_font_thickness(int thickness) {
  trace_call("set_font_thickness(%d)", thickness);
  unit().font_thickness = thickness;
  return 0;
}

int create_font_handle(const char* face, int size, int thickness, int type) {
  std::unique_ptr<Font> font = make_font(face, size, thickness, type == 3);
  int handle = font ? unit().fonts.add(std::move(font)) : -1;
  trace_call("create_font_handle(%s, %d, %d, %d) = %d", face ? face : "", size, thickness, type,
             handle);
  return handle;
}

int draw_text(int x, int y, const char* text, int colour) {
  trace_draw("draw_text(%d, %d, %s, 0x%06X)", x, y, text ? text : "",
             static_cast<unsigned>(colour) & 0xFFFFFFu);
  Font* font = default_font();
  if (!text || !font) return -1;
  int n = decode_cp932(text, code_points, max_text_chars);
  draw_decoded(*font, x, y, code_points, n, static_cast<uint32_t>(colour), 0);
  return 0;
}

int draw_text_with_font(int x, int y, const char* text, int colour, int font_handle,
                        int edge_colour) {
  trace_draw("draw_text_with_font(%d, %d, %s, 0x%06X, %d, 0x%06X)", x, y, text ? text : "",
             static_cast<unsigned>(colour) & 0xFFFFFFu, font_handle,
             static_cast<unsigned>(edge_colour) & 0xFFFFFFu);
  Font* font = unit().fonts.get(font_handle);
  if (!text || !font) return -1;
  int n = decode_cp932(text, code_points, max_text_chars);
  draw_decoded(*font, x, y, code_points, n, static_cast<uint32_t>(colour),
               static_cast<uint32_t>(edge_colour));
  return 0;
}

int draw_formatted_text(int x, int y, int colour, const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  format_text(text, sizeof text, fmt, args);
  va_end(args);
  return draw_text(x, y, text, colour);
}

int draw_formatted_text_with_font(int x, int y, int colour, int font, const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  format_text(text, sizeof text, fmt, args);
  va_end(args);
  return draw_text_with_font(x, y, text, colour, font, 0);
}

int text_width(const char* text, int font_handle) {
  Font* font = font_handle == -1 ? default_font() : unit().fonts.get(font_handle);
  if (!text || !font) return 0;
  int n = decode_cp932(text, code_points, max_text_chars);
  return width_of(*font, code_points, n);
}

namespace {

// Adds a text to the on-screen log (traced as log_screen_text, whichever call
// made it: the trace follows what the screen shows).
void add_to_screen_log(const char* line) {
  trace_call("log_screen_text(%s)", line);
  TextUnit& t = unit();
  const char* p = line;
  while (*p) {
    const char* end = strchr(p, '\n');
    size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
    if (t.log_open_line && !t.log.empty()) t.log.back().append(p, len);
    else t.log.emplace_back(p, len);
    t.log_open_line = end == nullptr;
    p += len + (end ? 1 : 0);
  }
  if (t.log.size() > log_max_lines) t.log.erase(t.log.begin(), t.log.end() - log_max_lines);
}

}  // namespace

int log_screen_text(const char* fmt, ...) {
  char line[1024];
  va_list args;
  va_start(args, fmt);
  format_text(line, sizeof line, fmt, args);
  va_end(args);
  error_log("%s", line);
  add_to_screen_log(line);
  return 0;
}

int log_screen_text_only(const char* text) {
  add_to_screen_log(text ? text : "");
  return 0;
}

int clear_screen_log() {
  trace_call("clear_screen_log()");
  unit().log.clear();
  unit().log_open_line = false;
  return 0;
}

const char* cp932(const char* utf8) {
  if (!utf8) return "";
  struct Entry {
    std::string utf8;
    const std::string* converted;
  };
  static std::unordered_map<const char*, Entry> by_address;
  static std::unordered_map<std::string, std::unique_ptr<std::string>> by_text;
  auto it = by_address.find(utf8);
  if (it != by_address.end() && it->second.utf8 == utf8) return it->second.converted->c_str();
  auto& slot = by_text[utf8];
  if (!slot) {
    slot = std::make_unique<std::string>();
    static iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      *slot = utf8;
    } else {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      char* in = const_cast<char*>(utf8);
      size_t in_left = strlen(utf8);
      std::string out(in_left * 2 + 4, '\0');
      char* o = out.data();
      size_t out_left = out.size();
      while (in_left > 0) {
        if (iconv(cd, &in, &in_left, &o, &out_left) != static_cast<size_t>(-1)) break;
        if (errno != EILSEQ) break;
        // A character code page 932 lacks: skip its UTF-8 bytes.
        do in++, in_left--;
        while (in_left > 0 && (static_cast<uint8_t>(*in) & 0xC0) == 0x80);
      }
      out.resize(out.size() - out_left);
      *slot = std::move(out);
    }
  }
  by_address[utf8] = Entry{utf8, slot.get()};
  return slot->c_str();
}
