// korr_demo_tree: writes the demo asset tree that the game and the tests read.
//
//   korr_demo_tree --out DIR [--packed DIR] [--omit PATTERN]... [--list]
//
// --omit leaves out every file whose path below DIR matches the glob PATTERN
// ('*' also matches '/'), e.g. --omit 'sound/bgm05.mp3' or
// --omit 'img/chara/enemy/enemy03_*'. --list prints the paths written.
// Existing files with the same bytes are left untouched; other files in DIR
// (such as the save file) are kept.
#include <cstdio>
#include <cstring>
#include <string>

#include "tree.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: korr_demo_tree --out DIR [--packed DIR] [--omit PATTERN]... [--list]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Tree tree;
  bool list = false;
  std::string packed;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      tree.root = argv[++i];
    } else if (arg == "--packed" && i + 1 < argc) {
      packed = argv[++i];
    } else if (arg == "--omit" && i + 1 < argc) {
      tree.omit.push_back(argv[++i]);
    } else if (arg == "--list") {
      list = true;
    } else {
      return usage();
    }
  }
  if (tree.root.empty()) return usage();

  write_tables(tree);
  write_sounds(tree);
  write_pictures(tree);
  if (!packed.empty()) write_archives(tree, packed);

  if (list)
    for (const std::string& path : tree.written) std::printf("%s\n", path.c_str());
  for (const std::string& e : tree.errors) std::fprintf(stderr, "korr_demo_tree: %s\n", e.c_str());
  std::fprintf(stderr, "korr_demo_tree: %zu files in %s\n", tree.written.size(), tree.root.c_str());
  return tree.errors.empty() ? 0 : 1;
}
