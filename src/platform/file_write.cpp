#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

bool write_all(int fd, const uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool fail(std::string* reason, const char* what) {
  if (reason) *reason = std::string(what) + strerror(errno);
  return false;
}

// A device, a pipe or a terminal takes the bytes where it stands.
bool write_in_place(const std::string& path, const uint8_t* bytes, size_t size, std::string* reason) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return fail(reason, "cannot open: ");
  bool ok = write_all(fd, bytes, size);
  int error = errno;
  if (close(fd) != 0 && ok) return fail(reason, "cannot write: ");
  errno = error;
  return ok || fail(reason, "cannot write: ");
}

}  // namespace

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool resolve_links(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char buffer[4096];
    ssize_t n = readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return true;
    buffer[n] = 0;
    if (buffer[0] == '/') {
      target = buffer;
    } else {
      std::string dir = directory_of(target);
      target = (dir == "/" ? "/" : dir + "/") + buffer;
    }
  }
  return false;
}

bool write_file_whole(const std::string& path, const void* data, size_t size, std::string* reason,
                      const WholeWrite& how) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  struct stat old;
  bool exists = stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return fail(reason, "");
  if (exists && !S_ISREG(old.st_mode)) {
    if (S_ISDIR(old.st_mode)) {
      if (reason) *reason = "it is a directory, not a file";
      return false;
    }
    return write_in_place(path, bytes, size, reason);
  }
  std::string target;
  if (!resolve_links(path, target)) {
    if (reason) *reason = "a loop of symbolic links";
    return false;
  }
  // A file that could not be opened for writing stays as it is, as it
  // would were it written in place.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(reason, "cannot write: ");

  std::string temp = target + how.temp_infix + "XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(reason, "cannot create a file beside it: ");
  // mkstemp makes the file private: give it the old file's mode, or the mode
  // a plain create would.
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = 0666 & ~mask;
  if (exists && (old.st_mode & 0600) == 0600) mode = old.st_mode & 07777;
  fchmod(fd, mode);

  const char* failed = nullptr;
  int error = 0;
  if (!write_all(fd, bytes, size) || (how.durable && fsync(fd) != 0)) failed = "cannot write: ", error = errno;
  if (close(fd) != 0 && !failed) failed = "cannot write: ", error = errno;
  if (!failed && rename(temp.c_str(), target.c_str()) != 0) failed = "cannot replace the old file: ", error = errno;
  if (failed) {
    unlink(temp.c_str());
    errno = error;
    return fail(reason, failed);
  }
  if (how.durable) {
    // Make the rename itself durable.
    int dir = open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  return true;
}
