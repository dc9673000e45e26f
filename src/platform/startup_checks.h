// Start-up checks of the windowed game that need no device: whether the
// video driver SDL picked can show the window, and children of the game
// that end with it (the start-up question runs in a child process).
#pragma once
#include <sys/types.h>

// True when `driver` (the video driver SDL picked; null when none) shows
// nothing on any screen ("offscreen", "dummy", "evdev") and the user did not
// ask for a driver: `requested` is the value of SDL_VIDEODRIVER, null or
// empty when it is not set. The game then says there is no display and ends.
bool video_driver_shows_nothing(const char* driver, const char* requested);

// From now on every child this process forks gets SIGTERM when the thread
// that forked it ends (the game forks from its main thread only), or at once
// if its parent is gone before the child could ask for that. Installs a fork
// handler once; later calls do nothing. false when it cannot be installed.
bool end_children_with_parent();

// The child's side of the fork handler: asks the kernel for SIGTERM when the
// parent ends, then checks that `parent` is still its parent, for a parent
// that ended between the fork and the request.
void end_with_parent(pid_t parent);
