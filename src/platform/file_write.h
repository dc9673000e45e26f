// Writing a file whole.
//
// The bytes go to a new file beside the target, which then replaces it, so a
// write that fails part-way (a full disk, a file-size limit, the process
// killed) leaves what stood there as it was. The new file is removed when
// the write fails, and when a signal ends the process in the middle of it
// where the signal's handler calls remove_file_being_written (the tools'
// handler does; a kill that cannot be caught leaves it). Only a durable write (the save
// file) is flushed to the disk before it replaces the old file and so also
// outlasts a crash of the whole system; any other write is left to the system
// to flush, and a system crash soon after it may lose it. The new file keeps
// the old one's permission bits exactly where the file system keeps modes,
// and its owner and group as far as the system lets the writer give them; on
// a file system that refuses the mode (vfat, some FUSE mounts) the bytes are
// written all the same, in a file with the mode it was made with (private to
// the writer, where the file system keeps that). A symbolic link is written
// through: the link stays and the file it leads to is replaced. A target that
// is not a regular file (a device, a named pipe, a terminal) is written in
// place and is never removed or replaced.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

struct WholeWrite {
  // The new file is named by temporary_stem with this infix, and six random
  // letters or digits.
  const char* temp_infix = ".writing-";
  // Sync the file and its directory before returning (a save file); tools
  // leave that to the system.
  bool durable = false;
  // Permission bits the new file gets on top of the old one's (the save
  // file: its owner must read it back at the next start).
  unsigned mode_adds = 0;
};

// The calls that give a new file the old one's owner and group, and its
// mode: the system's fchown and fchmod. A test puts others in their place to
// act as a file system that refuses them.
struct FileWriteCalls {
  int (*give_owner)(int fd, uid_t owner, gid_t group);
  int (*give_mode)(int fd, mode_t mode);
};
extern FileWriteCalls file_write_calls;

// False on failure, with the system's reason in `reason` when one is given
// ("cannot write: No space left on device"); the temporary file is removed
// then and the target is as it was.
bool write_file_whole(const std::string& path, const void* data, size_t size, std::string* reason = nullptr,
                      const WholeWrite& how = WholeWrite{});

// Removes the new file a write_file_whole in progress is writing beside its
// target, so that a signal that ends the process in the middle of the write
// leaves neither it nor a changed target: the target stays as it was (it is
// replaced only by renaming the new file, and once that is done the new
// file's name is gone and nothing is removed). Safe in a signal handler; the
// write itself, were it to go on, fails and names the target. Nothing when
// no write is in progress.
void remove_file_being_written();

// The name of a temporary file for the file `name` in directory `dir`, all
// but its six random letters or digits: the name and `infix` when that fits
// the directory's file system with the six letters after it; else a short
// name that does, "." with the first bytes of the name (at most 32, whole
// UTF-8 characters), "~", sixteen hex digits of a hash of the whole name and
// `infix`.
std::string temporary_stem(const std::string& dir, const std::string& name, const char* infix);

// The number of random letters or digits after a temporary file's stem.
constexpr size_t temporary_random_length = 6;

// The file a path leads to through its symbolic links (the path itself when
// it is no link, or a link to nothing yet). False for a loop of links.
bool resolve_links(const std::string& path, std::string& target);

// The directory part of a path ("." when it has none).
std::string directory_of(const std::string& path);
