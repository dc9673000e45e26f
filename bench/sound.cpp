// Sound benchmark: load time and memory of a sound set like the demo tree's,
// and the cost of mixing and decoding 16 copies at once.
//
//   bench_sound [dir]   dir holds bgmNN.mp3 and seNN.mp3, numbered from 00
//                       (one that is missing, or holds neither bgm00.mp3
//                       nor se00.mp3, stops the benchmark with status 2).
//                       Without it: build/demo/sound, or demo/sound when
//                       run from build/; when neither holds sounds, a set
//                       is made in a scratch directory (under TMPDIR, else
//                       /tmp), removed at the end, and a line says so:
//                       27 music pieces of 3 to 6 seconds, 23 effects of
//                       0.2 to 1.2 seconds.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/sound_mp3_maker.h"
#include "bench_common.h"
#include "platform/headless.h"
#include "platform/sound.h"
#include "platform/sound_internal.h"
#include "platform/timing.h"
#include "platform/window.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t heap_in_use() { return mallinfo2().uordblks; }

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Makes the stand-in set in `dir`.
void make_sound_set(const fs::path& dir) {
  for (int n = 0; n < 27; n++) {
    char name[32];
    snprintf(name, sizeof name, "bgm%02d.mp3", n);
    int frames = 44100 * (3 + n % 4);
    write_file(dir / name, make_test_mp3(frames, 44100, 2, 220.0 + 10 * n, 128));
  }
  for (int n = 0; n < 23; n++) {
    char name[32];
    snprintf(name, sizeof name, "se%02d.mp3", n);
    int frames = 4410 * (2 + n % 11);
    write_file(dir / name, make_test_mp3(frames, 44100, n % 2 ? 1 : 2, 600.0 + 20 * n, 96));
  }
}

// True when `dir` holds the first music piece or the first effect.
bool has_sounds(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "bgm00.mp3", ec) || fs::is_regular_file(dir / "se00.mp3", ec);
}

}  // namespace

int main(int argc, char** argv) {
  bench_start("bench_sound", "bench_sound [dir]",
              "Times a sound set loaded, and 16 copies mixed and decoded at once.\n"
              "  dir  the directory of bgmNN.mp3 and seNN.mp3 (default build/demo/sound,\n"
              "       else demo/sound, else a set it makes)\n");
  const std::vector<const char*> args = bench_arguments(argc, argv, 1);
  fs::path dir;
  if (!args.empty()) {
    bench_directory_argument("dir", args[0]);
    dir = args[0];
    if (!has_sounds(dir)) usage_error("dir: '%s' holds neither bgm00.mp3 nor se00.mp3", args[0]);
  } else {
    dir = "build/demo/sound";
    if (!has_sounds(dir)) dir = "demo/sound";  // run from build/
  }
  bool made = false;
  ScratchDir scratch("korr_bench_sound");
  if (!has_sounds(dir)) {
    dir = scratch.path();
    make_sound_set(dir);
    made = true;
  }
  std::vector<std::string> bgm, se;
  size_t file_bytes = 0;
  for (int n = 0; n < 64; n++) {
    char name[32];
    snprintf(name, sizeof name, "bgm%02d.mp3", n);
    if (!fs::exists(dir / name)) break;
    bgm.push_back((dir / name).string());
    file_bytes += fs::file_size(dir / name);
  }
  for (int n = 0; n < 64; n++) {
    char name[32];
    snprintf(name, sizeof name, "se%02d.mp3", n);
    if (!fs::exists(dir / name)) break;
    se.push_back((dir / name).string());
    file_bytes += fs::file_size(dir / name);
  }
  printf("sound set: %s%s, %zu music, %zu effects, %.1f KiB of MP3\n", dir.c_str(),
         made ? " (made here)" : "", bgm.size(), se.size(), file_bytes / 1024.0);
  if (made) bench_say_made_up("sound set");

  headless_reset();
  platform_init();

  // Load all, as the game does when the logo ends.
  size_t heap_before = heap_in_use();
  auto start = Clock::now();
  std::vector<int> music, effects;
  for (const auto& path : bgm) music.push_back(load_sound(path.c_str(), 3, -1));
  for (const auto& path : se) effects.push_back(load_sound(path.c_str(), 3, -1));
  double load_s = seconds_since(start);
  size_t heap_loaded = heap_in_use() - heap_before;
  for (int h : music)
    if (h <= 0) printf("warning: a music piece failed to load\n");
  printf("load all %zu sounds: %.1f ms (%.2f ms each)\n", bgm.size() + se.size(), load_s * 1e3,
         load_s * 1e3 / static_cast<double>(bgm.size() + se.size()));
  printf("memory held after loading: %.1f KiB (heap), %.1f KiB of it sound data; files %.1f KiB\n",
         heap_loaded / 1024.0, sound_memory_held() / 1024.0, file_bytes / 1024.0);

  // 16 copies at once: up to 13 music pieces looping plus effect copies.
  int copies = 0;
  for (size_t i = 0; i < music.size() && copies < 13; i++, copies++) play_sound(music[i], 3, 1);
  for (size_t i = 0; copies < 16 && !effects.empty(); i++, copies++)
    play_sound(effects[i % effects.size()], 3, 1);
  int playing = 0;
  for (int h : music) playing += static_cast<int>(sound_copy_positions(h).size());
  for (int h : effects) playing += static_cast<int>(sound_copy_positions(h).size());

  // The audio device's buffer: 1024 frames (23.2 ms); time each callback.
  constexpr int buffer = 1024;
  constexpr double audio_seconds = 30.0;
  const int calls = static_cast<int>(audio_seconds * 44100 / buffer);
  std::vector<int16_t> out(2 * buffer);
  double worst = 0;
  start = Clock::now();
  for (int i = 0; i < calls; i++) {
    auto t = Clock::now();
    sound_mix(out.data(), buffer);
    worst = std::max(worst, seconds_since(t));
  }
  double mix_s = seconds_since(start);
  double played = static_cast<double>(calls) * buffer / 44100;
  printf("mix %d copies: %.2f%% of real time (%.2f s for %.1f s of sound)\n", playing,
         100.0 * mix_s / played, mix_s, played);
  printf("per 1024-frame callback: mean %.3f ms, worst %.3f ms (the buffer lasts 23.2 ms)\n",
         mix_s * 1e3 / calls, worst * 1e3);
  printf("memory while %d copies sound: %.1f KiB (heap), %d decoders\n", playing,
         (heap_in_use() - heap_before) / 1024.0, sound_decoder_count());

  // A single copy, for scale.
  for (int h : music) stop_sound(h);
  for (int h : effects) stop_sound(h);
  play_sound(music.empty() ? effects[0] : music[0], 3, 1);
  start = Clock::now();
  for (int i = 0; i < calls; i++) sound_mix(out.data(), buffer);
  printf("mix 1 copy: %.3f%% of real time\n", 100.0 * seconds_since(start) / played);
  platform_end();
  return standard_output_status(0);
}
