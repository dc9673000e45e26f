// Enemies that create enemies, the chains whose triangle hurts, the enemies
// that time themselves by counters shared by their whole kind, and the
// satellites of boss kind 6.
#include <climits>
#include <initializer_list>
#include <cmath>

#include "shell/sound_catalogue.h"
#include "platform/timing.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "stage/contacts.h"
#include "stage/enemies/enemies.h"
#include "stage/play_state.h"

using namespace enemy;

namespace {

GameObject& P() { return player_obj(); }

// The shared counters grow without end while their enemies live; they stop
// short of overflowing.
void count_up(int& c) {
  if (c < INT_MAX) ++c;
}

bool is_link_of(int slot, int anchor) {
  const GameObject& o = obj(slot);
  // A link is an enemy of kind 28 whose aux holds its anchor's slot.
  return o.category == category_enemy && o.kind == 28 && o.aux == anchor;
}

// The first two links of an anchor, in slot order from 8 (no_slot when missing).
void find_links(int anchor, int& first, int& second) {
  // Only the first two matches matter, so the scan stops at the second; a third link, if any, is
  // never returned.
  first = second = no_slot;
  for (int s = 8; s < object_count; ++s) {
    if (!is_link_of(s, anchor)) continue;
    if (first == no_slot) {
      first = s;
    } else {
      second = s;
      return;
    }
  }
}

void clear_chain_state(int anchor) {
  for (int c = 0; c < 3; ++c) {
    // Zeroing the launch flag and the first corner is what makes sweep_dead_chains skip this slot
    // afterwards.
    play.chain_triangle_x[anchor][c] = 0;
    play.chain_triangle_y[anchor][c] = 0;
  }
  play.chain_timer[anchor] = 0;
  play.chain_launched[anchor] = 0;
  enemies.chain_links[anchor] = 0;
}

// A link's death ends its anchor, the other link and the triangle.
void link_died(int link) {
  GameObject& l = obj(link);
  // The owner comes from aux. Everything except clearing aux waits on enemy_owner_valid accepting
  // it for kind 27.
  int owner = l.aux;
  if (enemy_owner_valid(owner, 27)) {
    if (obj(owner).hp > 0) damage_object(owner, 999, 1);
    // Only the first other live link is killed; with two links per anchor, that finishes the
    // chain.
    for (int s = 8; s < object_count; ++s) {
      if (s == link || !is_link_of(s, owner) || obj(s).hp <= 0) continue;
      damage_object(s, 999, 1);
      obj(s).aux = 0;
      break;
    }
    clear_chain_state(owner);
  }
  // With aux cleared, the scans from slot 8 no longer count this enemy as a link of its old
  // anchor.
  l.aux = 0;
}

void set_corner(int anchor, int corner, const GameObject& o) {
  // Corners take the centre passed through trunc_int and back to float.
  play.chain_triangle_x[anchor][corner] = static_cast<float>(trunc_int(o.cx[0]));
  play.chain_triangle_y[anchor][corner] = static_cast<float>(trunc_int(o.cy[0]));
}

}  // namespace

void end_chain(int anchor) {
  int killed = 0;
  // The loop stops after two live links; dead ones are passed over and not damaged again.
  for (int s = 8; s < object_count && killed < 2; ++s) {
    if (!is_link_of(s, anchor) || obj(s).hp <= 0) continue;
    damage_object(s, 999, 1);
    obj(s).aux = 0;
    ++killed;
  }
  clear_chain_state(anchor);
}

void sweep_dead_chains() {
  // Every slot from 8 with a chain started is visited, catching the deaths the anchors' and links'
  // own routines do not handle.
  for (int a = 8; a < object_count; ++a) {
    if (play.chain_launched[a] == 0 && play.chain_triangle_x[a][0] == 0) continue;
    const GameObject& o = obj(a);
    bool anchor_here = o.category == category_enemy && o.kind == 27;
    if (!anchor_here) {
      // The anchor died frozen and has been freed since.
      end_chain(a);
      continue;
    }
    if (o.hp <= 0) {
      // Killed this frame; its own routine ends the chain unless it is frozen.
      if (o.frozen != 0) end_chain(a);
      continue;
    }
    // links counts the anchor's links still present. A value of -1 marks that a frozen dead link
    // already ended the chain through link_died.
    int links = 0;
    for (int s = 8; s < object_count; ++s) {
      if (!is_link_of(s, a)) continue;
      if (obj(s).hp <= 0 && obj(s).frozen != 0) {
        link_died(s);  // a frozen link runs no routine of its own
        links = -1;
        break;
      }
      ++links;
    }
    // Example: two links launched but only one found means one vanished without running its
    // routine. The anchor is then killed too and the chain state cleared.
    if (links >= 0 && links < enemies.chain_links[a]) {
      // A link died frozen and is gone: the whole chain ends.
      if (obj(a).hp > 0) damage_object(a, 999, 1);
      end_chain(a);
    }
  }
}

void update_enemy_17() {
  GameObject& o = self_obj();
  // At frame 119 of each 120-frame cycle, a kind-18 enemy appears at the spawner's corner.
  if (o.timer % 120 == 119) spawn_enemy(o.left[0], o.top[0], 18);
}

void update_enemy_19() {
  GameObject& o = self_obj();
  // Same 120-frame cycle, but at frame 114, with the spawner's facing passed on.
  if (o.timer % 120 == 114) spawn_enemy(o.left[0] - 16, o.top[0] + 12, 20, 0, o.dir);
}

void update_enemy_37() {
  GameObject& o = self_obj();
  if (fixed.gravity == 0.0f) return;  // no gravity, no jump to time the drops by
  // j lies 16 / gravity frames after the jump at frame 60: with gravity 0.5, -16 / 0.5 = -32 and j
  // = 92.
  int j = 60 - trunc_int(-16.0 / fixed.gravity);
  if (o.timer == 60) {
    o.variant = 1;
    o.vx[0] = 0;
    o.vy[0] = -8;
    anim_reset(o);
  }
  if (o.timer == j) {
    anim_reset(o);
    o.variant = 2;
  }
  // Drops fall in the 29 frames after j, on multiples of 6; with j = 92 that is 96, 102, 108, 114
  // and 120.
  if (o.timer > j && o.timer < j + 30 && o.timer % 6 == 0) {
    // The drop is skipped once 30 kind-5 enemies exist anywhere from slot 8 on.
    int hoppers = 0;
    for (int s = 8; s < object_count; ++s)
      if (obj(s).category == category_enemy && obj(s).kind == 5) ++hoppers;
    if (hoppers < 30) spawn_enemy(o.left[0] + random_int(10) - 32, o.cy[0], 5);
  }
  if (o.timer == j + 30) {
    o.timer = 0;
    o.variant = 0;
    // At j + 30 the cycle restarts and the walk resumes at the table's speed_x, positive for dir 0
    // and negative for dir 1.
    o.vx[0] = static_cast<float>((1 - 2 * o.dir) * enemy_row(o.kind, 0).speed_x);
    anim_reset(o);
  }
}

void update_enemy_47() {
  GameObject& o = self_obj();
  if (o.timer % 12 == 0) spawn_enemy(o.cx[0] - 7, o.top[0], 48);
}

void update_enemy_51() {
  GameObject& o = self_obj();
  int t = o.timer % 120;
  // Four spawns, 5 frames apart, at the end of each 120-frame cycle.
  if (t == 100 || t == 105 || t == 110 || t == 115) spawn_enemy(o.cx[0] - 12, o.top[0], 52);
}

void update_enemy_59() {
  GameObject& o = self_obj();
  face_player(o);
  // Fires only after frame 60, at frame 39 of each 40-frame cycle, when random_int(2) gives 0 and
  // the enemy is idle. The spawn then holds it in variant 1 for 60 frames.
  if (o.timer % 40 == 39 && o.timer > 60 && random_int(2) == 0 && o.variant == 0) {
    anim_reset(o);
    o.variant = 1;
    o.timer = 0;
    spawn_enemy(o.cx[0] - 10, o.top[0] - 28, 60, 0, o.dir);
  }
  if (o.variant == 1 && o.timer == 60) {
    anim_reset(o);
    o.variant = 0;
    o.timer = 0;
  }
}

void update_enemy_68() {
  GameObject& o = self_obj();
  // 60 idle frames, one spawn on switching, then 10 frames in variant 1.
  if (o.variant == 0 && o.timer == 60) {
    spawn_enemy(o.cx[0] - 20, o.top[0], 69);
    anim_reset(o);
    o.variant = 1;
    o.timer = 0;
  } else if (o.variant == 1 && o.timer == 10) {
    anim_reset(o);
    o.variant = 0;
    o.timer = 0;
  }
}

void update_enemy_89() {
  GameObject& o = self_obj();
  // From frame 21, every third frame spawns at cx - 56 plus 20 times cos_table at 12 * timer. Up
  // to frame 80 that is 20 spawns (21, 24 … 78).
  if (o.timer >= 21 && o.timer % 3 == 0)
    spawn_enemy(static_cast<float>(cos_table[deg(12LL * o.timer)] * 20 + o.cx[0] - 56), o.cy[0], 88);
  if (o.timer == 80) o.hp = 0;
}

void update_enemy_92() {
  GameObject& o = self_obj();
  face_player(o);
  if (o.variant == 0 && o.timer == 90) {
    // Three kind-93 enemies in a row 40 pixels above the centre, numbered 1 in the middle and 0
    // and 2 at the sides.
    spawn_enemy(o.cx[0], o.cy[0] - 40, 93, 0, 0, 0, 1);
    spawn_enemy(o.cx[0] - 25, o.cy[0] - 40, 93, 0, 0, 0, 0);
    spawn_enemy(o.cx[0] + 25, o.cy[0] - 40, 93, 0, 0, 0, 2);
    anim_reset(o);
    o.variant = 1;
    o.timer = 0;
  } else if (o.variant == 1 && o.timer == 120) {
    anim_reset(o);
    o.variant = 0;
    o.timer = 0;
  }
}

void update_enemy_99() {
  GameObject& o = self_obj();
  // On the first frame, param picks the heading. Most cases turn the placed vx into vy and set a
  // fixed vx of 4, 0 or -4; param 9 stands still.
  if (o.timer == 0) {
    float vx = o.vx[0];
    switch (o.param) {
      case 1: o.vy[0] = 4; break;
      case 2: o.angle = 1.5707963705062866; o.vy[0] = vx; o.vx[0] = 4; break;
      case 3: o.angle = 1.5707963705062866; o.vy[0] = vx; o.vx[0] = 0; break;
      case 4: o.angle = 1.5707963705062866; o.vy[0] = vx; o.vx[0] = -4; break;
      case 5: o.angle = pi_single; o.vx[0] = -vx; o.vy[0] = 4; break;
      case 6: o.angle = pi_single; o.vx[0] = -vx; break;
      case 7: o.angle = pi_single; o.vx[0] = -vx; o.vy[0] = -4; break;
      case 8: o.angle = 4.71238911151886; o.vy[0] = -vx; o.vx[0] = 4; break;
      case 9: o.vx[0] = 0; o.vy[0] = 0; break;
      case 10: o.angle = 4.71238911151886; o.vy[0] = -vx; o.vx[0] = -4; break;
      case 11: o.vy[0] = -4; break;
      default: break;
    }
  }
  // A standing param-9 enemy launches straight up at 8 once cx - player cx is below 150. That also
  // holds for any player to its right.
  if (o.param == 9 && o.vy[0] == 0 && o.cx[0] - P().cx[0] < 150) {
    o.angle = 4.71238911151886;
    o.vy[0] = -8;
    o.vx[0] = 0;
  }
  // The trail of kind-100 enemies is spawned every third frame, but only while the centre is
  // inside the screen height and within 100 pixels of its sides.
  if (o.timer % 3 == 0 && o.cy[0] > 0 && o.cy[0] < loop.screen_h && o.cx[0] > -100 &&
      o.cx[0] < loop.screen_w + 100)
    spawn_enemy(o.cx[0] - 6, o.cy[0] - 4, 100);
}

void update_enemy_129() {
  GameObject& o = self_obj();
  // The check comes before hp is cleared, so frame 60 still spawns: seven spawns at 0, 10 … 60.
  if (o.timer % 10 == 0) spawn_enemy(o.cx[0], o.cy[0], 128);
  if (o.timer == 60) o.hp = 0;
}

void update_enemy_27() {
  int a = objects.current_slot;
  GameObject& o = obj(a);
  // The chain launches once, when the player comes within 200 pixels on either side; the launch
  // flag keeps it from launching again.
  if (std::fabs(o.cx[0] - P().cx[0]) < 200 && play.chain_launched[a] == 0) {
    play.chain_launched[a] = 1;
    // Both links receive the anchor's slot, and find_links looks them up by aux.
    spawn_enemy(o.left[0], o.top[0], 28, 0, 0, a);
    spawn_enemy(o.left[0], o.top[0], 28, 0, 0, a);
    // Anchor and links fly apart at speed 40 along table indices 0, 120 and 240.
    o.vx[0] = static_cast<float>(-40 * cos_table[0]);
    o.vy[0] = static_cast<float>(40 * sin_table[0]);
    int first, second;
    find_links(a, first, second);
    if (first != no_slot) {
      obj(first).vx[0] = static_cast<float>(-40 * cos_table[120]);
      obj(first).vy[0] = static_cast<float>(40 * sin_table[120]);
    }
    if (second != no_slot) {
      obj(second).vx[0] = static_cast<float>(-40 * cos_table[240]);
      obj(second).vy[0] = static_cast<float>(40 * sin_table[240]);
    }
    // chain_links records how many links actually appeared, 0 to 2; sweep_dead_chains compares it
    // with the links it still finds.
    enemies.chain_links[a] = (first != no_slot) + (second != no_slot);
  }
  // chain_timer counts only after launch. At 5 all three stop, and from 11 the corners follow them
  // every frame.
  if (play.chain_launched[a] == 1) play.chain_timer[a] += 1;
  int first, second;
  if (play.chain_timer[a] == 5) {
    o.vx[0] = o.vy[0] = 0;
    find_links(a, first, second);
    for (int s : {first, second})
      if (s != no_slot) obj(s).vx[0] = obj(s).vy[0] = 0;
  }
  if (play.chain_timer[a] > 10) {
    set_corner(a, 0, o);
    // With a link missing (the table was full) its corner keeps its value.
    find_links(a, first, second);
    if (first != no_slot) set_corner(a, 1, obj(first));
    if (second != no_slot) set_corner(a, 2, obj(second));
  }
  if (o.hp <= 0) end_chain(a);
}

void update_enemy_28() {
  int s = objects.current_slot;
  // A link acts only on its own death, ending the anchor and the other link through link_died.
  if (obj(s).hp <= 0) link_died(s);
}

void update_enemy_50() {
  GameObject& o = self_obj();
  // jump_count marks the first frame: one jump at -10 with the table's speed_x.
  if (o.jump_count == 0) {
    o.vy[0] = -10;
    o.jump_count = 1;
    o.vx[0] = static_cast<float>(enemy_row(o.kind, 0).speed_x);
  }
  // bouncer_count and bouncer_saved_vx are shared by every kind-50 enemy, and count_up advances
  // the counter once per live bouncer per frame.
  if (o.vy[0] == 0.0f && enemies.bouncer_count >= 31 && random_int(5) == 5) {
    // A landed bouncer, with the counter at 31 or more and random_int(5) giving 5, turns its
    // gravity factor off and saves its vx. It also fires eight effects numbered 0 to 7 and
    // restarts the shared counter.
    o.gravity_factor = 0;
    enemies.bouncer_saved_vx = o.vx[0];
    enemies.bouncer_count = 0;
    for (int p = 0; p < 8; ++p) spawn_effect(o.left[0] + 6, o.top[0] + 2, 1, 0, 0, 0, p);
    count_up(enemies.bouncer_count);
    return;
  }
  // While the counter is under 30 every bouncer stands still; at exactly 30 gravity returns and
  // the saved vx is restored.
  if (enemies.bouncer_count < 30) {
    o.vx[0] = 0;
  } else if (enemies.bouncer_count == 30) {
    o.gravity_factor = 1;
    o.vx[0] = static_cast<float>(enemies.bouncer_saved_vx);
  }
  count_up(enemies.bouncer_count);
}

void update_enemy_53() {
  GameObject& o = self_obj();
  if (o.timer % 60 == 59 && random_int(2) == 1) {
    o.dir = P().cx[0] >= o.cx[0] ? 1 : 0;
    spawn_effect(o.left[0], o.top[0], 1, 0, 0, 0, 8);
    o.vx[0] = 0;
    // dasher_count is shared: one dasher stopping restarts the wait of all of them. At 30, each
    // sets vx to speed_x with a sign from 2 * random_int(1) - 1.
    enemies.dasher_count = 1;
    return;
  }
  if (enemies.dasher_count == 30)
    o.vx[0] = static_cast<float>((2 * random_int(1) - 1) * enemy_row(o.kind, o.variant).speed_x);
  count_up(enemies.dasher_count);
}

void update_enemy_56() {
  GameObject& o = self_obj();
  // burst_count is shared by every burster. A burst at frame 99 of each 100 needs it above 50 and
  // resets it, firing four effects around the enemy and stopping its vertical motion.
  if (o.timer % 100 == 99 && enemies.burst_count > 50) {
    spawn_effect(o.left[0], o.cy[0] - 10, 45);
    spawn_effect(o.left[0], o.cy[0] + 6, 45);
    spawn_effect(o.cx[0], o.cy[0] - 30, 45);
    spawn_effect(o.cx[0], o.cy[0] + 26, 45);
    enemies.burst_count = 0;
    o.vy[0] = 0;
  } else if (enemies.burst_count == 50) {
    if (o.cy[0] > loop.screen_h - 256)
      o.vy[0] = -4;
    else if (o.cy[0] < 128)
      o.vy[0] = 4;
    else
      o.vy[0] = P().cy[0] < o.cy[0] ? -4 : 4;
  }
  // vx is the negative of the player's vx, except when the player is more than 400 pixels to its
  // left, where it is 0.
  o.vx[0] = P().cx[0] < o.cx[0] - 400 ? 0.0f : -P().vx[0];
  // Only a live burster ends itself: one shot down this frame has dropped
  // its traces already.
  if (o.timer == 2400 && o.hp > 0) damage_object(objects.current_slot, 4999, 2);
  count_up(enemies.burst_count);
}

void update_enemy_81() {
  GameObject& o = self_obj();
  // param indexes the four shared satellite entries in play; any other value kills the enemy at
  // once.
  int k = o.param;
  if (k < 0 || k > 3) {
    o.hp = 0;  // no satellite of that index: it cannot follow anything
    return;
  }
  const GameObject& b6 = boss6_obj();
  // The satellite dies with boss 6 but still runs the rest of this frame.
  if (b6.hp == 0) o.hp = 0;
  int& ang = play.satellite_angle[k];
  // Variant 0 is an orbiting marker with a zero-size box at radius 70 around the boss. It advances
  // the shared angle by 7 each frame, so 356 becomes 363 and wraps to 3.
  if (o.variant == 0) {
    int a = deg(ang);
    float x = static_cast<float>(b6.cx[0] + 70 * cos_table[a]);
    float y = static_cast<float>(b6.cy[0] + 70 * sin_table[a]);
    set_enemy_box(o, x, y, 0, 0);
    ang += 7;
    if (ang > 359) ang -= 360;
    if (play.satellite_timer[k] != 0) play.satellite_timer[k] -= 1;
    // When its index has no live satellite and the countdown has run out, it marks the index alive
    // and spawns a kind-81 enemy, passing 1 and the same index.
    if (play.satellite_alive[k] == 0 && play.satellite_timer[k] <= 0) {
      play.satellite_alive[k] = 1;
      spawn_enemy(o.cx[0] - 14, o.cy[0] - 14, 81, 1, 0, 0, k, 128, 0.0);
      play_se(16);
    }
  } else if (o.variant == 1) {
    // Variant 1 reads the same angle without advancing it, so it rides the marker's orbit in a
    // 60-by-60 box centred on that point. It grows over its first 18 frames and spins each frame.
    int a = deg(ang);
    float x = static_cast<float>(b6.cx[0] + 70 * cos_table[a]);
    float y = static_cast<float>(b6.cy[0] + 70 * sin_table[a]);
    set_enemy_box(o, x - 30, y - 30, 60, 60);
    if (o.timer < 18) o.scale += 0.1;
    o.angle += 0.174445;
  }
}
