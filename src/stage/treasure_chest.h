// The treasure chest (system effect 0): shown, opened, then flown down to
// the power meter, where it unlocks the next level of one meter option.
#pragma once

// The meter segment a treasure belongs to, or -1 for a number without one.
int treasure_segment(int treasure);
void update_treasure_chest();
