#include "archive/routing.h"

#include <cstring>

#include "platform/files.h"

namespace {
struct RoutingSettings {
  char extension[64] = {};
  char key[13] = {};
  int key_set = 0;
};
RoutingSettings settings;
}  // namespace

int set_archive_extension(const char* extension) {
  size_t n = extension ? strlen(extension) : 0;
  if (n >= 1 && n <= 63)
    memcpy(settings.extension, extension, n + 1);
  else
    settings.extension[0] = 0;
  return 0;
}

int set_archive_key(const char* key) {
  if (!key) {
    settings.key_set = 0;
    return 0;
  }
  settings.key_set = 1;
  strncpy(settings.key, key, 12);
  settings.key[12] = 0;
  return 0;
}

void archive_platform_start() { set_stream_functions(disk_stream_functions()); }
void archive_platform_end() {}

#ifndef KORR_ARCHIVE_KEY
#define KORR_ARCHIVE_KEY "KORRBRAS"
#endif
const char* archive_key_setting() { return KORR_ARCHIVE_KEY; }
