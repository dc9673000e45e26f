// File streams: the stream table, the game's byte reader and the plain disk
// layer.
#include "platform/files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>

#include "archive/explain.h"
#include "archive/routing.h"
#include "platform/internal.h"
#include "platform/log.h"

// ---- plain disk layer -------------------------------------------------------

namespace {

// Fills `st` when one is given, else a local scratch; stat follows symbolic links, so a link
// counts only when the file it leads to is there.
bool exists(const std::string& path, struct stat* st = nullptr) {
  struct stat tmp;
  return stat(path.c_str(), st ? st : &tmp) == 0;
}

// Directory listings for the case-insensitive fallback, keyed by directory
// and kept while the directory's modification time stays the same: a tree
// whose names differ in case from what the game builds costs one scan per
// directory, not one per file. File-system times are coarse, so a listing of
// a directory changed less than two seconds before it was scanned is not
// trusted for a miss: the directory is scanned again.
struct DirListing {
  // Modification time of the directory at the scan, compared to the nanosecond with the current
  // one to decide whether the listing still stands.
  struct timespec mtime {};
  // Wall-clock seconds when the scan ran, used only for the two-second distrust of a miss.
  time_t scanned = 0;
  // Lower-cased name to the name as it stands on the disk; when two entries differ only in case,
  // emplace keeps the one readdir gave first.
  std::unordered_map<std::string, std::string> by_lower_name;
};

// Only A to Z change, so bytes of multibyte names pass through untouched.
std::string lower_ascii(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Never trimmed: an entry is replaced by each rescan of its directory and otherwise lives until
// exit.
std::unordered_map<std::string, DirListing>& listing_cache() {
  static std::unordered_map<std::string, DirListing> cache;
  return cache;
}

// When opendir fails this returns null and leaves any older listing in the cache as it was; on
// success it overwrites the entry, and the returned pointer stays valid across later insertions
// because unordered_map does not move its elements.
const DirListing* scan_listing(const std::string& dir, const struct stat& st) {
  DIR* d = opendir(dir.c_str());
  if (!d) return nullptr;
  DirListing listing;
  listing.mtime = st.st_mtim;
  listing.scanned = time(nullptr);
  while (dirent* e = readdir(d)) listing.by_lower_name.emplace(lower_ascii(e->d_name), e->d_name);
  closedir(d);
  DirListing& slot = listing_cache()[dir];
  slot = std::move(listing);
  return &slot;
}

// Finds `name` in `dir` ignoring ASCII case. Exact matches were tried first.
bool find_case_insensitive(const std::string& dir_in, const std::string& name, std::string& found) {
  // An empty directory means the current one.
  const std::string dir = dir_in.empty() ? "." : dir_in;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  const std::string key = lower_ascii(name);
  auto& cache = listing_cache();
  auto it = cache.find(dir);
  const DirListing* listing = nullptr;
  bool fresh = false;
  if (it != cache.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
      it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    listing = &it->second;
  } else {
    listing = scan_listing(dir, st);
    fresh = true;
  }
  if (!listing) return false;
  auto hit = listing->by_lower_name.find(key);
  // A miss in a cached listing is rescanned when the scan ran less than two seconds after the
  // directory's recorded change. Example: changed at second 100 and scanned at 101, 101 − 100 = 1
  // < 2, so scan again; scanned at 102, the miss is trusted.
  if (hit == listing->by_lower_name.end() && !fresh && listing->scanned - st.st_mtim.tv_sec < 2) {
    listing = scan_listing(dir, st);
    if (!listing) return false;
    hit = listing->by_lower_name.find(key);
  }
  if (hit == listing->by_lower_name.end()) return false;
  found = hit->second;
  return true;
}

// Shift-JIS lead bytes: the second byte of such a character may be a
// backslash, which is no separator.
bool sjis_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Turns backslashes into slashes, but steps over the byte after a Shift-JIS lead byte. Example:
// the bytes 0x95 0x5C stay as they are, while "a\\b" becomes "a/b".
std::string with_slashes(const char* path) {
  std::string p = path;
  for (size_t i = 0; i < p.size(); i++) {
    if (sjis_lead_byte(static_cast<unsigned char>(p[i])) && i + 1 < p.size())
      i++;
    else if (p[i] == '\\')
      p[i] = '/';
  }
  return p;
}

// One open search: the directory already resolved to its disk name, the glob for entry names, and
// the open directory, which disk_find_close closes.
struct DiskSearch {
  std::string dir;
  std::string pattern;
  DIR* handle = nullptr;
};

// Matches ignoring case, so "*.BMP" finds "a.bmp". Entries whose stat fails are skipped, the name
// is cut to fit FindData's 260 bytes, and `out` may be null.
bool next_match(DiskSearch& s, FindData* out) {
  while (dirent* e = readdir(s.handle)) {
    if (fnmatch(s.pattern.c_str(), e->d_name, FNM_CASEFOLD) != 0) continue;
    std::string full = s.dir + "/" + e->d_name;
    struct stat st;
    if (stat(full.c_str(), &st) != 0) continue;
    if (out) {
      snprintf(out->name, sizeof out->name, "%s", e->d_name);
      out->size = static_cast<uint64_t>(st.st_size);
      out->is_directory = S_ISDIR(st.st_mode) ? 1 : 0;
    }
    return true;
  }
  return false;
}

// Handles are slot index plus one, so 0 can mean failure and valid handles run 1 to 1024.
constexpr int max_disk_files = 1024;
FILE* disk_files[max_disk_files];

FILE* disk_file(uint32_t handle) {
  if (handle == 0 || handle > max_disk_files) return nullptr;
  return disk_files[handle - 1];
}

}  // namespace

// The found name must fit in `out` with its terminator, else false even though it exists.
bool find_disk_name(const char* dir, const char* name, char* out, size_t out_size) {
  std::string d = dir && *dir ? dir : ".";
  std::string found;
  if (exists(d + "/" + name))
    found = name;
  else if (!find_case_insensitive(d, name, found))
    return false;
  if (found.size() + 1 > out_size) return false;
  memcpy(out, found.c_str(), found.size() + 1);
  return true;
}

bool resolve_disk_path(const char* path, char* out, size_t out_size) {
  if (!path || !*path) return false;
  std::string p = with_slashes(path);
  // A path that exists as given comes back unchanged apart from its slashes; only a miss walks the
  // components.
  if (!exists(p)) {
    // Walk the components, taking each as it stands on the disk.
    std::string result = p[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos <= p.size()) {
      size_t next = p.find('/', pos);
      if (next == std::string::npos) next = p.size();
      std::string part = p.substr(pos, next - pos);
      pos = next + 1;
      // Empty parts from doubled or leading slashes are skipped.
      if (part.empty()) continue;
      std::string candidate = result + part;
      if (!exists(candidate)) {
        std::string found;
        std::string dir = result.empty() ? "." : result;
        // "." and ".." are taken only as they stand, never looked up by case.
        if (part == "." || part == ".." || !find_case_insensitive(dir, part, found)) return false;
        candidate = result + found;
      }
      result = candidate;
      // A slash is added only when more of the path follows. Example: "Data\\Img\\A.PNG" over a
      // tree "data/img/a.png" builds "data/", then "data/img/", then "data/img/a.png".
      if (pos <= p.size()) result += "/";
    }
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    p = result;
  }
  if (p.size() + 1 > out_size) return false;
  memcpy(out, p.c_str(), p.size() + 1);
  return true;
}

// The cache, block and async arguments are ignored, and reads are plain blocking stdio.
uint32_t disk_open(const char* path, int, int, int) {
  if (!path || !*path) return 0;
  int slot = 0;
  while (slot < max_disk_files && disk_files[slot]) slot++;
  if (slot == max_disk_files) return 0;
  // The name as given first: one open and one check that it is no
  // directory; only a miss resolves the name's case on the disk.
  std::string given = with_slashes(path);
  FILE* f = fopen(given.c_str(), "rb");
  if (!f) {
    char resolved[4096];
    if (!resolve_disk_path(path, resolved, sizeof resolved)) return 0;
    f = fopen(resolved, "rb");
    if (!f) return 0;
  }
  struct stat st;
  // fopen may succeed on a directory, so the check after opening is what refuses one.
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    fclose(f);
    return 0;
  }
  disk_files[slot] = f;
  return static_cast<uint32_t>(slot + 1);
}

int disk_close(uint32_t handle) {
  FILE* f = disk_file(handle);
  if (!f) return -1;
  fclose(f);
  // Clearing the slot lets the next disk_open reuse this handle number.
  disk_files[handle - 1] = nullptr;
  return 0;
}

int64_t disk_tell(uint32_t handle) {
  FILE* f = disk_file(handle);
  return f ? static_cast<int64_t>(ftello(f)) : -1;
}

int disk_seek(uint32_t handle, int64_t offset, int origin) {
  FILE* f = disk_file(handle);
  if (!f) return -1;
  // Origin 1 is from the current position and 2 from the end; 0 and any other value are from the
  // start.
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return fseeko(f, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

size_t disk_read(void* buffer, size_t size, size_t count, uint32_t handle) {
  FILE* f = disk_file(handle);
  if (!f || size == 0) return 0;
  return fread(buffer, size, count, f);
}

int disk_eof(uint32_t handle) {
  FILE* f = disk_file(handle);
  if (!f) return -1;
  // Gives −1 both at the end and for an unknown handle, 0 otherwise.
  return feof(f) ? -1 : 0;
}

// Reads complete before disk_read returns, so every open handle counts as idle.
int disk_idle_check(uint32_t handle) { return disk_file(handle) ? 1 : -1; }

int disk_chdir(const char* path) {
  char resolved[4096];
  if (!resolve_disk_path(path, resolved, sizeof resolved)) return -1;
  return chdir(resolved) == 0 ? 0 : -1;
}

int disk_getdir(char* buffer) {
  // Assumes the 256-character buffer of the table's contract; on failure the buffer is left empty.
  if (!getcwd(buffer, 256)) {
    buffer[0] = 0;
    return -1;
  }
  return 0;
}

intptr_t disk_find_first(const char* pattern, FindData* out) {
  std::string p = with_slashes(pattern);
  size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "." : p.substr(0, slash);
  // A pattern such as "/x*" leaves an empty directory part, which means the root.
  if (dir.empty()) dir.push_back('/');
  char resolved[4096];
  if (!resolve_disk_path(dir.c_str(), resolved, sizeof resolved)) return -1;
  auto search = std::make_unique<DiskSearch>();
  search->dir = resolved;
  search->pattern = slash == std::string::npos ? p : p.substr(slash + 1);
  search->handle = opendir(resolved);
  // On this and the other early returns the unique_ptr frees the search.
  if (!search->handle) return -1;
  if (!next_match(*search, out)) {
    closedir(search->handle);
    return -1;
  }
  // The handle is the search itself on the heap; the caller owns it until disk_find_close.
  return reinterpret_cast<intptr_t>(search.release());
}

int disk_find_next(intptr_t find, FindData* out) {
  if (find == -1 || find == 0) return -1;
  return next_match(*reinterpret_cast<DiskSearch*>(find), out) ? 0 : -1;
}

int disk_find_close(intptr_t find) {
  if (find == -1 || find == 0) return -1;
  auto* s = reinterpret_cast<DiskSearch*>(find);
  closedir(s->handle);
  delete s;
  return 0;
}

const StreamFunctionTable& disk_stream_functions() {
  // The order must match the fields of StreamFunctionTable, since the initializer is positional.
  static const StreamFunctionTable table = {
      disk_open, disk_close,      disk_tell,       disk_seek,        disk_read,
      disk_eof,  disk_idle_check, disk_chdir,      disk_getdir,      disk_find_first,
      disk_find_next, disk_find_close};
  return table;
}

// ---- the stream table and the game's file functions ---------------------------

namespace {

// Copied from the disk table during static initialization; disk_stream_functions builds its table
// on first call, so it is ready then.
StreamFunctionTable streams = disk_stream_functions();

// Open files of file_open, each with a read buffer so that file_getc costs a
// stream call only once per buffer.
constexpr int max_game_files = 64;
// 64 KiB per slot, allocated the first time a slot is used and kept after close for the next open.
constexpr size_t game_file_buffer = 64 * 1024;

// A slot is free when `stream` is 0; bytes position..length of the buffer are still unread; once a
// read returns nothing, at_end stops further reads.
struct GameFile {
  uint32_t stream = 0;
  std::unique_ptr<uint8_t[]> buffer;
  size_t length = 0;
  size_t position = 0;
  bool at_end = false;
};
GameFile game_files[max_game_files];

GameFile* game_file(int handle) {
  if (handle <= 0 || handle > max_game_files) return nullptr;
  GameFile* f = &game_files[handle - 1];
  return f->stream ? f : nullptr;
}

bool refill(GameFile& f) {
  if (f.at_end) return false;
  f.position = 0;
  f.length = streams.read(f.buffer.get(), 1, game_file_buffer, f.stream);
  if (f.length == 0) f.at_end = true;
  return f.length > 0;
}

}  // namespace

const StreamFunctionTable& stream_functions() { return streams; }
// Handles already open stay in their slots, and later calls hand them to the new table's
// functions.
void set_stream_functions(const StreamFunctionTable& table) { streams = table; }

namespace {

int file_open_untraced(const char* path, int async) {
  if (!path) return 0;
  for (int i = 0; i < max_game_files; i++) {
    GameFile& f = game_files[i];
    if (f.stream) continue;
    // A failed open returns 0 without taking the slot.
    uint32_t stream = streams.open(path, 0, 1, async);
    if (!stream) return 0;
    f.stream = stream;
    if (!f.buffer) f.buffer = std::make_unique<uint8_t[]>(game_file_buffer);
    f.length = f.position = 0;
    f.at_end = false;
    return i + 1;
  }
  return 0;
}

}  // namespace

int file_open(const char* path, int async) {
  int handle = file_open_untraced(path, async);
  trace_call("file_open(%s) = %d", path ? path : "", handle);
  return handle;
}

int file_getc(int handle) {
  GameFile* f = game_file(handle);
  if (!f) return -1;
  if (f->position >= f->length && !refill(*f)) return -1;
  // Bytes come out as 0 to 255, so −1 cannot be mistaken for data.
  return f->buffer[f->position++];
}

size_t file_read(int handle, void* buffer, size_t length) {
  GameFile* f = game_file(handle);
  if (!f) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < length) {
    // Copies across as many refills as needed; at the end it returns what it has, which may be
    // less than `length`.
    if (f->position >= f->length && !refill(*f)) break;
    size_t n = std::min(length - done, f->length - f->position);
    memcpy(out + done, f->buffer.get() + f->position, n);
    f->position += n;
    done += n;
  }
  return done;
}

int file_close(int handle) {
  GameFile* f = game_file(handle);
  if (!f) return -1;
  streams.close(f->stream);
  f->stream = 0;
  return 0;
}

// Works on a stream directly, without taking one of the 64 game-file slots.
bool file_read_all(const char* path, std::vector<uint8_t>& out) {
  out.clear();
  trace_call("file_open(%s)", path ? path : "");
  if (!path) return false;
  uint32_t stream = streams.open(path, 0, 1, 0);
  if (!stream) return false;
  // Read into one scratch buffer kept from call to call, growing as it
  // fills; the result then takes exactly the bytes read.
  static std::vector<uint8_t> scratch(game_file_buffer);
  size_t have = 0;
  for (;;) {
    size_t n = streams.read(scratch.data() + have, 1, scratch.size() - have, stream);
    if (n == 0) break;
    have += n;
    // Doubles only when exactly full, so the next read always has room. Example: 65536 bytes read
    // fill the buffer, it grows to 131072, and reading goes on at offset 65536.
    if (have == scratch.size()) scratch.resize(scratch.size() * 2);
  }
  out.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(have));
  streams.close(stream);
  return true;
}

// ---- why an open failed ---------------------------------------------------------

namespace {

// Tries the causes in turn: no disk name at all, a directory, an fopen error with errno's text. A
// file that opens now gets only a guess. The %.400s keeps the path within the 512-byte reason.
void explain_disk_failure(const char* path, OpenFailure& out) {
  char resolved[4096];
  if (!resolve_disk_path(path, resolved, sizeof resolved)) {
    out.missing = true;
    snprintf(out.reason, sizeof out.reason, "no such file");
    return;
  }
  struct stat st;
  if (stat(resolved, &st) == 0 && S_ISDIR(st.st_mode)) {
    snprintf(out.reason, sizeof out.reason, "%.400s is a directory", resolved);
    return;
  }
  FILE* f = fopen(resolved, "rb");
  if (!f) {
    snprintf(out.reason, sizeof out.reason, "%.400s: %s", resolved, strerror(errno));
    return;
  }
  fclose(f);
  snprintf(out.reason, sizeof out.reason, "%.400s could not be opened (too many open files?)", resolved);
}

}  // namespace

OpenFailure explain_open_failure(const char* path) {
  OpenFailure out;
  if (!path || !*path) {
    out.missing = true;
    snprintf(out.reason, sizeof out.reason, "no path");
    return out;
  }
  // The archive layer is asked only when the routed open is installed; when it gives no answer,
  // the disk is checked.
  if (streams.open == routed_open &&
      explain_archive_open_failure(path, out.missing, out.reason, sizeof out.reason))
    return out;
  explain_disk_failure(path, out);
  return out;
}

void report_open_failure(const char* what, const char* path, OpenReport which) {
  OpenFailure why = explain_open_failure(path);
  // unless_missing drops missing files, only_missing drops every other failure, and all logs both.
  if (why.missing && which == OpenReport::unless_missing) return;
  if (!why.missing && which == OpenReport::only_missing) return;
  error_log("%s %s cannot be read: %s\n", what, path ? path : "", why.reason);
}
