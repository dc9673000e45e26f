// The per-run reset as every exit from play must leave it: a run left with
// a value in each field the reset clears, and the check that each was
// cleared (the routine's own test and every caller's test read the same
// list, so a field added to the reset is added here once).
#pragma once
#include <gtest/gtest.h>

#include "shell/results.h"
#include "shell/run_state.h"
#include "test_support.h"

// A run part-way through an area: past a checkpoint, carrying the meter
// over, with a goal spawned, a pick pending, re-fight rooms cleared, the
// ending in its staff roll, the map nodes unplaced and the tier and cursor
// stale. Re-fight entry 26 is outside the reset's range and stays.
inline void leave_run_unreset() {
  run.checkpoint = 3;
  run.carry_over = 1;
  run.goal_spawned = 1;
  run.pick_time = 77;
  run.area_picked = 1;
  for (int a = 26; a <= 34; a++) run.refight_cleared[a] = 1;
  run.unlock_tier = 4;
  run.map_cursor = 3;
  for (MapNode& n : run.map_nodes) n = MapNode{};
  timers.title_idle_frames = 41;
  timers.menu_cursor = 2;
  results.ending_phase = ending_staff_roll;
}

// What the reset leaves, for a save slot whose clears give `tier` (and the
// cursor on node 14 when area 8 is cleared, else where it was). The font size
// is looked for in the platform trace, which must be on.
inline void expect_run_reset(int tier, int cursor) {
  EXPECT_EQ(run.checkpoint, 0);
  EXPECT_EQ(run.carry_over, 0);
  EXPECT_EQ(run.goal_spawned, 0);
  EXPECT_EQ(run.pick_time, 0);
  EXPECT_EQ(run.area_picked, 0);
  for (int a = 27; a <= 34; a++) EXPECT_EQ(run.refight_cleared[a], 0) << a;
  EXPECT_EQ(run.refight_cleared[26], 1);
  EXPECT_EQ(run.unlock_tier, tier);
  EXPECT_EQ(run.map_cursor, cursor);
  EXPECT_EQ(run.map_nodes[0].x, loop.screen_w * 0.5 - 572);
  EXPECT_EQ(run.map_nodes[14].y, loop.screen_h - 168.0);
  EXPECT_EQ(timers.title_idle_frames, 0);
  EXPECT_EQ(timers.menu_cursor, 0);
  EXPECT_EQ(results.ending_phase, ending_epilogue);
  EXPECT_GE(trace_find("set_font_size(20)"), 0);
}
