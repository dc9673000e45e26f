// Headless runner: runs the game from an asset directory for a number of
// frames with a scripted pad, writes screenshots and prints a JSON summary of
// the state at the end. See the README for its use.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pad_script.h"
#include "showcase_scene.h"
#include "summary.h"
#include "tool_options.h"
#include "platform/draw.h"
#include "platform/file_write.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "shell/area_map.h"
#include "shell/csv_reader.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "stage/area_setup.h"
#include "stage/bosses/bosses.h"
#include "stage/objects.h"
#include "stage/play_state.h"

namespace {

// What the runner saw of a boss fight, frame by frame (frames count from 0,
// as in the pad script; -1 when it did not happen in the run): the frame in
// which the fight began, with the boss's kind and hit points then, and the
// frame whose hit felled the first boss of the run, with its kind, hit points
// and the defeat flag that frame left. A script that wins a fight at full
// strength is checked by one run this way.
//
// Between the two it notes every attack pattern the boss ran: the pattern
// (the boss's `state`), the frame it began and the frame it ended (-1 while
// it still ran at the fall or the end of the run), the boss's hit points at
// the end of the frame it began and of the frame before (the choice saw a
// value between the two), and at the end of the frame it ended.
struct PatternRun {
  int pattern, start, end, hp, hp_before, end_hp;
};

struct BossWatch {
  static constexpr int max_patterns = 256;
  int fight_frame = -1, fight_kind = 0, fight_hp = 0;
  int fallen_frame = -1, fallen_kind = 0, fallen_hp = 0, fallen_boss_dead = 0;
  PatternRun patterns[max_patterns] = {};
  int pattern_count = 0;
  int pattern_counts[5] = {};
  int last_state = 0, last_hp = 0;

  void watch_patterns(int frame, const GameObject& boss) {
    if (boss.state == last_state) {
      last_hp = boss.hp;
      return;
    }
    if (last_state != 0 && pattern_count > 0 && patterns[pattern_count - 1].end < 0) {
      patterns[pattern_count - 1].end = frame;
      patterns[pattern_count - 1].end_hp = boss.hp;
    }
    if (boss.state != 0 && pattern_count < max_patterns) {
      patterns[pattern_count++] = {boss.state, frame, -1, boss.hp, last_hp, 0};
      if (boss.state >= 1 && boss.state <= 4) pattern_counts[boss.state]++;
    }
    last_state = boss.state;
    last_hp = boss.hp;
  }

  void after_frame(int frame) {
    const GameObject& boss = obj(8);
    const bool in_slot = boss.category == category_boss;
    if (fight_frame < 0 && play.boss_fight_started != 0 && in_slot) {
      fight_frame = frame;
      fight_kind = boss.kind;
      fight_hp = boss.hp;
      last_state = boss.state;
      last_hp = boss.hp;
    }
    if (fight_frame >= 0 && fallen_frame < 0 && in_slot && boss.kind == fight_kind) watch_patterns(frame, boss);
    if (fallen_frame < 0 && play.boss_dead != 0) {
      fallen_frame = frame;
      fallen_kind = in_slot ? boss.kind : 0;
      fallen_hp = boss.hp;
      fallen_boss_dead = play.boss_dead;
    }
  }
};

constexpr char usage_text[] =
          "usage: korr_runner --assets DIR [--frames N] [--paced] [--pad SCRIPT] [--seed N]\n"
          "                   [--answer yes|no|none] [--shot FRAME:FILE.png]...\n"
          "                   [--state FRAME:FILE.json]... [--trace FILE] [--save PATH]\n"
          "                   [--scene N] [--area A] [--slot S] [--checkpoint C]\n"
          "                   [--random V,V,...] [--random-file FILE] [--boss K[:V]]\n"
          "                   [--boss-hp N] [--record N:FILE]\n"
          "       korr_runner --showcase FILE.png\n"
          "       korr_runner --help\n"
          "Every number is a whole decimal number within the range shown.\n"
          "  --assets DIR   asset tree to run in (the game's working directory)\n"
          "  --frames N     frames to run, 0..2147483647 (default 600)\n"
          "  --paced        give each frame 16 ms of real time, as the game does\n"
          "  --pad SCRIPT   pad script (see tools/pad_script.h)\n"
          "  --seed N       random seed, 0..4294967295 (default 1)\n"
          "  --answer A     the answer to the start-up window-size question: yes, no, or\n"
          "                 none for a question that could not be shown (default yes)\n"
          "  --shot F:FILE  write the frame presented at frame F (0..N-1) to FILE\n"
          "  --state F:FILE write the state summary (the \"state\" object printed at\n"
          "                 the end) as it stands after frame F (0..N-1) to FILE\n"
          "  --trace FILE   write every platform call to FILE\n"
          "  --save PATH    save file to load and write (default: a fresh one with the\n"
          "                 default settings, in a temporary directory removed at exit;\n"
          "                 SaveData.dat in DIR is neither read nor written)\n"
          "  --scene N      start in scene N (0..6) after start-up, sounds loaded;\n"
          "                 scene 3 starts the area of --area (default 0) as picking\n"
          "                 it on the map does, rooms and the hub included\n"
          "  --area A       area or room in play (0..34) when the run starts\n"
          "  --slot S       save slot in play (0..2) when the run starts\n"
          "  --checkpoint C restart point (0..2) of the area started with --scene 3\n"
          "  --random V,... the next results of the random source, in order (each\n"
          "                 clamped to the call's range), then the seeded generator;\n"
          "                 4096 values at most, each a 32-bit signed number\n"
          "  --random-file F  the same, read from F (numbers separated by commas,\n"
          "                 spaces or new lines)\n"
          "  --boss K[:V]   in the boss room started with --scene 3, boss kind K\n"
          "                 (1..14) in place of the room's own (boss 5 has no room);\n"
          "                 14:1 is the final boss's last form, placed at once\n"
          "  --boss-hp N    the hit points (1..100000) of the boss of the room started\n"
          "                 with --scene 3 (the last form: its seconds to survive), so\n"
          "                 that a short pad script can finish a fight\n"
          "                 (--boss, --boss-hp and --checkpoint without --scene 3 are\n"
          "                 refused)\n"
          "  --record N:FILE  write the run record to FILE: after frames 0, N, 2N, ...\n"
          "                 (N 1..2147483647) a stage line and a line for each live\n"
          "                 object (tab-separated), after every other frame a hash of\n"
          "                 its object lines (see the README)\n"
          "  --showcase F   draw the test scene of every drawing operation to F, then stop\n"
          "A wrong option or value stops the runner with status 2 before anything runs.\n"
          "Each output is written whole: one that cannot be written (--shot, --state,\n"
          "--trace, --record) leaves what stood there and is named as the run goes on, as is a\n"
          "--save file no save can write and every save the game refuses; the runner\n"
          "then ends with status 1.\n";

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// Without --save a run starts from the default settings in a save file of
// its own, in a scratch directory removed however the runner ends (see
// tool_scratch_dir), so that the same command gives the same result every
// time and the asset tree is never written to. False (with the reason on
// standard error) when the directory cannot be made.
bool use_scratch_save() {
  std::string reason;
  const std::string dir = tool_scratch_dir("korr_runner_", &reason);
  if (dir.empty()) {
    fprintf(stderr, "korr_runner: %s (for the save file)\n", reason.c_str());
    return false;
  }
  static std::string save;
  save = dir + "/SaveData.dat";
  set_save_file_path(save.c_str());
  return true;
}

// What went wrong with an output asked for (a --shot, --state, --trace or
// --save that was not written): one line each as the run goes on, and the
// runner's status is 1 at the end.
int outputs_failed = 0;

void output_failed(const char* option, const std::string& file, const std::string& reason) {
  fprintf(stderr, "korr_runner: %s: %s not written: %s\n", option, file.c_str(), reason.c_str());
  outputs_failed++;
}

// Writes `text` to `file` whole (see platform/file_write.h), or names the
// output that failed.
void write_output(const char* option, const std::string& file, const std::string& text) {
  std::string reason;
  if (!write_file_whole(file, text.data(), text.size(), &reason)) output_failed(option, file, reason);
}

// The state summary as write_state_summary prints it; false (with the
// reason) when it could not be built in memory.
bool state_summary_text(std::string& text, std::string& reason) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (!f) {
    reason = strerror(errno);
    return false;
  }
  write_state_summary(f);
  const bool ok = !ferror(f);
  const int error = errno;
  fclose(f);
  if (ok) text.assign(buffer, size);
  free(buffer);
  if (!ok) reason = strerror(error);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  tool_options_name("korr_runner");
  std::string assets, pad_path, trace_path, save_path;
  bool save_given = false;
  int frames = 600;
  bool paced = false;
  uint32_t seed = 1;
  int answer = 1;
  // --shot and --state as given (option, value): their frames are checked
  // against --frames once every option is read.
  std::vector<std::pair<const char*, std::string>> outputs_at;
  std::multimap<int, std::string> shots, states;
  // --record: every how many frames, and the file.
  int record_every = 0;
  std::string record_path;
  int start_boss = 0, start_boss_variant = 0, start_boss_hp = 0;
  int start_scene = -1, start_area_index = -1, start_slot = -1, start_checkpoint = -1;
  std::vector<int> random_values;
  constexpr size_t max_random_values = 4096;
  // --boss, --boss-hp and --checkpoint as given: they shape the area that
  // --scene 3 starts, and mean nothing without it.
  std::vector<std::pair<const char*, std::string>> area_start_options;
  // Numbers separated by commas or white space, each a 32-bit signed whole
  // number; `what` names where they came from.
  auto parse_numbers = [&](const char* option, const std::string& text, const std::string& what) {
    std::string t = text;
    for (char& c : t)
      if (c == ',') c = ' ';
    std::istringstream in(t);
    std::string word;
    while (in >> word) {
      random_values.push_back(static_cast<int>(whole_number(option, word, INT32_MIN, INT32_MAX, what)));
      if (random_values.size() > max_random_values)
        usage_error("%s: more than %zu random values in all", option, max_random_values);
    }
  };

  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return option_value(argc, argv, i); };
    if (help_option(a)) {
      answer_help(usage_text);
    } else if (a == "--assets") {
      assets = value();
    } else if (a == "--frames") {
      frames = static_cast<int>(whole_number("--frames", value(), 0, INT32_MAX));
    } else if (a == "--paced") {
      paced = true;
    } else if (a == "--pad") {
      pad_path = absolute(value());
    } else if (a == "--seed") {
      seed = static_cast<uint32_t>(whole_number("--seed", value(), 0, UINT32_MAX));
    } else if (a == "--answer") {
      std::string v = value();
      if (v != "yes" && v != "no" && v != "none") usage_error("--answer: '%s' is not yes, no or none", v.c_str());
      answer = v == "yes" ? 1 : v == "no" ? 0 : -1;
    } else if (a == "--shot" || a == "--state") {
      // F:FILE, a frame and the file written after it.
      std::string v = value();
      size_t colon = v.find(':');
      if (colon == std::string::npos || colon + 1 == v.size())
        usage_error("%s: '%s' is not FRAME:FILE", a.c_str(), v.c_str());
      outputs_at.emplace_back(a == "--shot" ? "--shot" : "--state", v);
    } else if (a == "--record") {
      std::string v = value();
      size_t colon = v.find(':');
      if (colon == std::string::npos || colon + 1 == v.size())
        usage_error("--record: '%s' is not N:FILE", v.c_str());
      record_every = static_cast<int>(whole_number("--record", v.substr(0, colon), 1, INT32_MAX, v));
      record_path = absolute(v.substr(colon + 1));
    } else if (a == "--showcase") {
      std::string file = absolute(value());
      const bool standard_output = tool_output_is_standard_output(file);
      headless_reset();
      std::string reason;
      if (!draw_showcase_scene("korr_runner_showcase_", &reason)) {
        fprintf(stderr, "korr_runner: --showcase: %s\n", reason.c_str());
        return 1;
      }
      BrokenPipeFails pipes;
      if (!headless_save_frame_png(file.c_str(), false, &reason)) {
        output_failed("--showcase", file, reason);
        return 1;
      }
      pipes.end();
      tool_note_output(file, standard_output);
      return standard_output_status(0);
    } else if (a == "--trace") {
      trace_path = absolute(value());
    } else if (a == "--scene") {
      start_scene = static_cast<int>(whole_number("--scene", value(), 0, 6));
    } else if (a == "--area") {
      start_area_index = static_cast<int>(whole_number("--area", value(), 0, 34));
    } else if (a == "--checkpoint") {
      const std::string v = value();
      start_checkpoint = static_cast<int>(whole_number("--checkpoint", v, 0, 2));
      area_start_options.emplace_back("--checkpoint", v);
    } else if (a == "--random") {
      std::string v = value();
      parse_numbers("--random", v, v);
    } else if (a == "--random-file") {
      std::string file = value();
      FILE* in = fopen(file.c_str(), "r");
      std::string text;
      char chunk[4096];
      size_t n = 0;
      while (in && (n = fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, n);
      if (!in || ferror(in)) usage_error("--random-file: cannot read %s: %s", file.c_str(), strerror(errno));
      fclose(in);
      parse_numbers("--random-file", text, file);
    } else if (a == "--boss") {
      // Boss rooms: a chosen boss kind, and the final boss's last form.
      std::string v = value();
      size_t colon = v.find(':');
      const std::string within = colon == std::string::npos ? "" : v;
      start_boss = static_cast<int>(whole_number("--boss", v.substr(0, colon), 1, 14, within));
      if (colon != std::string::npos)
        start_boss_variant = static_cast<int>(whole_number("--boss", v.substr(colon + 1), 0, 1, v));
      area_start_options.emplace_back("--boss", v);
    } else if (a == "--boss-hp") {
      const std::string v = value();
      start_boss_hp = static_cast<int>(whole_number("--boss-hp", v, 1, 100000));
      area_start_options.emplace_back("--boss-hp", v);
    } else if (a == "--slot") {
      start_slot = static_cast<int>(whole_number("--slot", value(), 0, 2));
    } else if (a == "--save") {
      save_path = absolute(value());
      save_given = true;
    } else {
      usage_error("unknown option '%s'", a.c_str());
    }
  }
  if (assets.empty()) usage_error("--assets: no asset tree given (--assets DIR)");
  if (start_scene != scene_stage && !area_start_options.empty())
    usage_error("%s: '%s' applies only to an area started with --scene 3", area_start_options[0].first,
                area_start_options[0].second.c_str());
  // A frame to write must be one the run reaches.
  for (const auto& [option, v] : outputs_at) {
    size_t colon = v.find(':');
    std::string frame = v.substr(0, colon);
    int64_t f = 0;
    if (frames == 0) usage_error("%s: '%s': --frames 0 runs no frame", option, v.c_str());
    if (!csv_whole_int(frame.c_str(), 0, INT32_MAX, &f)) whole_number(option, frame, 0, frames - 1, v);
    if (f >= frames)
      usage_error("%s: frame %lld of '%s' is never reached: --frames %d runs frames 0 to %d", option,
                  static_cast<long long>(f), v.c_str(), frames, frames - 1);
    (strcmp(option, "--shot") == 0 ? shots : states).emplace(static_cast<int>(f), absolute(v.substr(colon + 1)));
  }

  PadScript script;
  if (!pad_path.empty()) {
    std::ifstream in(pad_path);
    if (!in) {
      fprintf(stderr, "korr_runner: --pad: cannot read %s: %s\n", pad_path.c_str(), strerror(errno));
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parse_pad_script(text.str(), script, error)) {
      fprintf(stderr, "korr_runner: --pad: %s: %s\n", pad_path.c_str(), error.c_str());
      return 2;
    }
  }
  if (save_given) {
    // A save file that cannot be written is named now; the run goes on (the
    // game refuses each save with its own line) and ends with status 1.
    set_save_file_path(save_path.c_str());
    std::string reason;
    if (!save_file_writable(&reason)) {
      fprintf(stderr, "korr_runner: --save: cannot write %s: %s\n", save_path.c_str(), reason.c_str());
      outputs_failed++;
      // One line for one cause: the game's start-up does not repeat it.
      set_save_file_named_unwritable(true);
    }
  } else if (!use_scratch_save()) {
    return 1;
  }
  if (chdir(assets.c_str()) != 0) {
    fprintf(stderr, "korr_runner: --assets: cannot enter %s: %s\n", assets.c_str(), strerror(errno));
    return 2;
  }
  // A directory without the game's files is named in one line, as the game
  // names it, before the files it cannot read; the run goes on as the game's.
  check_working_directory_tree();

  // A --shot, --state or --trace into a pipe whose reader left is named as
  // any output that fails, and the run goes on; the summary on standard
  // output is written after.
  BrokenPipeFails pipes;
  headless_reset();
  headless_set_seed(seed);
  headless_set_answer(answer);
  headless_trace_enable(!trace_path.empty());
  // The game's state starts as the game itself starts it, from the program's
  // own initial values: a fresh process holds them already.

  auto started = std::chrono::steady_clock::now();
  if (game_startup() != 0) {
    fprintf(stderr, "korr_runner: the platform did not start\n");
    return 1;
  }
  // A later scene starts as if the logo had run (music and sound effects
  // loaded) with the run state it needs.
  if (start_scene > 0) load_sounds();
  // The script starts with the first draw after start-up.
  if (!random_values.empty())
    script_random(random_values.data(), static_cast<int>(random_values.size()));
  if (start_slot >= 0) run.save_slot = start_slot;
  if (start_scene == scene_stage) {
    // As the title hands the slot to the map, and as a pick on the map
    // starts the area once its jingle has run: the pick stopped all music,
    // so the map's own music never sounds here.
    set_run_while_inactive(0);
    set_up_slot_catalogue();
    stop_all_bgm();
    clear_text_buffer();
    run.area_index = start_area_index >= 0 ? start_area_index : 0;
    if (start_checkpoint >= 0) run.checkpoint = start_checkpoint;
    start_area();
    if (start_boss > 0) replace_room_boss(start_boss, start_boss_variant);
    if (start_boss_hp > 0 && obj(8).category == category_boss) obj(8).hp = start_boss_hp;
  } else {
    if (start_scene >= 0) loop.scene = start_scene;
    if (start_area_index >= 0) run.area_index = start_area_index;
  }
  double startup_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

  int ran = 0;
  double first_frame_ms = -1, slowest_frame_ms = 0;
  // The monotonic clock at the end of the first frame, for a parent process
  // that timed the start of this one (bench_startup).
  long long first_frame_clock_ns = -1;
  BossWatch boss_watch;
  std::string record;
  if (record_every > 0) write_record_header(record, record_every);
  while (ran < frames && process_messages() == 0) {
    auto frame_start = std::chrono::steady_clock::now();
    uint32_t keyboard, pad;
    script.bits_at(ran, keyboard, pad);
    headless_set_input(pad, keyboard);
    bool going = game_frame();
    boss_watch.after_frame(ran);
    if (record_every > 0) {
      if (ran % record_every == 0)
        write_record_frame(record, ran);
      else
        write_record_digest(record);
    }
    slowest_frame_ms = std::max(slowest_frame_ms, std::chrono::duration<double, std::milli>(
                                                      std::chrono::steady_clock::now() - frame_start)
                                                      .count());
    if (paced) std::this_thread::sleep_until(frame_start + std::chrono::milliseconds(16));
    auto range = shots.equal_range(ran);
    for (auto it = range.first; it != range.second; ++it) {
      std::string reason;
      if (!headless_save_frame_png(it->second.c_str(), false, &reason))
        output_failed("--shot", it->second, reason);
    }
    auto at = states.equal_range(ran);
    for (auto it = at.first; it != at.second; ++it) {
      std::string text, reason;
      if (state_summary_text(text, reason))
        write_output("--state", it->second, text);
      else
        output_failed("--state", it->second, reason);
    }
    ran++;
    if (ran == 1) {
      auto now = std::chrono::steady_clock::now();
      first_frame_ms = std::chrono::duration<double, std::milli>(now - started).count();
      first_frame_clock_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    }
    if (!going) break;
  }
  double total_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  platform_end();
  // A save the game refused (each named by the game's own line) fails the
  // run, whatever the start-up check found.
  if (saves_refused() > 0) outputs_failed++;

  // Frames the game never ran, as it quit first: their pictures and states
  // are missing.
  for (auto* written : {&shots, &states})
    for (auto it = written->lower_bound(ran); it != written->end(); ++it) {
      fprintf(stderr, "korr_runner: %s: %s not written: the game ended after %d frames\n",
              written == &shots ? "--shot" : "--state", it->second.c_str(), ran);
      outputs_failed++;
    }
  if (record_every > 0) write_output("--record", record_path, record);
  if (!trace_path.empty()) {
    std::string text;
    for (const std::string& line : headless_trace()) {
      text += line;
      text += '\n';
    }
    write_output("--trace", trace_path, text);
  }
  pipes.end();
  // Peak memory of the whole process so far (start-up and the frames run).
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  // The summary is made in memory and written whole (see
  // write_standard_output_whole).
  char* summary = nullptr;
  size_t summary_size = 0;
  FILE* out = open_memstream(&summary, &summary_size);
  if (!out) {
    fprintf(stderr, "korr_runner: the summary: %s\n", strerror(errno));
    return 1;
  }
  fprintf(out,
          "{\"runner\": {\"frames_run\": %d, \"startup_ms\": %.1f, \"first_frame_ms\": %.1f, "
          "\"first_frame_clock_ns\": %lld, \"wall_ms\": %.1f, \"slowest_frame_ms\": %.1f, \"peak_rss_mib\": %.1f, "
          "\"decode_threads\": %d},\n",
          ran, startup_ms, first_frame_ms, first_frame_clock_ns, total_ms, slowest_frame_ms, usage.ru_maxrss / 1024.0,
          image_decode_threads());
  fprintf(out,
          "\"boss_fight\": {\"fight_frame\": %d, \"fight_kind\": %d, \"fight_hp\": %d, \"fallen_frame\": %d, "
          "\"fallen_kind\": %d, \"fallen_hp\": %d, \"fallen_boss_dead\": %d,\n",
          boss_watch.fight_frame, boss_watch.fight_kind, boss_watch.fight_hp, boss_watch.fallen_frame,
          boss_watch.fallen_kind, boss_watch.fallen_hp, boss_watch.fallen_boss_dead);
  // The patterns, one [pattern, start, end, hp, hp_before, end_hp] each, and
  // how many times each of patterns 1 to 4 began.
  fprintf(out, "  \"patterns\": [");
  for (int i = 0; i < boss_watch.pattern_count; i++) {
    const PatternRun& p = boss_watch.patterns[i];
    fprintf(out, "%s[%d, %d, %d, %d, %d, %d]", i ? ", " : "", p.pattern, p.start, p.end, p.hp, p.hp_before,
            p.end_hp);
  }
  fprintf(out, "], \"pattern_counts\": [%d, %d, %d, %d]},\n", boss_watch.pattern_counts[1],
          boss_watch.pattern_counts[2], boss_watch.pattern_counts[3], boss_watch.pattern_counts[4]);
  fprintf(out, "\"state\": ");
  write_state_summary(out);
  fprintf(out, "}\n");
  const bool made = !ferror(out);
  const int error = errno;
  fclose(out);
  if (made && !write_standard_output_whole(std::string(summary, summary_size))) outputs_failed++;
  if (!made) {
    fprintf(stderr, "korr_runner: the summary: %s\n", strerror(error));
    outputs_failed++;
  }
  free(summary);
  return standard_output_status(outputs_failed > 0 ? 1 : 0);
}
