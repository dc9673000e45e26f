#include "shell/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log.h"
#include "platform/text.h"
#include "shell/area_map.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"

static_assert(sizeof(int) == 4, "the save file holds 32-bit integers");

SaveData save_data;

namespace {

std::string& path_setting() {
  static std::string path = "SaveData.dat";
  return path;
}

// Calls f on every integer of the block, in file order. The one place that
// knows the layout; the byte image and its reader both go through it.
template <class Data, class F>
void for_each_field(Data& d, F f) {
  f(d.window_mode);
  f(d.bgm_volume);
  f(d.se_volume);
  f(d.voice_volume);
  for (auto& v : d.button_map) f(v);
  for (auto& v : d.game_cleared) f(v);
  for (auto& v : d.trophies) f(v);
  for (auto& s : d.slots) {
    f(s.trace_balance);
    f(s.character);
    for (auto& v : s.skill_levels) f(v);
  }
  for (auto& v : d.slot_used) f(v);
  for (auto& row : d.area_cleared)
    for (auto& v : row) f(v);
  for (auto& row : d.treasure_found)
    for (auto& v : row) f(v);
  for (auto& v : d.damage_count) f(v);
  for (auto& v : d.install_count) f(v);
  for (auto& v : d.blocking_count) f(v);
  for (auto& v : d.play_frames) f(v);
  for (auto& v : d.kill_count) f(v);
  for (auto& v : d.special_install_count) f(v);
  for (auto& v : d.reserved) f(v);
}

void log_save_failure() { log_screen_text("ファイルオープンエラー\n"); }

// The directory part of a path ("." when it has none).
std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool write_all(int fd, const uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Brings the values that other tables are indexed with, and the volumes,
// into range (a volume outside 0..100 overflows the options bars and can
// never be stepped back). Every other value stays as read.
void clamp_loaded_values(SaveData& d) {
  d.bgm_volume = std::clamp(d.bgm_volume, 0, 100);
  d.se_volume = std::clamp(d.se_volume, 0, 100);
  d.voice_volume = std::clamp(d.voice_volume, 0, 100);
  for (SaveSlot& s : d.slots) {
    if (s.trace_balance < 0) s.trace_balance = 0;
    if (s.character != 0 && s.character != 1) s.character = 0;
    for (int k = 0; k < used_skill_count; k++) s.skill_levels[k] = std::clamp(s.skill_levels[k], 0, 3);
  }
}

}  // namespace

const char* save_file_path() { return path_setting().c_str(); }
void set_save_file_path(const char* path) {
  path_setting() = (path && *path) ? path : "SaveData.dat";
}

void save_data_to_bytes(const SaveData& data, uint8_t bytes[save_file_size]) {
  size_t at = 0;
  for_each_field(data, [&](const int& v) {
    uint32_t u = static_cast<uint32_t>(v);
    bytes[at] = static_cast<uint8_t>(u);
    bytes[at + 1] = static_cast<uint8_t>(u >> 8);
    bytes[at + 2] = static_cast<uint8_t>(u >> 16);
    bytes[at + 3] = static_cast<uint8_t>(u >> 24);
    at += 4;
  });
}

void save_data_from_bytes(const uint8_t bytes[save_file_size], SaveData& data) {
  size_t at = 0;
  for_each_field(data, [&](int& v) {
    uint32_t u = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                 static_cast<uint32_t>(bytes[at + 2]) << 16 |
                 static_cast<uint32_t>(bytes[at + 3]) << 24;
    v = static_cast<int>(u);
    at += 4;
  });
}

void set_default_save() {
  save_data = SaveData{};
  save_data.window_mode = 1;
  save_data.bgm_volume = 20;
  save_data.se_volume = 20;
  save_data.voice_volume = 25;
  set_default_button_map(save_data.button_map);
  bindings_from_button_map(save_data.button_map);
}

void load_game() {
  FILE* f = fopen(save_file_path(), "rb");
  if (!f) {
    int open_error = errno;
    set_default_save();
    if (open_error == ENOENT) {
      save_game();
    } else {
      // The file is there but cannot be read: play on with the defaults and
      // leave it alone until the game next saves.
      error_log("save file %s cannot be opened: %s\n", save_file_path(), strerror(open_error));
    }
    return;
  }
  // The defaults first, then the bytes of the file over them: a file cut
  // short keeps usable settings and button map; one of 80 bytes or more
  // reads as it always has (every later default is 0).
  set_default_save();
  uint8_t bytes[save_file_size];
  save_data_to_bytes(save_data, bytes);
  size_t got = fread(bytes, 1, save_file_size, f);
  if (got < save_file_size && ferror(f))
    error_log("save file %s: read error after %zu bytes\n", save_file_path(), got);
  fclose(f);
  save_data_from_bytes(bytes, save_data);
  clamp_loaded_values(save_data);
  bindings_from_button_map(save_data.button_map);
}

bool save_game() {
  const std::string path = save_file_path();
  // The new file is written next to the old one and renamed over it once it
  // is whole: a failed write, a full disk or a crash never leaves a cut file.
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    log_save_failure();
    return false;
  }
  // mkstemp makes the file private; give it the mode a plain create would.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);

  bindings_to_button_map(save_data.button_map);
  uint8_t bytes[save_file_size];
  save_data_to_bytes(save_data, bytes);

  bool ok = write_all(fd, bytes, save_file_size) && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    log_save_failure();
    return false;
  }
  // Make the rename itself durable.
  int dir = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

void reset_save_slot() {
  int s = run.save_slot;
  if (s < 0 || s >= save_slot_count) return;
  save_data.slots[s] = SaveSlot{};
  std::fill(std::begin(save_data.area_cleared[s]), std::end(save_data.area_cleared[s]), 0);
  std::fill(std::begin(save_data.treasure_found[s]), std::end(save_data.treasure_found[s]), 0);
  save_data.damage_count[s] = 0;
  save_data.install_count[s] = 0;
  save_data.blocking_count[s] = 0;
  memset(area_map.text_buffer, ' ', sizeof area_map.text_buffer);
  std::fill(std::begin(area_map.typewriter_pos), std::end(area_map.typewriter_pos), 0);
  run.unlock_tier = 0;
  run.map_cursor = 0;
}

bool set_treasure_found(int slot, int index) {
  if (slot < 0 || slot >= save_slot_count || index < 0 || index >= treasure_flag_count) return false;
  save_data.treasure_found[slot][index] = 1;
  return true;
}

int treasure_found_flag(int slot, int index) {
  if (slot < 0 || slot >= save_slot_count || index < 0 || index >= treasure_flag_count) return 1;
  return save_data.treasure_found[slot][index];
}
