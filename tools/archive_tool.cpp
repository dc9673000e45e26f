// korr_archive_tool: packs a directory into an asset archive, lists an archive
// and extracts members from it.
//
//   korr_archive_tool pack DIR ARCHIVE [--version N] [--stored] [--key TEXT | --no-key]
//                                      [--code-page N]
//   korr_archive_tool list ARCHIVE [--key TEXT | --no-key]
//   korr_archive_tool extract ARCHIVE [MEMBER] [--out DIR] [--key TEXT | --no-key]
//
// A wrong command, option or value (every number whole and within its range)
// is named on the first line of the message, and the tool exits with status 2.
// The key defaults to the build's archive key (KORR_ARCHIVE_KEY).
//
// The archive and each extracted member are written whole (beside the file,
// then renamed): a write that fails names the file and the system's reason,
// leaves what stood there as it was, and the tool exits with status 1, as it
// does when a write of what `list` prints to standard output fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/member.h"
#include "archive/packer.h"
#include "archive/reader.h"
#include "archive/routing.h"
#include "archive/tree_walk.h"
#include "platform/file_write.h"
#include "platform/files.h"
#include "tool_options.h"

namespace {

constexpr char usage_text[] =
          "usage:\n"
          "  korr_archive_tool pack DIR ARCHIVE [--version N] [--stored] [--key TEXT | --no-key]"
          " [--code-page N]\n"
          "  korr_archive_tool list ARCHIVE [--key TEXT | --no-key]\n"
          "  korr_archive_tool extract ARCHIVE [MEMBER] [--out DIR] [--key TEXT | --no-key]\n"
          "  korr_archive_tool --help\n"
          "  --version N    archive version, 0..4 (default 4)\n"
          "  --code-page N  code page of the names (version 4), 0..4294967295 (default 932)\n"
          "A wrong command, option or value stops the tool with status 2.\n";

struct Args {
  std::vector<std::string> positional;
  PackOptions pack;
  std::string out = ".";
};

void parse(int argc, char** argv, Args& a) {
  a.pack.key = archive_key_setting();
  for (int i = 2; i < argc; i++) {
    std::string s = argv[i];
    if (s == "--version") {
      a.pack.version = static_cast<int>(whole_number("--version", option_value(argc, argv, i), 0, 4));
    } else if (s == "--stored") {
      a.pack.compress = false;
    } else if (s == "--key") {
      const char* v = option_value(argc, argv, i);
      a.pack.key = v;
      a.pack.has_key = *v != 0;
    } else if (s == "--no-key") {
      a.pack.has_key = false;
    } else if (s == "--code-page") {
      a.pack.code_page = static_cast<uint32_t>(whole_number("--code-page", option_value(argc, argv, i), 0, UINT32_MAX));
    } else if (s == "--out") {
      a.out = option_value(argc, argv, i);
    } else if (s.rfind("--", 0) == 0) {
      usage_error("unknown option '%s'", s.c_str());
    } else {
      a.positional.push_back(s);
    }
  }
}

const char* key_of(const Args& a) { return a.pack.has_key ? a.pack.key.c_str() : nullptr; }

// Extracts one member to `out_dir`, below the directories of its path.
bool extract_member(ArchiveRecord& r, const std::vector<std::string>& components,
                    const std::string& out_dir) {
  std::string member;
  for (const std::string& c : components) member += (member.empty() ? "" : "\\") + c;
  for (const std::string& c : components)
    if (!archive_safe_component(c.c_str(), r.char_set)) {
      fprintf(stderr, "refusing the member path %s\n", member.c_str());
      return false;
    }
  if (components.empty()) {
    fprintf(stderr, "no member named\n");
    return false;
  }
  MemberStream stream;
  if (member_open(stream, r, member.c_str(), 0) != 0) {
    fprintf(stderr, "no member %s (or it does not decode)\n", member.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  char buffer[65536];
  size_t n;
  while ((n = member_read(stream, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  member_close(stream);
  std::filesystem::path target = out_dir;
  for (const std::string& c : components) target /= c;
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) {
    fprintf(stderr, "%s: cannot create the directory: %s\n", target.parent_path().string().c_str(),
            ec.message().c_str());
    return false;
  }
  std::string reason;
  if (!write_file_whole(target.string(), bytes.data(), bytes.size(), &reason)) {
    fprintf(stderr, "%s: %s\n", target.string().c_str(), reason.c_str());
    return false;
  }
  return true;
}

// Whether the archive file opens for reading, as the reader finds it (the
// name as given, else with the case of the names on the disk); otherwise
// the system's reason ("No such file or directory", "Is a directory").
bool archive_file_readable(const std::string& path, std::string& why) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char resolved[4096];
  if (fd < 0 && errno == ENOENT && resolve_disk_path(path.c_str(), resolved, sizeof resolved))
    fd = open(resolved, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = strerror(errno);
    return false;
  }
  struct stat st;
  const bool directory = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  close(fd);
  if (directory) why = strerror(EISDIR);
  return !directory;
}

}  // namespace

int main(int argc, char** argv) {
  tool_options_name("korr_archive_tool");
  if (argc < 2) {
    fputs(usage_text, stderr);
    return 2;
  }
  std::string command = argv[1];
  if (help_option(command)) answer_help(usage_text);
  if (command != "pack" && command != "list" && command != "extract")
    usage_error("unknown command '%s' (pack, list or extract comes first)", command.c_str());
  Args a;
  parse(argc, argv, a);
  // The names each command takes, from `least` to `most` of them.
  auto names = [&](size_t least, size_t most, const char* form) {
    if (a.positional.size() < least) usage_error("%s: a name is missing: %s", command.c_str(), form);
    if (a.positional.size() > most)
      usage_error("%s: '%s' is one name too many: %s", command.c_str(), a.positional[most].c_str(), form);
  };
  if (command == "pack") {
    names(2, 2, "pack DIR ARCHIVE");
    std::string error;
    if (!pack_directory(a.positional[0], a.positional[1], a.pack, error)) {
      fprintf(stderr, "pack: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "list") names(1, 1, "list ARCHIVE");
  if (command == "extract") names(1, 2, "extract ARCHIVE [MEMBER]");
  std::string why;
  if (!archive_file_readable(a.positional[0], why)) {
    fprintf(stderr, "%s: cannot open: %s\n", a.positional[0].c_str(), why.c_str());
    return 1;
  }
  ArchiveRecord record;
  if (archive_open_streamed(record, a.positional[0].c_str(), key_of(a)) != 0) {
    fprintf(stderr,
            "%s: not an archive, or it does not fit its file (packed with another key? "
            "see --key and --no-key)\n",
            a.positional[0].c_str());
    return 1;
  }
  bool ok = true;
  std::vector<std::string> problems;
  if (command == "list") {
    printf("version %d, code page %u\n", record.header.version, record.header.code_page);
    ok = archive_walk(record, [&](const ArchiveWalkEntry& e) {
      const ArchiveFindData& fd = *e.data;
      if (fd.find.is_directory)
        printf("%-48s <dir>\n", e.path.c_str());
      else
        printf("%-48s %10llu  %04d-%02d-%02d %02d:%02d:%02d\n", e.path.c_str(),
               static_cast<unsigned long long>(fd.find.size), fd.write.year, fd.write.month,
               fd.write.day, fd.write.hour, fd.write.minute, fd.write.second);
    }, problems);
  } else if (a.positional.size() == 2) {
    ok = extract_member(record, archive_split_path(a.positional[1], record.char_set), a.out);
  } else {
    ok = archive_walk(record, [&](const ArchiveWalkEntry& e) {
      if (!e.data->find.is_directory) ok = extract_member(record, e.components, a.out) && ok;
    }, problems) && ok;
  }
  for (const std::string& p : problems) fprintf(stderr, "%s: %s\n", a.positional[0].c_str(), p.c_str());
  archive_record_close(record);
  return standard_output_status(ok ? 0 : 1);
}
