// Archive reader: open archives, the shared table of open archives, lookups of
// files and directories, and directory listings with wildcard patterns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/format.h"
#include "platform/files.h"

constexpr int archive_table_capacity = 512;
constexpr size_t archive_path_max = 255;

struct ArchiveFileEntry {
  uint32_t name_offset;
  uint32_t attributes;
  uint64_t creation_time;
  uint64_t access_time;
  uint64_t write_time;
  uint32_t data_offset;
  uint32_t data_size;
  uint32_t packed_size;  // archive_stored when stored (always for versions 0 and 1)
  uint32_t table_pos;    // offset of the entry within the file table
};

struct ArchiveRecord {
  ArchiveHeader header;
  int char_set = 0;
  bool open = false;
  uint32_t archive_file = 0;  // disk file handle (streamed archives)
  uint64_t file_size = 0;
  uint64_t file_position = 0;  // where the shared disk file stands
  std::unique_ptr<uint8_t[]> table_block;  // owned copy (streamed archives)
  const uint8_t* block = nullptr;          // the table block, table_size bytes
  uint32_t current_dir = 0;  // offset within the directory table
  ArchiveKey key{};
  // Archive over a memory image instead of a file.
  uint8_t* memory_image = nullptr;
  size_t memory_size = 0;
  bool from_memory = false;
  bool scramble_on_close = false;
};

struct ArchiveDate {
  int year, month, day, hour, minute, second;
};

// A listed entry: the platform's find record plus the entry's times.
struct ArchiveFindData {
  FindData find;
  ArchiveDate creation;
  ArchiveDate write;
};

struct ArchiveSearch {
  ArchiveRecord* archive;
  char pattern[archive_path_max + 1];
  uint32_t dir;       // directory being listed (offset within the directory table)
  int position;       // next position of the listing
};

// ---- single archives ---------------------------------------------------------
int archive_open_streamed(ArchiveRecord& record, const char* path, const char* key_string);
// Why the last archive_open_streamed failed ("" after a success); nullptr
// when the file is simply not there.
const char* archive_open_error();
int archive_open_memory(ArchiveRecord& record, uint8_t* image, size_t size, const char* key_string);
void archive_close(ArchiveRecord& record);
void archive_record_clear(ArchiveRecord& record);
void archive_record_close(ArchiveRecord& record);
uint8_t* archive_image(const ArchiveRecord& record);

// Reads `length` bytes at absolute file position `position` of the archive,
// unscrambled. False when the bytes are not all there.
bool archive_read_bytes(ArchiveRecord& record, uint64_t position, void* buffer, size_t length);

int archive_change_directory(ArchiveRecord& record, const char* path, int restore,
                             ArchiveSearchKey* key_out);
int archive_enter_directory(ArchiveRecord& record, const ArchiveSearchKey& key);
bool archive_find_file(ArchiveRecord& record, const char* path, ArchiveFileEntry& out);
int archive_member_info(ArchiveRecord& record, const char* path, uint64_t& position, uint64_t& size);
// A search, or nullptr (the -1 of the listing).
ArchiveSearch* archive_find_first(ArchiveRecord& record, const char* path, ArchiveFindData& out);
int archive_find_next(ArchiveSearch& search, ArchiveFindData& out);
void archive_find_close(ArchiveSearch* search);

bool archive_wildcard_match(const char* name, const char* pattern, int char_set);
// Splits at the last slash, colon or backslash; false when a part does not fit.
bool split_archive_path(const char* path, int char_set, char* name, size_t name_size, char* dir,
                        size_t dir_size);

// ---- the table of open archives ------------------------------------------------
struct ArchiveTableEntry {
  bool used = false;
  int ref_count = 0;
  ArchiveRecord record;
  char archive_path[archive_path_max + 1] = {};
  char disk_path[archive_path_max + 1] = {};  // where it stands on the disk ("" when the same)
};

// Key handed to archives opened through the table (none by default).
void archive_table_set_key(const char* key_string);
// `disk_path`, when given, is where the file stands on the disk (the path
// itself otherwise); `path` identifies the archive in the table. A file that
// is there but does not open as an archive is named on the error log with the
// reason, once per path.
int archive_table_open(int hint, const char* path, const char* disk_path = nullptr);
void archive_table_purge();
int purge_archives();
// Lowers the reference count of a slot (never below 0).
void archive_table_release(int index);
ArchiveTableEntry* archive_table_entry(int index);
int archive_table_count();
// Closes every archive, referenced or not (tests and shut-down of tools).
void archive_table_close_all();
