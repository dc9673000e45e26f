// The stage drawing: one frame of scene 3 over the area background, the
// animation ticks of objects and blocks, the block collision window and the
// talk window's first voice. The head-up display ends it.
#include "stage/stage_draw.h"

#include "platform/draw.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "shell/anim_tables.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "stage/contacts.h"
#include "stage/hud.h"
#include "stage/play_state.h"
#include "stage/stage.h"

StageDrawState stage_draw;

namespace {

constexpr double full_turn = 6.2831854820251465;  // 2 pi in single precision

bool valid_row(int category, int kind, int variant) {
  return category >= 1 && category < anim_categories && kind >= 0 && kind < anim_kinds &&
         variant >= 0 && variant < anim_variants;
}


// The next animation tick. A tick that never meets its frame's duration (a
// duration of -1, or one the tick has already passed) counts on for good:
// past the largest int it wraps round as a 32-bit counter does, rather than
// overflow.
int next_tick(int tick) { return static_cast<int>(static_cast<unsigned>(tick) + 1u); }

// Steps an animation: the frame moves on when its tick reaches the frame's
// duration, and wraps once it reaches or passes the row's count (a row whose
// variant changed under a running frame, or a count of 0, which shows frame
// 0 still).
template <typename Frame>
void step_animation(int& tick, int& frame, const Frame* row) {
  if (frame < 0 || frame >= 16) frame = 0;
  if (tick == row[frame].duration) {
    frame += 1;
    tick = 0;
  }
  if (frame >= row[0].frame_count) frame = 0;
}

int area_block_type() {
  int a = run.area_index;
  if (a <= 7) return 55;
  if (a <= 10) return 139;
  return 160;
}

int drawn_block_type(const Block& b) {
  if (run.boss_area_reached != 1) return area_block_type();
  int gate = run.boss_gate_slot;
  if (gate == 0) return b.type;
  if (gate > 0 && gate < object_count && !(b.left < obj(gate).left[0])) return b.type;
  return area_block_type();
}

bool can_trail(const GameObject& o) {
  return o.category == category_player || o.category == category_boss ||
         o.category == category_system;
}

// Moves the centre histories on once per stage frame (not while a menu holds
// the stage) and starts a fresh one for every newly entered record.
void update_trail_histories() {
  bool moved = loop.stage_frame != stage_draw.history_frame;
  // The stage frame counter starts again with every area set-up: whatever was
  // kept belongs to the area before, even a boss of the same kind in the same
  // slot spawned on the same frame number.
  if (loop.stage_frame < stage_draw.history_frame)
    for (int s = 0; s < object_count; s++) stage_draw.trail_spawn_frame[s] = -1;
  stage_draw.history_frame = loop.stage_frame;
  for (int s = 0; s < object_count; s++) {
    const GameObject& o = obj(s);
    if (o.category == category_free || !can_trail(o)) continue;
    float* hx = stage_draw.trail_x[s];
    float* hy = stage_draw.trail_y[s];
    if (stage_draw.trail_spawn_frame[s] != o.spawn_frame || stage_draw.trail_kind[s] != o.kind ||
        stage_draw.trail_category[s] != o.category) {
      stage_draw.trail_spawn_frame[s] = o.spawn_frame;
      stage_draw.trail_kind[s] = o.kind;
      stage_draw.trail_category[s] = o.category;
      for (int i = 0; i < trail_history; i++) {
        hx[i] = o.cx[0];
        hy[i] = o.cy[0];
      }
      continue;
    }
    if (moved) {
      for (int i = trail_history - 1; i > 0; i--) {
        hx[i] = hx[i - 1];
        hy[i] = hy[i - 1];
      }
    }
    hx[0] = o.cx[0];
    hy[0] = o.cy[0];
  }
}

void draw_extra_flash() {
  if (play.extra_delay <= 0) return;
  set_blend_mode(1, 128);
  int r = 1500 - 50 * play.extra_delay;
  int px = static_cast<int>(player_obj().cx[0]);
  int py = static_cast<int>(player_obj().cy[0]);
  draw_image_stretched(px - r, py - r, px + r, py + r, images.extra_aura_image, 1);
  set_blend_mode(0, 255);
}

void draw_curtain() {
  if (run.boss_area_reached != 1 || play.curtain_gone != 0) return;
  for (int s = 8; s < object_count; s++) {
    const GameObject& o = obj(s);
    if (o.category == category_effect && o.kind == 50) {
      draw_box(0, 0, static_cast<int>(o.left[0]), 720, loop.color_black, 1);
      return;
    }
  }
  play.curtain_gone = 1;
}

void draw_chain_triangles() {
  for (int s = 8; s < object_count; s++) {
    if (play.chain_triangle_x[s][0] == 0) continue;
    set_blend_mode(1, 128);
    const float* x = play.chain_triangle_x[s];
    const float* y = play.chain_triangle_y[s];
    draw_triangle(static_cast<int>(x[0]), static_cast<int>(y[0]), static_cast<int>(x[1]),
                  static_cast<int>(y[1]), static_cast<int>(x[2]), static_cast<int>(y[2]),
                  loop.color_blue, 1);
    set_blend_mode(0, 255);
  }
}

// Whether a block drawn as `type` at `left` passes the culling test.
bool block_visible(int type, float left) {
  const BlockAnimFrame& f0 = anim.block_anim_table[type][0];
  return static_cast<float>(f0.image_w) + left > -32.0f &&
         left < static_cast<float>(loop.screen_w + 32);
}

// The type a block of `type` is shown as: 73 shows as 74 while the player's
// centre lies within 96 pixels of the block on both sides.
int shown_block_type(int type, const Block& b) {
  if (type != 73) return type;
  const float cx = player_obj().cx[0];
  return b.left > cx - 96 && b.right < cx + 96 ? 74 : 73;
}

// Whether a block shown as `shown` draws a picture in this frame.
bool block_drawn(int shown, const Block& b) {
  return shown >= 0 && shown < block_types && block_visible(shown, b.left);
}

void draw_blocks() {
  // A culled block's two blend settings cancel out, so they are only made for
  // the blocks that draw; the mode left at the end is the same.
  bool any_active = false;
  bool set_after = false;
  for (int i = 0; i < placements.block_count && i < block_table_size; i++) {
    Block& b = placements.block_table[i];
    if (b.active == 0) continue;
    any_active = true;
    int type = drawn_block_type(b);
    stage_draw.drawing_block = i;
    const bool visible = block_drawn(shown_block_type(type, b), b);
    if (visible) {
      set_blend_mode(1, b.alpha);
      set_after = false;
    }
    draw_block(type, b.left, b.top);
    if (stage.paused == 0) {
      b.anim_tick = next_tick(b.anim_tick);
      b.carry_phase += 1;
    }
    if (visible) {
      set_blend_mode(1, 255);
      set_after = true;
    }
  }
  if (any_active && !set_after) set_blend_mode(1, 255);
}

void advance_object_ticks() {
  if (stage.paused != 0 || stage.weapon_menu_open != 0) return;
  for (int s = 0; s < object_count; s++) {
    GameObject& o = obj(s);
    if (o.category != category_free && o.frozen == 0 && o.captured == 0)
      o.anim_tick = next_tick(o.anim_tick);
  }
}

void draw_objects() {
  for (int s = 0; s < object_count; s++) {
    const GameObject& o = obj(s);
    if (o.category == category_free || o.category == category_system) continue;
    draw_object_images(s, false);
    set_blend_mode(1, 255);
  }
}

void draw_talk_window() {
  if (play.talk_mode != 1) return;
  int c = slot_character();
  int conversation = run.area_index - 13;
  int page = play.talk_page;
  // The talk tables hold 16 conversations of 32 pages; anything else has no
  // window to show.
  if (conversation < 0 || conversation > 12 || page < 0 || page >= talk_pages) return;
  if (play.talk_frames == 60) {
    play_sound(sounds.voice_handles[1], 1, 1);
    return;
  }
  if (play.talk_frames < 60) return;
  int speaker = texts.talk_speaker[c][conversation][page];
  // Both portraits show; the one not speaking is dimmed.
  if (speaker == 1) set_blend_mode(1, 128);
  draw_image(-20, -20, images.talk_portraits[1 + c], 1);
  if (speaker == 1) set_blend_mode(0, 0);
  if (speaker == 0) set_blend_mode(1, 128);
  draw_image(loop.screen_w - 240, -20, images.talk_portraits[run.area_index - 10], 1);
  if (speaker == 0) set_blend_mode(0, 0);
  draw_image(static_cast<int>((loop.screen_w - 770) * 0.5), -40, images.talk_portraits[0], 1);
  if (stage_draw.talk_font == 0) stage_draw.talk_font = create_font_handle("HGS明朝B", 32, 1, 3);
  for (int line = 0; line < talk_lines; line++) {
    const char* text = texts.talk_text[c][conversation][page][line];
    if (text[0] == '\0') continue;
    draw_text_with_font(290, 30 + 38 * line, text, loop.color_white, stage_draw.talk_font, 0);
  }
}

}  // namespace

int trail_images(const GameObject& o) {
  if (o.category == category_player && o.dashing == 1) return 10;
  if (o.category == category_boss && o.kind != 14 && o.variant != 1) return 5;
  if (o.category == category_system && o.kind == 0 && o.variant == 2) return 10;
  return 1;
}

void draw_object_images(int slot, bool system_effect) {
  GameObject& o = obj(slot);
  stage_draw.drawing_slot = slot;
  int n = trail_images(o);
  const float* hx = stage_draw.trail_x[slot];
  const float* hy = stage_draw.trail_y[slot];
  for (int h = n; h >= 1; h--) {
    // An older image shows only where the object moved in that frame.
    if (h >= 2 && hx[h] == hx[h - 1] && hy[h] == hy[h - 1]) continue;
    if (!system_effect && o.frozen >= 1 && play.world_frozen == 0) {
      set_blend_mode(10, 128);
    } else {
      int r = o.invincible_timer % 2;
      set_blend_mode(1, o.alpha - 128 * r * o.invincible - 40 * h + 40);
    }
    float x = h == 1 ? o.cx[0] : hx[h - 1];
    float y = h == 1 ? o.cy[0] : hy[h - 1];
    bool pulse = !system_effect && o.category == category_player && o.traces == 0 && o.frozen == 0;
    if (pulse) {
      int g = (loop.frame_counter % 64) * 4;
      set_draw_brightness(255, g, g);
    }
    draw_object_sprite(o.category, o.variant, o.kind, x, y);
    if (pulse) set_draw_brightness(255, 255, 255);
    if (system_effect) set_blend_mode(1, o.alpha);
  }
}

void draw_block(int type, float x, float y) {
  int i = stage_draw.drawing_block;
  if (i < 0 || i >= block_table_size) return;
  Block& b = placements.block_table[i];
  const int shown = shown_block_type(type, b);
  if (type == 73 && shown == 73) {
    // Out of the player's reach the type-74 animation starts over.
    b.anim_tick = 0;
    b.anim_frame = 0;
  }
  type = shown;
  if (type < 0 || type >= block_types) return;
  const BlockAnimFrame* row = anim.block_anim_table[type];
  step_animation(b.anim_tick, b.anim_frame, row);
  if (!block_drawn(type, b)) return;
  if (play.block_window_set == 0) {
    play.block_window_first = i - 100;
    play.block_window_last = i + 600;
    play.block_window_set = 1;
  }
  const BlockAnimFrame& f = row[b.anim_frame];
  draw_image(static_cast<int>(x) - f.offset_x, static_cast<int>(y) - f.offset_y,
             images.block_images[type][b.anim_frame], 1);
}

void draw_object_sprite(int category, int variant, int kind, float x, float y) {
  int s = stage_draw.drawing_slot;
  if (s < 0 || s >= object_count || !valid_row(category, kind, variant)) return;
  GameObject& o = obj(s);
  const AnimFrame* row = anim.animation_table[category][kind][variant];
  step_animation(o.anim_tick, o.anim_frame, row);
  if (o.hp == 0) return;
  const AnimFrame& f = row[o.anim_frame];
  int ix = static_cast<int>(x);
  int iy = static_cast<int>(y);
  if (o.dir == 1) {
    draw_image_rotated(ix - f.offset_x, iy + f.offset_y, o.scale, o.angle, f.image, 1, 1);
  } else {
    // An unturned sprite facing left turns by a whole turn (2 pi in single
    // precision): the same picture, so it is drawn unturned, which the
    // platform does as a plain copy.
    double turn = o.angle == 0.0 ? 0.0 : full_turn - o.angle;
    draw_image_rotated(ix + f.offset_x, iy + f.offset_y, o.scale, turn, f.image, 1, 0);
  }
}

void draw_chains() {
  int links[36] = {};
  int found = 0;
  for (int s = 8; s < object_count && found < 36; s++) {
    if (s == 477 && found == 0) return;
    const GameObject& o = obj(s);
    if (o.category == category_effect && o.kind == 106) links[found++] = s;
  }
  if (found == 0) return;
  // A missing link leaves a gap: no line reaches out to slot 0.
  const int colours[3] = {loop.color_blue, make_colour(40, 40, 255), make_colour(40, 40, 255)};
  const int shift[3] = {0, -1, 1};
  for (int pass = 0; pass < 3; pass++) {
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 11; j++) {
        int a = links[12 * i + j];
        int b = links[12 * i + j + 1];
        if (a == 0 || b == 0) continue;
        draw_line(static_cast<int>(obj(a).cx[0]), static_cast<int>(obj(a).cy[0]) + shift[pass],
                  static_cast<int>(obj(b).cx[0]), static_cast<int>(obj(b).cy[0]) + shift[pass],
                  colours[pass], 1);
      }
    }
  }
}

void draw_beams() {
  int starts[16] = {};
  int ends[16] = {};
  for (int s = 8; s < object_count; s++) {
    const GameObject& o = obj(s);
    if (o.category != category_effect || o.kind != 110) continue;
    if (o.aux < 0 || o.aux >= 16) continue;  // names no beam
    if (o.param == 0) starts[o.aux] = s;
    if (o.param == 3) ends[o.aux] = s;
  }
  for (int i = 0; i < 16; i++) {
    if (starts[i] == 0 || ends[i] == 0) continue;  // a beam without its end is not drawn
    const GameObject& a = obj(starts[i]);
    const GameObject& b = obj(ends[i]);
    draw_box(static_cast<int>(a.left[0]), static_cast<int>(a.top[0]), static_cast<int>(b.right[0]),
             static_cast<int>(b.bottom[0]), loop.color_red, 1);
  }
}

void draw_blocking_wave() {
  int t = contacts.blocking_wave_timer;
  const GameObject& p = player_obj();
  draw_image(static_cast<int>(p.cx[0]) - 192, static_cast<int>(p.top[0]) - 16,
             images.blocking_image, 1);
  set_blend_mode(1, (12 - t) * 10);
  draw_circle(static_cast<int>(p.cx[0]), static_cast<int>(p.cy[0]), (20 - t) * 5, loop.color_white,
              1);
  contacts.blocking_wave_timer -= 1;
}

void draw_stage() {
  update_trail_histories();
  draw_extra_flash();
  draw_curtain();
  draw_chain_triangles();
  draw_blocks();
  advance_object_ticks();
  draw_objects();
  if (run.area_index == 21) draw_chains();
  if (run.area_index == 9) draw_beams();
  if (contacts.blocking_wave_timer != 0) draw_blocking_wave();
  draw_talk_window();
  draw_hud();
}

void reset_stage_draw_state() {
  stage_draw.talk_font = 0;
  stage_draw.history_frame = -1;
  for (int s = 0; s < object_count; s++) {
    stage_draw.trail_spawn_frame[s] = -1;
    stage_draw.trail_kind[s] = -1;
    stage_draw.trail_category[s] = -1;
  }
}
