/*
 * Gives weak definitions of the sine table and of load_sounds, which loads numbered music and
 * effect files into the handle arrays at their saved volumes.
 */
#include "shell/title_standins.h"

#include <cstdio>

#include "platform/sound.h"
#include "platform/timing.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"

__attribute__((weak)) double sin_table[360];

namespace {
void load_sound_series(int* handles, const char* format, int volume) {
  char path[64];
  for (int n = 0; n < 64; n++) {
    snprintf(path, sizeof path, format, n);
    handles[n] = load_sound(path, 3, -1);
    if (handles[n] == -1) break;
    set_sound_volume(volume, handles[n]);
  }
}
}  // namespace

__attribute__((weak)) void load_sounds() {
  // A nonzero first music handle means loading already happened, so only the delay remains.
  if (sounds.bgm_handles[0] != 0) {
    wait_ms(1200);
    return;
  }
  load_sound_series(sounds.bgm_handles, "sound/bgm%02d.mp3", save_data.bgm_volume);
  load_sound_series(sounds.se_handles, "sound/se%02d.mp3", save_data.se_volume);
}

