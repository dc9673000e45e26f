// Stand-in until the title scene lands: only the title sub-state that the
// area map's back step sets. Replaced whole by the title's own header.
#pragma once

enum TitleStateNumber { title_main_menu = 2 };

struct TitleState {
  int title_state = 0;
};
extern TitleState title;
