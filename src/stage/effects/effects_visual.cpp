// Purely visual effects: converging sparks, dust, emitters, fragments,
// blinking markers, debris and flashes.
#include "platform/sound.h"
#include "shell/loading.h"
#include "stage/effects/effects.h"

namespace {

GameObject& self() { return obj(objects.current_slot); }

}  // namespace

// Converging-spark emitter: 35 sparks on a 150-pixel circle, each flying to
// the emitter's centre.
void update_effect_03() {
  GameObject& o = self();
  if (o.timer < 35) {
    int d = deg_index(20 * o.timer);
    fx_spawn(static_cast<float>(o.cx[0] + 150 * cos_table[d]),
             static_cast<float>(o.cy[0] + 150 * sin_table[d]), 4, 0, 0, d, 0, 1.0, 0);
  }
  if (o.timer == 60) o.hp = 0;
}

// Converging spark: 150 pixels in 25 frames, fading in.
void update_effect_04() {
  GameObject& o = self();
  o.alpha += 10;
  if (o.vx[0] == 0.0f && o.vy[0] == 0.0f) {
    int d = deg_index(o.param);
    o.vx[0] = static_cast<float>(6 * cos_table[d]);
    o.vy[0] = static_cast<float>(-6 * sin_table[d]);
  }
  if (o.timer == 25) o.hp = 0;
}

// Dust puff.
void update_effect_06() {
  GameObject& o = self();
  o.scale += 0.1;
  if (o.timer == 10) o.hp = 0;
}

// Blinking emitter of boss 1: a trail spark every fifth frame.
void update_effect_18() {
  GameObject& o = self();
  o.alpha = o.timer % 2 == 0 ? 255 : 128;
  if (o.timer % 5 == 0)
    fx_spawn(o.cx[0], o.cy[0] + static_cast<float>(30 - 20 * spark_rows[deg_index(o.timer) % 4]),
             96, 0, 0, 0, 255, 1.0, 0);
}

// Spinning fragment of kind 31.
void update_effect_32() {
  GameObject& o = self();
  if (o.timer == 100) o.hp -= 999;
  o.alpha -= 2;
  if (o.variant == 0)
    o.angle += 1.0;
  else if (o.variant == 1)
    o.angle += 0.2;
  else if (o.variant == 2)
    o.angle -= 0.1;
}

// Blinking marker, a death effect.
void update_effect_58() {
  GameObject& o = self();
  o.alpha = o.timer % 2 == 0 ? 64 : 255;
  if (o.timer == 60) o.hp -= 999;
}

// Debris of a broken block: param picks one of four directions.
void update_effect_61() {
  GameObject& o = self();
  if (o.timer != 0) return;
  o.vx[0] = static_cast<float>((o.param % 2) * 8 - 4);
  o.vy[0] = static_cast<float>((o.param / 2) * 4 - 8);
}

// Fading flash.
void update_effect_63() {
  GameObject& o = self();
  if (o.timer > 15) o.alpha -= 50;
  if (o.timer > 21) o.hp = 0;
}

// Blinking burst.
void update_effect_76() {
  GameObject& o = self();
  if (o.timer == 0) fx_sound(11);
  o.alpha = o.timer % 2 != 0 ? 128 : 64;
  if (o.timer > 30) o.hp = 0;
}
