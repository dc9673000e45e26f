// Player control: walking, dashing, hovering, jumping, the weapons, the power
// meter and the requests that open the menus.
#pragma once
#include <cstdint>

struct PlayerState {
  int8_t weapon = 0;  // 0 the basic shot, 1..8 the special weapons
  int weapon_cursor = 4;
  int8_t hover_level = 0;
  int8_t dash_level = 0;
  int shot_mode = 0;
  int blocking_window = 0;
  int meter_levels[7] = {};
  int meter_selection = -1;
  int prev_meter_selection = -1;
  int meter_cost = 0;
  int installable = 0;
  int meter_capacity = 0;
  // Option of each meter segment per character for the installable test.
  int meter_option[2][8] = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}};
  int paused_bgm = 0;
};
extern PlayerState player;

// Player states.
enum PlayerStateValue {
  player_standing = 0,
  player_walking = 3,
  player_dashing = 4,
  player_in_air = 8,
  player_shooting = 12,
  player_shooting_in_air = 19,
  player_hurt = 21,
};

void select_player_pose();
void update_meter_selection();
void spend_weapon_traces();
void remember_playing_bgm();
void reset_player_state();

// Weapon 1's lock-on. The enemy and boss dispatchers offer each object after
// its routine; it becomes this frame's target when it is alive (0 hit points
// still count), less than 50 pixels apart vertically, less than 400 pixels
// ahead of the player, and nearer than the target found so far.
void offer_lock_on(int slot);
// True while `slot` (a slot of the table) holds an enemy or a boss, the only
// things the lock-on can show.
bool lock_on_slot_holds_foe(int slot);

// Parts of player control, callable on their own.
// Control is allowed in the scrolling areas, the hub, and a boss room once
// its fight has started.
bool player_control_allowed();
// One press of the shot button: the current weapon's volley and the pose.
void fire_player_weapon();
// Installs the selected meter segment.
void install_meter_segment();
// Turns the page of a boss-room conversation.
void turn_talk_page();
