// The enemy placements of the scrolling areas.
#include <string>

#include "tree.h"

std::string enemy_placement_csv(int a) {
  static constexpr int kDemoEnemies[] = {0, 1, 2, 3, 5, 6, 7, 23};
  std::string csv = fmt("demo enemy placements of area %d\n", a);
  csv += "world x and y in pixels\nx,y,kind,dir,traces,group,respawn,param\n";
  int i = 0;
  for (int x = kAreas[a].scroll_start + 1700; x < kAreas[a].goal_x - 300; x += 700, i++) {
    int kind = kDemoEnemies[(i + a) % 8];
    int y = kind == 7 ? 360 : 560;
    csv += csv_row({std::to_string(x), std::to_string(y), std::to_string(kind), "0",
                    std::to_string(2 + i % 3), "0", "0", "0"});
  }
  return csv;
}
