// Sound: MP3 files played by the platform's mixer.
//
// Handles are never 0 or -1 and never reused; calls with 0, -1 or a stale
// handle do nothing.
#pragma once

// Reads the file through the file streams. Up to `buffers` copies of the
// sound may play at once. Handle or -1.
int load_sound(const char* path, int buffers = 3, int unused = -1);
// mode 1 once in the background, 3 looping. from_top 0 resumes where the
// sound was last stopped.
int play_sound(int handle, int mode, int from_top = 1);
// Stops every copy and remembers the position for a resume.
int stop_sound(int handle);
// 1 while any copy sounds.
int sound_is_playing(int handle);
// volume 0..255 on a perceptual curve (see sound.cpp).
int set_sound_volume(int volume, int handle);
// Frees the sound; its handle becomes stale.
int release_sound(int handle);
