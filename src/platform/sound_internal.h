// Inside view of the sound mixer, for tests and benchmarks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The mixer callback: fills `frames` stereo frames and advances every
// sounding copy. The audio device calls it; tests may call it directly.
void sound_mix(int16_t* out, int frames);
// Positions (in frames at 44100 Hz from the sound's start) of the copies of
// a sound that are sounding, oldest start first. Empty for invalid handles.
std::vector<int64_t> sound_copy_positions(int handle);
// Where a resume (play with from_top 0) would start.
int64_t sound_resume_position(int handle);
// Length in frames at 44100 Hz, or -1 for an invalid handle.
int64_t sound_length_frames(int handle);
// The gain of a platform volume (0..255), 65536 = unchanged.
int sound_volume_gain(int volume);
// Bytes of compressed sound data held by the loaded sounds.
size_t sound_memory_held();
// Decoders alive: attached to sounding copies or kept idle for reuse.
int sound_decoder_count();
// true while the audio device is open.
bool sound_device_open();
