// The blocks that stage play gives meaning to, added to each layout.
#include "tree.h"

void add_stage_blocks(std::vector<BlockRow>& v, int area) {}
