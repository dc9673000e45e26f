#include "archive/packer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "archive/format.h"
#include "platform/file_write.h"

namespace {

void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; i++) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
void put64(std::vector<uint8_t>& v, size_t at, uint64_t x) {
  put32(v, at, static_cast<uint32_t>(x));
  put32(v, at + 4, static_cast<uint32_t>(x >> 32));
}

constexpr size_t lz_min_match = 4;
constexpr size_t lz_max_match = 8195;
// Matches are looked for within the last 64 KiB: nearer copies take shorter
// distance fields, and the chains stay in the cache.
constexpr size_t lz_window = 1u << 16;
constexpr int lz_hash_bits = 16;
// Candidates tried per position; a match this long ends the search; a
// match shorter than the lazy limit is weighed against the one a byte on.
constexpr int lz_max_chain = 8;
constexpr size_t lz_nice = 128;
constexpr size_t lz_lazy_limit = 64;

uint32_t hash4(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - lz_hash_bits);
}

// Number of equal bytes at a and b, at most limit.
size_t match_length(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t len = 0;
  while (len + 8 <= limit) {
    uint64_t x, y;
    memcpy(&x, a + len, 8);
    memcpy(&y, b + len, 8);
    if (uint64_t diff = x ^ y) return len + static_cast<size_t>(__builtin_ctzll(diff) >> 3);
    len += 8;
  }
  while (len < limit && a[len] == b[len]) len++;
  return len;
}

constexpr uint32_t lz_no_position = 0xFFFFFFFFu;

}  // namespace

std::vector<uint8_t> lz_encode(const uint8_t* data, size_t size) {
  // The escape byte is the least frequent byte, so few literals need doubling.
  size_t counts[256] = {};
  for (size_t i = 0; i < size; i++) counts[data[i]]++;
  uint8_t escape = 0;
  for (int b = 1; b < 256; b++)
    if (counts[b] < counts[escape]) escape = static_cast<uint8_t>(b);

  // Worst case: every byte a doubled escape.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[lz_header_size + 2 * size]);
  uint8_t* out = buffer.get() + lz_header_size;
  // Hash chains: the newest position of each hash, and for each position of
  // the window the one before it with the same hash. A chain is followed
  // only within the window, so a ring of window size holds every link used.
  std::vector<uint32_t> head(size_t{1} << lz_hash_bits, lz_no_position);
  const size_t ring = std::min<size_t>(lz_window, std::max<size_t>(size, 1));
  size_t ring_size = 1;
  while (ring_size < ring) ring_size <<= 1;
  std::vector<uint32_t> prev(ring_size, lz_no_position);
  const size_t ring_mask = ring_size - 1;
  auto insert = [&](size_t pos) {
    if (pos + 4 > size) return;
    uint32_t h = hash4(data + pos);
    prev[pos & ring_mask] = head[h];
    head[h] = static_cast<uint32_t>(pos);
  };
  // The longest match at `at` within the window (first found among equals).
  auto find_match = [&](size_t at, size_t& best_len, size_t& best_dist) {
    best_len = 0, best_dist = 0;
    if (at + lz_min_match > size) return;
    size_t limit = std::min(lz_max_match, size - at);
    const uint8_t* b = data + at;
    uint32_t cand = head[hash4(b)];
    for (int chain = 0; cand != lz_no_position && chain < lz_max_chain; chain++) {
      size_t dist = at - cand;
      if (dist > lz_window) break;
      const uint8_t* a = data + cand;
      // Only a longer match counts: its byte at best_len must agree.
      if (a[best_len] == b[best_len]) {
        size_t len = match_length(a, b, limit);
        if (len > best_len) {
          best_len = len;
          best_dist = dist;
          if (len >= limit || len >= lz_nice) break;
        }
      }
      cand = prev[cand & ring_mask];
    }
  };
  auto emit_literal = [&](uint8_t byte) {
    *out++ = byte;
    if (byte == escape) *out++ = escape;
  };
  // Writes the copy code when it is shorter than the bytes as literals.
  auto emit_copy = [&](size_t at, size_t length, size_t distance) {
    size_t field = distance - 1;
    unsigned field_bytes = field < 0x100 ? 0 : field < 0x10000 ? 1 : 2;
    size_t m = length - lz_min_match;
    size_t cost = 3 + field_bytes + (m >= 32 ? 1 : 0);
    // A copy code costs at most 6 bytes: longer matches always pay.
    size_t literal_cost = length;
    if (length <= 6)
      for (size_t k = 0; k < length; k++) literal_cost += data[at + k] == escape ? 1 : 0;
    if (cost >= literal_cost) return false;
    unsigned d = (m >= 32) ? static_cast<unsigned>(((m & 31) << 3) | 4 | field_bytes)
                           : static_cast<unsigned>((m << 3) | field_bytes);
    *out++ = escape;
    *out++ = static_cast<uint8_t>(d >= escape ? d + 1 : d);
    if (m >= 32) *out++ = static_cast<uint8_t>(m >> 5);
    for (unsigned k = 0; k <= field_bytes; k++) *out++ = static_cast<uint8_t>(field >> (8 * k));
    return true;
  };
  size_t i = 0;
  size_t best_len = 0, best_dist = 0;
  bool found = false;  // best_len and best_dist already hold the match at i
  while (i < size) {
    if (!found) find_match(i, best_len, best_dist);
    found = false;
    insert(i);
    // Lazy step: when the match one byte on is longer, this byte goes out
    // as a literal and that match is taken instead.
    if (best_len >= lz_min_match && best_len < lz_lazy_limit && i + 1 < size) {
      size_t next_len, next_dist;
      find_match(i + 1, next_len, next_dist);
      if (next_len > best_len) {
        emit_literal(data[i++]);
        best_len = next_len, best_dist = next_dist;
        found = true;
        continue;
      }
    }
    if (best_len >= lz_min_match && emit_copy(i, best_len, best_dist)) {
      for (size_t k = 1; k < best_len; k++) insert(i + k);
      i += best_len;
      continue;
    }
    emit_literal(data[i++]);
  }
  std::vector<uint8_t> stream(buffer.get(), out);
  put32(stream, 0, static_cast<uint32_t>(size));
  put32(stream, 4, static_cast<uint32_t>(stream.size()));
  stream[8] = escape;
  return stream;
}

uint64_t unix_to_filetime(int64_t seconds) {
  return static_cast<uint64_t>(seconds + 11644473600ll) * 10000000ull;
}

bool pack_entries(const std::vector<PackEntry>& input, const PackOptions& options,
                  std::vector<uint8_t>& out, std::string& error) {
  if (options.version < 0 || options.version > archive_max_version) {
    error = "version must be 0 to 4";
    return false;
  }
  const int char_set = archive_char_set(ArchiveHeader{archive_magic, static_cast<uint16_t>(options.version), 0, 0, 0, 0, 0, options.code_page});
  // The tree: every directory with its children, parents added as needed.
  struct Node {
    std::string name;
    bool is_dir = false;
    const PackEntry* entry = nullptr;
    std::map<std::pair<std::string, bool>, size_t> children;  // by upper-case name, files first
    size_t dir_index = 0;
  };
  std::vector<Node> nodes(1);
  nodes[0].is_dir = true;
  for (const PackEntry& e : input) {
    size_t at = 0;
    size_t pos = 0;
    // Backslashes separate like slashes, but not the second byte of a
    // two-byte character (0x5C follows many a Shift-JIS lead byte).
    std::string path = e.path;
    for (size_t k = 0; k < path.size(); k++) {
      if (archive_lead_byte(static_cast<uint8_t>(path[k]), char_set) && k + 1 < path.size())
        k++;
      else if (path[k] == '\\')
        path[k] = '/';
    }
    while (pos <= path.size()) {
      size_t slash = path.find('/', pos);
      bool last = slash == std::string::npos;
      std::string part = path.substr(pos, last ? std::string::npos : slash - pos);
      pos = last ? path.size() + 1 : slash + 1;
      if (part.empty()) continue;
      if (part.size() > 255) {
        error = "name longer than 255 bytes: " + part;
        return false;
      }
      bool want_dir = !last || e.is_dir;
      // Names that differ only in case are one name in an archive: such
      // directories merge, as they would on a case-blind file system.
      ArchiveSearchKey key;
      if (archive_search_key(part.c_str(), char_set, key) != static_cast<int>(part.size())) {
        error = "name cannot be stored: " + part;
        return false;
      }
      std::string upper(reinterpret_cast<const char*>(key.upper), 4u * key.unit_count);
      auto found = nodes[at].children.find({upper, want_dir});
      if (found == nodes[at].children.end()) {
        Node n;
        n.name = part;
        n.is_dir = want_dir;
        if (last) n.entry = &e;
        nodes.push_back(n);
        found = nodes[at].children.emplace(std::make_pair(upper, want_dir), nodes.size() - 1).first;
      } else if (last && !want_dir) {
        error = "the same file twice (names differ only in case?): " + e.path;
        return false;
      }
      at = found->second;
    }
  }
  // Directories in breadth-first order; each directory's entries are contiguous.
  std::vector<size_t> dirs = {0};
  for (size_t k = 0; k < dirs.size(); k++) {
    nodes[dirs[k]].dir_index = k;
    for (auto& [name, child] : nodes[dirs[k]].children)
      if (nodes[child].is_dir) dirs.push_back(child);
  }

  const size_t entry_size = archive_file_entry_size(options.version);
  const size_t header_size = archive_header_size(options.version);

  // Name table.
  std::vector<uint8_t> names;
  auto add_name = [&](const std::string& name) -> int64_t {
    ArchiveSearchKey key;
    if (archive_search_key(name.c_str(), char_set, key) != static_cast<int>(name.size())) return -1;
    size_t at = names.size();
    size_t units = key.unit_count;
    names.resize(at + 4 + 8 * units, 0);
    put16(names, at, static_cast<uint32_t>(units));
    put16(names, at + 2, key.byte_sum);
    memcpy(names.data() + at + 4, key.upper, 4 * units);
    memcpy(names.data() + at + 4 + 4 * units, name.data(), name.size());
    return static_cast<int64_t>(at);
  };

  // Data area and file table.
  std::vector<uint8_t> data_area;
  std::vector<uint8_t> files((1 + nodes.size() - 1) * entry_size, 0);
  std::vector<uint8_t> dir_table(dirs.size() * archive_dir_entry_size, 0);
  auto write_entry = [&](size_t slot, const Node& n) -> bool {
    int64_t name_at = add_name(n.name);
    if (name_at < 0) {
      error = "name cannot be stored: " + n.name;
      return false;
    }
    size_t at = slot * entry_size;
    uint64_t time = n.entry ? n.entry->write_time : 0;
    put32(files, at, static_cast<uint32_t>(name_at));
    put32(files, at + 4, n.is_dir ? archive_dir_attribute : 0x20);
    put64(files, at + 8, time);
    put64(files, at + 16, time);
    put64(files, at + 24, time);
    if (n.is_dir) {
      put32(files, at + 32, static_cast<uint32_t>(n.dir_index * archive_dir_entry_size));
      put32(files, at + 36, 0);
      if (options.version >= 2) put32(files, at + 40, archive_stored);
      return true;
    }
    const std::vector<uint8_t>& content = n.entry->data;
    if (data_area.size() + content.size() > 0xFFFFFFF0u) {
      error = "archive larger than 4 GB";
      return false;
    }
    put32(files, at + 32, static_cast<uint32_t>(data_area.size()));
    put32(files, at + 36, static_cast<uint32_t>(content.size()));
    bool compressed = false;
    if (options.version >= 2 && n.entry->mode != PackEntry::Mode::stored &&
        (options.compress || n.entry->mode == PackEntry::Mode::compressed)) {
      std::vector<uint8_t> packed = lz_encode(content.data(), content.size());
      if (packed.size() < content.size() || n.entry->mode == PackEntry::Mode::compressed) {
        put32(files, at + 40, static_cast<uint32_t>(packed.size()));
        data_area.insert(data_area.end(), packed.begin(), packed.end());
        compressed = true;
      }
    }
    if (!compressed) {
      if (options.version >= 2) put32(files, at + 40, archive_stored);
      data_area.insert(data_area.end(), content.begin(), content.end());
    }
    return true;
  };

  // Entry 0 is the root's own entry; then each directory's children.
  Node root_entry = nodes[0];
  root_entry.name = "";
  if (!write_entry(0, root_entry)) return false;
  size_t next_slot = 1;
  for (size_t k = 0; k < dirs.size(); k++) {
    const Node& dir = nodes[dirs[k]];
    size_t at = k * archive_dir_entry_size;
    if (k == 0) put32(dir_table, at + 4, archive_no_parent);  // others set by their parent
    put32(dir_table, at + 8, static_cast<uint32_t>(dir.children.size()));
    put32(dir_table, at + 12, static_cast<uint32_t>(next_slot * entry_size));
    for (auto& [name, child] : dir.children) {
      const Node& c = nodes[child];
      if (c.is_dir) {
        size_t cat = c.dir_index * archive_dir_entry_size;
        put32(dir_table, cat, static_cast<uint32_t>(next_slot * entry_size));
        put32(dir_table, cat + 4, static_cast<uint32_t>(at));
      }
      if (!write_entry(next_slot++, c)) return false;
    }
  }

  ArchiveHeader h;
  h.magic = archive_magic;
  h.version = static_cast<uint16_t>(options.version);
  h.data_start = static_cast<uint32_t>(header_size);
  h.table_offset = static_cast<uint32_t>(header_size + data_area.size());
  h.file_table_offset = static_cast<uint32_t>(names.size());
  h.dir_table_offset = static_cast<uint32_t>(names.size() + files.size());
  h.table_size = static_cast<uint32_t>(names.size() + files.size() + dir_table.size());
  h.code_page = options.code_page;
  out.assign(header_size, 0);
  archive_write_header(h, out.data());
  out.insert(out.end(), data_area.begin(), data_area.end());
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), files.begin(), files.end());
  out.insert(out.end(), dir_table.begin(), dir_table.end());
  ArchiveKey key = options.retry_key ? archive_retry_key()
                   : expand_archive_key(options.has_key ? options.key.c_str() : nullptr);
  archive_xor(out.data(), out.size(), 0, key);
  return true;
}

bool collect_directory(const std::string& dir, std::vector<PackEntry>& entries, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = "not a directory: " + dir;
    return false;
  }
  std::vector<fs::path> paths;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    paths.push_back(it->path());
  if (ec) {
    error = "cannot read " + dir + ": " + ec.message();
    return false;
  }
  std::sort(paths.begin(), paths.end());
  for (const fs::path& p : paths) {
    PackEntry e;
    e.path = fs::relative(p, dir).generic_string();
    e.is_dir = fs::is_directory(p, ec);
    auto mtime = fs::last_write_time(p, ec);
    if (!ec) {
      auto sys = std::chrono::file_clock::to_sys(mtime);
      e.write_time = unix_to_filetime(
          std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count());
    }
    if (!e.is_dir) {
      std::ifstream in(p, std::ios::binary);
      if (!in) {
        error = "cannot read " + p.string();
        return false;
      }
      e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    entries.push_back(std::move(e));
  }
  return true;
}

bool pack_directory(const std::string& dir, const std::string& archive_path,
                    const PackOptions& options, std::string& error) {
  std::vector<PackEntry> entries;
  if (!collect_directory(dir, entries, error)) return false;
  std::vector<uint8_t> bytes;
  if (!pack_entries(entries, options, bytes, error)) return false;
  std::string reason;
  if (!write_file_whole(archive_path, bytes.data(), bytes.size(), &reason)) {
    error = archive_path + ": " + reason;
    return false;
  }
  return true;
}
