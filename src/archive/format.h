// Archive file format: header, key scrambling, name search keys and the LZ
// coding of compressed members. docs/archive-format.md describes every byte.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint16_t archive_magic = 0x5844;
constexpr int archive_max_version = 4;
constexpr uint32_t archive_dir_attribute = 0x10;
constexpr uint32_t archive_stored = 0xFFFFFFFFu;  // packed_size of a stored member
constexpr uint32_t archive_no_parent = 0xFFFFFFFFu;
constexpr size_t archive_dir_entry_size = 16;
constexpr size_t archive_max_search_bytes = 1024;

// Fixed values of the key scrambling.
constexpr uint8_t archive_key_fill = 0xAA;   // every key byte when no key string is set
constexpr uint8_t archive_retry_byte = 0x4B; // every byte of the retry key

struct ArchiveHeader {
  uint16_t magic = 0;
  uint16_t version = 0;
  uint32_t table_size = 0;
  uint32_t data_start = 0;
  uint32_t table_offset = 0;
  uint32_t file_table_offset = 0;
  uint32_t dir_table_offset = 0;
  uint32_t code_page = 0;  // version 4 only
};

inline size_t archive_header_size(int version) { return version >= 4 ? 28 : 24; }
inline size_t archive_file_entry_size(int version) { return version >= 2 ? 44 : 40; }

// Decodes the 24 or 28 header bytes (unscrambled).
ArchiveHeader archive_parse_header(const uint8_t* bytes, int version_bytes_available);
// Encodes a header into 24 or 28 bytes (by its version).
void archive_write_header(const ArchiveHeader& header, uint8_t* out);
int archive_char_set(const ArchiveHeader& header);
// True when `byte` starts a two-byte character in `char_set`.
bool archive_lead_byte(uint8_t byte, int char_set);

struct ArchiveKey {
  uint8_t bytes[12];
};

// Key string or none (nullptr; an empty string counts as none).
ArchiveKey expand_archive_key(const char* key_string);
ArchiveKey archive_retry_key();
// XORs buffer byte k with key byte (position + k) mod 12.
void archive_xor(void* buffer, size_t length, uint64_t position, const ArchiveKey& key);
// Reads `length` bytes at the disk file's current position and unscrambles
// them by that position. False when fewer bytes came.
bool archive_read_at(uint32_t disk_file, void* buffer, size_t length, const ArchiveKey& key);

struct ArchiveSearchKey {
  uint8_t upper[archive_max_search_bytes + 4];
  uint16_t byte_sum = 0;
  uint16_t unit_count = 0;
};

// Builds the search key of the name up to its end or its first separator.
// Returns the bytes consumed, or -1 when the name does not fit in the key.
int archive_search_key(const char* name, int char_set, ArchiveSearchKey& key);

// LZ stream: 4 bytes decoded size, 4 bytes encoded size (header included),
// escape byte, codes.
constexpr size_t lz_header_size = 9;
// Decodes the stream (`stream_size` bytes available) into `dest` and returns
// the decoded size; -1 for a broken stream or one that does not fit in
// `dest_size`. With no destination it returns the decoded size of the header
// (-1 when the header itself is cut off).
int64_t lz_decode(const uint8_t* stream, size_t stream_size, uint8_t* dest, size_t dest_size);
// The most output one byte of codes can make: a 4-byte copy code gives 8195.
constexpr uint64_t lz_max_ratio = 2049;
