// File routing: sends every file the game opens by path to the archive that
// covers it, or to the disk.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/files.h"

// Settings handed over by start-up before the platform starts.
int set_archive_extension(const char* extension);
int set_archive_key(const char* key);
int archive_extension_entry(const char* text);
int archive_key_entry(const char* text);

// Called by the platform at its start-up (installs the routed stream set and
// purges unreferenced archives) and at its shut-down (purges).
void archive_platform_start();
void archive_platform_end();

// The archive key the game hands over at start-up: a build setting
// (CMake option KORR_ARCHIVE_KEY, 8 characters) that must match the key the
// asset archives were packed with.
const char* archive_key_setting();

// With a table, installs it; with none, the routed set.
void install_stream_functions(const StreamFunctionTable* table);
const StreamFunctionTable& routed_stream_functions();

constexpr int routed_file_capacity = 512;
constexpr uint32_t routed_handle_bits = 0xF0000000u;

uint32_t routed_open(const char* path, int cache, int block, int async);
int routed_close(uint32_t handle);
int64_t routed_tell(uint32_t handle);
int routed_seek(uint32_t handle, int64_t offset, int origin);
size_t routed_read(void* buffer, size_t size, size_t count, uint32_t handle);
int routed_eof(uint32_t handle);
int routed_idle_check(uint32_t handle);
int routed_chdir(const char* path);
int routed_getdir(char* buffer);
intptr_t routed_find_first(const char* path, FindData* out);
int routed_find_next(intptr_t find, FindData* out);
int routed_find_close(intptr_t find);

// The absolute upper-case form of a path ('/'-separated, at most 255
// characters); false when it does not fit.
bool full_upper_path(const char* path, char* out, size_t out_size);
// 0 with the covering archive's table index (one reference taken) and the
// member path inside it; -1 when no archive covers the path.
int find_covering_archive(const char* path, int& archive_index, char* member, size_t member_size);

// Number of routed files open.
int routed_open_count();
// Closes every routed file, empties the cache and closes every archive: a
// clean slate for tests.
void archive_routing_reset();
