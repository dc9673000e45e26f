// Fixture of the effect behaviour tests: a 1280 x 720 screen in the hub (no
// start marker, no boss intro), sound handles that name their number in the
// trace, skill levels by hand, one routine call at a time or the whole stage
// frame.
#pragma once
#include <string>
#include <vector>

#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "stage/effects/effects.h"
#include "stage_support.h"

class EffectTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    loop.screen_h = 720;
    for (int n = 0; n < 64; ++n) sounds.se_handles[n] = 1000 + n;
    run.area_index = 26;
  }

  static void set_skill(int k, int level) {
    save_data.slots[run.save_slot].skill_levels[k] = level;
  }

  // Runs the routine of the record in `slot` once (one behaviour call).
  static void step(int slot) {
    objects.current_slot = slot;
    run_effect_behaviour(obj(slot).kind);
  }

  // One stage frame, the real one: ended records are freed and the others
  // age, everything moves, then each record gets its gravity and runs its
  // routine in slot order.
  static void frame() { update_stage_frame(); }

  // What a player could see of the whole table: every record's kind, phase,
  // place, speed and looks, in slot order.
  static std::vector<double> table_signature() {
    std::vector<double> v;
    for (int s = 0; s < object_count; ++s) {
      const GameObject& o = obj(s);
      if (o.category == category_free) continue;
      for (double x : {double(s), double(o.category), double(o.kind), double(o.variant),
                       double(o.param), double(o.hp), double(o.timer), double(o.alpha),
                       double(o.left[0]), double(o.top[0]), double(o.vx[0]), double(o.vy[0]),
                       o.angle, o.scale})
        v.push_back(x);
    }
    return v;
  }

  // Live effects of `kind` (hp above 0).
  static int count_kind(int kind) {
    int n = 0;
    for (int s = 0; s < object_count; ++s)
      if (obj(s).category == category_effect && obj(s).kind == kind && obj(s).hp > 0) ++n;
    return n;
  }

  // How often sound effect n was played since the trace was enabled.
  static int sound_count(int n) {
    std::string call = "play_sound(" + std::to_string(1000 + n) + ", 1, 1)";
    int count = 0;
    for (int i = trace_find(call); i >= 0; i = trace_find(call, i + 1)) ++count;
    return count;
  }
};
