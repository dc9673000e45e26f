// File streams.
//
// Every file the game opens by path goes through one table of twelve stream
// operations. The archive layer fills it at platform start-up; until then (and
// in tests that want it) the plain disk set serves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct FindData {
  char name[260];
  uint64_t size;
  int is_directory;
};

struct StreamFunctionTable {
  // handle, or 0 on failure
  uint32_t (*open)(const char* path, int cache, int block, int async);
  int (*close)(uint32_t handle);
  int64_t (*tell)(uint32_t handle);
  int (*seek)(uint32_t handle, int64_t offset, int origin);
  // whole elements read
  size_t (*read)(void* buffer, size_t size, size_t count, uint32_t handle);
  int (*eof)(uint32_t handle);
  // 1 when no read is pending
  int (*idle_check)(uint32_t handle);
  int (*chdir)(const char* path);
  // buffer of 256 characters
  int (*getdir)(char* buffer);
  // find handle or -1
  intptr_t (*find_first)(const char* pattern, FindData* out);
  int (*find_next)(intptr_t find, FindData* out);
  int (*find_close)(intptr_t find);
};

// The table the file functions below go through.
const StreamFunctionTable& stream_functions();
void set_stream_functions(const StreamFunctionTable& table);

// The game's file functions. file_open gives 0 on failure; file_getc gives
// the next byte, or -1 (low byte 0xFF) at the end.
int file_open(const char* path, int async = 0);
int file_getc(int handle);
int file_close(int handle);
// Bytes read (0 at the end).
size_t file_read(int handle, void* buffer, size_t length);
// Reads a whole file through the streams; false when it cannot be opened.
bool file_read_all(const char* path, std::vector<uint8_t>& out);

// Why a path could not be opened through the streams: `missing` when nothing
// is there (no file on the disk, or no such member in the archive that covers
// the path), with a reason for the error log.
struct OpenFailure {
  bool missing = false;
  char reason[512] = {};
};
OpenFailure explain_open_failure(const char* path);

// Error log line "<what> <path> cannot be read: <reason>" for a path that did
// not open. Loaders of numbered series, which end at their first missing
// file, pass unless_missing; callers that need the file report only_missing
// when the loader below them has already reported the other failures.
enum class OpenReport { all, unless_missing, only_missing };
void report_open_failure(const char* what, const char* path, OpenReport which);

// ---- plain disk layer -------------------------------------------------------
// Paths accept backslashes; when the exact name is missing it is looked up
// case-insensitively, component by component.
const StreamFunctionTable& disk_stream_functions();
uint32_t disk_open(const char* path, int cache, int block, int async);
int disk_close(uint32_t handle);
int64_t disk_tell(uint32_t handle);
int disk_seek(uint32_t handle, int64_t offset, int origin);
size_t disk_read(void* buffer, size_t size, size_t count, uint32_t handle);
int disk_eof(uint32_t handle);
int disk_idle_check(uint32_t handle);
int disk_chdir(const char* path);
int disk_getdir(char* buffer);
intptr_t disk_find_first(const char* pattern, FindData* out);
int disk_find_next(intptr_t find, FindData* out);
int disk_find_close(intptr_t find);
// The name an existing file or directory has on the disk (backslashes turned
// into slashes, case resolved), or false when nothing matches.
bool resolve_disk_path(const char* path, char* out, size_t out_size);
// The name of the entry of directory `dir` called `name`: the exact name when
// it exists, else one that matches it ignoring ASCII case. Listings are
// cached per directory while its modification time stays the same.
bool find_disk_name(const char* dir, const char* name, char* out, size_t out_size);
