// Recorded runs: pad scripts played through the headless runner, each boss
// room's full-strength fight, a run both ways through every scrolling area,
// the hub and the re-fight rooms, and both characters with EXTRA installed,
// with the state of every live object written every few dozen frames
// (korr_runner --record) and compared exactly with the record kept in
// tests/data/runs/NAME.tsv. The runner is deterministic (the same script,
// seed and tree give the same frames), so any change to how an object moves,
// turns, animates, counts or is hit shows as a difference, named by its
// frame, slot and field with both values.
//
// The references are made again only on purpose, by scripts/record_runs.sh:
// it runs this test with KORR_RECORD_RUNS_INTO set to a directory, where each
// run writes its new record and NAME.summary, what changed against the
// reference; the script prints the summaries and puts the records in place.
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_write.h"
#include "runner_support.h"
#include "shell/pad_input.h"
#include "shell/save_file.h"

namespace {

struct RecordedRun {
  const char* name;  // tests/data/runs/NAME.tsv
  const char* pad;   // under tests/data/
  int area;          // started with --scene 3 --area
  int frames;
  int every;           // --record every how many frames
  int extra_character = -1;  // 0 or 1: a save whose slot 0 plays that character with EXTRA on its meter
};

void PrintTo(const RecordedRun& r, std::ostream* out) { *out << r.name; }

// The fights run from the talk through the boss's patterns 2, 1 and 3 (and 4
// where it comes as early) and the idle phase after the first pattern 3; the
// scrolling areas ten seconds right and six back left; the hub between its
// doors; the re-fight rooms 1200 frames of blocking and shooting; room 25 its
// first pattern (2), which fills the room with shots. Two runs
// of boss room 13 with a save that has EXTRA on the meter: the script's
// install at frame 1101 starts EXTRA (600 frames), for each character. The
// run of area 0 past its boss gate sees enemies turn at walls behind the
// player and meet it from both sides.
const RecordedRun recorded_runs[] = {
    {"room13_full_strength", "stage/pad/boss_room_13_full_strength.pad", 13, 1532, 90},
    {"room14_full_strength", "stage/pad/boss_room_14_full_strength.pad", 14, 1767, 90},
    {"room15_full_strength", "stage/pad/boss_room_15_full_strength.pad", 15, 1321, 90},
    {"room16_full_strength", "stage/pad/boss_room_16_full_strength.pad", 16, 1637, 90},
    {"room17_full_strength", "stage/pad/boss_room_17_full_strength.pad", 17, 1752, 90},
    {"room18_full_strength", "stage/pad/boss_room_18_full_strength.pad", 18, 2057, 90},
    {"room19_full_strength", "stage/pad/boss_room_19_full_strength.pad", 19, 2125, 90},
    {"room20_full_strength", "stage/pad/boss_room_20_full_strength.pad", 20, 2197, 90},
    {"room21_full_strength", "stage/pad/boss_room_21_full_strength.pad", 21, 1887, 90},
    {"room22_full_strength", "stage/pad/boss_room_22_full_strength.pad", 22, 2272, 90},
    {"room23_full_strength", "stage/pad/boss_room_23_full_strength.pad", 23, 3323, 90},
    {"room24_full_strength", "stage/pad/boss_room_24_full_strength.pad", 24, 1658, 90},
    {"room25_full_strength", "stage/pad/boss_room_25_full_strength.pad", 25, 1500, 90},
    {"room13_extra_character0", "stage/pad/boss_room_13_full_strength.pad", 13, 1800, 60, 0},
    {"room13_extra_character1", "stage/pad/boss_room_13_full_strength.pad", 13, 1800, 60, 1},
    {"area00_both_ways", "runs/area_both_ways.pad", 0, 1081, 30},
    {"area01_both_ways", "runs/area_both_ways.pad", 1, 1081, 30},
    {"area02_both_ways", "runs/area_both_ways.pad", 2, 1081, 30},
    {"area03_both_ways", "runs/area_both_ways.pad", 3, 1081, 30},
    {"area04_both_ways", "runs/area_both_ways.pad", 4, 1081, 30},
    {"area05_both_ways", "runs/area_both_ways.pad", 5, 1081, 30},
    {"area06_both_ways", "runs/area_both_ways.pad", 6, 1081, 30},
    {"area07_both_ways", "runs/area_both_ways.pad", 7, 1081, 30},
    {"area08_both_ways", "runs/area_both_ways.pad", 8, 1081, 30},
    {"area09_both_ways", "runs/area_both_ways.pad", 9, 1081, 30},
    {"area10_both_ways", "runs/area_both_ways.pad", 10, 1081, 30},
    {"area11_both_ways", "runs/area_both_ways.pad", 11, 1081, 30},
    {"area12_both_ways", "runs/area_both_ways.pad", 12, 1081, 30},
    {"area00_past_the_gate", "stage/pad/area0_past_the_gate.pad", 0, 2500, 60},
    {"hub26_both_ways", "runs/hub_both_ways.pad", 26, 401, 30},
    {"refight27", "runs/refight_blocking.pad", 27, 1200, 90},
    {"refight28", "runs/refight_blocking.pad", 28, 1200, 90},
    {"refight29", "runs/refight_blocking.pad", 29, 1200, 90},
    {"refight30", "runs/refight_blocking.pad", 30, 1200, 90},
    {"refight31", "runs/refight_blocking.pad", 31, 1200, 90},
    {"refight32", "runs/refight_blocking.pad", 32, 1200, 90},
    {"refight33", "runs/refight_blocking.pad", 33, 1200, 90},
    {"refight34", "runs/refight_blocking.pad", 34, 1200, 90},
};

// One recorded frame: the stage line's cells and each live object's, by
// slot (empty cells filled in from the line above, as the record says).
struct RecordFrame {
  int frame = -1;
  std::vector<std::string> stage;
  std::map<int, std::vector<std::string>> objects;
};

struct Record {
  std::vector<std::string> stage_columns, object_columns;  // without the first (frame, slot)
  std::vector<RecordFrame> frames;
  std::string error;  // what could not be read
};

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> cells;
  size_t from = 0;
  while (true) {
    size_t tab = line.find('\t', from);
    cells.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return cells;
}

Record parse_record(const std::string& text, const std::string& what) {
  Record r;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::vector<std::string> above;
  auto fail = [&](const std::string& why) {
    r.error = what + ": line " + std::to_string(number) + ": " + why;
    return r;
  };
  while (std::getline(in, line)) {
    number++;
    if (line.rfind("#frame\t", 0) == 0) {
      r.stage_columns = split_tabs(line.substr(7));
    } else if (line.rfind("#slot\t", 0) == 0) {
      r.object_columns = split_tabs(line.substr(6));
    } else if (line.empty() || line[0] == '#') {
      continue;
    } else if (line[0] == '@') {
      std::vector<std::string> cells = split_tabs(line.substr(1));
      RecordFrame f;
      f.frame = std::atoi(cells[0].c_str());
      f.stage.assign(cells.begin() + 1, cells.end());
      if (f.stage.size() != r.stage_columns.size()) return fail("a stage line of another width than its header");
      r.frames.push_back(f);
      above.clear();
    } else {
      if (r.frames.empty()) return fail("an object line before the first frame");
      std::vector<std::string> cells = split_tabs(line);
      const int slot = std::atoi(cells[0].c_str());
      cells.erase(cells.begin());
      if (cells.size() > r.object_columns.size()) return fail("an object line wider than its header");
      if (above.empty() && cells.size() != r.object_columns.size())
        return fail("the first object line of a frame is not whole");
      cells.resize(r.object_columns.size());
      for (size_t c = 0; c < cells.size(); c++)
        if (cells[c].empty()) cells[c] = above[c];
      above = cells;
      r.frames.back().objects[slot] = cells;
    }
  }
  if (r.stage_columns.empty() || r.object_columns.empty()) r.error = what + ": no column header";
  return r;
}

// The object as "kind K (category C)" for a message.
std::string object_name(const Record& r, const std::vector<std::string>& cells) {
  std::string name;
  for (size_t c = 0; c < r.object_columns.size(); c++)
    if (r.object_columns[c] == "kind") name = "kind " + cells[c];
  for (size_t c = 0; c < r.object_columns.size(); c++)
    if (r.object_columns[c] == "cat") name += " (category " + cells[c] + ")";
  return name;
}

// The first difference between the reference and the run, named by frame,
// slot and field with both values, and how many recorded frames differ; ""
// when they are the same.
std::string first_difference(const Record& ref, const Record& now) {
  if (ref.stage_columns != now.stage_columns || ref.object_columns != now.object_columns)
    return "the record's columns differ from the reference's (the runner's --record changed)";
  std::string first;
  int differing = 0;
  const size_t frames = std::max(ref.frames.size(), now.frames.size());
  for (size_t i = 0; i < frames; i++) {
    std::string here;
    if (i >= now.frames.size()) {
      here = "frame " + std::to_string(ref.frames[i].frame) + ": in the reference, not reached by the run";
    } else if (i >= ref.frames.size()) {
      here = "frame " + std::to_string(now.frames[i].frame) + ": recorded by the run, past the reference's end";
    } else {
      const RecordFrame &a = ref.frames[i], &b = now.frames[i];
      const std::string at = "frame " + std::to_string(a.frame);
      if (a.frame != b.frame) here = at + ": the run recorded frame " + std::to_string(b.frame) + " here";
      for (size_t c = 0; here.empty() && c < a.stage.size(); c++)
        if (a.stage[c] != b.stage[c])
          here = at + ", stage: " + ref.stage_columns[c] + ": reference " + a.stage[c] + ", run " + b.stage[c];
      auto x = a.objects.begin();
      auto y = b.objects.begin();
      while (here.empty() && (x != a.objects.end() || y != b.objects.end())) {
        if (y == b.objects.end() || (x != a.objects.end() && x->first < y->first)) {
          here = at + ", slot " + std::to_string(x->first) + ": " + object_name(ref, x->second) +
                 " in the reference, the slot free in the run";
        } else if (x == a.objects.end() || y->first < x->first) {
          here = at + ", slot " + std::to_string(y->first) + ": " + object_name(now, y->second) +
                 " in the run, the slot free in the reference";
        } else {
          for (size_t c = 0; here.empty() && c < x->second.size(); c++)
            if (x->second[c] != y->second[c])
              here = at + ", slot " + std::to_string(x->first) + " (" + object_name(ref, x->second) +
                     "): " + ref.object_columns[c] + ": reference " + x->second[c] + ", run " + y->second[c];
          ++x;
          ++y;
        }
      }
    }
    if (!here.empty()) {
      differing++;
      if (first.empty()) first = here;
    }
  }
  if (first.empty()) return "";
  return first + " (" + std::to_string(differing) + " of " + std::to_string(frames) + " recorded frames differ)";
}

// A save of the default settings in which slot 0 plays `character` and has
// found the treasure that puts EXTRA on the power meter.
bool write_extra_save(const std::string& path, int character) {
  SaveData d;
  d.window_mode = 1;
  d.bgm_volume = 20;
  d.se_volume = 20;
  d.voice_volume = 25;
  set_default_button_map(d.button_map);
  d.slot_used[0] = 1;
  d.slots[0].character = character;
  d.treasure_found[0][4] = 1;
  uint8_t bytes[save_file_size];
  save_data_to_bytes(d, bytes);
  std::string reason;
  return write_file_whole(path, bytes, sizeof bytes, &reason);
}

class RecordedRunTest : public RunnerEndToEnd, public ::testing::WithParamInterface<RecordedRun> {};

TEST_P(RecordedRunTest, ReplaysAsRecorded) {
  const RecordedRun& r = GetParam();
  const std::string save = dir_ + "/save.dat";
  if (r.extra_character >= 0) {
    ASSERT_TRUE(write_extra_save(save, r.extra_character)) << save;
  }
  const std::string record = dir_ + "/record.tsv";
  const std::string cmd = "'" + runner_ + "' --assets '" + demo_ + "' --save '" + save + "' --scene 3 --area " +
                          std::to_string(r.area) + " --frames " + std::to_string(r.frames) + " --pad '" +
                          KORR_TEST_DATA + "/" + r.pad + "' --record " + std::to_string(r.every) + ":'" + record +
                          "' > '" + dir_ + "/out.json' 2> '" + dir_ + "/err.txt'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << file_contents(dir_ + "/err.txt");
  const std::string made = file_contents(record);
  const Record now = parse_record(made, "the run's record");
  ASSERT_EQ(now.error, "");

  const std::string reference_path = std::string(KORR_TEST_DATA) + "/runs/" + r.name + ".tsv";
  struct stat st;
  const bool have_reference = stat(reference_path.c_str(), &st) == 0;
  const Record ref = parse_record(have_reference ? file_contents(reference_path) : "", reference_path);

  // Remaking the references: the new record and what changed, for
  // scripts/record_runs.sh to show and put in place.
  if (const char* into = std::getenv("KORR_RECORD_RUNS_INTO")) {
    std::string summary;
    if (!have_reference)
      summary = "new";
    else if (!ref.error.empty())
      summary = "replaces an unreadable reference (" + ref.error + ")";
    else {
      const std::string diff = first_difference(ref, now);
      summary = diff.empty() ? "unchanged" : "changed: " + diff;
    }
    std::string reason;
    const std::string base = std::string(into) + "/" + r.name;
    ASSERT_TRUE(write_file_whole(base + ".tsv", made.data(), made.size(), &reason)) << reason;
    summary = std::string(r.name) + ": " + summary + "\n";
    ASSERT_TRUE(write_file_whole(base + ".summary", summary.data(), summary.size(), &reason)) << reason;
    return;
  }

  ASSERT_TRUE(have_reference) << reference_path << " is missing: scripts/record_runs.sh makes it";
  ASSERT_EQ(ref.error, "");
  EXPECT_EQ(first_difference(ref, now), "")
      << "the run differs from " << reference_path << " (" << cmd
      << "); if the change is meant, remake the references with scripts/record_runs.sh";
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedRunTest, ::testing::ValuesIn(recorded_runs),
                         [](const ::testing::TestParamInfo<RecordedRun>& info) { return info.param.name; });

}  // namespace
