// One update of the play field and its small sequences: block timers, the
// boss-room intro and the boss-beaten sequence.
#pragma once

// Called only from update_stage_frame (and tests).
void update_block_timers();
void update_boss_intro();
void update_boss_beaten();
// The enemies of the placement table that the scroll position brings near.
void spawn_enemies_from_placements();
// The EXTRA companions beside the player (at the EXTRA start and again when
// an area is set up while EXTRA runs).
void spawn_extra_companions();
