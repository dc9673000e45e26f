#include "archive/routing.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "archive/format.h"
#include "archive/member.h"
#include "archive/reader.h"
#include "platform/log.h"

namespace {

struct OpenFile {
  bool used = false;
  int in_archive = 0;
  uint32_t disk_file = 0;
  int archive_index = -1;
  MemberStream stream;
};

struct RoutedSearch {
  int in_archive = 0;
  int archive_index = -1;
  ArchiveSearch* search = nullptr;
  intptr_t disk_search = -1;
};

struct Routing {
  char extension[64] = {};
  char key[13] = {};
  int key_set = 0;
  OpenFile files[routed_file_capacity];
  int open_count = 0;
  // The covering archive found last.
  bool cached = false;
  int last_archive_index = -1;
  char last_archive_path[archive_path_max + 1] = {};
  size_t last_prefix_len = 0;
  // Directories (full upper-case paths, "" for the root's own candidate)
  // that the walk has passed: every candidate down to them was tried, none
  // is an archive file, and they exist on the disk (the value is the name
  // they have there). A path in one of them goes to the disk after one
  // look-up; a new directory below one is walked from there. The asset tree
  // is taken not to gain archives while the game runs; archive_routing_reset
  // and a change of extension forget them.
  std::unordered_map<std::string, std::string> uncovered_dirs;
  std::string dir_key;
};

Routing& routing() {
  static Routing r;
  return r;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The game's paths are Shift-JIS (code page 932), as its archives' names
// are: a two-byte character may end in a backslash or a small letter, and
// must stay whole and unchanged.
constexpr int path_char_set = 1;

// Copies n bytes of a path component, raising ASCII letters but leaving
// every two-byte character as it stands.
void copy_upper(char* out, const char* in, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (archive_lead_byte(static_cast<uint8_t>(in[i]), path_char_set) && i + 1 < n) {
      out[i] = in[i];
      out[i + 1] = in[i + 1];
      i++;
      continue;
    }
    out[i] = upper(in[i]);
  }
}

// The end of the component that starts at p: the next separator outside a
// two-byte character, or the end of the string.
const char* component_end(const char* p) {
  while (*p && !is_separator(*p)) {
    if (archive_lead_byte(static_cast<uint8_t>(*p), path_char_set) && p[1])
      p += 2;
    else
      p++;
  }
  return p;
}

OpenFile* open_file(uint32_t handle) {
  uint32_t slot = handle & 0x0FFFFFFFu;
  if (slot >= routed_file_capacity) return nullptr;
  OpenFile* f = &routing().files[slot];
  return f->used ? f : nullptr;
}

// Looks in the disk directory `dir` for `archive_name` and the sub-directory
// `component`, both ignoring ASCII case (an exact name wins).
void scan_directory(const std::string& dir, const std::string& archive_name, const char* component,
                    std::string& archive_found, std::string& dir_found) {
  archive_found.clear();
  dir_found.clear();
  char name[256];
  if (find_disk_name(dir.c_str(), archive_name.c_str(), name, sizeof name)) archive_found = name;
  if (component && find_disk_name(dir.c_str(), component, name, sizeof name)) dir_found = name;
}

const char* extension() {
  const Routing& r = routing();
  return r.extension[0] ? r.extension : "ARC";
}

}  // namespace

// ---- settings ----------------------------------------------------------------------

int set_archive_extension(const char* text) {
  Routing& r = routing();
  size_t n = text ? strlen(text) : 0;
  if (n >= 1 && n <= 63)
    memcpy(r.extension, text, n + 1);
  else
    r.extension[0] = 0;
  r.uncovered_dirs.clear();
  return 0;
}

int set_archive_key(const char* text) {
  Routing& r = routing();
  if (!text) {
    r.key_set = 0;
    r.key[0] = 0;
    archive_table_set_key(nullptr);
    return 0;
  }
  r.key_set = 1;
  snprintf(r.key, sizeof r.key, "%s", text);
  archive_table_set_key(r.key);
  return 0;
}

int archive_extension_entry(const char* text) { return set_archive_extension(text); }
int archive_key_entry(const char* text) { return set_archive_key(text); }

#ifndef KORR_ARCHIVE_KEY
#define KORR_ARCHIVE_KEY "KORRBRAS"
#endif
const char* archive_key_setting() { return KORR_ARCHIVE_KEY; }

// ---- paths ---------------------------------------------------------------------------

bool full_upper_path(const char* path, char* out, size_t out_size) {
  if (!path || out_size == 0) return false;
  const size_t limit = out_size - 1 < archive_path_max ? out_size - 1 : archive_path_max;
  size_t n = 0;
  const char* p = path;
  if (is_separator(*p)) {
    while (is_separator(*p)) p++;
  } else {
    char cwd[archive_path_max + 2];
    if (!getcwd(cwd, sizeof cwd)) return false;
    size_t len = strlen(cwd);
    while (len > 0 && cwd[len - 1] == '/') len--;
    if (len > limit) return false;
    copy_upper(out, cwd, len);
    n = len;
  }
  while (*p) {
    const char* start = p;
    p = component_end(p);
    size_t len = static_cast<size_t>(p - start);
    bool last = *p == 0;
    while (is_separator(*p)) p++;
    if (len == 0) continue;
    if (!last && len == 1 && start[0] == '.') continue;
    if (!last && len == 2 && start[0] == '.' && start[1] == '.') {
      while (n > 0 && out[n - 1] != '/') n--;
      if (n > 0) n--;  // the separator before the dropped component
      continue;
    }
    if (n + 1 + len > limit) return false;
    out[n++] = '/';
    copy_upper(out + n, start, len);
    n += len;
  }
  if (n == 0) out[n++] = '/';
  out[n] = 0;
  return true;
}

int find_covering_archive(const char* path, int& archive_index, char* member, size_t member_size) {
  Routing& r = routing();
  char full[archive_path_max + 1];
  if (!full_upper_path(path, full, sizeof full)) return -1;
  size_t full_len = strlen(full);
  auto set_member = [&](size_t from) {
    size_t len = full_len - from;
    if (len + 1 > member_size) return false;
    memcpy(member, full + from, len + 1);
    return true;
  };

  // The archive found last covers every path below its directory.
  if (r.cached && full_len > r.last_prefix_len &&
      strncmp(full, r.last_archive_path, r.last_prefix_len) == 0 &&
      full[r.last_prefix_len] == '/') {
    int index = archive_table_open(r.last_archive_index, r.last_archive_path);
    if (index < 0) return -1;
    if (!set_member(r.last_prefix_len + 1)) {
      archive_table_release(index);
      return -1;
    }
    archive_index = index;
    return 0;
  }

  const char* last_separator = strrchr(full, '/');
  r.dir_key.assign(full, static_cast<size_t>(last_separator - full));
  if (r.uncovered_dirs.count(r.dir_key)) return -1;

  // Walk from the root down: "/.EXT", then "/A.EXT", "/A/B.EXT", ... but never
  // the file's own name, starting below the deepest directory passed before.
  // `disk_dir` is the walked prefix as it stands on the disk; it holds the
  // candidate of the next level.
  const char* ext = extension();
  char candidate[archive_path_max + 1];
  std::string archive_name;
  char component[archive_path_max + 1];
  std::string archive_found, dir_found;
  auto try_candidate = [&](const std::string& dir, size_t prefix_len) {
    std::string disk_path = dir + (dir.back() == '/' ? "" : "/") + archive_found;
    int index = archive_table_open(-1, candidate, disk_path.c_str());
    if (index < 0) return false;
    r.cached = true;
    r.last_archive_index = index;
    snprintf(r.last_archive_path, sizeof r.last_archive_path, "%s", candidate);
    r.last_prefix_len = prefix_len;
    if (!set_member(prefix_len + 1)) {
      archive_table_release(index);
      return false;
    }
    archive_index = index;
    return true;
  };

  std::string disk_dir;
  size_t pos = 0;  // full[pos] is the separator before the next component
  for (size_t cut = r.dir_key.size(); cut != std::string::npos && disk_dir.empty();) {
    cut = cut == 0 ? std::string::npos : r.dir_key.rfind('/', cut - 1);
    if (cut == std::string::npos) break;
    auto known = r.uncovered_dirs.find(r.dir_key.substr(0, cut));
    if (known != r.uncovered_dirs.end()) disk_dir = known->second, pos = cut;
  }
  // An archive file that failed to open (not an archive, a full table) may
  // open later: the directories below it are not remembered.
  bool candidate_seen = false;
  if (disk_dir.empty()) {
    disk_dir = "/";
    archive_name = std::string(".") + ext;
    if (snprintf(candidate, sizeof candidate, "/.%s", ext) > static_cast<int>(archive_path_max))
      return -1;
    scan_directory(disk_dir, archive_name, nullptr, archive_found, dir_found);
    if (!archive_found.empty() && try_candidate(disk_dir, 0)) return 0;
    candidate_seen = !archive_found.empty();
    if (!candidate_seen) r.uncovered_dirs.emplace("", disk_dir);
  }

  for (;;) {
    size_t start = pos + 1;
    size_t end = start;
    while (end < full_len && full[end] != '/') end++;
    if (end >= full_len || end == start) return -1;  // the file's own name
    memcpy(component, full + start, end - start);
    component[end - start] = 0;
    int written = snprintf(candidate, sizeof candidate, "%.*s.%s", static_cast<int>(end), full, ext);
    if (written < 0 || static_cast<size_t>(written) > archive_path_max) return -1;
    archive_name = std::string(component) + "." + ext;
    scan_directory(disk_dir, archive_name, component, archive_found, dir_found);
    if (!archive_found.empty() && try_candidate(disk_dir, end)) return 0;
    candidate_seen |= !archive_found.empty();
    // No archive below a directory that is not on the disk.
    if (dir_found.empty()) return -1;
    disk_dir += (disk_dir.back() == '/' ? "" : "/") + dir_found;
    pos = end;
    if (!candidate_seen) r.uncovered_dirs.emplace(std::string(full, end), disk_dir);
  }
}

// ---- the routed stream set -------------------------------------------------------------

uint32_t routed_open(const char* path, int cache, int block, int async) {
  Routing& r = routing();
  if (!path) return 0;
  if (r.open_count >= routed_file_capacity) {
    error_log("同時に開けるファイルの数が限界を超えました\n");
    return 0;
  }
  int slot = 0;
  while (slot < routed_file_capacity && r.files[slot].used) slot++;
  if (slot == routed_file_capacity) {
    error_log("同時に開けるファイルの数が限界を超えました\n");
    return 0;
  }
  OpenFile& f = r.files[slot];
  int index = -1;
  char member[archive_path_max + 1];
  if (find_covering_archive(path, index, member, sizeof member) == 0) {
    ArchiveTableEntry* e = archive_table_entry(index);
    if (!e || member_open(f.stream, e->record, member, async) != 0) {
      archive_table_release(index);
      return 0;
    }
    f.in_archive = 1;
    f.archive_index = index;
    f.disk_file = 0;
  } else {
    uint32_t disk = disk_open(path, cache, 1, async);
    if (!disk) return 0;
    f.in_archive = 0;
    f.archive_index = -1;
    f.disk_file = disk;
  }
  f.used = true;
  r.open_count++;
  return static_cast<uint32_t>(slot) | routed_handle_bits;
}

int routed_close(uint32_t handle) {
  OpenFile* f = open_file(handle);
  if (!f) return -1;
  if (f->in_archive) {
    archive_table_release(f->archive_index);
    member_close(f->stream);
  } else {
    disk_close(f->disk_file);
  }
  f->used = false;
  f->in_archive = 0;
  f->disk_file = 0;
  f->archive_index = -1;
  routing().open_count--;
  return 0;
}

int64_t routed_tell(uint32_t handle) {
  OpenFile* f = open_file(handle);
  if (!f) return -1;
  return f->in_archive ? member_tell(f->stream) : disk_tell(f->disk_file);
}

int routed_seek(uint32_t handle, int64_t offset, int origin) {
  OpenFile* f = open_file(handle);
  if (!f) return -1;
  return f->in_archive ? member_seek(f->stream, offset, origin)
                       : disk_seek(f->disk_file, offset, origin);
}

size_t routed_read(void* buffer, size_t size, size_t count, uint32_t handle) {
  OpenFile* f = open_file(handle);
  if (!f) return 0;  // never a huge count a caller could trust
  if (!f->in_archive) return disk_read(buffer, size, count, f->disk_file);
  if (size == 0) return 0;
  size_t bytes;
  if (__builtin_mul_overflow(size, count, &bytes)) bytes = SIZE_MAX / size * size;
  return member_read(f->stream, buffer, bytes) / size;
}

int routed_eof(uint32_t handle) {
  OpenFile* f = open_file(handle);
  if (!f) return -1;
  return f->in_archive ? member_eof(f->stream) : disk_eof(f->disk_file);
}

int routed_idle_check(uint32_t handle) {
  OpenFile* f = open_file(handle);
  if (!f) return -1;
  return f->in_archive ? member_poll(f->stream) : disk_idle_check(f->disk_file);
}

int routed_chdir(const char* path) { return disk_chdir(path); }
int routed_getdir(char* buffer) { return disk_getdir(buffer); }

intptr_t routed_find_first(const char* path, FindData* out) {
  auto* s = new (std::nothrow) RoutedSearch;
  if (!s || !path) {
    delete s;
    return -1;
  }
  int index = -1;
  char member[archive_path_max + 1];
  if (find_covering_archive(path, index, member, sizeof member) == 0) {
    s->in_archive = 1;
    s->archive_index = index;
    ArchiveTableEntry* e = archive_table_entry(index);
    ArchiveFindData found;
    s->search = e ? archive_find_first(e->record, member, found) : nullptr;
    if (!s->search) {
      archive_table_release(index);
      delete s;
      return -1;
    }
    if (out) *out = found.find;
  } else {
    s->disk_search = disk_find_first(path, out);
    if (s->disk_search == -1) {
      delete s;
      return -1;
    }
  }
  return reinterpret_cast<intptr_t>(s);
}

int routed_find_next(intptr_t find, FindData* out) {
  if (find == -1 || find == 0) return -1;
  auto* s = reinterpret_cast<RoutedSearch*>(find);
  if (!s->in_archive) return disk_find_next(s->disk_search, out);
  ArchiveFindData found;
  if (archive_find_next(*s->search, found) != 0) return -1;
  s->search->position++;
  if (out) *out = found.find;
  return 0;
}

int routed_find_close(intptr_t find) {
  if (find == -1 || find == 0) return -1;
  auto* s = reinterpret_cast<RoutedSearch*>(find);
  if (s->in_archive) {
    archive_find_close(s->search);
    archive_table_release(s->archive_index);
  } else {
    disk_find_close(s->disk_search);
  }
  delete s;
  return 0;
}

const StreamFunctionTable& routed_stream_functions() {
  static const StreamFunctionTable table = {
      routed_open,       routed_close,  routed_tell,         routed_seek,
      routed_read,       routed_eof,    routed_idle_check,   routed_chdir,
      routed_getdir,     routed_find_first, routed_find_next, routed_find_close};
  return table;
}

void install_stream_functions(const StreamFunctionTable* table) {
  set_stream_functions(table ? *table : routed_stream_functions());
}

void archive_platform_start() {
  install_stream_functions(nullptr);
  purge_archives();
}

void archive_platform_end() { purge_archives(); }

int routed_open_count() { return routing().open_count; }

void archive_routing_reset() {
  Routing& r = routing();
  for (int i = 0; i < routed_file_capacity; i++)
    if (r.files[i].used) routed_close(static_cast<uint32_t>(i) | routed_handle_bits);
  r.cached = false;
  r.last_archive_index = -1;
  r.last_archive_path[0] = 0;
  r.last_prefix_len = 0;
  r.uncovered_dirs.clear();
  archive_table_close_all();
}
