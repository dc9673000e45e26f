// The state summary the headless runner prints: one JSON object.
#pragma once
#include <cstdio>

void write_state_summary(FILE* out);
