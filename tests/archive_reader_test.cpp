// Archive reader and member streams: look-ups, listings, the archive table,
// member reads and seeks, and archives whose bytes do not fit.
#include <cstring>

#include "archive/member.h"
#include "archive/reader.h"
#include "archive_support.h"

namespace {

// Writes the archive to the named file and opens it streamed, passing the key only when
// options.has_key is set. A failed open is recorded as a test failure rather than aborting the
// test. The destructor closes the record.
class OpenArchive {
 public:
  OpenArchive(const TempDir& dir, const std::vector<PackEntry>& entries,
              const PackOptions& options = PackOptions{}, const char* name = "a.vrk") {
    path_ = dir.path() + "/" + name;
    dir.write(name, build_archive(entries, options));
    EXPECT_EQ(archive_open_streamed(record, path_.c_str(), options.has_key ? options.key.c_str() : nullptr), 0);
  }
  ~OpenArchive() { archive_record_close(record); }
  ArchiveRecord record;

 private:
  std::string path_;
};

std::string member_text(ArchiveRecord& r, const char* path) {
  MemberStream s;
  if (member_open(s, r, path, 0) != 0) return "<none>";
  std::string out;
  char buffer[7];
  size_t n;
  while ((n = member_read(s, buffer, sizeof buffer)) > 0) out.append(buffer, n);
  member_close(s);
  return out;
}

// Directories get a trailing slash. After each successful archive_find_next, the comma expression
// increments s->position and yields true, so the loop goes on until the search reports something
// other than 0.
std::vector<std::string> listing(ArchiveRecord& r, const char* pattern) {
  std::vector<std::string> names;
  ArchiveFindData fd;
  ArchiveSearch* s = archive_find_first(r, pattern, fd);
  if (!s) return names;
  do {
    names.push_back(std::string(fd.find.name) + (fd.find.is_directory ? "/" : ""));
  } while (archive_find_next(*s, fd) == 0 && (s->position++, true));
  archive_find_close(s);
  return names;
}

}  // namespace

TEST(ArchiveLookupTest, FilesDirectoriesAndSameNames) {
  TempDir dir;
  PackEntry twin_file = pack_file("title/twin", "file twin");
  OpenArchive a(dir, {pack_file("title/X.png", "x"), pack_file("title/NONE", "not a dir"),
                      pack_file("title/twin/inner.txt", "inner"), twin_file,
                      pack_file("Top.txt", "top")});
  ArchiveRecord& r = a.record;
  struct Case {
    const char* path;
    const char* expect;
  };
  // Look-ups ignore case, accept either separator, and read a leading backslash as the root. A
  // path through a file fails, as with NONE. A directory is not a member, and neither is the empty
  // path. TWIN is both a file and a directory, and a member look-up returns the file.
  const Case cases[] = {
      {"TITLE\\X.PNG", "x"},           {"title/x.png", "x"},
      {"TITLE\\NONE\\X.PNG", "<none>"}, {"TITLE", "<none>"},
      {"TITLE\\", "<none>"},            {"TITLE\\TWIN", "file twin"},
      {"TITLE\\TWIN\\INNER.TXT", "inner"}, {"TOP.TXT", "top"},
      {"\\TOP.TXT", "top"},             {"MISSING\\TOP.TXT", "<none>"},
      {"", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(member_text(r, c.path), c.expect) << c.path;
  // A directory walk finds the directory of the same name as a file.
  EXPECT_EQ(archive_change_directory(r, "TITLE\\TWIN", 1, nullptr), 0);
  EXPECT_NE(r.current_dir, 0u);
  EXPECT_EQ(member_text(r, "INNER.TXT"), "inner");
  EXPECT_EQ(archive_change_directory(r, "..", 0, nullptr), 0);
  EXPECT_EQ(member_text(r, "X.PNG"), "x");
  EXPECT_EQ(archive_change_directory(r, "/", 0, nullptr), 0);
  EXPECT_EQ(r.current_dir, 0u);
  // ".." at the root fails.
  EXPECT_EQ(archive_change_directory(r, "..", 0, nullptr), -1);  // at the root
  // A failed walk stays at the deepest directory reached unless asked to restore.
  ArchiveSearchKey key;
  // The failed walk leaves the failing component's search key in key. current_dir stays at TITLE,
  // the deepest directory it reached.
  EXPECT_EQ(archive_change_directory(r, "TITLE\\NOPE\\MORE", 0, &key), -1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key.upper)), "NOPE");
  EXPECT_NE(r.current_dir, 0u);
  // Back to the root so the restoring walk below starts from a known place.
  archive_change_directory(r, "\\", 0, nullptr);
  // With the flag set, the failed walk returns to where it started.
  EXPECT_EQ(archive_change_directory(r, "TITLE\\NOPE", 1, nullptr), -1);
  EXPECT_EQ(r.current_dir, 0u);
}

TEST(ArchiveLookupTest, ShiftJisNames) {
  TempDir dir;
  // "\x83\x61" is a two-byte character whose second byte is 'a'.
  OpenArchive a(dir, {pack_file("\x83\x61" "b/\x83\x61.txt", "sjis")});
  // The second byte of the two-byte character is not upper-cased, so the look-up must keep 'a';
  // the upper-cased form finds nothing.
  EXPECT_EQ(member_text(a.record, "\x83\x61" "B\\\x83\x61.TXT"), "sjis");
  EXPECT_EQ(member_text(a.record, "\x83\x41" "B\\\x83\x41.TXT"), "<none>");
}

TEST(ArchiveListingTest, SyntheticEntriesAndPatterns) {
  TempDir dir;
  OpenArchive a(dir, {pack_file("A.PNG", "1"), pack_file("A.B.PNG", "2"), pack_file("b.png", "3"),
                      pack_file("sub/c.png", "4"), pack_file("sub/c.pngx", "5"),
                      pack_file("zz.PNG.txt", "6"), pack_file("zzz.png", "7")});
  ArchiveRecord& r = a.record;
  // At the root, "*" lists "./" but no "../". A subdirectory lists both.
  EXPECT_EQ(listing(r, "*"), (std::vector<std::string>{"./", "A.B.PNG", "A.PNG", "b.png", "sub/",
                                                       "zz.PNG.txt", "zzz.png"}));
  // Matching ignores case, but "*" does not cross a dot, so "A.B.PNG" and "zz.PNG.txt" are left
  // out.
  EXPECT_EQ(listing(r, "*.png"), (std::vector<std::string>{"A.PNG", "b.png", "zzz.png"}));
  EXPECT_EQ(listing(r, "sub\\*"), (std::vector<std::string>{"./", "../", "c.png", "c.pngx"}));
  EXPECT_EQ(listing(r, "SUB/*.PNG"), (std::vector<std::string>{"c.png"}));
  // A missing directory and a pattern with no match both give an empty list, and listing never
  // moves current_dir.
  EXPECT_EQ(listing(r, "none\\*"), (std::vector<std::string>{}));
  EXPECT_EQ(listing(r, "*.bmp"), (std::vector<std::string>{}));
  EXPECT_EQ(r.current_dir, 0u);
  std::string long_pattern(300, '*');
  EXPECT_EQ(listing(r, long_pattern.c_str()), (std::vector<std::string>{}));
  // Sizes and times of listed entries.
  ArchiveFindData fd;
  ArchiveSearch* s = archive_find_first(r, "sub\\c.pngx", fd);
  ASSERT_NE(s, nullptr);
  // The member "sub/c.pngx" holds the single byte "5".
  EXPECT_EQ(fd.find.size, 1u);
  EXPECT_EQ(fd.find.is_directory, 0);
  archive_find_close(s);
}

TEST(ArchiveListingTest, WildcardMatch) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"A.PNG", "*.PNG", true}, {"A.B.PNG", "*.PNG", false}, {"AB", "A*", true},
      {"A", "A*", false},       {"ABC", "A?C", true},        {"AC", "A?C", false},
      {"X", "*", true},         {"", "*", true},             {"ABC", "ABC", true},
      {"ABC", "AB", false},     {"AB", "ABC", false},        {"A.PNG", "**.PNG", true},
      {"\x83\x61Z", "\x83\x61?", true}, {"\x83\x62Z", "\x83\x61?", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(archive_wildcard_match(c.name, c.pattern, 1), c.match) << c.name << " " << c.pattern;
}

TEST(MemberStreamTest, ReadsSeeksAndEnd) {
  TempDir dir;
  // Both passes must behave alike. A compressed member is decoded whole into s.decoded, while a
  // stored one has none.
  for (bool compress : {false, true}) {
    PackOptions o;
    o.compress = compress;
    auto mode = compress ? PackEntry::Mode::compressed : PackEntry::Mode::stored;
    OpenArchive a(dir, {pack_file("ten.bin", "0123456789", mode), pack_file("empty", "", mode)}, o);
    MemberStream s;
    ASSERT_EQ(member_open(s, a.record, "TEN.BIN", 0), 0);
    EXPECT_EQ(s.decoded != nullptr, compress);
    char buffer[16] = {};
    // The read that lands exactly on the end returns 2 and does not set the end; only the next
    // read, which returns 0, does.
    const size_t expect[] = {4, 4, 2, 0};
    const int eof_after[] = {0, 0, 0, -1};
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(member_read(s, buffer, 4), expect[i]) << i;
      EXPECT_EQ(member_eof(s), eof_after[i]) << i;
    }
    // Seeks clamp to the member: 20 from the start lands at 10, and -5 lands at 0. Origins 0, 1
    // and 2 count from the start, the current position and the end.
    EXPECT_EQ(member_seek(s, 20, 0), 0);
    EXPECT_EQ(member_tell(s), 10);
    EXPECT_EQ(member_eof(s), 0);  // every seek clears the end
    member_read(s, buffer, 4);
    EXPECT_EQ(member_eof(s), -1);
    member_seek(s, -5, 0);
    EXPECT_EQ(member_tell(s), 0);
    EXPECT_EQ(member_eof(s), 0);
    member_seek(s, -3, 2);
    EXPECT_EQ(member_read(s, buffer, 16), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    member_seek(s, 2, 0);
    member_seek(s, 3, 1);
    EXPECT_EQ(member_read(s, buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "56");
    // Extreme relative offsets still clamp to 10 and 0.
    member_seek(s, INT64_MAX, 1);
    EXPECT_EQ(member_tell(s), 10);
    member_seek(s, INT64_MIN, 1);
    EXPECT_EQ(member_tell(s), 0);
    EXPECT_EQ(member_poll(s), 1);
    member_close(s);
    // A zero-length member reads 0 at once and sets the end.
    ASSERT_EQ(member_open(s, a.record, "EMPTY", 1), 0);
    EXPECT_EQ(member_read(s, buffer, 4), 0u);
    EXPECT_EQ(member_eof(s), -1);
    member_close(s);
    EXPECT_EQ(member_open(s, a.record, "NOPE", 0), -1);
  }
}

TEST(MemberStreamTest, StoredMembersShareTheArchiveFile) {
  TempDir dir;
  std::string one(5000, 'a'), two(5000, 'b');
  for (int i = 0; i < 5000; i++) {
    one[i] = static_cast<char>('a' + i % 26);
    two[i] = static_cast<char>('A' + i % 26);
  }
  PackOptions o;
  o.compress = false;
  // The two stored members are read in turns with different sizes. Sharing the archive file, each
  // read has to start from its own member's position.
  OpenArchive a(dir, {pack_file("one", one), pack_file("two", two)}, o);
  MemberStream s1, s2;
  ASSERT_EQ(member_open(s1, a.record, "ONE", 0), 0);
  ASSERT_EQ(member_open(s2, a.record, "TWO", 0), 0);
  std::string got1, got2;
  char buffer[333];
  for (;;) {
    size_t n1 = member_read(s1, buffer, sizeof buffer);
    got1.append(buffer, n1);
    size_t n2 = member_read(s2, buffer, 111);
    got2.append(buffer, n2);
    if (!n1 && !n2) break;
  }
  EXPECT_EQ(got1, one);
  EXPECT_EQ(got2, two);
  member_close(s1);
  member_close(s2);
}

TEST(MemberStreamTest, VersionOneNeverDecodes) {
  TempDir dir;
  // Bytes that look like an LZ header with a valid stream behind it.
  std::vector<uint8_t> lz = lz_encode(reinterpret_cast<const uint8_t*>("aaaaaaaaaaaaaaaa"), 16);
  std::string looks_lz(lz.begin(), lz.end());
  // For versions 0 and 1, a member marked compressed comes back byte for byte, even though its
  // bytes form a valid LZ stream.
  for (int version : {0, 1}) {
    PackOptions o;
    o.version = version;
    OpenArchive a(dir, {pack_file("lz.bin", looks_lz, PackEntry::Mode::compressed)}, o);
    EXPECT_EQ(member_text(a.record, "LZ.BIN"), looks_lz) << version;
  }
}

TEST(ArchiveTableTest, SharedEntriesAndPurge) {
  TempDir dir;
  dir.write("a.vrk", build_archive({pack_file("x", "x")}));
  archive_table_set_key("KORRBRAS");
  archive_table_close_all();
  std::string path = dir.path() + "/a.vrk";
  // Opening the same path again, with -1 or with its own slot, returns the same slot and adds a
  // reference, so three opens give 3.
  int first = archive_table_open(-1, path.c_str());
  ASSERT_GE(first, 0);
  EXPECT_EQ(archive_table_open(-1, path.c_str()), first);
  EXPECT_EQ(archive_table_open(first, path.c_str()), first);
  EXPECT_EQ(archive_table_entry(first)->ref_count, 3);
  // A missing file returns -1 and adds no entry.
  EXPECT_EQ(archive_table_open(-1, (dir.path() + "/missing.vrk").c_str()), -1);
  EXPECT_EQ(archive_table_count(), 1);
  for (int i = 0; i < 3; i++) archive_table_release(first);
  // A fourth release leaves the count at 0.
  archive_table_release(first);
  EXPECT_EQ(archive_table_entry(first)->ref_count, 0);  // never below 0
  // purge_archives removes the entry that no longer has references.
  EXPECT_EQ(purge_archives(), 0);
  EXPECT_EQ(archive_table_count(), 0);
}

TEST(ArchiveTableTest, FullTableRefusesUntilAReferenceDrops) {
  TempDir dir;
  archive_table_set_key("KORRBRAS");
  archive_table_close_all();
  std::string bytes = build_archive({pack_file("x", "x")});
  std::vector<int> slots;
  // Slots are handed out in order, 0 up to capacity - 1. One extra file is written but not opened.
  for (int i = 0; i <= archive_table_capacity; i++) {
    char name[32];
    snprintf(name, sizeof name, "a%d.vrk", i);
    dir.write(name, bytes);
    if (i < archive_table_capacity) {
      int slot = archive_table_open(-1, (dir.path() + "/" + std::string(name)).c_str());
      ASSERT_EQ(slot, i);
    }
  }
  std::string last = dir.path() + "/a512.vrk";
  EXPECT_EQ(archive_table_open(-1, last.c_str()), -1);
  // Slot 7 drops to no references, so the refused path now opens there and the count stays at
  // capacity.
  archive_table_release(7);
  EXPECT_EQ(archive_table_open(-1, last.c_str()), 7);
  EXPECT_EQ(archive_table_count(), archive_table_capacity);
  archive_table_close_all();
}

TEST(ArchiveMemoryTest, OpensInPlaceAndScramblesBack) {
  std::string bytes = build_archive({pack_file("d/m.txt", "memory member"), pack_file("z", "zz")});
  std::vector<uint8_t> image(bytes.begin(), bytes.end());
  ArchiveRecord r;
  // The image is unscrambled in place: archive_image returns the caller's buffer, and the member's
  // bytes read as plain text at the position reported.
  ASSERT_EQ(archive_open_memory(r, image.data(), image.size(), "KORRBRAS"), 0);
  EXPECT_EQ(archive_image(r), image.data());
  uint64_t position = 0, size = 0;
  ASSERT_EQ(archive_member_info(r, "D\\M.TXT", position, size), 0);
  EXPECT_EQ(size, 13u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.data() + position), size), "memory member");
  EXPECT_EQ(member_text(r, "D\\M.TXT"), "memory member");
  EXPECT_EQ(archive_member_info(r, "NONE", position, size), -1);
  archive_record_close(r);
  // Closing scrambles the image back, and an open with the wrong key leaves it unchanged too.
  EXPECT_EQ(std::string(image.begin(), image.end()), bytes);
  EXPECT_EQ(archive_open_memory(r, image.data(), image.size(), "WRONG"), -1);
  EXPECT_EQ(std::string(image.begin(), image.end()), bytes);
}

// Archives whose offsets, counts and sizes do not fit are refused at open, or
// their look-ups fail; nothing reads outside the file (run under the
// sanitizers to see it).
TEST(ArchiveBoundsTest, DamagedArchivesNeverReadOutside) {
  TempDir dir;
  PackOptions o;
  std::string text;
  for (int i = 0; i < 200; i++) text += "row " + std::to_string(i % 7) + ",";
  std::string bytes = build_archive({pack_file("a/b.txt", text), pack_file("c.bin", "stored!", PackEntry::Mode::stored),
                                     pack_file("a/d/e.txt", "deep")}, o);
  ArchiveKey key = expand_archive_key("KORRBRAS");
  std::string plain = bytes;
  archive_xor(plain.data(), plain.size(), 0, key);
  // Opens the image, runs every look-up and listing and ignores the results. Only an out-of-bounds
  // read, caught by the sanitizers, fails here.
  auto probe = [&](const std::string& image) {
    dir.write("x.vrk", image);
    ArchiveRecord r;
    if (archive_open_streamed(r, (dir.path() + "/x.vrk").c_str(), "KORRBRAS") != 0) return;
    for (const char* path : {"A\\B.TXT", "C.BIN", "A\\D\\E.TXT", "A\\D", "Q"}) member_text(r, path);
    listing(r, "*");
    listing(r, "A\\*");
    listing(r, "A\\D\\*");
    archive_record_close(r);
  };
  // Every cut of the file.
  for (size_t n = 0; n < bytes.size(); n += 3) probe(bytes.substr(0, n));
  // Every byte of the header and tables set to values that overflow.
  uint32_t table_offset = 0;
  // Offset 12 of the unscrambled header holds the table offset. Bytes from 28 up to it are member
  // data and are skipped.
  memcpy(&table_offset, plain.data() + 12, 4);
  for (size_t at = 0; at < plain.size(); at++) {
    if (at >= 28 && at < table_offset) continue;  // member bytes: covered by the decoder
    for (uint8_t v : {0x00, 0x7F, 0xFF}) {
      std::string damaged = plain;
      damaged[at] = static_cast<char>(v);
      archive_xor(damaged.data(), damaged.size(), 0, key);
      probe(damaged);
    }
  }
  // Header fields pointing past the end are refused at open.
  const size_t fields[] = {4, 8, 12, 16, 20};
  for (size_t f : fields) {
    std::string damaged = plain;
    uint32_t big = 0xFFFFFFF0u;
    memcpy(damaged.data() + f, &big, 4);
    archive_xor(damaged.data(), damaged.size(), 0, key);
    dir.write("x.vrk", damaged);
    ArchiveRecord r;
    EXPECT_EQ(archive_open_streamed(r, (dir.path() + "/x.vrk").c_str(), "KORRBRAS"), -1) << f;
  }
}

TEST(ArchiveBoundsTest, BrokenLzMemberFailsToOpen) {
  TempDir dir;
  std::string bytes = build_archive({pack_file("z.txt", std::string(100, 'z'), PackEntry::Mode::compressed)});
  ArchiveKey key = expand_archive_key("KORRBRAS");
  archive_xor(bytes.data(), bytes.size(), 0, key);
  // The first member starts at offset 28, and its encoded-size field sits 4 bytes in. 5 is below
  // the 9-byte header, so the archive opens but opening that member fails.
  bytes[28 + 4] = 5;  // the first member's encoded size, below its header
  archive_xor(bytes.data(), bytes.size(), 0, key);
  dir.write("b.vrk", bytes);
  ArchiveRecord r;
  ASSERT_EQ(archive_open_streamed(r, (dir.path() + "/b.vrk").c_str(), "KORRBRAS"), 0);
  EXPECT_EQ(member_text(r, "Z.TXT"), "<none>");
  archive_record_close(r);
}
