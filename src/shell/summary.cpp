#include "shell/summary.h"

#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"

void write_state_summary(FILE* out) {
  fprintf(out, "{\n");
  fprintf(out, "  \"scene\": %d,\n", loop.scene);
  fprintf(out, "  \"frame_counter\": %d,\n", loop.frame_counter);
  fprintf(out, "  \"stage_frame\": %d,\n", loop.stage_frame);
  fprintf(out, "  \"quit_requested\": %d,\n", loop.quit_requested);
  fprintf(out, "  \"area_index\": %d,\n", run.area_index);
  fprintf(out, "  \"action_hold\": [");
  for (int i = 0; i < action_count; i++) fprintf(out, "%s%d", i ? ", " : "", pad.action_hold[i]);
  fprintf(out, "]\n");
  fprintf(out, "}\n");
}
