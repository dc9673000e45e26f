// Start-up loading, music, sound effects and voices; the trigonometric
// tables and the fixed values set at start-up.
#pragma once

extern double sin_table[360];
extern double cos_table[360];

struct FixedValues {
  float gravity = 0.0f;
  int wind_strength = 0;
  int meter_x = 0;
  int meter_y = 0;
};
extern FixedValues fixed;

void fill_trig_tables();
// The first part of load_all_data: every fixed table, in start-up order (with
// the trigonometric tables between the texts and the animation tables).
void read_startup_tables();
// load_all_data is declared in scenes.h (start-up calls it).
void load_sounds();
void load_area_voices();
