// The blocks that stage play gives meaning to, added to each layout.
#include "tree.h"

namespace {

// Floor top of the scrolling areas (64-pixel tiles at y 640).
constexpr int kFloor = 640;

// A low platform of `n` 32-pixel blocks, one jump above the floor.
void platform(std::vector<BlockRow>& v, int x, int n, int type, int carry = 0) {
  for (int j = 0; j < n; j++) add_block(v, x + 32 * j, kFloor - 64, type, carry);
}

}  // namespace

// In the scrolling areas, between the features that the base layout puts
// every 1200 pixels, one special block group every 1200 pixels in turn:
// ice, conveyors running right and left, the blocks that change near the
// player, a wall that shots pass through, a locked door (low enough to jump
// over, so a run without a key never gets stuck), crumbling and breakable
// blocks.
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
}
