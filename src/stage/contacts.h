// Contacts between the player and everything else, and damage to the player
// and to other objects.
#pragma once

constexpr int no_attacker = -1;

struct ContactsState {
  int switch_state = 0;         // flipped by every hit on a switch enemy (kind 65)
  int blocking_wave_timer = 0;  // frames left of the block picture and its circle
  int shield_kept = 0;          // a shield existed when the player took a door
};
extern ContactsState contacts;

void check_player_contacts();
// push 1: a push that does not hurt; attacker: the touching object's slot or
// no_attacker (a fall, a beam), which is never blockable.
void damage_player(int push, int amount, int attacker);
// trace_mode 0: a removal without drops; 1: a kill by a basic shot; 2: a kill
// by a special weapon. A kill counts only when the blow leaves the hit points
// above -500, so routines remove objects uncounted with 999, 4999 or 5000.
void damage_object(int slot, int amount, int trace_mode);
// An uncounted removal without drops (damage_object's 4999 with trace_mode
// 0) that no death action undoes: the walker that gets up after any loss
// stays down.
void remove_object(int slot);
void reset_contacts_state();
