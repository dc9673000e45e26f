// Contacts and damage. Not built yet.
#include "stage/contacts.h"

void check_player_contacts() {}
void damage_player(int, int, int) {}
void damage_object(int, int, int) {}
void reset_contacts_state() {}
