// One update of the play field.
#include "stage/stage_frame.h"

#include "shell/loading.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"

StageFrameTrace frame_trace;

namespace {
int character() { return save_data.slots[run.save_slot].character == 1 ? 1 : 0; }
constexpr int effect_companion_sword = 68;
constexpr int effect_companion_shade = 78;
}  // namespace

void spawn_extra_companions() {
  const GameObject& p = player_obj();
  if (character() == 0) {
    float x = p.cx[0] + 64.0f - 160.0f * static_cast<float>(p.dir);
    spawn_object(category_effect, 8, x, p.top[0] - 10.0f, effect_companion_sword, 0, p.dir, 0, 0,
                 255, 1.0, 0, 1, 999);
    spawn_object(category_effect, 8, x, p.top[0] + 60.0f, effect_companion_sword, 0, p.dir, 0, 1,
                 255, 1.0, 0, 1, 999);
  } else {
    spawn_object(category_effect, 8, p.cx[0], p.cy[0], effect_companion_shade, 0, 0, 0, 0, 96, 1.0,
                 0, 1, 999);
  }
}

void update_block_timers() {}
void update_boss_intro() {}
void update_boss_beaten() {}
void update_stage_frame() {}
