#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_write.h"
#include "shell/area_map.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The file layout, written out independently of the code that reads and
// writes it: byte offset, number of integers, and the field they belong to.
struct LayoutRow {
  int offset;
  int count;
  std::function<int*(SaveData&)> field;
};

std::vector<LayoutRow> layout() {
  std::vector<LayoutRow> rows = {
      {0, 1, [](SaveData& d) { return &d.window_mode; }},
      {4, 1, [](SaveData& d) { return &d.bgm_volume; }},
      {8, 1, [](SaveData& d) { return &d.se_volume; }},
      {12, 1, [](SaveData& d) { return &d.voice_volume; }},
      {16, 16, [](SaveData& d) { return d.button_map; }},
      {80, 3, [](SaveData& d) { return d.game_cleared; }},
      {92, 32, [](SaveData& d) { return d.trophies; }},
      {412, 3, [](SaveData& d) { return d.slot_used; }},
      {424, 48, [](SaveData& d) { return &d.area_cleared[0][0]; }},
      {616, 48, [](SaveData& d) { return &d.treasure_found[0][0]; }},
      {808, 3, [](SaveData& d) { return d.damage_count; }},
      {820, 3, [](SaveData& d) { return d.install_count; }},
      {832, 3, [](SaveData& d) { return d.blocking_count; }},
      {844, 3, [](SaveData& d) { return d.play_frames; }},
      {856, 3, [](SaveData& d) { return d.kill_count; }},
      {868, 3, [](SaveData& d) { return d.special_install_count; }},
      {880, 3, [](SaveData& d) { return d.reserved; }},
  };
  for (int s = 0; s < 3; s++) {
    rows.push_back({220 + 64 * s, 1, [s](SaveData& d) { return &d.slots[s].trace_balance; }});
    rows.push_back({224 + 64 * s, 1, [s](SaveData& d) { return &d.slots[s].character; }});
    rows.push_back({228 + 64 * s, 14, [s](SaveData& d) { return d.slots[s].skill_levels; }});
  }
  return rows;
}

// A value for the integer at a byte offset: distinct, all four bytes in
// use, negative as often as not; fields the game indexes with get values in
// their range.
int fixture_value(int offset) {
  int v = static_cast<int>(0x9E3779B9u * static_cast<uint32_t>(offset + 1));
  if (offset >= 4 && offset < 16) return 33 * (offset / 4);       // volumes 33, 66, 99
  if (offset >= 16 && offset < 80) return 16 - (offset - 16) / 4;  // map 16, 15, ..., 1
  if (offset >= 220 && offset < 412) {
    int in_slot = (offset - 220) % 64;
    int s = (offset - 220) / 64;
    if (in_slot == 0) return v & 0x7FFFFFFF;  // trace balance
    if (in_slot == 4) return (s + 1) % 2;     // character
    int k = (in_slot - 8) / 4;
    if (k < 12) return (k + s) % 4;  // skill levels 12 and 13 are kept as read
  }
  return v;
}

void put_int(Bytes& b, int offset, int v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) b[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

// The fixture file, built row by row from the layout table.
Bytes fixture_bytes() {
  Bytes b(892, 0xEE);
  for (const LayoutRow& r : layout())
    for (int i = 0; i < r.count; i++) put_int(b, r.offset + 4 * i, fixture_value(r.offset + 4 * i));
  return b;
}

void fill_fixture(SaveData& d) {
  for (const LayoutRow& r : layout())
    for (int i = 0; i < r.count; i++) r.field(d)[i] = fixture_value(r.offset + 4 * i);
}

Bytes default_bytes() {
  Bytes b(892, 0);
  put_int(b, 0, 1);
  put_int(b, 4, 20);
  put_int(b, 8, 20);
  put_int(b, 12, 25);
  for (int e = 0; e < 16; e++) put_int(b, 16 + 4 * e, e + 1);
  return b;
}

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of a file kept without read permission (its owner may be the
// test's own user when the suite runs as an ordinary user): read with the
// owner's read bit given for the moment, then its mode as it was.
Bytes read_unreadable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR);
  Bytes b = read_bytes(path);
  chmod(path.c_str(), st.st_mode & 07777);
  return b;
}

void write_bytes(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

int count_trace(const std::string& prefix) {
  int n = 0;
  for (int at = trace_find(prefix); at >= 0; at = trace_find(prefix, at + 1)) n++;
  return n;
}

// Runs body in a child process that is killed when it takes longer than
// `seconds`, so that a call that blocks fails the test instead of hanging it.
// The child's exit code, or minus the signal that ended it (-SIGALRM for a
// hang).
int run_in_child(const std::function<int()>& body, unsigned seconds = 10) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    let_signal_act(SIGALRM);  // a hang ends however the suite was started
    alarm(seconds);
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

const char* const save_error = "log_screen_text(ファイルオープンエラー\n)";
// On standard error the same words start the one line that says which file
// and why.
const std::string open_error_line = "ファイルオープンエラー: save file ";

int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class SaveFileTest : public GameTest {
 protected:
  std::string file() const { return save_file_path(); }
  std::vector<std::string> files_in_save_dir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(save_dir.path()))
      names.push_back(e.path().filename().string());
    return names;
  }
};

// Runs the test's file operations as an ordinary player while alive: as
// root, file permissions would not apply. The save directory and everything
// in it are handed to an unprivileged user first.
class AsPlayer {
 public:
  explicit AsPlayer(const std::string& dir) {
    if (geteuid() != 0) return;
    chown(dir.c_str(), player, player);
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      lchown(e.path().c_str(), player, player);
    switched_ = setegid(player) == 0 && seteuid(player) == 0;
  }
  ~AsPlayer() {
    if (!switched_) return;
    seteuid(0);
    setegid(0);
  }
  AsPlayer(const AsPlayer&) = delete;
  AsPlayer& operator=(const AsPlayer&) = delete;

  // Whether the player could reach `dir` once it is theirs: under a TMPDIR
  // that only root may enter (mktemp -d makes them so), the tests that need
  // the player cannot run.
  static bool reaches(const std::string& dir) {
    if (geteuid() != 0) return true;
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      if (setgid(player) != 0 || setuid(player) != 0) _exit(1);
      _exit(access(std::filesystem::path(dir).parent_path().c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  static constexpr uid_t player = 65534;
  bool switched_ = false;
};

#define SKIP_UNLESS_THE_PLAYER_REACHES(dir) \
  if (!AsPlayer::reaches(dir)) GTEST_SKIP() << "an ordinary user cannot enter " << (dir) << " (see TMPDIR)"

}  // namespace

TEST(SaveLayout, TableCoversTheWholeBlockOnce) {
  std::vector<int> owner(892, 0);
  for (const LayoutRow& r : layout())
    for (int b = r.offset; b < r.offset + 4 * r.count; b++) owner[b]++;
  for (int b = 0; b < 892; b++) ASSERT_EQ(owner[b], 1) << "byte " << b;
  EXPECT_EQ(save_file_size, 892);
}

TEST_F(SaveFileTest, SaveWritesTheExactLayout) {
  fill_fixture(save_data);
  bindings_from_button_map(save_data.button_map);
  ASSERT_TRUE(save_game());
  Bytes written = read_bytes(file());
  ASSERT_EQ(written.size(), 892u);
  Bytes expected = fixture_bytes();
  for (int b = 0; b < 892; b++) ASSERT_EQ(written[b], expected[b]) << "byte " << b;
  // Nothing but the save file is left behind.
  EXPECT_EQ(files_in_save_dir(), std::vector<std::string>{"SaveData.dat"});
}

TEST_F(SaveFileTest, LoadReadsTheExactLayoutAndWritesItBackUnchanged) {
  write_bytes(file(), fixture_bytes());
  load_game();
  SaveData expected;
  fill_fixture(expected);
  for (const LayoutRow& r : layout())
    for (int i = 0; i < r.count; i++)
      ASSERT_EQ(r.field(save_data)[i], r.field(expected)[i]) << "offset " << r.offset + 4 * i;
  for (int e = 0; e < 16; e++) EXPECT_EQ(pad.button_bindings[e].button, 16 - e) << e;

  ASSERT_TRUE(save_game());
  EXPECT_EQ(read_bytes(file()), fixture_bytes());
}

TEST_F(SaveFileTest, MissingFileIsCreatedWithTheDefaults) {
  headless_trace_enable(true);
  load_game();
  EXPECT_EQ(read_bytes(file()), default_bytes());
  EXPECT_EQ(save_data.window_mode, 1);
  EXPECT_EQ(save_data.bgm_volume, 20);
  EXPECT_EQ(save_data.se_volume, 20);
  EXPECT_EQ(save_data.voice_volume, 25);
  for (int e = 0; e < 16; e++) EXPECT_EQ(pad.button_bindings[e].button, e + 1);
  EXPECT_EQ(trace_find(save_error), -1);
}

TEST_F(SaveFileTest, StartUpAsksForAWindowWhenTheFileDoes) {
  for (int mode : {0, 1}) {
    headless_reset();
    reset_game_state();
    Bytes b = default_bytes();
    put_int(b, 0, mode);
    write_bytes(file(), b);
    headless_trace_enable(true);
    ASSERT_EQ(game_startup(), 0);
    EXPECT_EQ(trace_find("set_window_mode(1)") >= 0, mode == 1) << mode;
    EXPECT_LT(trace_find("set_window_mode"), trace_find("platform_init()"));
  }
}

// A short file starts from the defaults with its own bytes laid over them;
// a long one is read up to 892 bytes. Loading never rewrites the file.
TEST_F(SaveFileTest, ShortAndLongFiles) {
  Bytes source = fixture_bytes();
  put_int(source, 0, 0);   // full screen
  put_int(source, 4, 55);  // volumes
  put_int(source, 8, 66);
  put_int(source, 12, 77);
  source.resize(1000, 0x5A);
  struct Case {
    size_t size;
    int window_mode, bgm, se, voice;
    bool file_map;  // the file's map (16..1), else the default (1..16)
  } cases[] = {
      {0, 1, 20, 20, 25, false},   {8, 0, 55, 20, 25, false},  {16, 0, 55, 66, 77, false},
      {48, 0, 55, 66, 77, false},  // half a map is no map: the default takes over
      {80, 0, 55, 66, 77, true},   {100, 0, 55, 66, 77, true}, {892, 0, 55, 66, 77, true},
      {1000, 0, 55, 66, 77, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    reset_game_state();
    write_bytes(file(), Bytes(source.begin(), source.begin() + static_cast<long>(c.size)));
    load_game();
    EXPECT_EQ(std::filesystem::file_size(file()), c.size);
    EXPECT_EQ(save_data.window_mode, c.window_mode);
    EXPECT_EQ(save_data.bgm_volume, c.bgm);
    EXPECT_EQ(save_data.se_volume, c.se);
    EXPECT_EQ(save_data.voice_volume, c.voice);
    for (int e = 0; e < 16; e++) {
      int want = c.file_map ? 16 - e : e + 1;
      EXPECT_EQ(save_data.button_map[e], want);
      EXPECT_EQ(pad.button_bindings[e].button, want);
    }
    // Past the end of the file everything is zero.
    Bytes now(892);
    save_data_to_bytes(save_data, now.data());
    for (size_t b = std::max<size_t>(c.size, 80); b < 892; b++)
      ASSERT_EQ(now[b], 0) << "byte " << b;
    if (c.size >= 100) {
      EXPECT_EQ(save_data.game_cleared[2], fixture_value(88));
      EXPECT_EQ(save_data.trophies[1], fixture_value(96));
    }
    if (c.size >= 892) {
      EXPECT_EQ(save_data.reserved[2], fixture_value(888));
      ASSERT_TRUE(save_game());
      EXPECT_EQ(std::filesystem::file_size(file()), 892u);
    }
  }
}

TEST_F(SaveFileTest, IndexesAndVolumesAreBroughtIntoRangeOnLoad) {
  Bytes b = default_bytes();
  put_int(b, 220, -50);           // slot 0 balance
  put_int(b, 224, 5);             // slot 0 character
  put_int(b, 228, 7);             // slot 0 skill 0
  put_int(b, 232, -2);            // slot 0 skill 1
  put_int(b, 228 + 4 * 12, 9);    // slot 0 skill 12: reserved, kept
  put_int(b, 220 + 64, 1234);     // slot 1 balance
  put_int(b, 224 + 64, -1);       // slot 1 character
  put_int(b, 224 + 128, 1);       // slot 2 character
  put_int(b, 4, 300);             // volumes: into 0..100
  put_int(b, 8, -5);
  put_int(b, 12, INT32_MIN);
  put_int(b, 880, -7);            // reserved: kept
  put_int(b, 16 + 4 * 3, 1);      // button 1 twice: not a permutation
  write_bytes(file(), b);
  load_game();
  EXPECT_EQ(save_data.slots[0].trace_balance, 0);
  EXPECT_EQ(save_data.slots[0].character, 0);
  EXPECT_EQ(save_data.slots[0].skill_levels[0], 3);
  EXPECT_EQ(save_data.slots[0].skill_levels[1], 0);
  EXPECT_EQ(save_data.slots[0].skill_levels[12], 9);
  EXPECT_EQ(save_data.slots[1].trace_balance, 1234);
  EXPECT_EQ(save_data.slots[1].character, 0);
  EXPECT_EQ(save_data.slots[2].character, 1);
  EXPECT_EQ(save_data.bgm_volume, 100);
  EXPECT_EQ(save_data.se_volume, 0);
  EXPECT_EQ(save_data.voice_volume, 0);
  EXPECT_EQ(save_data.reserved[0], -7);
  for (int e = 0; e < 16; e++) EXPECT_EQ(save_data.button_map[e], e + 1);
}

TEST_F(SaveFileTest, UnreadableFileGivesTheDefaultsAndIsLeftAlone) {
  std::filesystem::create_directory(file());  // a directory where the file should be
  load_game();
  EXPECT_EQ(save_data.window_mode, 1);
  EXPECT_EQ(save_data.voice_volume, 25);
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST_F(SaveFileTest, SaveCopiesTheBindingsIntoTheMap) {
  load_game();
  rebind_action(0, 5);
  ASSERT_TRUE(save_game());
  Bytes b = read_bytes(file());
  EXPECT_EQ(b[16], 5);
  EXPECT_EQ(b[16 + 4 * 4], 1);  // action 4 took action 0's old button
  EXPECT_EQ(save_data.button_map[0], 5);
}

// Every way a save can fail leaves the old file whole, logs the message and
// leaves no stray file behind.
TEST_F(SaveFileTest, FailedSaveKeepsTheOldFile) {
  SKIP_UNLESS_THE_PLAYER_REACHES(save_dir.path());
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> break_it;
    std::function<void(const std::string& dir)> mend_it;
    const char* reason;  // part of the message on standard error
  } cases[] = {
      {"the disk fills up",
       [](const std::string&) {
         signal(SIGXFSZ, SIG_IGN);
         rlimit small = {512, RLIM_INFINITY};
         getrlimit(RLIMIT_FSIZE, &small);
         small.rlim_cur = 512;  // less than a save, room for the messages
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [](const std::string&) {
         rlimit r;
         getrlimit(RLIMIT_FSIZE, &r);
         r.rlim_cur = r.rlim_max;
         setrlimit(RLIMIT_FSIZE, &r);
         signal(SIGXFSZ, SIG_DFL);
       },
       "cannot write: File too large"},
      {"the directory is read-only",
       [](const std::string& dir) { chmod(dir.c_str(), 0555); },
       [](const std::string& dir) { chmod(dir.c_str(), 0755); },
       "Permission denied"},
      {"the file is read-only",
       [](const std::string& dir) { chmod((dir + "/SaveData.dat").c_str(), 0444); },
       [](const std::string& dir) { chmod((dir + "/SaveData.dat").c_str(), 0644); },
       "read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load_game();
    Bytes old = read_bytes(file());
    save_data.kill_count[0] = 99;
    headless_trace_enable(true);
    headless_trace_clear();
    c.break_it(save_dir.path());
    testing::internal::CaptureStderr();
    bool saved;
    {
      AsPlayer player(save_dir.path());
      saved = save_game();
    }
    std::string err = testing::internal::GetCapturedStderr();
    c.mend_it(save_dir.path());
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_bytes(file()), old);
    EXPECT_EQ(count_trace(save_error), 1);
    // Standard error says which file and why, in one line.
    EXPECT_EQ(err.rfind(open_error_line + file() + " was not written: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(line_count(err), 1) << err;
    EXPECT_EQ(files_in_save_dir(), std::vector<std::string>{"SaveData.dat"});
    EXPECT_EQ(save_data.kill_count[0], 99);  // play goes on with the values in memory
    // The next save that can write does.
    ASSERT_TRUE(save_game());
    EXPECT_EQ(read_bytes(file())[856], 99);
  }
}

TEST_F(SaveFileTest, SaveIntoAMissingDirectoryFailsCleanly) {
  set_save_file_path((save_dir.path() + "/gone/SaveData.dat").c_str());
  headless_trace_enable(true);
  load_game();  // start-up: defaults, and the message
  EXPECT_EQ(count_trace(save_error), 1);
  EXPECT_EQ(save_data.window_mode, 1);
  EXPECT_FALSE(std::filesystem::exists(save_dir.path() + "/gone"));
}

TEST_F(SaveFileTest, SaveOverADirectoryFailsAndRemovesItsTemporaryFile) {
  std::filesystem::create_directory(file());
  headless_trace_enable(true);
  EXPECT_FALSE(save_game());
  EXPECT_EQ(count_trace(save_error), 1);
  EXPECT_EQ(files_in_save_dir(), std::vector<std::string>{"SaveData.dat"});
}

TEST_F(SaveFileTest, NewGameClearsOnlyItsSlotAndKeepsTheRunningCounts) {
  fill_fixture(save_data);
  memset(area_map.text_buffer, 'x', sizeof area_map.text_buffer);
  area_map.typewriter_pos[1] = 40;
  run.unlock_tier = 4;
  run.map_cursor = 9;
  SaveData before = save_data;
  run.save_slot = 1;
  reset_save_slot();

  EXPECT_EQ(save_data.slots[1].trace_balance, 0);
  EXPECT_EQ(save_data.slots[1].character, 0);
  for (int k = 0; k < 14; k++) EXPECT_EQ(save_data.slots[1].skill_levels[k], 0);
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(save_data.area_cleared[1][i], 0);
    EXPECT_EQ(save_data.treasure_found[1][i], 0);
  }
  EXPECT_EQ(save_data.damage_count[1], 0);
  EXPECT_EQ(save_data.install_count[1], 0);
  EXPECT_EQ(save_data.blocking_count[1], 0);
  EXPECT_EQ(save_data.kill_count[1], before.kill_count[1]);
  EXPECT_EQ(save_data.special_install_count[1], before.special_install_count[1]);
  EXPECT_EQ(save_data.play_frames[1], before.play_frames[1]);  // new game clears it itself
  EXPECT_EQ(area_map.text_buffer[2][255], ' ');
  EXPECT_EQ(area_map.typewriter_pos[1], 0);
  EXPECT_EQ(run.unlock_tier, 0);
  EXPECT_EQ(run.map_cursor, 0);

  // The other slots are untouched, byte for byte.
  Bytes was(892), now(892);
  save_data_to_bytes(before, was.data());
  save_data_to_bytes(save_data, now.data());
  const int slot1_ranges[][2] = {{284, 348}, {488, 552}, {680, 744}, {812, 816}, {824, 828}, {836, 840}};
  for (int b = 0; b < 892; b++) {
    bool in_slot1 = false;
    for (const auto& r : slot1_ranges) in_slot1 = in_slot1 || (b >= r[0] && b < r[1]);
    if (in_slot1) continue;
    ASSERT_EQ(now[b], was[b]) << "byte " << b;
  }
}

TEST_F(SaveFileTest, TreasureFlagsAreSetOnlyInRange) {
  struct Case {
    int slot, index;
    bool accepted;
  } cases[] = {{0, 0, true}, {2, 15, true}, {1, 16, false}, {1, -1, false},
               {3, 0, false}, {-1, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slot << "," << c.index);
    reset_game_state();
    SaveData before = save_data;
    EXPECT_EQ(set_treasure_found(c.slot, c.index), c.accepted);
    Bytes was(892), now(892);
    save_data_to_bytes(before, was.data());
    save_data_to_bytes(save_data, now.data());
    int changed = 0;
    for (int b = 0; b < 892; b++) changed += was[b] != now[b];
    EXPECT_EQ(changed, c.accepted ? 1 : 0);
    if (c.accepted) {
      EXPECT_EQ(save_data.treasure_found[c.slot][c.index], 1);
      EXPECT_EQ(treasure_found_flag(c.slot, c.index), 1);
    }
  }
  reset_game_state();
  EXPECT_EQ(treasure_found_flag(0, 3), 0);
  EXPECT_EQ(treasure_found_flag(0, 16), 1);  // no stored flag: no hidden item
}

TEST_F(SaveFileTest, ReadOnlyFileStaysReadOnlyEvenForAnAdministrator) {
  load_game();
  Bytes old = read_bytes(file());
  chmod(file().c_str(), 0444);
  save_data.kill_count[0] = 5;
  headless_trace_enable(true);
  EXPECT_FALSE(save_game());  // as whoever runs the test, root included
  EXPECT_EQ(read_bytes(file()), old);
  EXPECT_EQ(std::filesystem::status(file()).permissions(), std::filesystem::perms(0444));
  EXPECT_EQ(count_trace(save_error), 1);
}

// A file the player made read-only is read as any other and named once at
// start-up on standard error, before any save is refused; it is never
// touched. A file the game may write says nothing.
TEST_F(SaveFileTest, ReadOnlyFileIsNamedAtStartUpAndLeftAsItIs) {
  SKIP_UNLESS_THE_PLAYER_REACHES(save_dir.path());
  struct Case {
    int mode;
    bool as_player;  // else as whoever runs the test, an administrator included
    bool read_only;
  } cases[] = {
      {0444, false, true}, {0444, true, true}, {0400, true, true}, {0644, true, false}, {0600, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.as_player ? " as the player" : ""));
    reset_game_state();
    headless_reset();
    headless_trace_enable(true);
    std::filesystem::remove(file());
    write_bytes(file(), fixture_bytes());
    chmod(file().c_str(), static_cast<mode_t>(c.mode));
    chmod(save_dir.path().c_str(), 0777);
    // Standard error is captured in a file of the test's own user: read
    // once the player's turn is over.
    auto as_whoever = [&](const std::function<void()>& body) {
      std::unique_ptr<AsPlayer> player;
      if (c.as_player) player = std::make_unique<AsPlayer>(save_dir.path());
      body();
    };
    testing::internal::CaptureStderr();
    as_whoever([] { load_game(); });
    const std::string at_start = testing::internal::GetCapturedStderr();
    EXPECT_EQ(save_data.bgm_volume, 33);    // the file's settings
    EXPECT_EQ(trace_find(save_error), -1);  // nothing on screen yet
    save_data.kill_count[0] = 7;
    bool saved = false;
    testing::internal::CaptureStderr();
    as_whoever([&] { saved = save_game(); });
    const std::string at_save = testing::internal::GetCapturedStderr();
    struct stat st;
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.mode));
    chmod(file().c_str(), 0644);
    if (!c.read_only) {
      EXPECT_EQ(at_start, "");
      EXPECT_TRUE(saved);
      EXPECT_EQ(read_bytes(file())[856], 7);
      continue;
    }
    EXPECT_EQ(at_start, "save file " + file() +
                            " is read-only; playing on with its settings, and no save is written while it is\n");
    EXPECT_FALSE(saved);
    EXPECT_EQ(at_save, open_error_line + file() + " was not written: the file is read-only\n");
    EXPECT_EQ(count_trace(save_error), 1);
    EXPECT_EQ(read_bytes(file()), fixture_bytes());
  }
}

// A save killed mid-write leaves its temporary file ("SaveData.dat.saving-"
// and six letters or digits); the next start removes those and nothing else:
// the player's own copies beside the save stay, whatever their names.
TEST_F(SaveFileTest, StaleTemporaryFilesOfTheSaveAreRemovedAtLoad) {
  write_bytes(file(), default_bytes());
  const std::vector<std::string> stale = {"SaveData.dat.saving-a1B2c3", "SaveData.dat.saving-XXXXXX"};
  const std::vector<std::string> others = {
      "SaveData.dat.backup",        "SaveData.dat.before",         "SaveData.dat.a1B2c3",
      "SaveData.dat.bak",           "SaveData.dat.saving-a1B2c",   "SaveData.dat.saving-a1B2c3d",
      "Other.dat.saving-a1B2c3",    "SaveData.dat.saving-a1-2c3",  "SaveData.dat.unreadable",
      "SaveData.dat.saving.a1B2c3", "SaveData.dat.wrong-size"};
  for (const std::string& n : stale) write_bytes(save_dir.path() + "/" + n, Bytes(100, 1));
  for (const std::string& n : others) write_bytes(save_dir.path() + "/" + n, Bytes(892, 1));
  // A directory of that name is not the game's either.
  std::filesystem::create_directory(save_dir.path() + "/SaveData.dat.saving-d1r2c3");
  load_game();
  std::vector<std::string> left = files_in_save_dir();
  std::sort(left.begin(), left.end());
  std::vector<std::string> expect = others;
  expect.push_back("SaveData.dat");
  expect.push_back("SaveData.dat.saving-d1r2c3");
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(left, expect);
  for (const std::string& n : others) EXPECT_EQ(read_bytes(save_dir.path() + "/" + n), Bytes(892, 1)) << n;
}

// A save in a child process whose write the file-size limit stops after 100
// bytes: the kernel kills the process at its next write. The child's status.
static int save_killed_after_100_bytes() {
  return run_in_child([] {
    signal(SIGXFSZ, SIG_DFL);
    rlimit small;
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    save_game();
    return 0;
  });
}

// A save really killed in the middle of its write: its temporary file goes at
// the next start, the player's copies of the save stay.
TEST_F(SaveFileTest, KilledSaveLeavesATemporaryThatTheNextStartRemoves) {
  load_game();
  Bytes old = read_bytes(file());
  write_bytes(file() + ".backup", fixture_bytes());
  write_bytes(file() + ".before", fixture_bytes());
  save_data.kill_count[0] = 42;
  int status = save_killed_after_100_bytes();
  EXPECT_EQ(status, -SIGXFSZ);
  std::vector<std::string> left = files_in_save_dir();
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 4u);
  const std::string temp = left[3];
  EXPECT_EQ(temp.rfind("SaveData.dat.saving-", 0), 0u) << temp;
  EXPECT_EQ(read_bytes(save_dir.path() + "/" + temp).size(), 100u);
  EXPECT_EQ(read_bytes(file()), old);

  load_game();
  left = files_in_save_dir();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"SaveData.dat", "SaveData.dat.backup", "SaveData.dat.before"}));
  EXPECT_EQ(read_bytes(file() + ".backup"), fixture_bytes());
  EXPECT_EQ(read_bytes(file() + ".before"), fixture_bytes());
}

// A save file whose name leaves no room for ".saving-" and six letters
// after it is saved all the same, through a short temporary name beside it; a
// save killed mid-write leaves that file, and the next start removes it and
// nothing else.
TEST_F(SaveFileTest, ALongSaveNameIsSavedAndTheNextStartRemovesItsLeftOvers) {
  const long longest = pathconf(save_dir.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 245);
  for (size_t length : {size_t{245}, static_cast<size_t>(longest)}) {
    SCOPED_TRACE(length);
    std::filesystem::remove_all(save_dir.path());
    std::filesystem::create_directory(save_dir.path());
    const std::string name = std::string(length - 4, 's') + ".dat";
    set_save_file_path((save_dir.path() + "/" + name).c_str());
    reset_game_state();
    load_game();  // a new file, saved at once
    EXPECT_EQ(saves_refused(), 0);
    EXPECT_EQ(read_bytes(file()), default_bytes());
    // Not a save's left-over: another writer's temporary file of the name.
    const std::string others = temporary_stem(save_dir.path(), name, ".writing-") + "a1B2c3";
    write_bytes(save_dir.path() + "/" + others, fixture_bytes());

    save_data.kill_count[0] = 42;
    int status = save_killed_after_100_bytes();
    EXPECT_EQ(status, -SIGXFSZ);
    std::vector<std::string> left = files_in_save_dir();
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 3u);
    std::vector<std::string> expect = {name, others};
    const std::string stem = temporary_stem(save_dir.path(), name, ".saving-");
    for (const std::string& n : left)
      if (n != name && n != others) {
        EXPECT_EQ(n.rfind(stem, 0), 0u) << n;
        EXPECT_EQ(n.size(), stem.size() + 6) << n;
      }
    std::sort(expect.begin(), expect.end());

    load_game();
    left = files_in_save_dir();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expect);
    EXPECT_EQ(read_bytes(save_dir.path() + "/" + others), fixture_bytes());
    save_data.kill_count[0] = 42;
    EXPECT_TRUE(save_game());
    EXPECT_EQ(read_bytes(file())[856], 42);
  }
}

namespace {

// What a child process sends back through a pipe: the strings `body` gives,
// each ended by a zero byte. Empty when the child did not end by itself.
std::vector<std::string> strings_from_child(const std::function<std::vector<std::string>()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    alarm(20);
    std::string out;
    for (const std::string& s : body()) out += s + '\0';
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = write(pipe_fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(1);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<std::string> strings;
  for (size_t at = 0, end; (end = got.find('\0', at)) != std::string::npos; at = end + 1)
    strings.push_back(got.substr(at, end - at));
  return strings;
}

// What the game says of the save file as things stand: the reason
// save_file_writable gives (the runner's --save line), standard error at
// start-up and at a save, whether the save was written, and whether the
// file's bytes are as they were ("kept").
std::vector<std::string> what_the_game_says(const Bytes& before) {
  std::string reason;
  save_file_writable(&reason);
  testing::internal::CaptureStderr();
  load_game();
  const std::string at_start = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  bool saved = save_game();
  const std::string at_save = testing::internal::GetCapturedStderr();
  return {reason, at_start, at_save, saved ? "saved" : "refused",
          read_bytes(save_file_path()) == before ? "kept" : "changed"};
}

// Checks the words of what_the_game_says for a file refused for `reason`.
void expect_named_with(const std::vector<std::string>& said, const std::string& file, const std::string& reason) {
  ASSERT_EQ(said.size(), 5u);
  EXPECT_EQ(said[0], reason);
  EXPECT_EQ(said[1], "save file " + file + " cannot be written: " + reason +
                         "; playing on with its settings, and no save is written until it can be\n");
  EXPECT_EQ(said[2], open_error_line + file + " was not written: " + reason + "\n");
  EXPECT_EQ(said[3], "refused");
  EXPECT_EQ(said[4], "kept");
}

// Makes this process the root of a mount namespace of its own: as root, or
// as an ordinary user through a user namespace. "" or the reason it cannot.
std::string own_mount_namespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + strerror(errno);
    auto put = [](const char* file, const std::string& text) {
      int fd = open(file, O_WRONLY | O_CLOEXEC);
      bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) close(fd);
      return ok;
    };
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return std::string("cannot map the user into its namespace: ") + strerror(errno);
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make the mounts private: ") + strerror(errno);
  return "";
}

}  // namespace

// A save file whose mode allows writing, on a file system mounted read-only:
// named with the system's words, not as a file the player made read-only.
TEST_F(SaveFileTest, AFileOnAReadOnlyFileSystemIsNamedWithTheSystemsReason) {
  const std::string mounted = save_dir.path() + "/ro";
  const std::string path = mounted + "/SaveData.dat";
  ASSERT_EQ(mkdir(mounted.c_str(), 0755), 0);
  std::vector<std::string> said = strings_from_child([&]() -> std::vector<std::string> {
    std::string why = own_mount_namespace();
    if (why.empty() && mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0)
      why = std::string("cannot mount a tmpfs: ") + strerror(errno);
    if (!why.empty()) return {"skip", why};
    write_bytes(path, fixture_bytes());
    chmod(path.c_str(), 0644);
    if (mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return {"skip", std::string("cannot remount the tmpfs read-only: ") + strerror(errno)};
    set_save_file_path(path.c_str());
    return what_the_game_says(fixture_bytes());
  });
  ASSERT_FALSE(said.empty()) << "the child did not end by itself";
  if (said[0] == "skip") GTEST_SKIP() << "no read-only file system can be made here: " << said[1];
  expect_named_with(said, path, strerror(EROFS));
}

// A file of another user that the mode lets only them write: the system's
// words too.
TEST_F(SaveFileTest, AFileOfAnotherUserIsNamedWithTheSystemsReason) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user here";
  SKIP_UNLESS_THE_PLAYER_REACHES(save_dir.path());
  write_bytes(file(), fixture_bytes());
  chmod(file().c_str(), 0644);
  chmod(save_dir.path().c_str(), 0777);  // the player may make files beside it
  std::vector<std::string> said = strings_from_child([&]() -> std::vector<std::string> {
    if (setgid(65534) != 0 || setuid(65534) != 0) return {"no user"};
    return what_the_game_says(fixture_bytes());
  });
  expect_named_with(said, file(), strerror(EACCES));
  EXPECT_EQ(files_in_save_dir(), std::vector<std::string>{"SaveData.dat"});
}

// A save file that is a symbolic link is written through the link, which
// stays a link; a link to a file not yet there creates that file.
TEST_F(SaveFileTest, SymbolicLinkIsWrittenThroughAndStaysALink) {
  namespace fs = std::filesystem;
  fs::create_directory(save_dir.path() + "/real");
  struct Case {
    const char* name;
    std::string link_text;
    bool target_exists;
  } cases[] = {{"relative link", "real/Save.dat", true},
               {"absolute link", save_dir.path() + "/real/Save.dat", true},
               {"link to a file not yet made", "real/Later.dat", false},
               {"link to a link", "second-link", true}};
  fs::create_symlink("real/Save.dat", save_dir.path() + "/second-link");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    fs::remove(save_dir.path() + "/real/Save.dat");
    fs::remove(save_dir.path() + "/real/Later.dat");
    if (c.target_exists) write_bytes(save_dir.path() + "/real/Save.dat", default_bytes());
    fs::create_symlink(c.link_text, file());
    load_game();
    save_data.kill_count[1] = 77;
    ASSERT_TRUE(save_game());
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(fs::read_symlink(file()).string(), c.link_text);
    std::string real = save_dir.path() + (c.target_exists ? "/real/Save.dat" : "/real/Later.dat");
    Bytes b = read_bytes(real);
    ASSERT_EQ(b.size(), 892u);
    EXPECT_EQ(b[856 + 4], 77);
  }
}

TEST_F(SaveFileTest, LoopOfLinksFailsWithTheMessage) {
  std::filesystem::create_symlink("SaveData.dat", file());
  headless_trace_enable(true);
  testing::internal::CaptureStderr();
  load_game();
  EXPECT_FALSE(save_game());
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_GE(count_trace(save_error), 1);
}

// A save file that is there but cannot be read: the player is told (on screen
// and on standard error), plays on with the defaults, and the old file is
// never lost: the next save keeps it under another name first.
TEST_F(SaveFileTest, UnreadableFileIsReportedAndKeptAsideBeforeTheNextSave) {
  SKIP_UNLESS_THE_PLAYER_REACHES(save_dir.path());
  Bytes old = fixture_bytes();
  write_bytes(file(), old);
  chmod(file().c_str(), 0200);  // the player's own file, no read permission
  chmod(save_dir.path().c_str(), 0777);
  headless_trace_enable(true);
  testing::internal::CaptureStderr();
  bool saved, saved_again;
  {
    AsPlayer player(save_dir.path());
    load_game();
    EXPECT_EQ(save_data.voice_volume, 25);  // the defaults
    EXPECT_EQ(count_trace(save_error), 1);
    save_data.kill_count[2] = 12;
    saved = save_game();
    saved_again = save_game();
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(saved);
  EXPECT_TRUE(saved_again);
  EXPECT_EQ(err.rfind(open_error_line + file() +
                          " cannot be read: Permission denied; playing on with the default settings\n",
                      0),
            0u)
      << err;
  EXPECT_NE(err.find("kept as " + file() + ".unreadable"), std::string::npos) << err;
  EXPECT_EQ(read_unreadable(file() + ".unreadable"), old);
  // The new save is one the player's own user reads back at the next start,
  // with the old file's other bits.
  struct stat st;
  ASSERT_EQ(stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const Bytes now = read_bytes(file());
  ASSERT_EQ(now.size(), 892u);
  EXPECT_EQ(now[856 + 8], 12);
  std::vector<std::string> left = files_in_save_dir();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"SaveData.dat", "SaveData.dat.unreadable"}));
}

// A second unreadable file later on does not replace the first one kept.
TEST_F(SaveFileTest, KeptFilesAreNeverOverwritten) {
  SKIP_UNLESS_THE_PLAYER_REACHES(save_dir.path());
  write_bytes(file() + ".unreadable", Bytes(892, 7));
  std::filesystem::create_directory(file() + ".unreadable.2");
  write_bytes(file(), Bytes(892, 9));
  chmod(file().c_str(), 0200);
  chmod(save_dir.path().c_str(), 0777);
  testing::internal::CaptureStderr();
  bool saved;
  {
    AsPlayer player(save_dir.path());
    load_game();
    saved = save_game();
  }
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(saved);
  EXPECT_EQ(read_bytes(file() + ".unreadable"), Bytes(892, 7));
  EXPECT_EQ(read_unreadable(file() + ".unreadable.3"), Bytes(892, 9));
}

// A save path that is no regular file (a named pipe, a device, a directory):
// start-up never blocks on it, plays on with the defaults, says what the path
// is, and every save is refused with the message rather than replacing it.
TEST_F(SaveFileTest, SavePathThatIsNoFileNeverBlocksAndIsNeverReplaced) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;  // as the message names it
    std::function<void(const std::string&)> make;
    std::function<bool(const std::string&)> still_there;
  } cases[] = {
      {"a named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0644); },
       [](const std::string& p) { return fs::is_fifo(p); }},
      {"a directory", [](const std::string& p) { fs::create_directory(p); },
       [](const std::string& p) { return fs::is_directory(p); }},
      {"a character device", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
       [](const std::string& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/null"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file());
    c.make(file());
    testing::internal::CaptureStderr();
    // In a child with a time limit: a load that blocks is killed by the alarm.
    int status = run_in_child([] {
      headless_trace_enable(true);
      load_game();
      int fault = 0;
      if (save_data.voice_volume != 25 || pad.button_bindings[3].button != 4) fault |= 1;
      if (count_trace(save_error) != 1) fault |= 2;
      save_data.kill_count[0] = 31;
      if (save_game()) fault |= 4;
      if (count_trace(save_error) != 2) fault |= 8;
      return fault;
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << (status == -SIGALRM ? "the load blocked" : "") << err;
    EXPECT_TRUE(c.still_there(file()));
    // One line at start-up, one for the refused save.
    EXPECT_EQ(err, open_error_line + file() + " is " + c.what +
                       ", not a file; playing on with the default settings, and no save is written "
                       "while it is there\n" +
                       open_error_line + file() + " was not written: it is " + c.what + ", not a file\n");
    EXPECT_EQ(files_in_save_dir(), std::vector<std::string>{"SaveData.dat"});
  }
}

// A file of the wrong size: what it holds is read as always (the rest takes
// the defaults), the player is told on screen and on standard error, and the
// first save keeps the old file as "SaveData.dat.wrong-size" before it writes.
TEST_F(SaveFileTest, WrongSizeFileIsReportedAndKeptAsideBeforeTheNextSave) {
  Bytes source = fixture_bytes();
  source.resize(1000, 0x5A);
  for (size_t size : {size_t{0}, size_t{100}, size_t{891}, size_t{893}, size_t{1000}}) {
    SCOPED_TRACE(size);
    std::filesystem::remove(file() + ".wrong-size");
    reset_game_state();
    headless_reset();
    headless_trace_enable(true);
    Bytes old(source.begin(), source.begin() + static_cast<long>(size));
    write_bytes(file(), old);
    testing::internal::CaptureStderr();
    load_game();
    save_data.kill_count[1] = 64;
    bool saved = save_game();
    bool saved_again = save_game();
    std::string err = testing::internal::GetCapturedStderr();
    const std::string message =
        "save file " + file() + ": " + std::to_string(size) + " bytes found, 892 expected\n";
    EXPECT_EQ(trace_count("log_screen_text(" + message + ")"), 1);
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(trace_find(save_error), -1);
    EXPECT_EQ(save_data.bgm_volume, size >= 8 ? 33 : 20);  // read as before
    EXPECT_TRUE(saved);
    EXPECT_TRUE(saved_again);
    EXPECT_NE(err.find("kept as " + file() + ".wrong-size"), std::string::npos) << err;
    EXPECT_EQ(read_bytes(file() + ".wrong-size"), old);
    Bytes now = read_bytes(file());
    ASSERT_EQ(now.size(), 892u);
    EXPECT_EQ(now[856 + 4], 64);
    std::vector<std::string> left = files_in_save_dir();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"SaveData.dat", "SaveData.dat.wrong-size"}));
  }
  // A file of the right size: no message, nothing kept.
  std::filesystem::remove(file() + ".wrong-size");
  write_bytes(file(), fixture_bytes());
  headless_trace_clear();
  testing::internal::CaptureStderr();
  load_game();
  EXPECT_TRUE(save_game());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(trace_find("log_screen_text("), -1);
  EXPECT_EQ(files_in_save_dir(), std::vector<std::string>{"SaveData.dat"});
}

// Volumes outside 0..100 are brought into range with one message naming the
// file; volumes in range say nothing.
TEST_F(SaveFileTest, VolumesOutOfRangeGetOneMessage) {
  struct Case {
    int bgm, se, voice;
    const char* message;  // "" for none
  } cases[] = {
      {20, 20, 25, ""},
      {0, 100, 50, ""},
      {300, 20, 25, "music 300 -> 100"},
      {300, -5, INT32_MIN, "music 300 -> 100, sound effects -5 -> 0, voices -2147483648 -> 0"},
      {20, 101, 25, "sound effects 101 -> 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Bytes b = default_bytes();
    put_int(b, 4, c.bgm);
    put_int(b, 8, c.se);
    put_int(b, 12, c.voice);
    write_bytes(file(), b);
    testing::internal::CaptureStderr();
    load_game();
    std::string err = testing::internal::GetCapturedStderr();
    if (*c.message == 0) {
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_EQ(err, "save file " + file() + ": volumes outside 0..100 brought into range: " + c.message +
                       "\n");
  }
}
