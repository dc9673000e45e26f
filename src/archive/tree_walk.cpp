/*
 * Lists an archive's tree depth-first: each directory is searched with a wildcard pattern, every
 * entry goes to the visitor before its directory is entered, and the directory-table offsets
 * already listed are kept so that a loop is reported rather than followed. Path checks go by the
 * archive's character set, so a two-byte character whose second byte is a slash or backslash stays
 * whole.
 */
#include "archive/tree_walk.h"

#include <cstring>
#include <set>

namespace {

struct Walk {
  ArchiveRecord& record;
  const std::function<void(const ArchiveWalkEntry&)>& visit;
  std::vector<std::string>& problems;
  std::set<uint32_t> listed;  // directory-table offsets already listed
};

void walk_directory(Walk& w, const std::vector<std::string>& components, const std::string& dir) {
  ArchiveRecord& r = w.record;
  const std::string where = dir.empty() ? "the root" : dir;
  // The root is searched as "*", any other directory as its path plus "\*"; a pattern over
  // archive_path_max is reported and that subtree is skipped.
  std::string pattern = dir.empty() ? "*" : dir + "\\*";
  if (pattern.size() > archive_path_max) {
    w.problems.push_back("path too long, not listed: " + dir);
    return;
  }
  ArchiveFindData fd;
  ArchiveSearch* s = archive_find_first(r, pattern.c_str(), fd);
  if (!s) return;
  do {
    if (strcmp(fd.find.name, ".") == 0 || strcmp(fd.find.name, "..") == 0) continue;
    if (!archive_safe_component(fd.find.name, r.char_set)) {
      w.problems.push_back("skipping an unsafe name in " + where);
      continue;
    }
    ArchiveWalkEntry e;
    e.components = components;
    e.components.push_back(fd.find.name);
    e.path = dir.empty() ? fd.find.name : dir + "\\" + fd.find.name;
    e.data = &fd;
    w.visit(e);
    if (!fd.find.is_directory) continue;
    // e.path runs from the root, so it is entered from directory 0, and the search's directory is
    // put back afterwards so the ongoing search of this directory is undisturbed.
    uint32_t start = r.current_dir;
    r.current_dir = 0;
    int entered = archive_change_directory(r, e.path.c_str(), 1, nullptr);
    uint32_t reached = r.current_dir;
    r.current_dir = start;
    if (entered != 0) {
      w.problems.push_back("cannot enter the directory " + e.path);
      continue;
    }
    // insert fails on an offset seen before, which is what stops a cycle.
    if (!w.listed.insert(reached).second) {
      w.problems.push_back("the directory " + e.path +
                           " leads back to a directory already listed (damaged archive): not followed");
      continue;
    }
    walk_directory(w, e.components, e.path);
  } while (archive_find_next(*s, fd) == 0 && (s->position++, true));
  archive_find_close(s);
}

}  // namespace

bool archive_walk(ArchiveRecord& record, const std::function<void(const ArchiveWalkEntry&)>& visit,
                  std::vector<std::string>& problems) {
  size_t before = problems.size();
  Walk w{record, visit, problems, {}};
  uint32_t start = record.current_dir;
  record.current_dir = 0;
  w.listed.insert(0);  // the root
  walk_directory(w, {}, "");
  record.current_dir = start;
  // Counts only problems added by this walk; lines already in `problems` do not make it false.
  return problems.size() == before;
}

bool archive_safe_component(const char* name, int char_set) {
  if (!name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (const char* p = name; *p; p++) {
    auto b = static_cast<uint8_t>(*p);
    // A lead byte with a following byte skips both, so a separator as second byte is kept; a lead
    // byte at the end is checked as a single byte.
    if (archive_lead_byte(b, char_set) && p[1]) {
      p++;
      continue;
    }
    if (b == '/' || b == '\\') return false;
  }
  return true;
}

std::vector<std::string> archive_split_path(const std::string& path, int char_set) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i < path.size(); i++) {
    auto b = static_cast<uint8_t>(path[i]);
    // For example "a\\b//c" gives {"a", "b", "c"}: doubled separators leave empty parts, which are
    // dropped.
    if (archive_lead_byte(b, char_set) && i + 1 < path.size()) {
      part += path[i];
      part += path[++i];
      continue;
    }
    if (b == '/' || b == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      continue;
    }
    part += path[i];
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}
