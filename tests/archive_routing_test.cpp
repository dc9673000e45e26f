// File routing: covering archives, the cache, the open-file table, and paths
// that no archive covers.
#include <unistd.h>

#include <filesystem>

#include "archive/reader.h"
#include "archive_support.h"

namespace {

// Returns the working directory with only ASCII a to z raised to upper case, or an empty string
// when getcwd fails. FullPathsNormalise compares full_upper_path's output with this value plus the
// relative part.
std::string cwd_upper() {
  char buffer[4096];
  std::string s = getcwd(buffer, sizeof buffer) ? buffer : "";
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

// The plain file img/title/TitleGraph00.png also exists, yet the read returns the member. An
// archive named after a directory (IMG.vrk for img) takes precedence over files below that
// directory.
TEST_F(ArchiveTest, ArchiveCoversItsDirectoryAndTheCacheServesTheNext) {
  dir_.write("IMG.vrk", build_archive({pack_file("title/TitleGraph00.png", "from archive"),
                                        pack_file("logo/Logo.png", "logo in archive")}));
  dir_.write("img/title/TitleGraph00.png", "plain");
  EXPECT_EQ(read_all("img/title/TitleGraph00.png"), "from archive");
  int index = -1;
  char member[256];
  // find_covering_archive returns 0 when an archive covers the path. It fills index with the
  // archive's table slot and member with the upper-cased path relative to the archive's directory.
  // It takes a reference, which archive_table_release drops again.
  ASSERT_EQ(find_covering_archive("img/title/TitleGraph00.png", index, member, sizeof member), 0);
  EXPECT_STREQ(member, "TITLE/TITLEGRAPH00.PNG");
  archive_table_release(index);
  // With the archive file gone but its entry still open, the cache finds it
  // with no walk over the disk.
  std::filesystem::remove(dir_.path() + "/IMG.vrk");
  EXPECT_EQ(read_all("img/logo/Logo.png"), "logo in archive");
  // Backslash separators and upper case name the same member as the slash-separated, mixed-case
  // path.
  EXPECT_EQ(read_all("IMG\\LOGO\\LOGO.PNG"), "logo in archive");
}

// A covering archive is the only source for its directory. A name it lacks reads as missing even
// though img/title/b.png is on disk.
TEST_F(ArchiveTest, MissingMemberIsAnErrorEvenWithThePlainFile) {
  dir_.write("img.VRK", build_archive({pack_file("title/a.png", "a")}));
  dir_.write("img/title/b.png", "plain b");
  EXPECT_EQ(read_all("img/title/b.png"), "<missing>");
  EXPECT_EQ(read_all("img/title/a.png"), "a");
  EXPECT_EQ(archive_table_entry(0)->ref_count, 0);  // the failed open released it
  // Neither the failed read nor the successful one leaves a routed file open.
  EXPECT_EQ(routed_open_count(), 0);
}

// The path img names the archive's directory itself, not something below it. So the plain file
// opens from disk, and the archive never enters the table.
TEST_F(ArchiveTest, FileOwnNameIsNeverAnArchive) {
  dir_.write("IMG.vrk", build_archive({pack_file("x", "member")}));
  dir_.write("img", "plain file named img");
  EXPECT_EQ(read_all("img"), "plain file named img");
  EXPECT_EQ(archive_table_count(), 0);
}

// An archive one level down (img/title.vrk) covers img/title/... only. The sibling img/other and
// the archive-free sound tree fall through to the disk.
TEST_F(ArchiveTest, DeeperArchivesAndUncoveredPaths) {
  dir_.write("img/title.vrk", build_archive({pack_file("x.png", "title archive")}));
  dir_.write("img/other/y.png", "plain y");
  dir_.write("sound/a.mp3", "plain mp3");
  EXPECT_EQ(read_all("img/title/x.png"), "title archive");
  EXPECT_EQ(read_all("img/other/y.png"), "plain y");
  EXPECT_EQ(read_all("Sound/A.MP3"), "plain mp3");  // the disk resolves the case
  // Under an uncovered directory, an absent file is simply missing.
  EXPECT_EQ(read_all("sound/none.mp3"), "<missing>");
}

// Directories already walked are not walked again, but what the walk has
// not yet looked at still counts: an archive in a new directory below them,
// and a file that failed to open as an archive and opens now.
TEST_F(ArchiveTest, WalkedDirectoriesStillSeeWhatTheyHaveNotTried) {
  dir_.write("a/b/x.txt", "plain x");
  dir_.write("a/b/c/y.txt", "plain y");
  // The second read of the same path walks nothing new. The c.vrk written afterwards still covers
  // a/b/c/y.txt, because c below a/b had not been looked at yet.
  EXPECT_EQ(read_all("a/b/x.txt"), "plain x");
  EXPECT_EQ(read_all("a/b/x.txt"), "plain x");
  dir_.write("a/b/c.vrk", build_archive({pack_file("y.txt", "archive y")}));
  EXPECT_EQ(read_all("a/b/c/y.txt"), "archive y");

  // img.vrk exists but fails to open as an archive, so z.txt comes from disk. Once it holds a
  // valid archive, the next read of the same path opens it, so the failure is not kept as a
  // lasting verdict.
  dir_.write("img.vrk", "not an archive");
  dir_.write("img/t/z.txt", "plain z");
  EXPECT_EQ(read_all("img/t/z.txt"), "plain z");
  dir_.write("img.vrk", build_archive({pack_file("t/z.txt", "archive z")}));
  EXPECT_EQ(read_all("img/t/z.txt"), "archive z");
}

TEST_F(ArchiveTest, FullPathsNormalise) {
  char a[256], b[256];
  // Both spellings reduce to one full path. "." and ".." are resolved against earlier components,
  // backslashes become '/', letters are raised, and the working directory is put in front.
  ASSERT_TRUE(full_upper_path("img/../img/./title/x.png", a, sizeof a));
  ASSERT_TRUE(full_upper_path("IMG\\TITLE\\X.PNG", b, sizeof b));
  EXPECT_STREQ(a, b);
  EXPECT_EQ(std::string(a), cwd_upper() + "/IMG/TITLE/X.PNG");
  struct Case {
    const char* path;
    const char* expect;
  };
  // Repeated and trailing separators collapse, and ".." above the root stays at the root. A ".."
  // or "." after the last name is kept as it stands, and a lone "/" stays "/".
  const Case cases[] = {
      {"/a//b/", "/A/B"},      {"//a/b", "/A/B"},   {"/../../a", "/A"},
      {"/a/b/..", "/A/B/.."},  {"/a/b/.", "/A/B/."}, {"/", "/"},
      {"\\x\\Y.png", "/X/Y.PNG"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(full_upper_path(c.path, a, sizeof a)) << c.path;
    EXPECT_STREQ(a, c.expect) << c.path;
  }
  // Longer than 255 characters: no full path, so no archive covers it.
  std::string long_path = "/" + std::string(300, 'a');
  // The 301-character path does not fit the 256-byte output, so the call returns false.
  EXPECT_FALSE(full_upper_path(long_path.c_str(), a, sizeof a));
  dir_.write("IMG.vrk", build_archive({pack_file("title/x.png", "x")}));
  // The dotted relative path still resolves to IMG/TITLE/X.PNG, so the member is found through it.
  EXPECT_EQ(read_all("img/../img/./title/x.png"), "x");
}

// Shift-JIS names whose second byte is a backslash (0x95 0x5C) or a small
// letter (0x83 0x61) stay whole and unchanged: they are neither split nor
// raised, in archives and on the disk alike.
TEST_F(ArchiveTest, TwoByteCharactersStayWhole) {
  const std::string dir = "\x95\x5C";     // a directory name ending in 0x5C
  const std::string file = "\x83\x61x.png";  // a file name with 0x61 inside a character
  dir_.write("IMG.vrk", build_archive({pack_file("title/" + dir + "/" + file, "in archive")}));
  // The two-byte characters survive both '/' and '\\' separators. A trailing 0x5C byte inside a
  // character is not taken as a separator.
  EXPECT_EQ(read_all("img/title/" + dir + "/" + file), "in archive");
  EXPECT_EQ(read_all("IMG\\TITLE\\" + dir + "\\" + file), "in archive");
  char full[256];
  ASSERT_TRUE(full_upper_path(("/a/" + dir + "/" + file).c_str(), full, sizeof full));
  // Only the ASCII "x.png" after the two-byte character is raised. The 0x61 byte inside the
  // character stays as it is.
  EXPECT_EQ(std::string(full), "/A/" + dir + "/\x83\x61X.PNG");
  dir_.write("voice/" + dir + "/" + file, "on disk");
  EXPECT_EQ(read_all("voice/" + dir + "/" + file), "on disk");
  EXPECT_EQ(read_all("voice\\" + dir + "\\" + file), "on disk");
}

TEST_F(ArchiveTest, LongPathsGoToTheDiskUnchanged) {
  // A path of more than 255 characters, below an archive and as a plain file.
  std::string deep;
  // Each component is 50 letters plus a slash, 306 characters in all. With "img/" and "f.txt", the
  // path is 315 characters.
  for (int i = 0; i < 6; i++) deep += std::string(50, static_cast<char>('a' + i)) + "/";
  dir_.write("IMG.vrk", build_archive({pack_file("x", "x")}));
  dir_.write("img/" + deep + "f.txt", "deep plain");
  std::string path = "img/" + deep + "f.txt";
  ASSERT_GT(path.size(), 255u);
  // IMG.vrk would cover img, but the path has no full path. So it goes to the disk unchanged and
  // finds the plain file; the archive holds only "x" in any case.
  EXPECT_EQ(read_all(path), "deep plain");
  std::string pattern = "img/" + deep + "*.txt";
  FindData fd;
  // Wildcard finds on over-long paths take the same disk route. -1 means failure; any other value
  // is a handle for routed_find_next and routed_find_close.
  intptr_t find = routed_find_first(pattern.c_str(), &fd);
  ASSERT_NE(find, -1);
  EXPECT_STREQ(fd.name, "f.txt");
  routed_find_close(find);
  std::string huge = std::string(5000, 'q') + "/x";
  // A 5002-character relative path that does not exist reads as missing.
  EXPECT_EQ(read_all(huge), "<missing>");
}

// The first read records IMG.vrk as the archive covering img/title. After it is deleted and
// purged, that cached answer fails to open and the read goes straight to disk, not to
// img/title.vrk.
TEST_F(ArchiveTest, CachedArchiveThatNoLongerOpensSendsToTheDisk) {
  dir_.write("IMG.vrk", build_archive({pack_file("title/x.png", "img archive")}));
  dir_.write("img/title.vrk", build_archive({pack_file("x.png", "title archive")}));
  dir_.write("img/title/x.png", "plain");
  EXPECT_EQ(read_all("img/title/x.png"), "img archive");
  std::filesystem::remove(dir_.path() + "/IMG.vrk");
  purge_archives();
  // No new walk: IMG/TITLE.vrk would cover the path, but the disk serves it.
  EXPECT_EQ(read_all("img/title/x.png"), "plain");
  // Neither archive is in the table, so the deeper one was never opened.
  EXPECT_EQ(archive_table_count(), 0);
}

TEST_F(ArchiveTest, CachedArchivePurgedButPresentIsOpenedAgain) {
  dir_.write("img.vrk", build_archive({pack_file("title/x.png", "img archive")}));
  dir_.write("img/title/x.png", "plain");
  EXPECT_EQ(read_all("img/title/x.png"), "img archive");
  // The purge drops table entries nothing references. The next read reopens the archive the cache
  // names, because the file is still there.
  purge_archives();  // as at the platform's shut-down and start-up
  EXPECT_EQ(archive_table_count(), 0);
  EXPECT_EQ(read_all("img/title/x.png"), "img archive");
  EXPECT_EQ(archive_table_count(), 1);
}

TEST_F(ArchiveTest, NoExtensionMeansArc) {
  // With no extension set, archives are looked for under the extension arc.
  set_archive_extension(nullptr);
  dir_.write("img.arc", build_archive({pack_file("a.txt", "arc member")}));
  EXPECT_EQ(read_all("img/a.txt"), "arc member");
  // Each reset clears the table and cache, so the next setting takes effect on the following read.
  archive_routing_reset();
  set_archive_extension(std::string(64, 'x').c_str());  // too long: cleared
  EXPECT_EQ(read_all("img/a.txt"), "arc member");
}

TEST_F(ArchiveTest, KeySetting) {
  PackOptions other;
  other.key = "ANOTHER!";
  dir_.write("img.vrk", build_archive({pack_file("a.txt", "keyed")}, other));
  dir_.write("img/a.txt", "plain");
  EXPECT_EQ(read_all("img/a.txt"), "plain");  // not an archive under our key
  // The routing state is reset before each key change, so every read starts with an empty table.
  archive_routing_reset();
  set_archive_key("ANOTHER!");
  EXPECT_EQ(read_all("img/a.txt"), "keyed");
  archive_routing_reset();
  PackOptions none;
  // An archive built with has_key false is read after set_archive_key(nullptr).
  none.has_key = false;
  dir_.write("img.vrk", build_archive({pack_file("a.txt", "no key")}, none));
  set_archive_key(nullptr);
  EXPECT_EQ(read_all("img/a.txt"), "no key");
  // The build setting is 8 characters.
  EXPECT_EQ(strlen(archive_key_setting()), 8u);
}

TEST_F(ArchiveTest, OpenFileTableLimit) {
  dir_.write("IMG.vrk", build_archive({pack_file("a.txt", "a")}));
  std::vector<uint32_t> handles;
  for (int i = 0; i < routed_file_capacity; i++) {
    uint32_t h = routed_open("img/a.txt", 0, 1, 0);
    ASSERT_NE(h, 0u) << i;
    // A handle is the slot index with 0xF0000000 set. Slot 5, for example, gives 0xF0000005, so 0
    // can signal failure.
    EXPECT_EQ(h, static_cast<uint32_t>(i) | 0xF0000000u);
    handles.push_back(h);
  }
  // Every open member holds one reference on the single archive entry.
  EXPECT_EQ(archive_table_entry(0)->ref_count, routed_file_capacity);
  testing::internal::CaptureStderr();
  // One open past capacity returns 0 and prints the capacity message on stderr.
  EXPECT_EQ(routed_open("img/a.txt", 0, 1, 0), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "同時に開けるファイルの数が限界を超えました\n");
  EXPECT_EQ(routed_close(handles[100]), 0);
  // A second close of the same handle returns -1.
  EXPECT_EQ(routed_close(handles[100]), -1);
  // Slot 100 is the only free one, so the next open reuses it and returns the same handle.
  EXPECT_EQ(routed_open("img/a.txt", 0, 1, 0), handles[100]);
  for (uint32_t h : handles) routed_close(h);
  EXPECT_EQ(routed_open_count(), 0);
  EXPECT_EQ(archive_table_entry(0)->ref_count, 0);
}

TEST_F(ArchiveTest, RoutedOperationsOnMembersAndDiskFiles) {
  dir_.write("IMG.vrk", build_archive({pack_file("m.bin", "abcdefghij")}));
  dir_.write("d.bin", "abcdefghij");
  for (const char* path : {"img/m.bin", "d.bin"}) {
    // The fourth argument asks for an asynchronous open. routed_idle_check then reports 1 right
    // away.
    uint32_t h = routed_open(path, 0, 1, 1);  // asynchronous requests are served at once
    ASSERT_NE(h, 0u) << path;
    EXPECT_EQ(routed_idle_check(h), 1);
    char buffer[16];
    // Like fread, the result counts whole elements of the given size: two of 3 bytes give
    // "abcdef".
    EXPECT_EQ(routed_read(buffer, 3, 2, h), 2u);  // whole elements
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    EXPECT_EQ(routed_tell(h), 6);
    // Only "ghij" remains, so one whole 3-byte element is read. A size of 0 then reads nothing.
    EXPECT_EQ(routed_read(buffer, 3, 2, h), 1u);
    EXPECT_EQ(routed_read(buffer, 0, 2, h), 0u);
    // Origin 0 seeks from the start: offset 2 reads "cde". Origin 2 seeks from the end.
    EXPECT_EQ(routed_seek(h, 2, 0), 0);
    EXPECT_EQ(routed_read(buffer, 1, 3, h), 3u);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    routed_seek(h, 0, 2);
    routed_read(buffer, 1, 1, h);
    // After a read at the end, routed_eof gives -1, the same value it gives for a closed handle
    // below.
    EXPECT_EQ(routed_eof(h), -1);
    EXPECT_EQ(routed_close(h), 0);
    // After the close, each call fails: -1 from tell, eof, seek and idle check, and 0 elements
    // from read.
    EXPECT_EQ(routed_tell(h), -1);
    EXPECT_EQ(routed_eof(h), -1);
    EXPECT_EQ(routed_seek(h, 0, 0), -1);
    EXPECT_EQ(routed_idle_check(h), -1);
    EXPECT_EQ(routed_read(buffer, 1, 1, h), 0u);
  }
}

TEST_F(ArchiveTest, FindThroughArchivesAndDisk) {
  dir_.write("IMG.vrk", build_archive({pack_file("title/a.png", "a"), pack_file("title/b.png", "b"),
                                        pack_file("title/c.csv", "c")}));
  dir_.write("sound/x.mp3", "x");
  std::vector<std::string> names;
  FindData fd;
  intptr_t find = routed_find_first("img/title/*.png", &fd);
  ASSERT_NE(find, -1);
  // find_first has already filled fd with the first match. find_next returns 0 while further names
  // match.
  do names.push_back(fd.name);
  while (routed_find_next(find, &fd) == 0);
  EXPECT_EQ(routed_find_close(find), 0);
  // Only the .png members match, in the order a then b. title/c.csv is left out.
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png"}));
  // After a completed find and its close, or a find with no match, the archive entry holds no
  // reference.
  EXPECT_EQ(archive_table_entry(0)->ref_count, 0);
  EXPECT_EQ(routed_find_first("img/none/*.png", &fd), -1);
  EXPECT_EQ(archive_table_entry(0)->ref_count, 0);
  find = routed_find_first("sound/*.mp3", &fd);
  ASSERT_NE(find, -1);
  EXPECT_STREQ(fd.name, "x.mp3");
  routed_find_close(find);
  char buffer[256];
  // routed_getdir stores the working directory in buffer. Relative reads then resolve inside sound
  // until routed_chdir restores it.
  EXPECT_EQ(routed_getdir(buffer), 0);
  EXPECT_EQ(routed_chdir("sound"), 0);
  EXPECT_EQ(read_all("x.mp3"), "x");
  EXPECT_EQ(routed_chdir(buffer), 0);
}

TEST_F(ArchiveTest, StartUpInstallsTheRoutedSet) {
  dir_.write("IMG.vrk", build_archive({pack_file("a.txt", "routed")}));
  // With the plain disk set installed, the member cannot be reached and the read fails.
  set_stream_functions(disk_stream_functions());
  EXPECT_EQ(read_all("img/a.txt"), "<missing>");
  archive_platform_start();
  // Platform start installs the routed set, as its open function shows, and the member becomes
  // readable.
  EXPECT_EQ(stream_functions().open, routed_stream_functions().open);
  EXPECT_EQ(read_all("img/a.txt"), "routed");
  EXPECT_EQ(archive_table_count(), 1);
  archive_platform_end();  // purges what nothing references
  EXPECT_EQ(archive_table_count(), 0);
}

// The tool's packer against the plain tree: every file reads the same.
TEST_F(ArchiveTest, PackedTreeReadsLikeThePlainTree) {
  TempDir plain;
  std::vector<std::string> files = {"img/title/T.png", "img/chara/player/Player0Anime.csv",
                                    "img/slotsetting/Slot/Slot.csv", "script/Erea00.csv",
                                    // Directories that differ only in case merge into one.
                                    "img/Block/BlockAnime.csv", "img/block/Block00_00.bmp"};
  std::string big;
  // Each file holds its own path followed by 30000 bytes of digits, commas and newlines, so no two
  // files read alike. The index steps by 7 modulo 12: i=1 gives '7' and i=2 gives '2'.
  for (int i = 0; i < 30000; i++) big += static_cast<char>("0123456789,\n"[(i * 7) % 12]);
  for (const std::string& f : files) plain.write(f, f + big);
  // Both format versions 1 and 4 are checked. Each round resets the routing first, so nothing
  // cached from the previous archives carries over.
  for (int version : {1, 4}) {
    archive_routing_reset();
    PackOptions o;
    o.version = version;
    std::string error;
    std::filesystem::create_directories(dir_.path() + "/script");
    ASSERT_TRUE(pack_directory(plain.path() + "/img", dir_.path() + "/img.vrk", o, error)) << error;
    // Script.vrk differs in case from the script path and still covers it.
    ASSERT_TRUE(pack_directory(plain.path() + "/script", dir_.path() + "/Script.vrk", o, error));
    for (const std::string& f : files) EXPECT_EQ(read_all(f), f + big) << f << " v" << version;
  }
}
