// Makes small MP3 files with libmp3lame, for the sound tests and benchmark.
#pragma once
#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A sine tone of `frames` sample frames at `rate` Hz on `channels` (1 or 2)
// channels, encoded at constant bit rate with the encoder's info frame (so a
// decoder can cut the encoder delay and padding exactly).
inline std::vector<uint8_t> make_test_mp3(int frames, int rate = 44100, int channels = 2,
                                          double pitch = 440.0, int kbps = 128) {
  std::vector<uint8_t> mp3;
  lame_global_flags* lame = lame_init();
  if (!lame) return mp3;
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, kbps);
  lame_set_quality(lame, 7);
  lame_set_bWriteVbrTag(lame, 1);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return mp3;
  }
  std::vector<short> left(frames), right(frames);
  for (int i = 0; i < frames; i++) {
    double t = static_cast<double>(i) / rate;
    left[i] = static_cast<short>(12000.0 * std::sin(2.0 * M_PI * pitch * t));
    right[i] = static_cast<short>(12000.0 * std::sin(2.0 * M_PI * pitch * 1.5 * t));
  }
  std::vector<unsigned char> buffer(static_cast<size_t>(1.25 * frames) + 7200 + 16384);
  int n = lame_encode_buffer(lame, left.data(), channels == 1 ? nullptr : right.data(), frames,
                             buffer.data(), static_cast<int>(buffer.size()));
  if (n >= 0) {
    mp3.assign(buffer.begin(), buffer.begin() + n);
    n = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0) mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + n);
    // The info frame leads the stream; fill in its final contents.
    size_t tag = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
    if (tag > 0 && tag <= mp3.size()) std::copy(buffer.begin(), buffer.begin() + tag, mp3.begin());
  }
  lame_close(lame);
  return mp3;
}

inline std::string as_string(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
