// The blocks that stage play gives meaning to, added to each layout.
#include "tree.h"

namespace {

// Floor top of the scrolling areas (64-pixel tiles at y 640).
constexpr int kFloor = 640;

// A low platform of `n` 32-pixel blocks, one jump above the floor.
void platform(std::vector<BlockRow>& v, int x, int n, int type, int carry = 0) {
  for (int j = 0; j < n; j++) add_block(v, x + 32 * j, kFloor - 64, type, carry);
}

// Top of the goal door's box (64 x 96) above which a jump from the floor
// cannot reach it: the player stands 56 pixels tall and jumps about 120.
constexpr int kDoorBox = 96;
constexpr int kReachFromFloor = 480;

// A stair of 64-pixel ground tiles up to a landing under the goal door, for
// a door that hangs out of reach: steps one jump high from the floor, each a
// column down to the floor, and a landing three tiles wide whose top is the
// door's bottom, so that the player standing on it touches the door.
void goal_stair(std::vector<BlockRow>& v, int goal_x, int goal_y) {
  const int landing = goal_y + kDoorBox;
  if (landing > kReachFromFloor) return;
  const int steps = (kFloor - landing + 63) / 64;
  auto column = [&](int x, int top) {
    for (int y = top; y < kFloor; y += 64) add_block(v, x, y, 2);
  };
  for (int k = 1; k < steps; k++) column(goal_x - 64 - 64 * (steps - k), kFloor - 64 * k);
  for (int x = goal_x - 64; x <= goal_x + 64; x += 64) column(x, landing);
}

}  // namespace

// In the scrolling areas, between the features that the base layout puts
// every 1200 pixels, one special block group every 1200 pixels in turn:
// ice, conveyors running right and left, the blocks that change near the
// player, a wall that shots pass through, a locked door (low enough to jump
// over, so a run without a key never gets stuck), crumbling and breakable
// blocks. Near the end, a stair up to a goal door that hangs high.
void add_stage_blocks(std::vector<BlockRow>& v, int area) {
  if (area > 12) return;
  const int start = kAreas[area].scroll_start;
  const int last = kAreas[area].goal_x - 400;
  int i = 0;
  for (int x = start + 2000; x < last; x += 1200, i++) {
    switch (i % 7) {
      case 0:  // ice
        platform(v, x, 8, 95);
        break;
      case 1:  // conveyor carrying right
        platform(v, x, 6, 12, 2);
        break;
      case 2:  // conveyor carrying left
        platform(v, x, 6, 12, -2);
        break;
      case 3:  // blocks that change while the player is near
        platform(v, x, 4, 73);
        break;
      case 4:  // a wall of blocks that the shots pass through
        add_block(v, x, kFloor - 32, 129);
        add_block(v, x, kFloor - 64, 129);
        break;
      case 5:  // locked door
        add_block(v, x, kFloor - 64, 88);
        break;
      default:  // a crumbling bridge over a breakable step
        platform(v, x, 4, 21);
        add_block(v, x + 160, kFloor - 32, 32);
        break;
    }
  }
  goal_stair(v, kAreas[area].goal_x, kAreas[area].goal_y);
}
