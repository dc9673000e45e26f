// File routing: sends every file the game opens by path to the archive that
// covers it, or to the disk.
#pragma once

// Settings handed over by start-up before the platform starts.
int set_archive_extension(const char* extension);
int set_archive_key(const char* key);

// Called by the platform at its start-up (installs the routed stream set) and
// at its shut-down.
void archive_platform_start();
void archive_platform_end();

// The archive key the game hands over at start-up: a build setting
// (CMake option KORR_ARCHIVE_KEY, 8 characters) that must match the key the
// asset archives were packed with.
const char* archive_key_setting();
