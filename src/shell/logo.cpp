// Scene 0: the maker's logo, built piece by piece while the game starts, then
// the music and sound effects are loaded and the title begins.
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "shell/title.h"
#include "shell/loading.h"

LogoState logo;

namespace {
constexpr int logo_piece_count = 12;
constexpr int logo_step_gap = 5;  // a step when more frames than this have passed
constexpr const char* logo_bar_path = "img/title/CPLG/CampanyLogoBar.bmp";
constexpr const char* logo_tick_path = "img/title/CPLG/Sound.mp3";
}  // namespace

void reset_logo_state() { logo = LogoState{}; }

void update_logo_scene() {
  // The bar and the tick are loaded on the scene's first frame ever. Each has
  // its own check: the bar is loaded again after a change of window mode
  // (the image reload forgets it) while the tick sound survives the change.
  if (images.logo_bar_image == 0) {
    images.logo_bar_image = load_image(logo_bar_path);
    if (images.logo_bar_image == -1)
      report_open_failure("picture", logo_bar_path, OpenReport::only_missing);
    if (logo.logo_tick_sound == 0) {
      logo.logo_tick_sound = load_sound(logo_tick_path, 3, -1);
      if (logo.logo_tick_sound == -1)
        report_open_failure("sound", logo_tick_path, OpenReport::only_missing);
      set_sound_volume(save_data.se_volume, logo.logo_tick_sound);
    }
  }

  // The scene before may have left a fade or a dimmed brightness in force
  // (the ending ends at alpha 0): the logo always stands opaque on black.
  set_blend_mode(0, 0);
  set_draw_brightness(255, 255, 255);

  int shown = logo.logo_step < logo_piece_count ? logo.logo_step : logo_piece_count;
  for (int i = 0; i < shown; i++) {
    const LogoPiece& p = images.logo_pieces[i];
    draw_image(p.x, p.y, p.image, 1);
  }
  if (logo.logo_step >= 0 && logo.logo_step < logo_piece_count) {
    const LogoPiece& next = images.logo_pieces[logo.logo_step];
    draw_image(next.x, next.y + 80, images.logo_bar_image, 1);
  }
  draw_text(loop.screen_w - 180, loop.screen_h - 60, "NOW LOADING", loop.color_white);

  if (loop.frame_counter - logo.logo_step_frame > logo_step_gap) {
    logo.logo_step_frame = loop.frame_counter;
    if (logo.logo_step >= logo_piece_count) {
      load_sounds();
      loop.scene = scene_title;
      title.title_state = title_opening;
      logo.logo_step = 0;
    } else {
      logo.logo_step += 1;
      play_sound(logo.logo_tick_sound, 1, 1);
    }
  }
}
