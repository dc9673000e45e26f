// The treasure chest (system effect 0).
#pragma once

void update_treasure_chest();
