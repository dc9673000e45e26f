// Fixture of the effect behaviour tests: a 1280 x 720 screen, sound handles
// that name their number in the trace, skill levels by hand, and a frame
// stepper that runs the timer pass, a plain mover and the behaviour pass the
// way the stage frame orders them.
#pragma once
#include <string>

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
  }

  static void set_skill(int k, int level) {
    save_data.slots[run.save_slot].skill_levels[k] = level;
  }

  // Runs the routine of the record in `slot` once (one behaviour call).
  static void step(int slot) {
    objects.current_slot = slot;
    run_effect_behaviour(obj(slot).kind);
  }

  // One frame: ended records are freed and the others age by one; every
  // effect moves by its velocity (x -= vx, y += vy), then gets its gravity
  // and runs its routine in slot order.
  static void frame() {
    for (int s = 0; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category == category_free) continue;
      if (o.hp <= 0) {
        free_object(s);
        continue;
      }
      o.timer += 1;
    }
    for (int s = 1; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category == category_effect) move_by_velocity(o);
    }
    for (int s = 0; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category != category_effect) continue;
      o.vy[0] += o.gravity_factor * 0.5f;
      step(s);
    }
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
