// Short synthesised sounds encoded as MP3 with libmp3lame (mono, 22050 Hz,
// 32 kbit/s constant bit rate, no tags), the same bytes on every run.
#pragma once
#include <string>

// A few seconds of looping tune, distinct for each music number.
std::string make_music_mp3(int number);
// A short distinct effect for each sound-effect number.
std::string make_effect_mp3(int number);
// A short babble for one voice line.
std::string make_voice_mp3(int room, int character, int line);
// The logo's tick.
std::string make_tick_mp3();
