#include "shell/summary.h"

#include "shell/anim_tables.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"

void write_state_summary(FILE* out) {
  fprintf(out, "{\n");
  fprintf(out, "  \"scene\": %d,\n", loop.scene);
  fprintf(out, "  \"frame_counter\": %d,\n", loop.frame_counter);
  fprintf(out, "  \"stage_frame\": %d,\n", loop.stage_frame);
  fprintf(out, "  \"quit_requested\": %d,\n", loop.quit_requested);
  fprintf(out, "  \"area_index\": %d,\n", run.area_index);
  fprintf(out, "  \"anim_kinds_found\": %d,\n", anim_kinds_found());
  fprintf(out, "  \"block_types_found\": %d,\n", block_types_found());
  fprintf(out, "  \"block_count\": %d,\n", placements.block_count);
  fprintf(out, "  \"enemy_placements\": %d,\n", enemy_placements_found());
  fprintf(out, "  \"action_hold\": [");
  for (int i = 0; i < action_count; i++) fprintf(out, "%s%d", i ? ", " : "", pad.action_hold[i]);
  fprintf(out, "]\n");
  fprintf(out, "}\n");
}
