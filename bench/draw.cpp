// Drawing benchmark: replays the reference draw list of a busy frame (a
// full-screen background, 300 sprites, 50 boxes, 20 lines of text) through
// our compositor and through SDL2's software renderer, and prints the median
// time per frame of each and their ratio. One thread.
//
//   bench_draw [frames] [ours.png]
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drawlist.h"
#include "platform/compositor.h"
#include "platform/draw.h"
#include "platform/headless.h"
#include "platform/text.h"

namespace {

constexpr uint64_t expected_hash = 0x09176d9e7d5ac22cull;

double now_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double time_frames(int frames, F&& frame) {
  for (int i = 0; i < 5; i++) frame();  // warm caches and glyphs
  std::vector<double> times;
  for (int i = 0; i < frames; i++) {
    double t0 = now_ms();
    frame();
    times.push_back(now_ms() - t0);
  }
  return median(times);
}

// ---- ours ---------------------------------------------------------------------

struct Ours {
  int background = -1;
  std::vector<int> sprites;
  std::vector<std::string> texts;  // code page 932
  int font = -1;
};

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
  part_background = 1,
  part_sprite = 2,  // << kind
  part_rects = 64,
  part_texts = 128,
  part_all = 255,
};

void draw_ours(const drawlist::DrawList& dl, const Ours& o, unsigned parts = part_all) {
  set_blend_mode(0, 0);
  if (parts & part_background) draw_image(0, 0, o.background, 0);
  for (const drawlist::Sprite& s : dl.sprites) {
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
    draw_image_rotated(s.x + s.dw / 2.0, s.y + s.dh / 2.0, s.scale, s.angle_deg * M_PI / 180.0, h,
                       1, s.flip_h ? 1 : 0);
    if (s.kind == drawlist::kMod) set_draw_brightness(255, 255, 255);
  }
  for (const drawlist::Rect& r : dl.rects) {
    if (!(parts & part_rects)) break;
    set_blend_mode(1, r.a);
    draw_box(r.x, r.y, r.x + r.w, r.y + r.h, make_colour(r.r, r.g, r.b), 1);
  }
  set_blend_mode(1, 255);
  for (size_t i = 0; i < dl.texts.size(); i++) {
    if (!(parts & part_texts)) break;
    const drawlist::Text& t = dl.texts[i];
    draw_text_with_font(t.x, t.y, o.texts[i].c_str(), make_colour(t.r, t.g, t.b), o.font);
  }
}

// ---- SDL2's software renderer ---------------------------------------------------------

std::string gothic_file() {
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

struct Sdl {
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* background = nullptr;
  std::vector<SDL_Texture*> sprites;
  std::vector<SDL_Texture*> texts;
  std::vector<SDL_Rect> text_rects;
};

SDL_Texture* texture_of(SDL_Renderer* r, const drawlist::Image& im) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, im.w,
                                     im.h);
  SDL_UpdateTexture(t, nullptr, im.px.data(), im.w * 4);
  return t;
}

bool prepare_sdl(const drawlist::DrawList& dl, Sdl& s) {
  s.target = SDL_CreateRGBSurfaceWithFormat(0, drawlist::kWidth, drawlist::kHeight, 32,
                                            SDL_PIXELFORMAT_ARGB8888);
  if (!s.target) return false;
  s.renderer = SDL_CreateSoftwareRenderer(s.target);
  if (!s.renderer) return false;
  s.background = texture_of(s.renderer, dl.background);
  SDL_SetTextureBlendMode(s.background, SDL_BLENDMODE_NONE);
  for (const drawlist::Image& im : dl.sprite_images) {
    SDL_Texture* t = texture_of(s.renderer, im);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    s.sprites.push_back(t);
  }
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

void draw_sdl(const drawlist::DrawList& dl, Sdl& s) {
  SDL_RenderCopy(s.renderer, s.background, nullptr, nullptr);
  for (const drawlist::Sprite& sp : dl.sprites) {
    SDL_Texture* t = s.sprites[sp.image];
    SDL_SetTextureBlendMode(t, sp.kind == drawlist::kAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(t, sp.alpha);
    SDL_SetTextureColorMod(t, sp.mod_r, sp.mod_g, sp.mod_b);
    SDL_Rect dst{sp.x, sp.y, sp.dw, sp.dh};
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
  SDL_RenderFlush(s.renderer);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
  const char* png = argc > 2 ? argv[2] : nullptr;
  drawlist::DrawList dl = drawlist::make_drawlist();
  uint64_t hash = drawlist::drawlist_hash(dl);
  printf("draw list v%d hash %016" PRIx64 " (%s)\n", drawlist::kDrawListVersion, hash,
         hash == expected_hash ? "matches" : "MISMATCH");
  if (hash != expected_hash) return 1;

  // One core, as the figures are stated: keep the process on the CPU it
  // started on, so that migrations do not add to the times.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);

  headless_reset();
  Ours ours = prepare_ours(dl);
  double ours_ms = time_frames(frames, [&] { draw_ours(dl, ours); });
  if (png) headless_save_frame_png(png, true);
  printf("ours (software compositor):   %.3f ms/frame (median of %d)\n", ours_ms, frames);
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
  for (const auto& b : breakdown)
    printf("  %-18s %.3f ms\n", b.name, time_frames(frames, [&] { draw_ours(dl, ours, b.parts); }));

  if (TTF_Init() != 0) return 1;
  Sdl sdl;
  if (!prepare_sdl(dl, sdl)) {
    printf("SDL2 software renderer: unavailable (%s)\n", SDL_GetError());
    return 0;
  }
  int sdl_frames = std::max(1, frames / 4);
  double sdl_ms = time_frames(sdl_frames, [&] { draw_sdl(dl, sdl); });
  printf("SDL2 software renderer:       %.3f ms/frame (median of %d)\n", sdl_ms, sdl_frames);
  printf("ratio SDL2 / ours:            %.2f (target: ours <= 2 ms and faster)\n", sdl_ms / ours_ms);
  return 0;
}
