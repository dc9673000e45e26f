#include "tree.h"

#include <fnmatch.h>
#include <iconv.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/packer.h"
#include "archive/routing.h"
#include "platform/file_write.h"

bool Tree::omitted(const std::string& rel) const {
  for (const std::string& pattern : omit)
    if (fnmatch(pattern.c_str(), rel.c_str(), 0) == 0) return true;
  return false;
}

void Tree::write(const std::string& rel, const std::string& bytes) {
  if (omitted(rel)) return;
  namespace fs = std::filesystem;
  fs::path path = fs::path(root) / rel;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    errors.push_back(path.parent_path().string() + ": cannot create the directory: " + ec.message());
    return;
  }
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == bytes) {
        written.push_back(rel);
        return;
      }
    }
  }
  std::string reason;
  if (!write_file_whole(path.string(), bytes.data(), bytes.size(), &reason)) {
    errors.push_back(path.string() + ": " + reason);
    return;
  }
  written.push_back(rel);
}

std::string fmt(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

std::string to_cp932(const std::string& utf8, Tree& tree) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    tree.errors.push_back("iconv has no CP932 conversion");
    return std::string();
  }
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in_p = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* out_p = out.data();
  size_t out_left = out.size();
  if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1))
    tree.errors.push_back("text not convertible to CP932: " + utf8);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

const char* category_name(int category) {
  static const char* kNames[] = {"free", "player", "enemy", "boss", "effect", "item", "sysfx"};
  return category >= 0 && category <= 6 ? kNames[category] : "?";
}

std::string anim_csv_path(int category, int kind) {
  switch (category) {
    case 1: return fmt("img/chara/player/Player%dAnime.csv", kind);
    case 2: return fmt("img/chara/enemy/Enemy%02dAnime.csv", kind);
    case 3: return fmt("img/chara/Boss/Boss%02dAnime.csv", kind);
    case 4: return fmt("img/effect/Effect%02dAnime.csv", kind);
    case 5: return fmt("img/item/Item%02dAnime.csv", kind);
    default: return fmt("img/systemeffect/systemeffect%02dAnime.csv", kind);
  }
}

// Player and boss frames exist only as .bmp in the game's catalogue; the
// other categories take a .png when there is no .bmp, which keeps the tree
// small.
std::string sprite_path(int category, int kind, int variant, int frame) {
  switch (category) {
    case 1: return fmt("img/chara/player/player%02d_%02d_%02d.bmp", kind, variant, frame);
    case 2: return fmt("img/chara/enemy/enemy%02d_%02d_%02d.png", kind, variant, frame);
    case 3: return fmt("img/chara/boss/boss%02d_%02d_%02d.bmp", kind, variant, frame);
    case 4: return fmt("img/effect/effect%02d_%02d_%02d.png", kind, variant, frame);
    case 5: return fmt("img/item/item%02d_%02d_%02d.png", kind, variant, frame);
    default: return fmt("img/systemeffect/systemeffect%02d_%02d_%02d.png", kind, variant, frame);
  }
}

void write_archives(Tree& tree, const std::string& archive_root) {
  // The packed copy: each top-level directory the game reads becomes one
  // archive "<dir>.vrk" with the build's key, members named by the rest of
  // their path (the packer merges directories that differ only in case, as
  // img/Block and img/block). Tables are LZ-compressed, pictures and sounds
  // stored, so that a run from the packed tree exercises both kinds of
  // member. Times are fixed so that every run writes the same bytes.
  std::error_code ec;
  std::filesystem::create_directories(archive_root, ec);
  if (ec) {
    tree.errors.push_back(archive_root + ": cannot create the directory: " + ec.message());
    return;
  }
  for (const char* dir : {"img", "sound", "voice", "script"}) {
    std::vector<PackEntry> entries;
    std::string error;
    if (!collect_directory(tree.root + "/" + dir, entries, error)) {
      tree.errors.push_back(error);
      continue;
    }
    for (PackEntry& e : entries) {
      e.write_time = unix_to_filetime(1700000000);
      bool table = e.path.size() > 4 && e.path.compare(e.path.size() - 4, 4, ".csv") == 0;
      e.mode = table ? PackEntry::Mode::compressed : PackEntry::Mode::stored;
    }
    PackOptions options;
    options.key = archive_key_setting();
    std::vector<uint8_t> bytes;
    if (!pack_entries(entries, options, bytes, error)) {
      tree.errors.push_back(std::string(dir) + ".vrk: " + error);
      continue;
    }
    std::string path = archive_root + "/" + dir + ".vrk";
    std::string content(bytes.begin(), bytes.end());
    std::ifstream old(path, std::ios::binary);
    std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (before == content) continue;
    std::string reason;
    if (!write_file_whole(path, content.data(), content.size(), &reason))
      tree.errors.push_back(path + ": " + reason);
  }
}
