// Drawing benchmark: replays the reference draw list of a busy frame (a
// full-screen background, 300 sprites, 50 boxes, 20 lines of text) through
// our compositor, SDL2's software renderer and pixman used directly. The
// three take turns in blocks of frames, several rounds; each round gives the
// median time per frame of each and the ratios of the others to ours, and
// the median and range of every figure over the rounds are printed. One
// thread, on one processor.
//
//   bench_draw [frames] [ours.png]      frames: per renderer (1 to 1000000, default 200)
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <pixman.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "drawlist.h"
#include "platform/compositor.h"
#include "platform/draw.h"
#include "platform/headless.h"
#include "platform/text.h"
#include "tool_options.h"

namespace {

// The hash drawlist_hash must give for the reference draw list; main compares against it and
// returns 1 before any timing on a mismatch, so figures are only printed for that frame.
constexpr uint64_t expected_hash = 0x09176d9e7d5ac22cull;

// Five untimed runs first, then `frames` timed runs, each measured with clock_ms; the median is
// returned, so a few slow frames do not move the figure. It needs frames of at least 1, which main
// always passes: block is at least 3 and frames at least 1.
template <class F>
double time_frames(int frames, F&& frame) {
  for (int i = 0; i < 5; i++) frame();  // warm caches and glyphs
  std::vector<double> times;
  for (int i = 0; i < frames; i++) {
    double t0 = clock_ms();
    frame();
    times.push_back(clock_ms() - t0);
  }
  return median(times);
}

// ---- ours ---------------------------------------------------------------------

struct Ours {
  // Handles from add_image_pixels and create_font_handle, -1 until prepare_ours sets them.
  int background = -1;
  // Indexed by Sprite::image, in the order of dl.sprite_images.
  std::vector<int> sprites;
  // Paired with dl.texts by index.
  std::vector<std::string> texts;  // code page 932
  int font = -1;
};

// Uploads every image and converts every text once, so the timed frames only draw; the order is
// kept so draw_ours can pair sprites and texts by index.
Ours prepare_ours(const drawlist::DrawList& dl) {
  Ours o;
  o.background = add_image_pixels(dl.background.w, dl.background.h, dl.background.px.data());
  for (const drawlist::Image& im : dl.sprite_images)
    o.sprites.push_back(add_image_pixels(im.w, im.h, im.px.data()));
  for (const drawlist::Text& t : dl.texts) o.texts.push_back(cp932(t.utf8.c_str()));
  o.font = create_font_handle("IPAGothic", 22, 1, 2);
  return o;
}

// Parts of the frame, for the breakdown.
enum Part : unsigned {
  // Bits for draw_ours's `parts`; the sprite bit of a kind is part_sprite shifted left by that
  // kind, and stays below part_rects only for kinds up to 4 (2 << 4 is 32, 2 << 5 would be 64).
  part_background = 1,
  part_sprite = 2,  // << kind
  part_rects = 64,
  part_texts = 128,
  part_all = 255,
};

// Each sprite sets its own blend mode before drawing, so the order of the list decides nothing but
// what lies over what; the background is drawn with the mode set at the top.
void draw_ours(const drawlist::DrawList& dl, const Ours& o, unsigned parts = part_all) {
  set_blend_mode(0, 0);
  if (parts & part_background) draw_image(0, 0, o.background, 0);
  for (const drawlist::Sprite& s : dl.sprites) {
    // A sprite whose kind bit is clear is skipped, so the breakdown can time one kind alone.
    if (!(parts & (part_sprite << s.kind))) continue;
    int h = o.sprites[s.image];
    switch (s.kind) {
      case drawlist::kBlend: set_blend_mode(1, 255); break;
      case drawlist::kBlend128: set_blend_mode(1, s.alpha); break;
      case drawlist::kAdd: set_blend_mode(2, 255); break;
      case drawlist::kMod:
        set_blend_mode(1, 255);
        set_draw_brightness(s.mod_r, s.mod_g, s.mod_b);
        break;
      case drawlist::kRotScale: set_blend_mode(1, 255); break;
    }
    // Every sprite goes through the rotated draw, placed by its destination centre (x 100, dw 50
    // gives 125) with the angle in radians.
    draw_image_rotated(s.x + s.dw / 2.0, s.y + s.dh / 2.0, s.scale, s.angle_deg * M_PI / 180.0, h,
                       1, s.flip_h ? 1 : 0);
    // Brightness goes back to 255 after a modulated sprite, or every later sprite would be tinted
    // too.
    if (s.kind == drawlist::kMod) set_draw_brightness(255, 255, 255);
  }
  for (const drawlist::Rect& r : dl.rects) {
    // The `parts` test is the same for every rect, so the break skips the whole list.
    if (!(parts & part_rects)) break;
    set_blend_mode(1, r.a);
    draw_box(r.x, r.y, r.x + r.w, r.y + r.h, make_colour(r.r, r.g, r.b), 1);
  }
  // One blend mode for all texts, set once outside the loop.
  set_blend_mode(1, 255);
  for (size_t i = 0; i < dl.texts.size(); i++) {
    if (!(parts & part_texts)) break;
    const drawlist::Text& t = dl.texts[i];
    draw_text_with_font(t.x, t.y, o.texts[i].c_str(), make_colour(t.r, t.g, t.b), o.font);
  }
}

// ---- SDL2's software renderer ---------------------------------------------------------

std::string gothic_file() {
  // Asks fontconfig for its best match to the name and returns that file's path, or an empty
  // string when there is no match; prepare_sdl and prepare_pix check the font they open for null.
  std::string path;
  FcInit();
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  if (FcPattern* m = FcFontMatch(nullptr, p, &r)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) path = (const char*)file;
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return path;
}

// The SDL objects the benchmark owns; texts and text_rects pair with dl.texts by index, holding a
// null texture and a zero-size rect where a text could not be rendered.
struct Sdl {
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* background = nullptr;
  std::vector<SDL_Texture*> sprites;
  std::vector<SDL_Texture*> texts;
  std::vector<SDL_Rect> text_rects;
};

// A static ARGB8888 texture filled from the image's rows, whose pitch is w * 4 bytes (64 pixels
// wide gives 256).
SDL_Texture* texture_of(SDL_Renderer* r, const drawlist::Image& im) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, im.w,
                                     im.h);
  SDL_UpdateTexture(t, nullptr, im.px.data(), im.w * 4);
  return t;
}

// Returns false only when the target surface or its renderer cannot be made; release_sdl frees
// whatever was made before that.
bool prepare_sdl(const drawlist::DrawList& dl, Sdl& s) {
  s.target = SDL_CreateRGBSurfaceWithFormat(0, drawlist::kWidth, drawlist::kHeight, 32,
                                            SDL_PIXELFORMAT_ARGB8888);
  if (!s.target) return false;
  s.renderer = SDL_CreateSoftwareRenderer(s.target);
  if (!s.renderer) return false;
  s.background = texture_of(s.renderer, dl.background);
  // No blending on the background, so its copy replaces the whole frame as the other two renderers
  // do.
  SDL_SetTextureBlendMode(s.background, SDL_BLENDMODE_NONE);
  for (const drawlist::Image& im : dl.sprite_images) {
    SDL_Texture* t = texture_of(s.renderer, im);
    // Linear scaling, as pixman's sprites are filtered bilinearly.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    s.sprites.push_back(t);
  }
  // Texts are rendered to textures once, with the same name and size as prepare_ours uses, so the
  // timed frames only copy them.
  TTF_Font* font = TTF_OpenFont(gothic_file().c_str(), 22);
  for (const drawlist::Text& t : dl.texts) {
    SDL_Surface* surf =
        font ? TTF_RenderUTF8_Blended(font, t.utf8.c_str(), SDL_Color{t.r, t.g, t.b, 255}) : nullptr;
    s.texts.push_back(surf ? SDL_CreateTextureFromSurface(s.renderer, surf) : nullptr);
    s.text_rects.push_back(SDL_Rect{t.x, t.y, surf ? surf->w : 0, surf ? surf->h : 0});
    if (surf) SDL_FreeSurface(surf);
  }
  if (font) TTF_CloseFont(font);
  return true;
}

// Frees what prepare_sdl made, however far it came.
void release_sdl(Sdl& s) {
  for (SDL_Texture* t : s.texts)
    if (t) SDL_DestroyTexture(t);
  for (SDL_Texture* t : s.sprites)
    if (t) SDL_DestroyTexture(t);
  if (s.background) SDL_DestroyTexture(s.background);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.target) SDL_FreeSurface(s.target);
  // Reset to empty, so a second call frees nothing twice.
  s = Sdl{};
}

// Blend mode, alpha and colour modulation are set on every sprite, since sprites that share an
// image share its texture.
void draw_sdl(const drawlist::DrawList& dl, Sdl& s) {
  SDL_RenderCopy(s.renderer, s.background, nullptr, nullptr);
  for (const drawlist::Sprite& sp : dl.sprites) {
    SDL_Texture* t = s.sprites[sp.image];
    SDL_SetTextureBlendMode(t, sp.kind == drawlist::kAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(t, sp.alpha);
    SDL_SetTextureColorMod(t, sp.mod_r, sp.mod_g, sp.mod_b);
    SDL_Rect dst{sp.x, sp.y, sp.dw, sp.dh};
    // A plain copy where it is one, as a fair user of SDL would draw it.
    if (sp.angle_centideg == 0 && sp.scale_permille == 1000 && !sp.flip_h)
      SDL_RenderCopy(s.renderer, t, nullptr, &dst);
    else
      SDL_RenderCopyEx(s.renderer, t, nullptr, &dst, sp.angle_deg, nullptr,
                       sp.flip_h ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
  for (const drawlist::Rect& r : dl.rects) {
    SDL_SetRenderDrawColor(s.renderer, r.r, r.g, r.b, r.a);
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_RenderFillRect(s.renderer, &rect);
  }
  for (size_t i = 0; i < s.texts.size(); i++)
    if (s.texts[i]) SDL_RenderCopy(s.renderer, s.texts[i], nullptr, &s.text_rects[i]);
  // Makes the renderer carry out the commands it has batched, so their work falls inside the timed
  // frame.
  SDL_RenderFlush(s.renderer);
}

// ---- pixman, used directly --------------------------------------------------------------

std::vector<uint32_t> premultiplied(const uint32_t* px, size_t n) {
  // Each colour channel becomes c * a / 255 rounded to nearest, as pixman's a8r8g8b8 images
  // expect: with a 128 and c 200, (25600 + 127) / 255 gives 100.
  std::vector<uint32_t> out(px, px + n);
  for (uint32_t& p : out) {
    uint32_t a = p >> 24;
    auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
    p = (a << 24) | (m((p >> 16) & 255) << 16) | (m((p >> 8) & 255) << 8) | m(p & 255);
  }
  return out;
}

// pixman images over buffers kept in `pixels`; texts and text_rects pair with each other but leave
// out any text that failed, so they may be shorter than dl.texts.
struct Pix {
  std::vector<uint32_t> frame;
  pixman_image_t* dst = nullptr;
  std::vector<std::vector<uint32_t>> pixels;  // premultiplied, owned for the images
  pixman_image_t* background = nullptr;
  std::vector<pixman_image_t*> sprites;
  std::vector<pixman_image_t*> texts;
  std::vector<SDL_Rect> text_rects;
  // A solid fill whose alpha, 0x8080, is 128 scaled to 16 bits by 257.
  pixman_image_t* half = nullptr;  // a mask of alpha 128
};

// Keeps a premultiplied copy in p.pixels and wraps it in an image with a stride of w * 4 bytes;
// the buffer has to outlive the image.
pixman_image_t* pix_image(Pix& p, int w, int h, const uint32_t* straight) {
  p.pixels.push_back(premultiplied(straight, static_cast<size_t>(w) * h));
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, p.pixels.back().data(), w * 4);
}

void prepare_pix(const drawlist::DrawList& dl, Pix& p) {
  // A zeroed frame buffer, wrapped as the destination of every composite.
  p.frame.assign(static_cast<size_t>(drawlist::kWidth) * drawlist::kHeight, 0);
  p.dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, drawlist::kWidth, drawlist::kHeight,
                                   p.frame.data(), drawlist::kWidth * 4);
  p.pixels.reserve(dl.sprite_images.size() + dl.texts.size() + 1);
  p.background = pix_image(p, dl.background.w, dl.background.h, dl.background.px.data());
  for (const drawlist::Image& im : dl.sprite_images) {
    pixman_image_t* img = pix_image(p, im.w, im.h, im.px.data());
    pixman_image_set_filter(img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    p.sprites.push_back(img);
  }
  TTF_Font* font = TTF_OpenFont(gothic_file().c_str(), 22);
  for (const drawlist::Text& t : dl.texts) {
    SDL_Surface* surf =
        font ? TTF_RenderUTF8_Blended(font, t.utf8.c_str(), SDL_Color{t.r, t.g, t.b, 255}) : nullptr;
    // Converted to ARGB8888 and copied row by row, as the surface's pitch may be wider than w * 4.
    SDL_Surface* argb = surf ? SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (argb) {
      std::vector<uint32_t> rows(static_cast<size_t>(argb->w) * argb->h);
      for (int y = 0; y < argb->h; y++)
        memcpy(&rows[static_cast<size_t>(y) * argb->w], static_cast<uint8_t*>(argb->pixels) + y * argb->pitch,
               argb->w * 4);
      p.texts.push_back(pix_image(p, argb->w, argb->h, rows.data()));
      p.text_rects.push_back(SDL_Rect{t.x, t.y, argb->w, argb->h});
    }
    if (argb) SDL_FreeSurface(argb);
    if (surf) SDL_FreeSurface(surf);
  }
  if (font) TTF_CloseFont(font);
  pixman_color_t half{0, 0, 0, 0x8080};
  p.half = pixman_image_create_solid_fill(&half);
}

// Frees the images prepare_pix made (their pixels go with the Pix).
void release_pix(Pix& p) {
  for (pixman_image_t* img : p.sprites) pixman_image_unref(img);
  for (pixman_image_t* img : p.texts) pixman_image_unref(img);
  for (pixman_image_t* img : {p.background, p.half, p.dst})
    if (img) pixman_image_unref(img);
  // Reset to empty, dropping the pixel buffers only after every image over them is unreferenced.
  p = Pix{};
}

void draw_pix(const drawlist::DrawList& dl, Pix& p) {
  // SRC replaces the frame with the background, so nothing of the last frame is left.
  pixman_image_composite32(PIXMAN_OP_SRC, p.background, nullptr, p.dst, 0, 0, 0, 0, 0, 0,
                           drawlist::kWidth, drawlist::kHeight);
  for (const drawlist::Sprite& sp : dl.sprites) {
    pixman_image_t* img = p.sprites[sp.image];
    const drawlist::Image& im = dl.sprite_images[sp.image];
    pixman_op_t op = sp.kind == drawlist::kAdd ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    pixman_image_t* mask = nullptr;
    pixman_image_t* tint = nullptr;
    // Blend128 sprites go through the alpha-128 mask, halving their coverage.
    if (sp.kind == drawlist::kBlend128) mask = p.half;
    // A component-alpha solid mask multiplies each channel by its own value; 8-bit values times
    // 257 fill 16 bits, so 255 gives 65535 and 128 gives 32896.
    if (sp.kind == drawlist::kMod) {
      // Colour modulation as a per-channel mask.
      pixman_color_t c{static_cast<uint16_t>(sp.mod_r * 257), static_cast<uint16_t>(sp.mod_g * 257),
                       static_cast<uint16_t>(sp.mod_b * 257), 0xFFFF};
      tint = pixman_image_create_solid_fill(&c);
      pixman_image_set_component_alpha(tint, 1);
      mask = tint;
    }
    int x = sp.x, y = sp.y, w = sp.dw, h = sp.dh;
    bool transformed = sp.kind == drawlist::kRotScale || sp.flip_h;
    if (transformed) {
      // Frame point to picture point: about the destination's centre,
      // rotated back and scaled down, mirrored in the picture's own frame.
      double cx = sp.x + sp.dw / 2.0, cy = sp.y + sp.dh / 2.0;
      double th = sp.angle_deg * M_PI / 180.0, c = std::cos(th) / sp.scale, sn = std::sin(th) / sp.scale;
      double m[6] = {c, sn, 0, -sn, c, 0};
      m[2] = -(m[0] * cx + m[1] * cy) + im.w / 2.0;
      m[5] = -(m[3] * cx + m[4] * cy) + im.h / 2.0;
      // Mirroring negates the x row and reflects its offset across the picture's width.
      if (sp.flip_h) m[0] = -m[0], m[1] = -m[1], m[2] = im.w - m[2];
      pixman_f_transform ft;
      pixman_f_transform_init_identity(&ft);
      for (int k = 0; k < 3; k++) ft.m[0][k] = m[k], ft.m[1][k] = m[3 + k];
      pixman_transform_t t;
      pixman_transform_from_pixman_f_transform(&t, &ft);
      pixman_image_set_transform(img, &t);
      // Half the destination's diagonal: any rotation of it stays in a square of side 2r around
      // the centre. dw 60 and dh 80 give r 50 and a square 101 wide.
      double r = 0.5 * std::sqrt(static_cast<double>(sp.dw) * sp.dw + static_cast<double>(sp.dh) * sp.dh);
      x = static_cast<int>(std::floor(cx - r)), y = static_cast<int>(std::floor(cy - r));
      w = h = static_cast<int>(std::ceil(2 * r)) + 1;
      // Source coordinates equal the destination ones, since the transform takes frame
      // coordinates.
      pixman_image_composite32(op, img, mask, p.dst, x, y, 0, 0, x, y, w, h);
      // Cleared, as the same image also serves untransformed sprites.
      pixman_image_set_transform(img, nullptr);
    } else {
      pixman_image_composite32(op, img, mask, p.dst, 0, 0, 0, 0, x, y, w, h);
    }
    if (tint) pixman_image_unref(tint);
  }
  for (const drawlist::Rect& r : dl.rects) {
    // Colours are premultiplied by the rect's alpha before scaling to 16 bits: 200 with alpha 128
    // gives 100, then 25700.
    auto pm = [&r](uint8_t v) { return static_cast<uint16_t>(v * r.a / 255 * 257); };
    pixman_color_t c{pm(r.r), pm(r.g), pm(r.b), static_cast<uint16_t>(r.a * 257)};
    pixman_rectangle16_t rect{static_cast<int16_t>(r.x), static_cast<int16_t>(r.y),
                              static_cast<uint16_t>(r.w), static_cast<uint16_t>(r.h)};
    pixman_image_fill_rectangles(PIXMAN_OP_OVER, p.dst, &c, 1, &rect);
  }
  for (size_t i = 0; i < p.texts.size(); i++)
    pixman_image_composite32(PIXMAN_OP_OVER, p.texts[i], nullptr, p.dst, 0, 0, 0, 0,
                             p.text_rects[i].x, p.text_rects[i].y, p.text_rects[i].w,
                             p.text_rects[i].h);
}

// Median, smallest and largest of a figure over the rounds.
std::string spread(std::vector<double> v, const char* format) {
  // The median is the upper middle of an even count; the format is used three times, for the
  // median, smallest and largest.
  std::sort(v.begin(), v.end());
  char text[96];
  std::string f = std::string(format) + " (" + format + "-" + format + ")";
  snprintf(text, sizeof text, f.c_str(), v[v.size() / 2], v.front(), v.back());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bench_start("bench_draw", "bench_draw [frames] [ours.png]",
              "Times the reference busy frame through our compositor, SDL2's software\n"
              "renderer and pixman, taking turns, and prints each one's time per frame.\n"
              "  frames    frames each renderer draws, 1 to 1000000 (default 200)\n"
              "  ours.png  the frame as our compositor draws it, written to this PNG file\n");
  // At most two arguments: frames, then the PNG path.
  const std::vector<const char*> args = bench_arguments(argc, argv, 2);
  // Frames per kind of draw, each time kept: a million at most.
  int frames = args.size() > 0 ? static_cast<int>(whole_number("frames", args[0], 1, 1000000)) : 200;
  const char* png = args.size() > 1 ? args[1] : nullptr;
  if (png) bench_picture_argument("ours.png", png);
  drawlist::DrawList dl = drawlist::make_drawlist();
  // The list is checked before anything is prepared or timed.
  uint64_t hash = drawlist::drawlist_hash(dl);
  printf("draw list v%d hash %016" PRIx64 " (%s)\n", drawlist::kDrawListVersion, hash,
         hash == expected_hash ? "matches" : "MISMATCH");
  if (hash != expected_hash) return 1;

  // One core, as the figures are stated: keep the process on the CPU it
  // started on, so that migrations do not add to the times.
  cpu_set_t one;
  // Pins the process to the processor it is running on now.
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);

  headless_reset();
  Ours ours = prepare_ours(dl);
  // SDL_ttf must be set up before prepare_sdl and prepare_pix open the font.
  if (TTF_Init() != 0) return 1;
  Sdl sdl;
  // SDL is optional: without it its times are 0 and neither its line nor its ratio is printed.
  bool have_sdl = prepare_sdl(dl, sdl);
  if (!have_sdl) printf("SDL2 software renderer: unavailable (%s)\n", SDL_GetError());
  Pix pix;
  prepare_pix(dl, pix);

  // Rounds of one block of frames per renderer, in turn.
  const int rounds = 7;
  // 200 frames over 7 rounds give blocks of 28; 10 frames give 3, so small counts draw more frames
  // than asked.
  const int block = std::max(3, frames / rounds);
  std::vector<double> ours_ms, sdl_ms, pix_ms, sdl_ratio, pix_ratio;
  for (int r = 0; r < rounds; r++) {
    double o = time_frames(block, [&] { draw_ours(dl, ours); });
    double s2 = have_sdl ? time_frames(block, [&] { draw_sdl(dl, sdl); }) : 0;
    double p = time_frames(block, [&] { draw_pix(dl, pix); });
    ours_ms.push_back(o), sdl_ms.push_back(s2), pix_ms.push_back(p);
    // Ratios are taken within each round, so a drifting machine weighs on both sides alike.
    sdl_ratio.push_back(s2 / o), pix_ratio.push_back(p / o);
  }
  // SDL2 and pixman are done with: what they hold is freed (a leak checker
  // sees the benchmark end clean).
  release_sdl(sdl);
  release_pix(pix);
  TTF_Quit();
  SDL_Quit();
  int status = 0;
  if (png) {
    // Ours draws the full frame once more so the saved picture is its whole frame.
    draw_ours(dl, ours);
    if (!bench_save_picture(png, true)) status = 1;
  }
  printf("%d rounds of %d frames per renderer; median (range) of the rounds' medians\n", rounds,
         block);
  printf("ours (software compositor):   %s ms/frame\n", spread(ours_ms, "%.3f").c_str());
  if (have_sdl) printf("SDL2 software renderer:       %s ms/frame\n", spread(sdl_ms, "%.3f").c_str());
  printf("pixman directly:              %s ms/frame\n", spread(pix_ms, "%.3f").c_str());
  if (have_sdl) printf("ratio SDL2 / ours:            %s\n", spread(sdl_ratio, "%.2f").c_str());
  printf("ratio pixman / ours:          %s\n", spread(pix_ratio, "%.2f").c_str());
  printf("ours by kind of draw (median of %d frames each):\n", frames);
  const struct {
    const char* name;
    unsigned parts;
  } breakdown[] = {{"background", part_background},
                   {"sprites blend", part_sprite << drawlist::kBlend},
                   {"sprites blend128", part_sprite << drawlist::kBlend128},
                   {"sprites add", part_sprite << drawlist::kAdd},
                   {"sprites colormod", part_sprite << drawlist::kMod},
                   {"sprites rotscale", part_sprite << drawlist::kRotScale},
                   {"rects", part_rects},
                   {"texts", part_texts}};
  // Each part is timed over all `frames`, not a block, with every other part left out.
  for (const auto& b : breakdown)
    printf("  %-18s %.3f ms\n", b.name, time_frames(frames, [&] { draw_ours(dl, ours, b.parts); }));
  return standard_output_status(status);
}
