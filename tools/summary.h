// The state summary the headless runner prints: one JSON object.
#pragma once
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
