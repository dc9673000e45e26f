// Writing a file whole.
//
// The bytes go to a new file beside the target, which then replaces it, so a
// write that fails part-way (a full disk, a file-size limit, a crash) leaves
// what stood there as it was. A symbolic link is written through: the link
// stays and the file it leads to is replaced. A target that is not a regular
// file (a device, a named pipe, a terminal) is written in place and is never
// removed or replaced.
#pragma once
#include <cstddef>
#include <string>

struct WholeWrite {
  // The new file is the target's name, this, and six random letters or
  // digits.
  const char* temp_infix = ".writing-";
  // Sync the file and its directory before returning (a save file); tools
  // leave that to the system.
  bool durable = false;
};

// False on failure, with the system's reason in `reason` when one is given
// ("cannot write: No space left on device"); the temporary file is removed
// then and the target is as it was.
bool write_file_whole(const std::string& path, const void* data, size_t size, std::string* reason = nullptr,
                      const WholeWrite& how = WholeWrite{});

// The file a path leads to through its symbolic links (the path itself when
// it is no link, or a link to nothing yet). False for a loop of links.
bool resolve_links(const std::string& path, std::string& target);

// The directory part of a path ("." when it has none).
std::string directory_of(const std::string& path);
