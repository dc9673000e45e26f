// Start-up loading: placeholder until built.
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"

SoundCatalogue sounds;

void load_all_data() {
  load_graphics();
  init_colours();
}
