// Start-up loading, music, sound effects and voices; the trigonometric
// tables and the fixed values set at start-up.
#pragma once

#include <string>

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

// The extension of the asset archives: `img.vrk` stands for `img/`.
constexpr const char* asset_archive_extension = "vrk";
// Whether the game could find any of its files in `dir`: one of `img/`,
// `sound/`, `voice/` or `script/` as a directory, or an archive the file
// routing would take for one (`img.vrk`, or an archive named after `dir`
// itself or a directory above it), names compared ignoring case.
bool holds_asset_tree(const char* dir);
// The project's root directory, that holds scripts/play.sh: the directory
// the build was configured from if it still holds it, else the directory
// above the running program's if that one does (a program in the project's
// build directory); "" when neither does (the program or the project moved).
std::string project_root();
// The same from a recorded root and a program's path.
std::string project_root_of(const char* recorded, const char* program);
// Start-up of the game: when `dir`, the working directory, holds no asset
// tree, says so on standard error in one line, with where the game reads its
// files and how to start it on a tree (with `project`'s scripts/play.sh by
// its full path, or scripts/play.sh of the project's root when `project` is
// ""), before the files fail to load one by one. false then; the game goes on
// all the same.
bool check_asset_tree(const char* dir, const char* project);
// The same for the working directory and this project's root, as the game
// (and the headless runner, in its --assets directory) checks it at start-up.
bool check_working_directory_tree();
