// Time and chance.
#pragma once
#include <cstdint>

// Monotonic millisecond clock. It wraps after 2^32 ms: take differences as
// unsigned values.
uint32_t now_ms();
// Blocking waits (in headless mode they advance the virtual clock at once).
int wait_ms(int ms);
void sleep_ms(int ms);

// 0 to n inclusive (0 for n <= 0). MT19937, seeded once from the clock by the
// first platform_init; the game never seeds it.
int random_int(int n);
// For tests and the headless runner only.
void seed_random(uint32_t seed);
