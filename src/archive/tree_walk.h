// Walks the whole tree of an open archive (the archive tool's listing and
// extraction): every entry once, directories before their contents.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "archive/reader.h"

struct ArchiveWalkEntry {
  std::vector<std::string> components;  // stored names from the root down
  std::string path;                     // the member path: components joined by backslashes
  const ArchiveFindData* data;
};

// Calls `visit` for every entry. Each directory is listed once: an entry that
// leads back to a directory already listed (a damaged or crafted archive) is
// not followed, and names that are no safe path component are skipped; both
// add a line to `problems`. False when there was any problem.
bool archive_walk(ArchiveRecord& record, const std::function<void(const ArchiveWalkEntry&)>& visit,
                  std::vector<std::string>& problems);

// True when `name` is one usable path component: not empty, not "." or "..",
// and no slash or backslash outside its two-byte characters (a backslash may
// be the second byte of a two-byte character).
bool archive_safe_component(const char* name, int char_set);

// Splits a path at slashes and backslashes, two-byte characters kept whole;
// empty components are dropped.
std::vector<std::string> archive_split_path(const std::string& path, int char_set);
