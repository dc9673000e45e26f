// Control of the headless backend (tests, the runner, benchmarks): a virtual
// clock, scripted input, the start-up question's answer, a fixed random seed,
// a trace of platform calls and frame capture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Puts the platform back into its first state: no window, no images, sounds,
// fonts or masks, default settings, clock at `clock_start`, seed 1.
void headless_reset(uint64_t clock_start = 1000);
void headless_set_input(uint32_t pad_bits, uint32_t keyboard_bits);
// What the start-up question answers: 1 yes, 0 no, -1 not asked.
void headless_set_answer(int answer);
// The next process_messages reports the window closed.
void headless_request_close();
void headless_set_clock(uint64_t ms);
void headless_set_focus(bool focused);
uint64_t headless_clock();
void headless_set_seed(uint32_t seed);

// Trace of platform calls: "name(args)" with the blend state in force for
// drawing calls.
void headless_trace_enable(bool on);
const std::vector<std::string>& headless_trace();
void headless_trace_clear();

// Writes the current frame (as presented last, or as drawn so far when
// `drawn` is set) to a PNG file, encoded in memory and then written whole
// (write_file_whole): a write that fails part-way leaves the file that stood
// there, and a device or a named pipe is written in place. false on failure,
// with the reason in `reason` when one is given (write_file_whole's words,
// "cannot write: File too large").
bool headless_save_frame_png(const char* path, bool drawn = false, std::string* reason = nullptr);

// The next `count` results of random_int are taken from `values` (each
// clamped to the call's 0..n), then the generator takes over again. A reset
// of the platform drops what is left of the script.
void script_random(const int* values, int count);
// Scripted results not yet used.
int scripted_random_left();
