#include "shell/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_write.h"
#include "platform/log.h"
#include "platform/text.h"
#include "shell/area_map.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"

static_assert(sizeof(int) == 4, "the save file holds 32-bit integers");

SaveData save_data;

namespace {

// The temporary file of a save is the save's name with this and six random
// letters or digits after it (a name no player gives a file of their own),
// or for a name too long for that, the writer's short form of it.
constexpr char temporary_infix[] = ".saving-";

struct SaveFileSetting {
  std::string path = "SaveData.dat";
  // The file found at load was not taken as it was (unreadable, or of the
  // wrong size): the next save keeps it under the save's name plus this
  // suffix before it writes a new one ("" when there is nothing to keep).
  std::string keep_aside_suffix;
  std::string keep_aside_reason;  // what was wrong with it, for the message
  // Saves refused since the path was set (save_game gave false).
  int refused = 0;
  // The caller has named the file as one no save can write; load_game is
  // running (its lines on standard error are then left out).
  bool named_unwritable = false;
  bool loading = false;
};

SaveFileSetting& setting() {
  static SaveFileSetting s;
  return s;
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

// While load_game runs on a file the caller has named already as one no
// save can write, what it has to say about the file stays off standard
// error: the caller's line says it once.
bool quiet_at_load() { return setting().loading && setting().named_unwritable; }

// A save file the game cannot use: the fixed message on screen; on standard
// error one line, the same words and then what the file is and why.
__attribute__((format(printf, 1, 2))) void report_open_error(const char* fmt, ...) {
  constexpr char message[] = "ファイルオープンエラー";
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  std::string explanation(static_cast<size_t>(std::max(vsnprintf(nullptr, 0, fmt, args), 0)), '\0');
  vsnprintf(explanation.data(), explanation.size() + 1, fmt, again);
  va_end(again);
  va_end(args);
  log_screen_text_only((std::string(message) + "\n").c_str());
  if (!quiet_at_load()) error_log("%s: %s\n", message, explanation.c_str());
}

// Every failed save.
bool save_failed(const std::string& path, const std::string& reason) {
  setting().refused++;
  report_open_error("save file %s was not written: %s", path.c_str(), reason.c_str());
  return false;
}

std::string base_name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string beside(const std::string& path, const std::string& name) {
  std::string dir = directory_of(path);
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// True for the name of a temporary file of a save: `stem` (the base name and
// ".saving-", or the short form of a long name) and six letters or digits.
bool is_temporary_name(const char* name, const std::string& stem) {
  if (strncmp(name, stem.c_str(), stem.size()) != 0) return false;
  const char* random = name + stem.size();
  if (strlen(random) != temporary_random_length) return false;
  for (const char* c = random; *c; c++)
    if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z'))) return false;
  return true;
}

// A save killed while it wrote leaves its temporary file behind: remove the
// ones of this save file's name.
void remove_stale_temporaries(const std::string& path) {
  const std::string dir = directory_of(path);
  const std::string stem = temporary_stem(dir, base_name_of(path), temporary_infix);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (!is_temporary_name(e->d_name, stem)) continue;
    std::string stale = beside(path, e->d_name);
    struct stat st;
    if (lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(stale.c_str());
  }
  closedir(d);
}

// Keeps the save file found at start-up under a name of its own (the save's
// name plus `suffix`, then `suffix`.2 ...), so that the save about to be
// written does not replace it. The kept name, or "" on failure.
std::string set_aside(const std::string& target, const std::string& suffix) {
  for (int n = 1; n < 100; n++) {
    char number[16] = "";
    if (n > 1) snprintf(number, sizeof number, ".%d", n);
    std::string aside = target + suffix + number;
    struct stat st;
    if (lstat(aside.c_str(), &st) == 0) continue;
    // A second name for the same file keeps the old one in place until the
    // new save is whole; where hard links are refused, the file is moved.
    if (link(target.c_str(), aside.c_str()) == 0) return aside;
    if (errno == EEXIST) continue;
    if (rename(target.c_str(), aside.c_str()) == 0) return aside;
    return "";
  }
  return "";
}

// Why no save may write the file, "" when one may. A file the player made
// read-only (for an administrator too, who could write it all the same) is
// "the file is read-only"; one whose mode allows writing but that the system
// will not let the game write (a file system mounted read-only, a file of
// another user) gets the system's reason.
std::string read_only_reason(const std::string& file, mode_t mode) {
  if ((mode & 0222) == 0) return "the file is read-only";
  if (access(file.c_str(), W_OK) != 0) return strerror(errno);
  return "";
}

// What a path that is not a regular file is, for the messages.
const char* kind_of_file(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other than a file";
}

// Brings a volume into 0..100; a change is noted in `changes` for the
// message.
void clamp_volume(int& volume, const char* name, std::string& changes) {
  int in_range = std::clamp(volume, 0, 100);
  if (in_range == volume) return;
  if (!changes.empty()) changes += ", ";
  changes += std::string(name) + " " + std::to_string(volume) + " -> " + std::to_string(in_range);
  volume = in_range;
}

// Brings the values that other tables are indexed with, and the volumes,
// into range (a volume outside 0..100 overflows the options bars and can
// never be stepped back). Every other value stays as read.
void clamp_loaded_values(const std::string& path, SaveData& d) {
  std::string changes;
  clamp_volume(d.bgm_volume, "music", changes);
  clamp_volume(d.se_volume, "sound effects", changes);
  clamp_volume(d.voice_volume, "voices", changes);
  if (!changes.empty())
    error_log("save file %s: volumes outside 0..100 brought into range: %s\n", path.c_str(),
              changes.c_str());
  for (SaveSlot& s : d.slots) {
    if (s.trace_balance < 0) s.trace_balance = 0;
    if (s.character != 0 && s.character != 1) s.character = 0;
    for (int k = 0; k < used_skill_count; k++) s.skill_levels[k] = std::clamp(s.skill_levels[k], 0, 3);
  }
}

}  // namespace

const char* save_file_path() { return setting().path.c_str(); }
void set_save_file_path(const char* path) {
  setting().path = (path && *path) ? path : "SaveData.dat";
  setting().keep_aside_suffix.clear();
  setting().refused = 0;
  setting().named_unwritable = false;
}

int saves_refused() { return setting().refused; }
void set_save_file_named_unwritable(bool named) { setting().named_unwritable = named; }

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
  struct Loading {
    Loading() { setting().loading = true; }
    ~Loading() { setting().loading = false; }
  } loading;
  const std::string path = save_file_path();
  std::string target;
  if (resolve_links(path, target)) remove_stale_temporaries(target);
  setting().keep_aside_suffix.clear();
  // Every way through starts from the defaults: a file that cannot be used
  // leaves them, a short one lays its own bytes over them.
  set_default_save();
  auto unreadable = [&](const char* reason) {
    // Play on with the defaults; the file is never replaced unseen (the next
    // save sets it aside first).
    setting().keep_aside_suffix = ".unreadable";
    setting().keep_aside_reason = "could not be read at start-up";
    report_open_error("save file %s cannot be read: %s; playing on with the default settings",
                      path.c_str(), reason);
  };
  auto not_a_file = [&](mode_t mode) {
    // Nothing is read from it, and every save is refused (with its message)
    // while it is there: it is the player's to move away.
    report_open_error("save file %s is %s, not a file; playing on with the default settings, and "
                      "no save is written while it is there",
                      path.c_str(), kind_of_file(mode));
  };
  // The kind of file is looked at before it is opened: opening a named pipe
  // waits for a writer, and opening a device can do anything.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT)
      save_game();
    else
      unreadable(strerror(errno));
    return;
  }
  if (!S_ISREG(st.st_mode)) return not_a_file(st.st_mode);
  // Non-blocking, and checked again once open: it may have been swapped for
  // something else in between.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      save_game();
    else
      unreadable(strerror(errno));
    return;
  }
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    return unreadable(strerror(error));
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return not_a_file(st.st_mode);
  }
  // The bytes of the file over the defaults: a file cut short keeps usable
  // settings and button map; one of 80 bytes or more reads as it always has
  // (every later default is 0). Bytes past 892 are not read.
  uint8_t bytes[save_file_size];
  save_data_to_bytes(save_data, bytes);
  size_t got = 0;
  int read_error = 0;
  while (got < save_file_size) {
    ssize_t n = read(fd, bytes + got, save_file_size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_error = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (read_error) return unreadable(strerror(read_error));
  save_data_from_bytes(bytes, save_data);
  if (st.st_size != save_file_size) {
    // Read all the same, as far as it goes; the player hears of it, and the
    // file is kept as it was before the first save replaces it.
    log_screen_text("save file %s: %lld bytes found, %d expected\n", path.c_str(),
                    static_cast<long long>(st.st_size), save_file_size);
    setting().keep_aside_suffix = ".wrong-size";
    setting().keep_aside_reason = "was " + std::to_string(static_cast<long long>(st.st_size)) +
                                  " bytes long at start-up, not " + std::to_string(save_file_size);
  }
  // Read as any other; every save will be refused while it stays read-only,
  // and the player hears of it now rather than at the first save.
  const std::string read_only = read_only_reason(path, st.st_mode);
  if (!read_only.empty() && !quiet_at_load()) {
    if ((st.st_mode & 0222) == 0)
      error_log("save file %s is read-only; playing on with its settings, and no save is written "
                "while it is\n",
                path.c_str());
    else
      error_log("save file %s cannot be written: %s; playing on with its settings, and no save is "
                "written until it can be\n",
                path.c_str(), read_only.c_str());
  }
  clamp_loaded_values(path, save_data);
  bindings_from_button_map(save_data.button_map);
}

namespace {

// What a save finds before it writes anything: the file the path leads to
// (through its symbolic links) and whether it is there. The reason every
// save is refused as things stand (a loop of links, a path that is no
// regular file, a file the player made read-only or that the system will not
// let the game write), "" when a save may go on.
std::string save_refusal(const std::string& path, std::string& target, struct stat& old, bool& exists) {
  exists = false;
  if (!resolve_links(path, target)) return "a loop of symbolic links";
  exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return std::string("it is ") + kind_of_file(old.st_mode) + ", not a file";
  // A file the player made read-only stays as it is: the rename of a save
  // would replace it regardless of its permissions.
  if (exists) return read_only_reason(target, old.st_mode);
  return "";
}

}  // namespace

bool save_file_writable(std::string* reason) {
  std::string target;
  struct stat old;
  bool exists = false;
  std::string why = save_refusal(save_file_path(), target, old, exists);
  // The new file is made beside the one the path leads to.
  if (why.empty() && !exists && errno != ENOENT) why = strerror(errno);
  if (why.empty() && access(directory_of(target).c_str(), W_OK | X_OK) != 0) why = strerror(errno);
  if (reason) *reason = why;
  return why.empty();
}

bool save_game() {
  const std::string path = save_file_path();
  std::string target;
  struct stat old;
  bool exists = false;
  std::string refusal = save_refusal(path, target, old, exists);
  if (!refusal.empty()) return save_failed(path, refusal);
  if (exists && !setting().keep_aside_suffix.empty()) {
    std::string aside = set_aside(target, setting().keep_aside_suffix);
    if (aside.empty()) {
      const char* error = strerror(errno);
      return save_failed(path, "the old file, which " + setting().keep_aside_reason +
                                   ", cannot be kept aside: " + error);
    }
    error_log("save file %s %s; it is kept as %s\n", path.c_str(),
              setting().keep_aside_reason.c_str(), aside.c_str());
    setting().keep_aside_suffix.clear();
  }

  bindings_to_button_map(save_data.button_map);
  uint8_t bytes[save_file_size];
  save_data_to_bytes(save_data, bytes);
  // Written whole beside the old file and renamed over it: a failed write, a
  // full disk or a crash never leaves a cut file.
  std::string reason;
  WholeWrite how;
  how.temp_infix = temporary_infix;
  how.durable = true;
  // A save the player's own user could not read (kept aside above) is
  // replaced by one the game reads back.
  how.mode_adds = S_IRUSR | S_IWUSR;
  if (!write_file_whole(target, bytes, save_file_size, &reason, how)) return save_failed(path, reason);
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
