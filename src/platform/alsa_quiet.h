// The ALSA library prints errors of its own on standard error: without a
// sound card, opening the audio device gives about ten lines of them before
// the game's one line "sound: no audio device; the game runs silent". The
// device is opened with that output switched off and it is put back after.
//
// The library is found at run time (the one SDL's ALSA driver loads, so
// they share the one error handler); without it both calls do nothing.
#pragma once

// Switches ALSA's own error output off. false when there is no ALSA library.
bool alsa_errors_quiet();
// Puts ALSA's own error output back.
void alsa_errors_restore();
