// korr_demo_tree: writes the demo asset tree that the game and the tests read.
//
//   korr_demo_tree --out DIR [--packed DIR] [--omit PATTERN]... [--list]
//
// --omit leaves out every file whose path below DIR matches the glob PATTERN
// ('*' also matches '/'), e.g. --omit 'sound/bgm05.mp3' or
// --omit 'img/chara/enemy/enemy03_*'. --list prints the paths written; a
// write to standard output that fails is named, and the tool exits 1.
// Existing files with the same bytes are left untouched; other files in DIR
// (such as the save file) are kept. Every file is written whole; a file that
// cannot be written is named with the system's reason, and the tool exits 1.
// An unknown option, a missing value or an argument too many is named on the
// first line, with the usage on the second, and the tool exits 2 before it
// writes anything. --help prints the usage.
#include <cstdio>
#include <string>

#include "tool_options.h"
#include "tree.h"

namespace {

constexpr char usage_line[] = "korr_demo_tree --out DIR [--packed DIR] [--omit PATTERN]... [--list]";
constexpr char usage_details[] =
    "Writes the demo asset tree that the game and the tests read.\n"
    "  --out DIR       the tree's directory (files with the same bytes are left\n"
    "                  untouched, other files kept)\n"
    "  --packed DIR    also write the tree as archives, one per top directory, into DIR\n"
    "  --omit PATTERN  leave out the files whose path below DIR matches the glob\n"
    "                  PATTERN ('*' also matches '/')\n"
    "  --list          print the paths written\n";

}  // namespace

int main(int argc, char** argv) {
  tool_options_name("korr_demo_tree", usage_line);
  Tree tree;
  bool list = false;
  std::string packed;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (help_option(arg)) {
      answer_help(std::string("usage: ") + usage_line + "\n" + usage_details);
    } else if (arg == "--out") {
      tree.root = option_value(argc, argv, i);
      if (tree.root.empty()) usage_error("--out: the directory name is empty");
    } else if (arg == "--packed") {
      packed = option_value(argc, argv, i);
      if (packed.empty()) usage_error("--packed: the directory name is empty");
    } else if (arg == "--omit") {
      tree.omit.push_back(option_value(argc, argv, i));
    } else if (arg == "--list") {
      list = true;
    } else if (arg.rfind("-", 0) == 0) {
      usage_error("unknown option '%s'", arg.c_str());
    } else {
      usage_error("'%s' is one argument too many", arg.c_str());
    }
  }
  if (tree.root.empty()) usage_error("--out: no output directory given (--out DIR)");

  write_tables(tree);
  write_sounds(tree);
  write_pictures(tree);
  if (!packed.empty()) write_archives(tree, packed);

  if (list)
    for (const std::string& path : tree.written) std::printf("%s\n", path.c_str());
  for (const std::string& e : tree.errors) std::fprintf(stderr, "korr_demo_tree: %s\n", e.c_str());
  std::fprintf(stderr, "korr_demo_tree: %zu files in %s\n", tree.written.size(), tree.root.c_str());
  return standard_output_status(tree.errors.empty() ? 0 : 1);
}
