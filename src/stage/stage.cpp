// Stage play: the shell-facing state and the reset of every stage module.
#include "stage/stage.h"

#include <cstring>

#include "stage/area_setup.h"
#include "stage/bosses/bosses.h"
#include "stage/contacts.h"
#include "stage/effects/effects.h"
#include "stage/enemies/enemies.h"
#include "stage/menus.h"
#include "stage/objects.h"
#include "stage/physics.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage_draw.h"

StageState stage;

// Object 0 holds the player, so this reads its current centre x.
double player_centre_x() { return objects.object_table[0].cx[0]; }

// The stage's own fields return to their defaults first, then each module resets in turn, objects
// and play state before the modules that use them.
void reset_stage_state() {
  stage = StageState{};
  reset_objects();
  reset_play_state();
  reset_area_state();
  reset_player_state();
  reset_physics_state();
  reset_contacts_state();
  reset_stage_draw_state();
  reset_menu_state();
  reset_effect_state();
  reset_enemy_state();
  reset_boss_state();
}
