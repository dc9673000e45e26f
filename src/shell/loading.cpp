// Start-up loading, music, sound effects and voices.
#include "shell/loading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/timing.h"
#include "shell/anim_tables.h"
#include "shell/catalogue_tables.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"

// Where the build was configured from (see project_root).
#ifndef KORR_SOURCE_DIR
#define KORR_SOURCE_DIR ""
#endif

SoundCatalogue sounds;

void play_se(int n) {
  if (n < 0 || n >= 64) return;  // an unknown number is silent
  play_sound(sounds.se_handles[n], 1, 1);
}
FixedValues fixed;
double sin_table[360];
double cos_table[360];

namespace {

// Single-precision pi over 180: the tables use this slightly larger factor.
constexpr double degree = 0.017453293005625408;

// Loads numbers 0..count-1 of a sound series; the first missing file ends it
// (its entry -1, later entries untouched).
void load_sound_series(int* handles, int count, const char* pattern, int volume) {
  char path[64];
  for (int n = 0; n < count; n++) {
    snprintf(path, sizeof path, pattern, n);
    handles[n] = load_sound(path, 3, -1);
    if (handles[n] == -1) return;
    set_sound_volume(volume, handles[n]);
  }
}

// Whether `dir` has an entry called `name`, in any case; a directory only when
// `directory` is set.
bool has_entry(const std::string& dir, const std::string& name, bool directory) {
  char found[256];
  if (!find_disk_name(dir.c_str(), name.c_str(), found, sizeof found)) return false;
  if (!directory) return true;
  struct stat st;
  return stat((dir + "/" + found).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool holds_asset_tree(const char* dir) {
  if (!dir || !*dir) return false;
  const std::string ext = std::string(".") + asset_archive_extension;
  for (const char* top : {"img", "sound", "voice", "script"})
    if (has_entry(dir, top, true) || has_entry(dir, top + ext, false)) return true;
  // An archive named after the directory or one above it covers every path
  // below it (the routing tries them from the root down, "/.vrk" first).
  char real[PATH_MAX];
  if (!realpath(dir, real)) return false;
  if (has_entry("/", ext, false)) return true;
  std::string above = "/";
  for (const char* p = real; *p;) {
    while (*p == '/') p++;
    const char* end = p;
    while (*end && *end != '/') end++;
    if (end == p) break;
    std::string name(p, end);
    if (has_entry(above, name + ext, false)) return true;
    above += (above.size() > 1 ? "/" : "") + name;
    p = end;
  }
  return false;
}

std::string project_root_of(const char* recorded, const char* program) {
  auto holds_play_script = [](const std::string& root) {
    struct stat st;
    return !root.empty() && stat((root + "/scripts/play.sh").c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  if (recorded && holds_play_script(recorded)) return recorded;
  char real[PATH_MAX];
  if (!program || !realpath(program, real)) return "";
  // The program's directory, then the one above it: the project's root for
  // a program in its build directory.
  std::string root = real;
  for (int up = 0; up < 2; up++) {
    size_t slash = root.rfind('/');
    if (slash == std::string::npos) return "";
    root.resize(slash);
  }
  return holds_play_script(root) ? root : "";
}

std::string project_root() { return project_root_of(KORR_SOURCE_DIR, "/proc/self/exe"); }

bool check_asset_tree(const char* dir, const char* project) {
  if (holds_asset_tree(dir)) return true;
  // The start script by its full path where the project is known, so that
  // the command works from wherever the player stands.
  std::string script = "scripts/play.sh";
  if (project && *project) {
    script = std::string(project) + "/" + script;
    if (script.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-,:@%") !=
        std::string::npos) {
      std::string quoted = "'";
      for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      script = quoted + "'";
    }
  }
  error_log(
      "assets: the game reads its files from %s, and they are not there (no img, sound, voice or "
      "script directory, no .%s archive of one); start it with `bash %s` on the demo tree, "
      "or `KORR_ASSETS=/path/to/tree bash %s` on a tree of your own\n",
      dir ? dir : "", asset_archive_extension, script.c_str(), script.c_str());
  return false;
}

bool check_working_directory_tree() {
  char dir[PATH_MAX];
  return !getcwd(dir, sizeof dir) || check_asset_tree(dir, project_root().c_str());
}

void fill_trig_tables() {
  for (int i = 0; i < 360; i++) {
    sin_table[i] = std::sin(i * degree);
    cos_table[i] = std::cos(i * degree);
  }
}

void read_startup_tables() {
  read_slot_menu_text_csv();
  read_block_anim_csv();
  read_slot_csv();
  read_category_anim_csvs(1);
  read_item_position_csv();
  read_talk_text_csv();
  read_advice_text_csv();
  fill_trig_tables();
  for (int category = 2; category <= 6; category++) read_category_anim_csvs(category);
}

void load_all_data() {
  read_startup_tables();
  load_graphics();
  init_colours();
  fixed.gravity = 0.5f;
  fixed.wind_strength = 3;
  fixed.meter_x = 20;
  fixed.meter_y = 694;
}

void load_sounds() {
  if (sounds.bgm_handles[0] != 0) {
    wait_ms(1200);
    return;
  }
  load_sound_series(sounds.bgm_handles, 64, "sound/bgm%02d.mp3", save_data.bgm_volume);
  load_sound_series(sounds.se_handles, 64, "sound/se%02d.mp3", save_data.se_volume);
}

void load_area_voices() {
  // The previous room's voices are released first: a room set-up must not
  // leave the old samples loaded.
  for (int& h : sounds.voice_handles) {
    release_sound(h);
    h = 0;
  }
  int room = run.area_index - 13;
  int character = save_data.slots[run.save_slot].character;
  char path[64];
  for (int n = 0; n < 32; n++) {
    snprintf(path, sizeof path, "voice/%02d/%02d/%02d.mp3", room, character, n);
    sounds.voice_handles[n] = load_sound(path, 3, -1);
    if (sounds.voice_handles[n] == -1) return;
    set_sound_volume(save_data.voice_volume, sounds.voice_handles[n]);
  }
}
