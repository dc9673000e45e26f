// Stand-ins for two start-up pieces that are being built elsewhere (the sine
// table and the loading of music and sound effects). Weak definitions: the
// real ones replace them at link time; delete this pair when they land.
#pragma once

extern double sin_table[360];
void load_sounds();

