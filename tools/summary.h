// The state summary the headless runner prints: one JSON object.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

void write_state_summary(FILE* out);

// The run record (korr_runner --record): the header that names its columns,
// and the lines of one recorded frame, appended to `out`: a stage line (the
// scene, area, scroll, flags and timers of play), then one line per live
// object in slot order. Tab-separated, numbers at a fixed precision: places
// to 2 decimals, speeds, angles and scales to 3, trailing zeros left out.
void write_record_header(std::string& out, int every);
void write_record_frame(std::string& out, int frame);

// A frame between two recorded frames: "=" and the hash of the object lines
// the frame would have, written whole (every cell, none left empty), each
// ending in "\n", as 16 hex digits and a newline.
void write_record_digest(std::string& out);

// The hash of the digest lines, 64-bit FNV-1a: record_text_hash(text,
// record_hash_start), continued over more text by passing the hash so far.
constexpr uint64_t record_hash_start = 0xcbf29ce484222325ULL;
uint64_t record_text_hash(const std::string& text, uint64_t hash);
