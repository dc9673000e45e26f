// Contacts between the player and everything else, and damage to the player
// and to other objects.
#pragma once

constexpr int no_attacker = -1;

void check_player_contacts();
// push 1: a push that does not hurt; attacker: the touching object's slot or
// no_attacker (a fall, a beam), which is never blockable.
void damage_player(int push, int amount, int attacker);
// trace_mode 0: a removal without drops; 1: a kill by a basic shot; 2: a kill
// by a special weapon.
void damage_object(int slot, int amount, int trace_mode);
void reset_contacts_state();
