// The treasure chest: its phases, its flight to the power meter, and the
// unlock, save and sound when it arrives.
#include "stage/treasure_chest.h"

#include <cmath>

#include "platform/sound.h"
#include "shell/area_map.h"
#include "shell/loading.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "stage/objects.h"
#include "stage/player.h"

namespace {

constexpr int se_unlock = 16;

}  // namespace

void update_treasure_chest() {
  GameObject& o = obj(objects.current_slot);
  int t = o.param + run.area_index * 2;
  int segment = treasure_segment(t);
  if (o.variant == 0) {
    if (o.timer > 90) {
      o.variant = 1;
      o.timer = 0;
    }
  } else if (o.variant == 1) {
    if (o.timer > 48) {
      o.variant = 2;
      o.timer = 0;
    }
  } else if (o.variant == 2 && o.timer <= 1) {
    // A treasure without a segment still flies to the meter (its first
    // column) so that it arrives; it unlocks nothing there.
    double tx = fixed.meter_x + 35 + 70 * (segment >= 0 ? segment : 0);
    double ty = fixed.meter_y;
    double a = std::atan2(ty - o.cy[0], tx - o.cx[0]);
    o.vx[0] = static_cast<float>(o.vx[0] - std::cos(a) * 10);
    o.vy[0] = static_cast<float>(o.vy[0] + std::sin(a) * 10);
  }
  if (!(o.cy[0] > static_cast<float>(fixed.meter_y))) return;
  o.hp = 0;
  spawn_object(6, 8, o.left[0] - 14, static_cast<float>(fixed.meter_y - 40), 1, 0, 0, 0, 0, 255, 1.0,
               0, 1, 999);
  if (segment >= 0) apply_treasure(t);
  save_game();
  update_meter_selection();
  play_sound(sounds.se_handles[se_unlock], 1, 1);
}
