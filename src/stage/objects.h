// The object table: every live thing of the play field is one record here,
// entered through spawn_object or place_object and freed by the stage frame
// once its hit points fall to zero or below.
#pragma once

constexpr int object_count = 512;
constexpr int no_slot = 512;  // last_spawned_slot after a spawn that took no record

enum ObjectCategory {
  category_free = 0,
  category_player = 1,
  category_enemy = 2,
  category_boss = 3,
  category_effect = 4,
  category_item = 5,
  category_system = 6,
};

struct GameObject {
  float left[16];
  float top[16];
  float right[16];
  float bottom[16];
  float cx[128];
  float cy[128];
  int category;
  int kind;
  int variant;
  int anim_tick;
  int anim_frame;
  int dir;  // 0 left, 1 right
  int bounce;
  int state;
  int prev_state;
  int timer;
  int alpha;
  double angle;  // radians
  double scale;
  float vx[16];
  float vy[16];
  int speed_x;
  int speed_y;
  int shot_spread;
  int shot_power;
  int hp;
  int spawn_frame;
  int jump_count;
  int placement_index;
  int spawn_origin;
  int aux;
  int traces;
  int invincible_timer;
  int invincible;
  int hovering;
  int hover_time;
  int dashing;
  int dash_time;
  float gravity_factor;
  int carry_x;
  int max_jumps;
  int shot_level;
  int shielded;
  int frozen;
  int on_ice;
  int captured;
  int param;
  int kind57_count;
  float wind;
};

struct ObjectTable {
  GameObject object_table[object_count];
  // The slot whose behaviour routine runs; only the behaviour pass (and the
  // area set-up) counts with it.
  int current_slot = 0;
  int last_spawned_slot = 0;
  int boss6_slot = 0;
};
extern ObjectTable objects;

// Shorthands for the table and the player record.
inline GameObject& obj(int slot) { return objects.object_table[slot]; }
inline GameObject& player_obj() { return objects.object_table[0]; }

// Whole degrees into 0..359 by a true modulo (negative values included).
int deg_index(int degrees);
// Radians into a whole-degree index 0..359, truncating toward zero first.
int deg_from_radians(double radians);
// Degrees to radians as the spawn stores an angle.
constexpr double deg_to_rad = 0.017453293005625408;
// Pi as a single-precision value widened to double.
constexpr double pi_single = 3.1415927410125732;

// Direction from `o` to the object in slot 0, in radians.
double angle_to_player(const GameObject& o);
// Aims `o` at the player's slot with speed s (vx = -cos a x s, vy = sin a x
// s) and returns the direction a in radians.
double aim_at_player(GameObject& o, double s);

void spawn_object(int category, int start_slot, float x, float y, int kind, int variant, int dir,
                  int aux, int param, int alpha, double scale, int angle, int traces,
                  int placement_index);
// An effect from slot 8 facing dir 0, at scale 1 and angle 0 (the enemy
// routines have a spawn_effect of their own that also takes a dir).
void spawn_simple_effect(float x, float y, int kind, int variant, int param, int alpha = 255);
// `count` trace pickups (effect 11, variant 0 homing, 1 drifting up), one per
// count while the object table has room: a placement may drop any number.
void spawn_pickups(int count, float x, float y, int variant);
void place_object(int category, int variant, float x, float y, int kind, int dir, int slot,
                  int param, int alpha, double scale);

// Frees one record whose hit points ran out (the player's slot keeps its
// position history).
void free_object(int slot);
// The area set-up's reset of all 512 records.
void reset_object_records();
// Everything back to its first state (tests, a new game).
void reset_objects();
