/*
 * Explains to the error log why an archive-covered path failed to open: it finds the covering
 * archive and member, then tells a missing member apart from one the archive lists but could not
 * decode.
 */
#include "archive/explain.h"

#include <cstdio>

#include "archive/reader.h"
#include "archive/routing.h"

bool explain_archive_open_failure(const char* path, bool& missing, char* reason, size_t size) {
  int index = -1;
  char member[archive_path_max + 1];
  if (find_covering_archive(path, index, member, sizeof member) != 0) return false;
  ArchiveTableEntry* e = archive_table_entry(index);
  const char* archive = "?";
  // The archive is named by its disk path when it has one, else its archive path, and "?" without
  // a table entry.
  if (e) archive = e->disk_path[0] ? e->disk_path : e->archive_path;
  ArchiveFileEntry entry;
  if (e && archive_find_file(e->record, member, entry)) {
    missing = false;
    snprintf(reason, size, "the member %s of the archive %s does not decode (damaged archive?)",
             member, archive);
  } else {
    missing = true;
    snprintf(reason, size, "the archive %s holds no member %s", archive, member);
  }
  archive_table_release(index);
  return true;
}
