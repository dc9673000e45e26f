// Why a path that an archive covers could not be opened, for the error log.
#pragma once
#include <cstddef>

// False when no archive covers the path (the disk decides). Otherwise true,
// with `missing` set when the archive holds no such member, and a reason that
// names the archive and the member.
bool explain_archive_open_failure(const char* path, bool& missing, char* reason, size_t size);
