/*
 * Synthesises short mono sound clips in memory and encodes each as MP3 bytes with libmp3lame. Each
 * make_ function builds a floating-point waveform at kRate samples per second, mostly by summing
 * enveloped notes from add_note. It then hands the waveform to encode, which scales it to 16-bit
 * samples through to_pcm. Pitches, lengths and note choices come from integer arithmetic and
 * fixed-seed congruential steps rather than library random numbers, so the same arguments give the
 * same bytes. write_sounds runs every generator through a Tree and writes one file for each path
 * the tree does not omit.
 */
#include "audio.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

// Deterministic noise (no library random numbers, so every platform agrees).
struct Noise {
  uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^23 lie in [0, 2), so the result lies in [-1, 1); for example,
    // state >> 8 equal to 8388608 gives 0.0.
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

std::vector<int16_t> to_pcm(const std::vector<double>& wave) {
  std::vector<int16_t> pcm(wave.size());
  for (size_t i = 0; i < wave.size(); i++) {
    // Summed notes can leave the unit range, so each sample is clamped first. The factor 20000
    // keeps peaks below the int16 limit: 1.7 clamps to 1.0 and becomes 20000, and 0.5 becomes
    // 10000.
    double v = std::fmax(-1.0, std::fmin(1.0, wave[i]));
    pcm[i] = static_cast<int16_t>(std::lround(v * 20000.0));
  }
  return pcm;
}

std::string encode(const std::vector<double>& wave) {
  std::vector<int16_t> pcm = to_pcm(wave);
  lame_global_flags* gf = lame_init();
  lame_set_num_channels(gf, 1);
  lame_set_in_samplerate(gf, kRate);
  lame_set_out_samplerate(gf, kRate);
  lame_set_mode(gf, MONO);
  lame_set_brate(gf, 32);
  lame_set_VBR(gf, vbr_off);
  lame_set_quality(gf, 7);
  lame_set_bWriteVbrTag(gf, 0);
  std::string out;
  // If the encoder rejects the parameters, the result is an empty string rather than an error.
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    return out;
  }
  // The same buffer serves both the encode call and the flush call.
  std::vector<unsigned char> buf(pcm.size() * 5 / 4 + 7200 + 16384);
  // The input is mono, so the same samples are passed as both the left and the right channel.
  int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), buf.data(),
                             static_cast<int>(buf.size()));
  // Only positive counts are appended; a zero or negative return adds nothing.
  if (n > 0) out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
  // The flush emits the frames the encoder still holds, which are the end of the clip.
  n = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
  if (n > 0) out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
  lame_close(gf);
  return out;
}

// Equal-tempered pitch above 220 Hz: semitone 0 gives 220 Hz, 12 gives 440 Hz and -12 gives 110
// Hz.
double note_hz(int semitone) { return 220.0 * std::pow(2.0, semitone / 12.0); }

// A note with a short attack and decay, added into `wave` from sample `at`.
void add_note(std::vector<double>& wave, size_t at, size_t len, double hz, double amp, int shape) {
  double phase = 0;
  // A note that runs past the end of the wave is cut off; the wave never grows.
  for (size_t i = 0; i < len && at + i < wave.size(); i++) {
    double t = static_cast<double>(i) / static_cast<double>(len);
    // A linear attack over the first 200 samples, then a fall to zero at the note's end; at i 100
    // of len 1000 this is 0.5 × 0.9 × 0.97 ≈ 0.44.
    double env = std::fmin(1.0, static_cast<double>(i) / 200.0) * (1.0 - t) * (1.0 - t * 0.3);
    double s;
    // Shape 0 is a sine, shape 1 a square at ±0.6, and any other value a sawtooth in [-1, 1).
    switch (shape) {
      case 0: s = std::sin(phase); break;
      case 1: s = std::sin(phase) > 0 ? 0.6 : -0.6; break;            // square
      default: s = 2.0 * (phase / kTau - std::floor(phase / kTau + 0.5)); break;  // saw
    }
    // Samples are added rather than assigned, so overlapping melody and bass notes mix; to_pcm
    // clamps the sum.
    wave[at + i] += s * amp * env;
    phase += kTau * hz / kRate;
    if (phase > kTau) phase -= kTau;
  }
}

}  // namespace

std::string make_music_mp3(int number) {
  // Four bars of four beats; the scale, tempo and voice depend on the number,
  // so that every piece sounds different in the sound test.
  static constexpr int kMajor[] = {0, 2, 4, 5, 7, 9, 11, 12};
  static constexpr int kMinor[] = {0, 2, 3, 5, 7, 8, 10, 12};
  // Odd numbers use the minor scale and even numbers the major scale.
  const int* scale = number % 2 ? kMinor : kMajor;
  // The beat grows from 0.16 to 0.24 s with number % 5; number 3 gives 0.22 s, or 4851 samples.
  const double beat = 0.16 + 0.02 * (number % 5);
  const size_t beat_len = static_cast<size_t>(beat * kRate);
  const int beats = 16;
  std::vector<double> wave(beat_len * beats);
  // The root is in semitones from 220 Hz, from -5 to 6 for non-negative numbers; number 3 gives 15
  // % 12 - 5 = -2.
  const int root = (number * 5) % 12 - 5;
  uint32_t seed = 0x9E3779B9u * static_cast<uint32_t>(number + 1);
  for (int b = 0; b < beats; b++) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits of the seed pick one of all eight scale entries, the octave included.
    int degree = static_cast<int>((seed >> 16) % 8);
    add_note(wave, b * beat_len, beat_len, note_hz(root + 12 + scale[degree]), 0.35, number % 3);
    // On the first beat of each bar, a sine bass one octave below the root plays and lasts the
    // whole bar.
    if (b % 4 == 0) add_note(wave, b * beat_len, beat_len * 4, note_hz(root - 12), 0.3, 0);
  }
  return encode(wave);
}

std::string make_effect_mp3(int number) {
  // The clip lasts 0.15 to 0.25 s; number 0 gives 3307 samples.
  const double seconds = 0.15 + 0.02 * (number % 6);
  std::vector<double> wave(static_cast<size_t>(seconds * kRate));
  Noise noise{static_cast<uint32_t>(number * 7919 + 17)};
  // The pitch sweeps linearly from f0 to f1, up 2.5 times for odd numbers and down to 0.4 times
  // for even ones; number 3 sweeps from 470 to 1175 Hz.
  const double f0 = 200.0 + 90.0 * number, f1 = number % 2 ? f0 * 2.5 : f0 * 0.4;
  double phase = 0;
  for (size_t i = 0; i < wave.size(); i++) {
    double t = static_cast<double>(i) / static_cast<double>(wave.size());
    double hz = f0 + (f1 - f0) * t;
    // Numbers with remainder 3 mod 4 use noise; the rest use a square at ±0.7.
    double s = number % 4 == 3 ? noise.next() : std::sin(phase) > 0 ? 0.7 : -0.7;
    wave[i] = s * 0.5 * (1.0 - t) * std::fmin(1.0, static_cast<double>(i) / 50.0);
    phase += kTau * hz / kRate;
  }
  return encode(wave);
}

std::string make_voice_mp3(int room, int character, int line) {
  // Syllable-like blips around a speaking pitch: lower for the bosses' rooms
  // with odd numbers, higher for character 1.
  const double base = (character ? 260.0 : 180.0) + 10.0 * (room % 4);
  const int syllables = 3 + line % 3;
  const size_t syl_len = static_cast<size_t>(0.11 * kRate);
  // The extra kRate / 20 samples leave a silent tail after the last syllable.
  std::vector<double> wave(syl_len * syllables + kRate / 20);
  uint32_t seed = static_cast<uint32_t>(room * 131 + character * 17 + line * 7 + 1);
  for (int s = 0; s < syllables; s++) {
    seed = seed * 1103515245u + 12345u;
    // Pitch is the base raised by 0, 6, 12, 18 or 24 percent; room 5 with character 1 has a base
    // of 270 Hz.
    double hz = base * (1.0 + static_cast<double>((seed >> 16) % 5) * 0.06);
    add_note(wave, s * syl_len, syl_len, hz, 0.4, 2);
    add_note(wave, s * syl_len, syl_len, hz * 2.0, 0.15, 0);
  }
  return encode(wave);
}

std::string make_tick_mp3() {
  // 1837 samples, about 83 ms of a 1760 Hz sine.
  std::vector<double> wave(kRate / 12);
  add_note(wave, 0, wave.size(), 1760.0, 0.6, 0);
  return encode(wave);
}

#include "tree.h"

void write_sounds(Tree& tree) {
  // The generator is passed as a callable, so synthesis and encoding run only for paths the tree
  // does not omit.
  auto put = [&tree](const std::string& path, auto make) {
    if (!tree.omitted(path)) tree.write(path, make());
  };
  for (int n = 0; n <= 26; n++) put(fmt("sound/bgm%02d.mp3", n), [n] { return make_music_mp3(n); });
  for (int n = 0; n <= 22; n++) put(fmt("sound/se%02d.mp3", n), [n] { return make_effect_mp3(n); });
  put("img/title/CPLG/Sound.mp3", [] { return make_tick_mp3(); });
  // Rooms 0 to 12 and characters 0 and 1 each get as many lines as voice_count gives for the room.
  for (int room = 0; room <= 12; room++)
    for (int c = 0; c < 2; c++)
      for (int n = 0; n < voice_count(room); n++)
        put(fmt("voice/%02d/%02d/%02d.mp3", room, c, n),
            [room, c, n] { return make_voice_mp3(room, c, n); });
}
