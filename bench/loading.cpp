// Start-up loading: the time of load_all_data (tables, trigonometric tables,
// animation tables, every image) on an asset tree, split into the pictures
// (load_graphics: reading each file and its size) and the rest, both taken
// from the same call; then the time until every picture is decoded, as the
// worker threads do it behind the first frames.
//
//   bench_loading [tree]      (default: build/demo, else demo)
//
// A tree given that is missing, not a directory or lacks a start-up table
// stops the benchmark with status 2; given none, it ends with status 1 when
// neither default (taken from where it was started) holds the tables.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_common.h"
#include "platform/draw.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/scenes.h"

// load_all_data's own call of load_graphics, timed (the link wraps it).
double pictures_ms = 0;
extern "C" void __real__Z13load_graphicsv();
extern "C" void __wrap__Z13load_graphicsv() {
  auto t = std::chrono::steady_clock::now();
  __real__Z13load_graphicsv();
  pictures_ms = ms_since(t);
}

int main(int argc, char** argv) {
  bench_start("bench_loading", "bench_loading [tree]",
              "Times the game's loading of its data and pictures at start-up.\n"
              "  tree  the asset tree (default build/demo, else demo)\n");
  const std::vector<const char*> args = bench_arguments(argc, argv, 1);
  if (!args.empty()) bench_tree_argument(args[0], false);
  const char* tree = !args.empty() ? args[0] : bench_needed_tree({"build/demo", "demo"}, false);
  if (chdir(tree) != 0) {
    fprintf(stderr, "bench_loading: cannot enter %s: %s\n", tree, strerror(errno));
    return 1;
  }
  constexpr int runs = 5;
  std::vector<double> total, pictures, rest, decoded;
  long long pixels = 0;
  for (int r = 0; r < runs; r++) {
    headless_reset();
    reset_game_state();
    platform_init();
    auto t0 = std::chrono::steady_clock::now();
    load_all_data();
    double all = ms_since(t0);
    total.push_back(all);
    pictures.push_back(pictures_ms);
    rest.push_back(all - pictures_ms);
    // Every picture drawn once (off the frame): each waits for its decoding.
    pixels = 0;
    for (int h = 1; h < 100000; h++) {
      int w = 0, hgt = 0;
      if (image_size(h, &w, &hgt) != 0) continue;
      pixels += static_cast<long long>(w) * hgt;
      draw_image(4000, 4000, h, 1);
    }
    decoded.push_back(ms_since(t0));
    platform_end();
  }
  auto line = [](const char* what, const std::vector<double>& v) {
    printf("%-34s median %7.1f ms (min %.1f, max %.1f)\n", what, median(v),
           *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  };
  printf("tree: %s; %d runs; %d threads decode pictures\n", tree, runs, image_decode_threads());
  line("load_all_data:", total);
  line("  pictures (read and sized):", pictures);
  line("  tables and the rest:", rest);
  line("every picture decoded, from start:", decoded);
  printf("pictures: %.1f Mpixels (%.0f MiB as 32-bit pixels)\n", pixels / 1e6,
         pixels * 4.0 / (1024 * 1024));
  return standard_output_status(0);
}
