// The treasure chest. Not built yet.
#include "stage/treasure_chest.h"

void update_treasure_chest() {}
