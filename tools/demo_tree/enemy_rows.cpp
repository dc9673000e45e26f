// The enemy placements of the scrolling areas: every enemy kind that stands
// in an area by itself is placed at least once, the rest come from the
// spawners, owners and bosses that create them. Some rows show the
// placement rules on purpose: a kind-58 charger (placed only once on
// screen), a group that spawns together and drops a bonus, a row that comes
// back after it was beaten, the switches of the two areas that count the
// switch timer, key droppers, the walker that never stays down, and room
// for the ring, the core, the crowns, the organ, the fire bar and the grid.
#include <string>
#include <vector>

#include "tree.h"

bool demo_enemy_walks(int kind);

namespace {

struct Placed {
  int kind;
  int param = 0;
  int group = 0;
  int respawn = 0;
  int y = -1;  // top; -1 chooses by the kind
};

// The kinds of each area, left to right.
const std::vector<std::vector<Placed>>& area_rows() {
  static const std::vector<std::vector<Placed>> rows = {
      // 0
      {{3}, {7}, {23}, {58}, {4}, {70}, {64}, {30}, {6}, {8}},
      // 1
      {{11}, {13}, {16}, {17}, {19}, {21}, {22}, {24}, {25}},
      // 2
      {{27}, {29}, {31}, {32}, {33}, {34}, {35}, {36}, {37}, {38}},
      // 3
      {{39}, {40}, {41}, {42}, {43}, {44}, {45}, {47}, {49}, {105}},
      // 4: switches (the area counts the switch timer)
      {{67}, {66}, {65}, {50}, {51}, {53}, {54}, {55}, {56}, {111}},
      // 5
      {{58}, {59}, {61}, {62}, {63}, {68}, {71}, {72}, {73}, {112}},
      // 6
      {{74}, {75}, {76}, {77}, {78}, {82}, {83}, {84}, {85}, {118}},
      // 7
      {{86}, {87}, {90}, {91}, {92}, {94}, {95}, {97}, {98}, {119}},
      // 8
      {{99, 9}, {101, 1}, {102}, {126}, {127}, {129}, {130}, {10}, {12}, {125}},
      // 9: switches again, and the walker that never stays down
      {{67}, {66}, {65}, {15}, {77}, {64}, {99, 2}, {3}, {5}, {14}},
      // 10: a group of three (they come together and leave a bonus) and a
      // row that comes back once beaten
      {{4, 0, 1}, {23, 0, 1}, {31, 0, 1}, {23, 0, 0, 1}, {7}, {58}, {64}, {5}, {52}, {26}},
      // 11
      {{3}, {6}, {7}, {23}, {64}, {105}, {30}, {84}, {87}, {118}},
      // 12: the short area
      {{3}, {7}, {58}},
  };
  return rows;
}

// Top of a placed enemy: walkers stand on the floor (top 640), composites
// get the height their parts need, fliers and fixed pieces hang mid-screen.
int row_y(const Placed& p) {
  if (p.y >= 0) return p.y;
  switch (p.kind) {
    case 25: return 160;   // the dropper waits high up
    case 82: return 120;   // the lunger hangs above y 200
    case 86: return 120;   // the swooper comes down at the player
    case 70:
    case 71: return 608;   // springs lie on the floor
    case 105: return 280;  // ring: radius 200
    case 111: return 380;  // core: body and arms reach up 135 and down 188
    case 112: return 330;
    case 118: return 380;
    case 119: return 300;
    case 125: return 300;
    default: break;
  }
  return demo_enemy_walks(p.kind) ? 592 : 360;
}

}  // namespace

std::string enemy_placement_csv(int a) {
  std::string csv = fmt("demo enemy placements of area %d\n", a);
  csv += "world x and y in pixels\nx,y,kind,dir,traces,group,respawn,param\n";
  const std::vector<Placed>& list = area_rows()[a];
  const int first = kAreas[a].scroll_start + 1700;
  const int span = kAreas[a].goal_x - 300 - first;
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; i++) {
    const Placed& p = list[i];
    int x = first + span * i / n;
    if (p.group) x = first + span * 45 / 100 + 160 * i;  // the group stands close together
    csv += csv_row({std::to_string(x), std::to_string(row_y(p)), std::to_string(p.kind), "0",
                    std::to_string(2 + i % 3), std::to_string(p.group), std::to_string(p.respawn),
                    std::to_string(p.param)});
  }
  return csv;
}
