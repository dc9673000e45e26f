// Start-up loading: the time of load_all_data (tables, trigonometric tables,
// animation tables, every image) on an asset tree, split into the table
// reading and the picture decoding, with the pictures' size.
//
//   bench_loading [tree]      (default: build/demo)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/draw.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/scenes.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  const char* tree = argc > 1 ? argv[1] : (access("build/demo", F_OK) == 0 ? "build/demo" : "demo");
  if (chdir(tree) != 0) {
    fprintf(stderr, "bench_loading: no asset tree at %s (build the project first)\n", tree);
    return 1;
  }
  constexpr int runs = 5;
  std::vector<double> total, pictures;
  long long pixels = 0;
  for (int r = 0; r < runs; r++) {
    headless_reset();
    reset_game_state();
    platform_init();
    auto t0 = std::chrono::steady_clock::now();
    load_all_data();
    total.push_back(ms_since(t0));
    // The pictures alone, as the window-mode reload does them.
    delete_all_images();
    auto t1 = std::chrono::steady_clock::now();
    load_graphics();
    pictures.push_back(ms_since(t1));
    if (r == 0) {
      // Sum of the pictures' pixels, from the handles handed out.
      for (int h = 1; h < 100000; h++) {
        int w = 0, hgt = 0;
        if (image_size(h, &w, &hgt) == 0) pixels += static_cast<long long>(w) * hgt;
      }
    }
    platform_end();
  }
  std::sort(total.begin(), total.end());
  std::sort(pictures.begin(), pictures.end());
  printf("tree: %s\n", tree);
  printf("load_all_data:        median %.1f ms (min %.1f, max %.1f) over %d runs\n",
         total[runs / 2], total.front(), total.back(), runs);
  printf("  of which pictures:  median %.1f ms (load_graphics alone)\n", pictures[runs / 2]);
  printf("  tables and the rest: about %.1f ms\n", total[runs / 2] - pictures[runs / 2]);
  printf("pictures decoded:     %.1f Mpixels (%.0f MiB as 32-bit pixels)\n", pixels / 1e6,
         pixels * 4.0 / (1024 * 1024));
  return 0;
}
