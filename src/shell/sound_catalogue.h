// Music, sound effect and voice handles by number.
#pragma once

struct SoundCatalogue {
  int bgm_handles[64] = {};
  int se_handles[64] = {};
  int voice_handles[32] = {};
};
extern SoundCatalogue sounds;

// Sound effect n, once, in the background, from the top.
void play_se(int n);
