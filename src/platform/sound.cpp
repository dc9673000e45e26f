// Sound: a small mixer of our own over the device's audio stream, with MP3
// decoding by libmpg123.
//
// Design
// - A loaded sound keeps its MP3 file compressed in memory, exactly as read
//   through the file streams (so archives work). Every sounding copy has a
//   decoder of its own that decodes while the copy plays; nothing is decoded
//   ahead, so the memory held is about the size of the files plus one
//   decoder per sounding copy (idle decoders are kept for reuse, a few).
// - A sound has up to `buffers` copies (3 for every sound of the game). A
//   play from the top takes a silent copy, or when every copy sounds, the one
//   that started longest ago, which starts over.
// - Threading: the mixer callback runs on the audio thread with the device
//   lock held, and decodes only the frames of the buffer it fills (a fraction
//   of a millisecond per copy). The game's calls do every slow step (opening
//   a decoder, scanning a file, seeking for a resume, freeing) outside the
//   lock and take the lock only to attach, detach or flag copies. Headless,
//   the callback runs inline as the virtual clock advances.
// - Without an open audio device nothing sounds: plays are traced and
//   ignored, and sound_is_playing answers 0.
// - Resume: stop_sound remembers where the copy started last had got to; a
//   play with from_top 0 continues from there. While a copy still sounds, a
//   play with from_top 0 lets it go on (taking the new mode) and starts
//   nothing. A copy that ends by itself does not change the remembered point.
// - Modes: 3 loops; every other mode plays once in the background (the game
//   passes only 1 and 3).
// - Volume: 0..255 on the curve gain = (v / 255)^0.75, that is
//   15 x log10(v / 255) decibels: 255 is 0 dB, 100 is -6.1 dB, 25 is
//   -15.1 dB, 20 is -16.6 dB, 1 is -36 dB, 0 is silent. The game's 0..100
//   settings thus span the upper part of the curve, its defaults clearly
//   audible. A change applies at once to the copies sounding.
#include "platform/sound.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/internal.h"
#include "platform/log.h"
#include "platform/mp3_decoder.h"
#include "platform/sound_internal.h"

namespace {

constexpr int max_copies = 8;      // the most copies one sound may have
constexpr int mix_chunk = 1024;    // frames mixed per step
constexpr size_t idle_kept = 4;    // decoders kept for reuse

struct Copy {
  std::unique_ptr<Mp3Decoder> decoder;
  int64_t position = 0;  // frames from the sound's start
  uint64_t started = 0;  // start order; larger is newer
  int mode = 1;
  bool sounding = false;
};

struct Sound {
  std::vector<uint8_t> bytes;  // the MP3 file
  int64_t length = 0;          // frames at 44100 Hz
  int copy_count = 3;
  Copy copies[max_copies];
  int volume = 255;
  int gain = 65536;
  int64_t resume_position = 0;
};

struct Mixer {
  HandleTable<Sound> sounds{sound_handle_base};
  std::vector<std::unique_ptr<Mp3Decoder>> idle;  // game thread only
  bool device_open = false;
  uint64_t start_counter = 0;
  int32_t sum[2 * mix_chunk];
  int16_t decoded[2 * mix_chunk];
};

Mixer mixer;

struct AudioLock {
  AudioLock() { device_audio_lock(); }
  ~AudioLock() { device_audio_unlock(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

const int* gain_table() {
  static int table[256];
  static bool ready = false;
  if (!ready) {
    table[0] = 0;
    for (int v = 1; v < 256; v++)
      table[v] = static_cast<int>(std::lround(65536.0 * std::pow(v / 255.0, 0.75)));
    ready = true;
  }
  return table;
}

// A decoder opened on `sound` at `frame` (game thread, outside the lock).
std::unique_ptr<Mp3Decoder> take_decoder(const Sound& sound, int64_t frame) {
  std::unique_ptr<Mp3Decoder> decoder;
  if (!mixer.idle.empty()) {
    decoder = std::move(mixer.idle.back());
    mixer.idle.pop_back();
  } else {
    decoder = std::make_unique<Mp3Decoder>();
  }
  if (!decoder->open(sound.bytes.data(), sound.bytes.size())) {
    mixer.idle.push_back(std::move(decoder));
    return nullptr;
  }
  if (frame > 0 && !decoder->seek(frame)) decoder->seek(0);
  return decoder;
}

// Gives decoders back to the idle pool; frees those beyond it.
void give_back(std::vector<std::unique_ptr<Mp3Decoder>>& decoders) {
  for (auto& decoder : decoders) {
    if (!decoder) continue;
    decoder->close();
    if (mixer.idle.size() < idle_kept) mixer.idle.push_back(std::move(decoder));
  }
  decoders.clear();
}

// Detaches the decoders of silent copies (under the lock).
void collect_silent(std::vector<std::unique_ptr<Mp3Decoder>>& out) {
  mixer.sounds.for_each([&](Sound& sound) {
    for (int i = 0; i < sound.copy_count; i++)
      if (!sound.copies[i].sounding && sound.copies[i].decoder)
        out.push_back(std::move(sound.copies[i].decoder));
  });
}

// Stops every copy of every sound (under the lock).
void silence_all(std::vector<std::unique_ptr<Mp3Decoder>>& out) {
  mixer.sounds.for_each([&](Sound& sound) {
    for (int i = 0; i < sound.copy_count; i++) sound.copies[i].sounding = false;
  });
  collect_silent(out);
}

Copy* newest_sounding(Sound& sound) {
  Copy* newest = nullptr;
  for (int i = 0; i < sound.copy_count; i++) {
    Copy& copy = sound.copies[i];
    if (copy.sounding && (!newest || copy.started > newest->started)) newest = &copy;
  }
  return newest;
}

// The copy a play from the top takes: a silent one, else the oldest.
Copy& copy_for_play(Sound& sound) {
  Copy* oldest = &sound.copies[0];
  for (int i = 0; i < sound.copy_count; i++) {
    Copy& copy = sound.copies[i];
    if (!copy.sounding) return copy;
    if (copy.started < oldest->started) oldest = &copy;
  }
  return *oldest;
}

// Decodes `frames` frames of one copy into the sum. Audio thread, lock held.
void mix_copy(Sound& sound, Copy& copy, int frames) {
  int done = 0;
  bool restarted = false;
  while (done < frames) {
    int got = copy.decoder->read(mixer.decoded, frames - done);
    if (got > 0) {
      restarted = false;
      if (sound.gain > 0) {
        int32_t* sum = mixer.sum + 2 * done;
        for (int i = 0; i < 2 * got; i++) sum[i] += (mixer.decoded[i] * sound.gain) >> 16;
      }
      done += got;
      copy.position += got;
      continue;
    }
    // The end of the stream: a loop starts over, anything else falls silent.
    if (copy.mode == 3 && !restarted && copy.decoder->seek(0)) {
      copy.position = 0;
      restarted = true;
      continue;
    }
    copy.sounding = false;
    return;
  }
}

}  // namespace

void sound_mix(int16_t* out, int frames) {
  while (frames > 0) {
    int n = std::min(frames, mix_chunk);
    std::fill(mixer.sum, mixer.sum + 2 * n, 0);
    mixer.sounds.for_each([&](Sound& sound) {
      for (int i = 0; i < sound.copy_count; i++) {
        Copy& copy = sound.copies[i];
        if (copy.sounding && copy.decoder) mix_copy(sound, copy, n);
      }
    });
    for (int i = 0; i < 2 * n; i++)
      out[i] = static_cast<int16_t>(std::clamp(mixer.sum[i], -32768, 32767));
    out += 2 * n;
    frames -= n;
  }
}

// ---- hooks of the core ---------------------------------------------------------

void sound_reset_all() {
  if (mixer.device_open) device_audio_close();
  mixer.device_open = false;
  mixer.sounds.clear();
  mixer.idle.clear();
  mixer.start_counter = 0;
}

void sound_platform_start() {
  if (mixer.device_open) return;
  mixer.device_open = device_audio_open(sound_mix);
  if (!mixer.device_open) error_log("sound: no audio device; the game runs silent\n");
}

void sound_platform_end() {
  if (!mixer.device_open) return;
  device_audio_close();
  mixer.device_open = false;
  // The callback no longer runs: no lock needed. Sounds stay loaded.
  std::vector<std::unique_ptr<Mp3Decoder>> decoders;
  silence_all(decoders);
  give_back(decoders);
}

// ---- operations ----------------------------------------------------------------

namespace {

int load_sound_untraced(const char* path, int buffers, int) {
  if (!path) return -1;
  auto sound = std::make_unique<Sound>();
  // A missing file is an ordinary answer (numbered series end there); one
  // that is there but cannot be read is named on the error log.
  if (!file_read_all(path, sound->bytes)) {
    report_open_failure("sound", path, OpenReport::unless_missing);
    return -1;
  }
  sound->bytes.shrink_to_fit();
  sound->copy_count = std::clamp(buffers, 1, max_copies);
  // Check the stream and measure it once, on a decoder from the pool.
  std::vector<std::unique_ptr<Mp3Decoder>> used;
  used.push_back(take_decoder(*sound, 0));
  sound->length = used.back() ? used.back()->length() : -1;
  give_back(used);
  if (sound->length <= 0) {
    error_log("sound: %s is no playable MP3 file\n", path);
    return -1;
  }
  AudioLock lock;
  return mixer.sounds.add(std::move(sound));
}

}  // namespace

int load_sound(const char* path, int buffers, int unused) {
  int handle = load_sound_untraced(path, buffers, unused);
  trace_call("load_sound(%s) = %d", path ? path : "", handle);
  return handle;
}

int play_sound(int handle, int mode, int from_top) {
  trace_call("play_sound(%d, %d, %d)", handle, mode, from_top);
  Sound* sound = mixer.sounds.get(handle);
  if (!sound) return -1;
  if (!mixer.device_open) return 0;
  std::vector<std::unique_ptr<Mp3Decoder>> spare;
  int64_t start = 0;
  bool goes_on = false;
  {
    AudioLock lock;
    collect_silent(spare);
    Copy* sounding = from_top ? nullptr : newest_sounding(*sound);
    if (sounding) {
      sounding->mode = mode;
      goes_on = true;
    } else if (!from_top) {
      start = sound->resume_position < sound->length ? sound->resume_position : 0;
    }
  }
  give_back(spare);
  if (goes_on) return 0;
  // Open (and for a resume, seek) outside the lock; attach under it.
  std::unique_ptr<Mp3Decoder> decoder = take_decoder(*sound, start);
  if (!decoder) return -1;
  {
    AudioLock lock;
    Copy& copy = copy_for_play(*sound);
    spare.push_back(std::move(copy.decoder));
    copy.decoder = std::move(decoder);
    copy.position = start;
    copy.mode = mode;
    copy.started = ++mixer.start_counter;
    copy.sounding = true;
  }
  give_back(spare);
  return 0;
}

int stop_sound(int handle) {
  trace_call("stop_sound(%d)", handle);
  Sound* sound = mixer.sounds.get(handle);
  if (!sound) return -1;
  std::vector<std::unique_ptr<Mp3Decoder>> spare;
  {
    AudioLock lock;
    if (Copy* newest = newest_sounding(*sound)) sound->resume_position = newest->position;
    for (int i = 0; i < sound->copy_count; i++) {
      sound->copies[i].sounding = false;
      if (sound->copies[i].decoder) spare.push_back(std::move(sound->copies[i].decoder));
    }
  }
  give_back(spare);
  return 0;
}

int sound_is_playing(int handle) {
  Sound* sound = mixer.sounds.get(handle);
  if (!sound) return 0;
  AudioLock lock;
  return newest_sounding(*sound) ? 1 : 0;
}

int set_sound_volume(int volume, int handle) {
  trace_call("set_sound_volume(%d, %d)", volume, handle);
  Sound* sound = mixer.sounds.get(handle);
  if (!sound) return -1;
  AudioLock lock;
  sound->volume = std::clamp(volume, 0, 255);
  sound->gain = gain_table()[sound->volume];
  return 0;
}

int release_sound(int handle) {
  trace_call("release_sound(%d)", handle);
  Sound* sound = mixer.sounds.get(handle);
  if (!sound) return -1;
  std::vector<std::unique_ptr<Mp3Decoder>> spare;
  {
    AudioLock lock;
    for (int i = 0; i < sound->copy_count; i++) {
      sound->copies[i].sounding = false;
      if (sound->copies[i].decoder) spare.push_back(std::move(sound->copies[i].decoder));
    }
    mixer.sounds.remove(handle);
  }
  give_back(spare);
  return 0;
}

// ---- inside view -----------------------------------------------------------------

std::vector<int64_t> sound_copy_positions(int handle) {
  std::vector<int64_t> positions;
  Sound* sound = mixer.sounds.get(handle);
  if (!sound) return positions;
  AudioLock lock;
  std::vector<const Copy*> sounding;
  for (int i = 0; i < sound->copy_count; i++)
    if (sound->copies[i].sounding) sounding.push_back(&sound->copies[i]);
  std::sort(sounding.begin(), sounding.end(),
            [](const Copy* a, const Copy* b) { return a->started < b->started; });
  for (const Copy* copy : sounding) positions.push_back(copy->position);
  return positions;
}

int64_t sound_resume_position(int handle) {
  Sound* sound = mixer.sounds.get(handle);
  return sound ? sound->resume_position : -1;
}

int64_t sound_length_frames(int handle) {
  Sound* sound = mixer.sounds.get(handle);
  return sound ? sound->length : -1;
}

int sound_volume_gain(int volume) { return gain_table()[std::clamp(volume, 0, 255)]; }

size_t sound_memory_held() {
  size_t bytes = 0;
  mixer.sounds.for_each([&](Sound& sound) { bytes += sound.bytes.capacity() + sizeof(Sound); });
  return bytes;
}

int sound_decoder_count() {
  int count = static_cast<int>(mixer.idle.size());
  AudioLock lock;
  mixer.sounds.for_each([&](Sound& sound) {
    for (int i = 0; i < sound.copy_count; i++)
      if (sound.copies[i].decoder) count++;
  });
  return count;
}

bool sound_device_open() { return mixer.device_open; }
