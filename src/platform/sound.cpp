// Sound: placeholder until the mixer lands. Every load fails.
#include "platform/sound.h"

#include "platform/internal.h"

void sound_reset_all() {}
void sound_platform_start() {}
void sound_platform_end() {}

int load_sound(const char* path, int, int) {
  trace_call("load_sound(%s)", path ? path : "");
  return -1;
}
int play_sound(int handle, int mode, int from_top) {
  trace_call("play_sound(%d, %d, %d)", handle, mode, from_top);
  return 0;
}
int stop_sound(int handle) {
  trace_call("stop_sound(%d)", handle);
  return 0;
}
int sound_is_playing(int) { return 0; }
int set_sound_volume(int volume, int handle) {
  trace_call("set_sound_volume(%d, %d)", volume, handle);
  return 0;
}
int release_sound(int) { return 0; }
