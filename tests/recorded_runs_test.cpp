// Recorded runs: pad scripts played through the headless runner, each boss
// room's full-strength fight, runs both ways through every scrolling area,
// the hub and the re-fight rooms, and both characters with EXTRA installed,
// with the state of every live object written whole every 30 or 60 frames
// and as a digest of its object lines on every frame between (korr_runner
// --record), compared exactly with the record kept in
// tests/data/runs/NAME.tsv. The runner is deterministic (the same script,
// seed and tree give the same frames), so any change to how an object moves,
// turns, animates, counts or is hit shows as a difference: the first frame
// whose digest differs, then the first whole record that differs by its
// frame, slot, kind and field with both values.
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
#include "summary.h"

namespace {

struct RecordedRun {
  const char* name;  // tests/data/runs/NAME.tsv
  const char* pad;   // under tests/data/
  int area;          // started with --scene 3 --area
  int frames;
  int every;           // --record every how many frames
  int extra_character = -1;  // 0 or 1: a save whose slot 0 plays that character with EXTRA on its meter
  int checkpoint = -1;       // started with --checkpoint, where >= 0
};

void PrintTo(const RecordedRun& r, std::ostream* out) { *out << r.name; }

// The fights whole, from the talk to 60 frames past the boss's fall (room
// 25: past its last form's, the first form's fall between); the scrolling
// areas in two halves, from the start and from the restart point, right to
// about the next one with a second of every two without a shot (so that the
// enemies ahead act, and those jumped over come from behind), then ten
// seconds back left; areas 0 to 7 again without a shot from the start, and
// areas 1, 2, 3, 5, 6 and 7 without a shot from the restart point, left
// first and then right (the enemies the halves shoot before they wake, such
// as area 3's leaper, wake, act and meet the player from both sides); area
// 6 from its start past its restart point (the lunger between the halves);
// area 12, the short one, whole; the hub between its doors; the re-fight
// rooms 1200 frames of blocking and shooting. Two runs of boss room 13 with
// a save that has EXTRA on the meter: the script's install at frame 1101
// starts EXTRA (600 frames), for each character. The run of area 0 past its
// boss gate sees enemies turn at walls behind the player and meet it from
// both sides. Every 30th frame is recorded whole (every 60th in the fights,
// which are long and crowded, in the runs without a shot and in area 6's
// run past its restart point), every other one by its digest.
const RecordedRun recorded_runs[] = {
    {"room13_full_strength", "stage/pad/boss_room_13_full_strength.pad", 13, 3970, 60},
    {"room14_full_strength", "stage/pad/boss_room_14_full_strength.pad", 14, 4662, 60},
    {"room15_full_strength", "stage/pad/boss_room_15_full_strength.pad", 15, 4267, 60},
    {"room16_full_strength", "stage/pad/boss_room_16_full_strength.pad", 16, 4648, 60},
    {"room17_full_strength", "stage/pad/boss_room_17_full_strength.pad", 17, 4923, 60},
    {"room18_full_strength", "stage/pad/boss_room_18_full_strength.pad", 18, 4018, 60},
    {"room19_full_strength", "stage/pad/boss_room_19_full_strength.pad", 19, 5019, 60},
    {"room20_full_strength", "stage/pad/boss_room_20_full_strength.pad", 20, 4360, 60},
    {"room21_full_strength", "stage/pad/boss_room_21_full_strength.pad", 21, 4573, 60},
    {"room22_full_strength", "stage/pad/boss_room_22_full_strength.pad", 22, 8241, 60},
    {"room23_full_strength", "stage/pad/boss_room_23_full_strength.pad", 23, 6366, 60},
    {"room24_full_strength", "stage/pad/boss_room_24_full_strength.pad", 24, 4058, 60},
    {"room25_full_strength", "stage/pad/boss_room_25_full_strength.pad", 25, 11178, 60},
    {"room13_extra_character0", "stage/pad/boss_room_13_full_strength.pad", 13, 1800, 30, 0},
    {"room13_extra_character1", "stage/pad/boss_room_13_full_strength.pad", 13, 1800, 30, 1},
    {"area00_first_half", "runs/area_first_half.pad", 0, 3301, 30},
    {"area00_second_half", "runs/area_second_half.pad", 0, 2901, 30, -1, 1},
    {"area01_first_half", "runs/area_first_half.pad", 1, 3301, 30},
    {"area01_second_half", "runs/area_second_half.pad", 1, 2901, 30, -1, 1},
    {"area02_first_half", "runs/area_first_half.pad", 2, 3301, 30},
    {"area02_second_half", "runs/area_second_half.pad", 2, 2901, 30, -1, 1},
    {"area03_first_half", "runs/area_first_half.pad", 3, 3301, 30},
    {"area03_second_half", "runs/area_second_half.pad", 3, 2901, 30, -1, 1},
    {"area04_first_half", "runs/area_first_half.pad", 4, 3301, 30},
    {"area04_second_half", "runs/area_second_half.pad", 4, 2901, 30, -1, 1},
    {"area05_first_half", "runs/area_first_half.pad", 5, 3301, 30},
    {"area05_second_half", "runs/area_second_half.pad", 5, 2901, 30, -1, 1},
    {"area06_first_half", "runs/area_first_half.pad", 6, 3301, 30},
    {"area06_second_half", "runs/area_second_half.pad", 6, 2901, 30, -1, 1},
    {"area07_first_half", "runs/area_first_half.pad", 7, 3301, 30},
    {"area07_second_half", "runs/area_second_half.pad", 7, 2901, 30, -1, 1},
    {"area08_first_half", "runs/area_first_half.pad", 8, 3301, 30},
    {"area08_second_half", "runs/area_second_half.pad", 8, 2901, 30, -1, 1},
    {"area09_first_half", "runs/area_first_half.pad", 9, 3301, 30},
    {"area09_second_half", "runs/area_second_half.pad", 9, 2901, 30, -1, 1},
    {"area10_first_half", "runs/area_first_half.pad", 10, 3301, 30},
    {"area10_second_half", "runs/area_second_half.pad", 10, 2901, 30, -1, 1},
    {"area11_first_half", "runs/area_first_half.pad", 11, 3301, 30},
    {"area11_second_half", "runs/area_second_half.pad", 11, 2901, 30, -1, 1},
    {"area12_both_ways", "runs/area12_both_ways.pad", 12, 1301, 30},
    {"area00_no_shot", "runs/area_no_shot.pad", 0, 4601, 60},
    {"area01_no_shot", "runs/area_no_shot.pad", 1, 4601, 60},
    {"area02_no_shot", "runs/area_no_shot.pad", 2, 4601, 60},
    {"area03_no_shot", "runs/area_no_shot.pad", 3, 4601, 60},
    {"area04_no_shot", "runs/area_no_shot.pad", 4, 4601, 60},
    {"area05_no_shot", "runs/area_no_shot.pad", 5, 4601, 60},
    {"area06_no_shot", "runs/area_no_shot.pad", 6, 4601, 60},
    {"area07_no_shot", "runs/area_no_shot.pad", 7, 4601, 60},
    {"area01_no_shot_back", "runs/area_no_shot_back.pad", 1, 4101, 60, -1, 1},
    {"area02_no_shot_back", "runs/area_no_shot_back.pad", 2, 4101, 60, -1, 1},
    {"area03_no_shot_back", "runs/area_no_shot_back.pad", 3, 4101, 60, -1, 1},
    {"area05_no_shot_back", "runs/area_no_shot_back.pad", 5, 4101, 60, -1, 1},
    {"area06_no_shot_back", "runs/area_no_shot_back.pad", 6, 4101, 60, -1, 1},
    {"area07_no_shot_back", "runs/area_no_shot_back.pad", 7, 4101, 60, -1, 1},
    {"area06_past_the_restart_point", "runs/area06_past_the_restart_point.pad", 6, 4901, 60},
    {"area00_past_the_gate", "stage/pad/area0_past_the_gate.pad", 0, 2500, 30},
    {"hub26_both_ways", "runs/hub_both_ways.pad", 26, 401, 30},
    {"refight27", "runs/refight_blocking.pad", 27, 1200, 30},
    {"refight28", "runs/refight_blocking.pad", 28, 1200, 30},
    {"refight29", "runs/refight_blocking.pad", 29, 1200, 30},
    {"refight30", "runs/refight_blocking.pad", 30, 1200, 30},
    {"refight31", "runs/refight_blocking.pad", 31, 1200, 30},
    {"refight32", "runs/refight_blocking.pad", 32, 1200, 30},
    {"refight33", "runs/refight_blocking.pad", 33, 1200, 30},
    {"refight34", "runs/refight_blocking.pad", 34, 1200, 30},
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
  // Every frame's hash of its object lines, from frame 0: the digest lines
  // between the recorded frames, and for each recorded frame the hash of its
  // object lines written whole.
  std::vector<uint64_t> digests;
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

// The hash of a recorded frame's object lines, as a digest line holds it.
uint64_t frame_digest(const RecordFrame& f) {
  uint64_t hash = record_hash_start;
  std::string line;
  for (const auto& [slot, cells] : f.objects) {
    line = std::to_string(slot);
    for (const std::string& cell : cells) line += '\t' + cell;
    line += '\n';
    hash = record_text_hash(line, hash);
  }
  return hash;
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
      if (!r.frames.empty() && r.digests.size() == static_cast<size_t>(r.frames.back().frame))
        r.digests.push_back(frame_digest(r.frames.back()));
      std::vector<std::string> cells = split_tabs(line.substr(1));
      RecordFrame f;
      f.frame = std::atoi(cells[0].c_str());
      f.stage.assign(cells.begin() + 1, cells.end());
      if (f.stage.size() != r.stage_columns.size()) return fail("a stage line of another width than its header");
      if (f.frame != static_cast<int>(r.digests.size()))
        return fail("frame " + std::to_string(f.frame) + " where frame " + std::to_string(r.digests.size()) +
                    " comes");
      r.frames.push_back(f);
      above.clear();
    } else if (line[0] == '=') {
      if (r.frames.empty()) return fail("a digest line before the first frame");
      if (r.digests.size() == static_cast<size_t>(r.frames.back().frame))
        r.digests.push_back(frame_digest(r.frames.back()));
      char* end = nullptr;
      const uint64_t digest = std::strtoull(line.c_str() + 1, &end, 16);
      if (line.size() != 17 || *end != '\0') return fail("a digest line that is not = and 16 hex digits");
      r.digests.push_back(digest);
    } else {
      if (r.frames.empty()) return fail("an object line before the first frame");
      if (r.digests.size() > static_cast<size_t>(r.frames.back().frame))
        return fail("an object line after the frame's digest lines");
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
  if (!r.frames.empty() && r.digests.size() == static_cast<size_t>(r.frames.back().frame))
    r.digests.push_back(frame_digest(r.frames.back()));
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

// The first difference between two recorded frames, named by the frame,
// the stage field or the object's slot and field with both values; "" when
// they are the same.
std::string frame_difference(const Record& ref, const RecordFrame& a, const Record& now, const RecordFrame& b) {
  const std::string at = "frame " + std::to_string(a.frame);
  if (a.frame != b.frame) return at + ": the run recorded frame " + std::to_string(b.frame) + " here";
  for (size_t c = 0; c < a.stage.size(); c++)
    if (a.stage[c] != b.stage[c])
      return at + ", stage: " + ref.stage_columns[c] + ": reference " + a.stage[c] + ", run " + b.stage[c];
  auto x = a.objects.begin();
  auto y = b.objects.begin();
  while (x != a.objects.end() || y != b.objects.end()) {
    if (y == b.objects.end() || (x != a.objects.end() && x->first < y->first))
      return at + ", slot " + std::to_string(x->first) + ": " + object_name(ref, x->second) +
             " in the reference, the slot free in the run";
    if (x == a.objects.end() || y->first < x->first)
      return at + ", slot " + std::to_string(y->first) + ": " + object_name(now, y->second) +
             " in the run, the slot free in the reference";
    for (size_t c = 0; c < x->second.size(); c++)
      if (x->second[c] != y->second[c])
        return at + ", slot " + std::to_string(x->first) + " (" + object_name(ref, x->second) +
               "): " + ref.object_columns[c] + ": reference " + x->second[c] + ", run " + y->second[c];
    ++x;
    ++y;
  }
  return "";
}

// What differs between the reference and the run, "" when nothing does:
// the first frame whose object lines differ (by the digests, which cover
// every frame), then the first recorded frame that differs from there on,
// by frame, slot, kind, field and both values (or, where none does, the
// frames to record whole to see it), and how many frames of each differ.
std::string first_difference(const Record& ref, const Record& now, int every) {
  if (ref.stage_columns != now.stage_columns || ref.object_columns != now.object_columns)
    return "the record's columns differ from the reference's (the runner's --record changed)";
  // The first frame whose digests differ, and how many do.
  const size_t digests = std::max(ref.digests.size(), now.digests.size());
  int first_digest = -1, digests_differing = 0;
  for (size_t f = 0; f < digests; f++)
    if (f >= ref.digests.size() || f >= now.digests.size() || ref.digests[f] != now.digests[f]) {
      if (first_digest < 0) first_digest = static_cast<int>(f);
      digests_differing++;
    }
  // The recorded frames that differ: the first, and the first from the
  // first differing digest on.
  const size_t frames = std::max(ref.frames.size(), now.frames.size());
  std::string first, first_from_digest;
  int first_frame = -1, frames_differing = 0;
  for (size_t i = 0; i < frames; i++) {
    std::string here;
    int frame;
    if (i >= now.frames.size()) {
      frame = ref.frames[i].frame;
      here = "frame " + std::to_string(frame) + ": in the reference, not reached by the run";
    } else if (i >= ref.frames.size()) {
      frame = now.frames[i].frame;
      here = "frame " + std::to_string(frame) + ": recorded by the run, past the reference's end";
    } else {
      frame = ref.frames[i].frame;
      here = frame_difference(ref, ref.frames[i], now, now.frames[i]);
    }
    if (here.empty()) continue;
    frames_differing++;
    if (first.empty()) first = here, first_frame = frame;
    if (first_from_digest.empty() && first_digest >= 0 && frame >= first_digest) first_from_digest = here;
  }
  if (first.empty() && first_digest < 0) return "";
  std::string message;
  if (first_digest >= 0) {
    message = "the objects first differ at frame " + std::to_string(first_digest) + " (by its digest)";
    if (first_frame >= 0 && first_frame < first_digest) message += "; before it, the first recorded frame that differs: " + first;
    if (!first_from_digest.empty()) {
      message += "; the first recorded frame that differs from there: " + first_from_digest;
    } else {
      const int next = (first_digest / every + 1) * every;
      message += "; no recorded frame from there on differs: record frames " + std::to_string(first_digest) +
                 " to " + std::to_string(std::min<int>(next, static_cast<int>(digests)) - 1) +
                 " whole with --record 1:FILE to see what differs";
    }
  } else {
    message = "the first recorded frame that differs: " + first + " (every frame's objects agree by their digests)";
  }
  return message + " (" + std::to_string(frames_differing) + " of " + std::to_string(frames) +
         " recorded frames and " + std::to_string(digests_differing) + " of " + std::to_string(digests) +
         " frames' digests differ)";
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
                          std::to_string(r.area) + (r.checkpoint >= 0 ? " --checkpoint " + std::to_string(r.checkpoint) : "") +
                          " --frames " + std::to_string(r.frames) + " --pad '" +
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
      const std::string diff = first_difference(ref, now, r.every);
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
  EXPECT_EQ(first_difference(ref, now, r.every), "")
      << "the run differs from " << reference_path << " (" << cmd
      << "); if the change is meant, remake the references with scripts/record_runs.sh";
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedRunTest, ::testing::ValuesIn(recorded_runs),
                         [](const ::testing::TestParamInfo<RecordedRun>& info) { return info.param.name; });

}  // namespace
