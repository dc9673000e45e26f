// The treasure chest (system effect 0): shown, opened, then flown down to
// the power meter, where it unlocks the next level of one meter option.
#pragma once

void update_treasure_chest();
