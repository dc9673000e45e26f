// The archive tool's walk over a whole archive: every entry once, two-byte
// names whose second byte is a backslash kept whole, and directories that lead
// back into the tree (damaged or crafted archives) reported, not followed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/member.h"
#include "archive/packer.h"
#include "archive/tree_walk.h"
#include "archive_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pack(const std::vector<PackEntry>& entries) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(pack_entries(entries, PackOptions{}, out, error)) << error;
  return out;
}

// Points the directory entry in file-table slot `slot` at the directory-table
// offset `dir` (the archive is unscrambled, changed and scrambled again).
void redirect(Bytes& archive, int slot, uint32_t dir) {
  ArchiveKey key = expand_archive_key(PackOptions{}.key.c_str());
  archive_xor(archive.data(), archive.size(), 0, key);
  ArchiveHeader h = archive_parse_header(archive.data(), 28);
  size_t at = h.table_offset + h.file_table_offset + slot * archive_file_entry_size(h.version) + 32;
  for (int i = 0; i < 4; i++) archive[at + i] = static_cast<uint8_t>(dir >> (8 * i));
  archive_xor(archive.data(), archive.size(), 0, key);
}

struct Walked {
  std::vector<std::string> paths;
  std::vector<std::string> problems;
  bool ok = false;
};

Walked walk(Bytes image) {
  Walked w;
  ArchiveRecord r;
  EXPECT_EQ(archive_open_memory(r, image.data(), image.size(), PackOptions{}.key.c_str()), 0);
  w.ok = archive_walk(r, [&](const ArchiveWalkEntry& e) {
    if (w.paths.size() < 1000) w.paths.push_back(e.path);
  }, w.problems);
  archive_record_close(r);
  return w;
}

}  // namespace

TEST(ArchiveTreeWalk, DirectoriesLeadingBackAreReportedNotFollowed) {
  // Slots: 0 the root, 1 "A", 2 "B", 3 "A\C", 4 "A\x.txt". Directory-table
  // offsets: the root 0, A 16, B 32, C 48.
  const std::vector<PackEntry> tree = {pack_dir("A"), pack_dir("B"), pack_dir("A/C"),
                                       pack_file("A/x.txt", "x")};
  struct Case {
    const char* name;
    std::vector<std::pair<int, uint32_t>> changes;
    std::vector<std::string> paths;
    size_t problems;
  } cases[] = {
      {"whole", {}, {"A", "A\\C", "A\\x.txt", "B"}, 0},
      {"B is the root again", {{2, 0}}, {"A", "A\\C", "A\\x.txt", "B"}, 1},
      {"C is its own parent", {{3, 16}}, {"A", "A\\C", "A\\x.txt", "B"}, 1},
      {"A and B are both the root", {{1, 0}, {2, 0}}, {"A", "B"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes archive = pack(tree);
    for (auto [slot, dir] : c.changes) redirect(archive, slot, dir);
    Walked w = walk(archive);
    EXPECT_EQ(w.paths, c.paths);
    ASSERT_EQ(w.problems.size(), c.problems);
    EXPECT_EQ(w.ok, c.problems == 0);
    for (const std::string& p : w.problems)
      EXPECT_NE(p.find("leads back to a directory already listed"), std::string::npos) << p;
  }
}

// Shift-JIS names whose second byte is 0x5C: "表" is 95 5C, "ソ" is 83 5C.
TEST(ArchiveTreeWalk, TwoByteNamesEndingInABackslashByteArePackedListedAndRead) {
  const std::string hyo = "\x95\x5C";
  const std::string so_txt = "\x83\x5C.txt";
  Bytes archive = pack({pack_file(hyo + "/" + so_txt, "so"), pack_file("sub\\file.txt", "plain")});
  Walked w = walk(archive);
  EXPECT_TRUE(w.ok);
  EXPECT_TRUE(w.problems.empty());
  EXPECT_EQ(w.paths, (std::vector<std::string>{"sub", "sub\\file.txt", hyo, hyo + "\\" + so_txt}));

  ArchiveRecord r;
  ASSERT_EQ(archive_open_memory(r, archive.data(), archive.size(), PackOptions{}.key.c_str()), 0);
  MemberStream s;
  ASSERT_EQ(member_open(s, r, (hyo + "\\" + so_txt).c_str(), 0), 0);
  char buffer[8] = {};
  EXPECT_EQ(member_read(s, buffer, sizeof buffer), 2u);
  EXPECT_EQ(std::string(buffer), "so");
  member_close(s);
  archive_record_close(r);
}

TEST(ArchiveTreeWalk, SafeComponentsAndSplitting) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {{"a.png", true},         {"\x95\x5C", true},  {"\x83\x5C.txt", true},
               {"", false},             {".", false},        {"..", false},
               {"a\\b", false},         {"a/b", false},      {"\x95\x5C\\x", false},
               {"\x95", true}};
  for (const Case& c : cases) EXPECT_EQ(archive_safe_component(c.name, 1), c.safe) << c.name;
  EXPECT_EQ(archive_split_path("\x95\x5C\\\x83\x5C.txt", 1),
            (std::vector<std::string>{"\x95\x5C", "\x83\x5C.txt"}));
  EXPECT_EQ(archive_split_path("/a//b\\c/", 1), (std::vector<std::string>{"a", "b", "c"}));
}
