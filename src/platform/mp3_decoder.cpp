// MP3 decoding over memory through libmpg123's replaceable reader.
#include "platform/mp3_decoder.h"

#include <mpg123.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/device.h"

namespace {

// Copies at most the bytes left after pos and returns the count, so 0 means end of data; with size
// 100, pos 90 and a request of 4096, it copies 10 and leaves pos at 100.
ssize_t source_read(void* handle, void* buffer, size_t bytes) {
  auto* src = static_cast<Mp3Decoder::Source*>(handle);
  size_t n = std::min(bytes, src->size - src->pos);
  memcpy(buffer, src->data + src->pos, n);
  src->pos += n;
  return static_cast<ssize_t>(n);
}

// An unknown whence, or a target before the start or past the end, answers -1 and leaves pos
// unchanged; with size 100, SEEK_END and offset -20 give 80.
off_t source_seek(void* handle, off_t offset, int whence) {
  auto* src = static_cast<Mp3Decoder::Source*>(handle);
  off_t base = whence == SEEK_SET   ? 0
               : whence == SEEK_CUR ? static_cast<off_t>(src->pos)
               : whence == SEEK_END ? static_cast<off_t>(src->size)
                                    : -1;
  if (base < 0) return -1;
  off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(src->size)) return -1;
  src->pos = static_cast<size_t>(target);
  return target;
}

bool library_ready() {
  // mpg123_init is needed once per process by older library versions.
  static const bool ready = mpg123_init() == MPG123_OK;
  return ready;
}

}  // namespace

// If library setup or mpg123_new fails, handle_ stays null and every later open answers false.
Mp3Decoder::Mp3Decoder() {
  if (!library_ready()) return;
  int error = 0;
  handle_ = mpg123_new(nullptr, &error);
  if (!handle_) return;
  // No messages on standard error for broken frames: the loader reports.
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // Clearing the formats and then allowing only the device rate, stereo and signed 16-bit makes
  // the library convert every stream to that one output format.
  mpg123_format_none(handle_);
  mpg123_format(handle_, device_audio_rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_replace_reader_handle(handle_, source_read, source_seek, nullptr);
}

Mp3Decoder::~Mp3Decoder() {
  close();
  if (handle_) mpg123_delete(handle_);
}

bool Mp3Decoder::open(const uint8_t* data, size_t size) {
  close();
  if (!handle_ || !data || size == 0) return false;
  // The library keeps a pointer to source_, so the decoder must stay in place while a stream is
  // open.
  source_ = Source{data, size, 0};
  if (mpg123_open_handle(handle_, &source_) != MPG123_OK) return false;
  // Set before the format check so that close() also closes the library stream when the check
  // fails.
  open_ = true;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK ||
      rate != device_audio_rate || channels != 2 || encoding != MPG123_ENC_SIGNED_16) {
    close();
    return false;
  }
  return true;
}

void Mp3Decoder::close() {
  if (open_) mpg123_close(handle_);
  open_ = false;
  source_ = Source{};
}

int Mp3Decoder::read(int16_t* out, int frames) {
  if (!open_ || frames <= 0) return 0;
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  // A stereo frame of two 16-bit samples is 4 bytes, so 1024 frames ask for 4096 bytes.
  size_t wanted = static_cast<size_t>(frames) * 4;
  size_t got = 0;
  // A format change or a skipped broken frame can return early; keep going
  // until the buffer is full or the stream ends.
  for (int tries = 0; got < wanted && tries < 64; tries++) {
    size_t done = 0;
    int result = mpg123_read(handle_, bytes + got, wanted - got, &done);
    got += done;
    if (result == MPG123_DONE) break;
    // An error ends the loop only when it produced no bytes; bytes delivered with an error are
    // kept.
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT && done == 0) break;
  }
  // The division drops any half frame at the end.
  return static_cast<int>(got / 4);
}

bool Mp3Decoder::seek(int64_t frame) {
  if (!open_ || frame < 0) return false;
  return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) >= 0;
}

int64_t Mp3Decoder::length() {
  if (!open_) return -1;
  if (mpg123_scan(handle_) != MPG123_OK) return -1;
  off_t frames = mpg123_length(handle_);
  return frames < 0 ? -1 : static_cast<int64_t>(frames);
}
