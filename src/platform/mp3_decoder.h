// MP3 decoding from bytes in memory (libmpg123). The output is always the
// mixer's format: 44100 Hz, stereo, signed 16-bit; a file at another rate is
// resampled by the decoder and a mono file is doubled onto both channels.
#pragma once
#include <cstddef>
#include <cstdint>

struct mpg123_handle_struct;

class Mp3Decoder {
 public:
  Mp3Decoder();
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Starts decoding `data`, which must outlive the decoding. Any stream the
  // decoder had open is closed first. false when the bytes are no MP3 stream.
  bool open(const uint8_t* data, size_t size);
  void close();
  // Decodes up to `frames` stereo frames into `out`; fewer only at the end of
  // the stream (0 at the end or on an unrecoverable error).
  int read(int16_t* out, int frames);
  // Moves to an output frame (from the start of the stream). false on failure.
  bool seek(int64_t frame);
  // Output frames of the whole stream, or -1. Scans every frame header once.
  int64_t length();

  // Where the stream's bytes are read from (used by the reader callbacks).
  struct Source {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
  };

 private:
  mpg123_handle_struct* handle_ = nullptr;
  Source source_;
  bool open_ = false;
};
