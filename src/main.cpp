#include "platform/startup_checks.h"
#include "shell/main_loop.h"

int main() {
  // The start-up question runs in a child process of SDL's (a dialog helper
  // or a forked copy of the game): it must not stay on screen when the game
  // is ended while it is open.
  end_children_with_parent();
  return game_main();
}
