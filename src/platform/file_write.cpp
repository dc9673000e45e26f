#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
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

// The longest name a file in `dir` may have.
size_t longest_name_in(const std::string& dir) {
  long n = pathconf(dir.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<size_t>(n) : NAME_MAX;
}

// 64-bit FNV-1a.
uint64_t name_hash(const std::string& name) {
  uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 0x100000001b3u;
  }
  return h;
}

// Six random letters or digits for a temporary file's name.
std::string random_letters() {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    // No random bytes to be had: the time, the process and a count, mixed.
    static uint64_t count = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    bits = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
           (static_cast<uint64_t>(getpid()) << 40) ^ (++count * 0x9E3779B97F4A7C15u);
    bits ^= bits >> 29;
    bits *= 0xBF58476D1CE4E5B9u;
    bits ^= bits >> 32;
  }
  std::string letters(temporary_random_length, 'A');
  for (char& c : letters) {
    c = alphabet[bits % (sizeof alphabet - 1)];
    bits /= sizeof alphabet - 1;
  }
  return letters;
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string in_directory(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The new file a write in progress is writing, where a signal handler can
// read it: `being_written` is set only once the file is made and its name
// whole here, and cleared once it is renamed or removed.
char written_path[PATH_MAX];
volatile sig_atomic_t being_written = 0;

}  // namespace

FileWriteCalls file_write_calls = {fchown, fchmod};

void remove_file_being_written() {
  if (being_written) unlink(written_path);
}

std::string temporary_stem(const std::string& dir, const std::string& name, const char* infix) {
  const size_t infix_length = strlen(infix);
  const size_t longest = longest_name_in(dir);
  if (name.size() + infix_length + temporary_random_length <= longest) return name + infix;
  // "." the first bytes of the name, "~" and the hash: as many bytes of the
  // name as fit, up to 32, cut before a UTF-8 continuation byte.
  constexpr size_t hash_digits = 16;
  const size_t fixed = 1 + 1 + hash_digits + infix_length + temporary_random_length;
  size_t keep = std::min<size_t>({32, name.size(), longest > fixed ? longest - fixed : 0});
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) keep--;
  char hash[hash_digits + 1];
  snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(name_hash(name)));
  std::string stem = ".";
  stem.append(name, 0, keep);
  stem += '~';
  stem += hash;
  stem += infix;
  return stem;
}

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

  // The new file is made with the mode a plain create would give it (the
  // process's umask applies), or private until it has the old one's mode,
  // owner and group.
  const std::string dir = directory_of(target);
  const std::string stem = in_directory(dir, temporary_stem(dir, base_name(target), how.temp_infix));
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
    temp = stem + random_letters();
    if (temp.size() >= sizeof written_path) {
      errno = ENAMETOOLONG;
      break;
    }
    // Noted for a signal handler once the file is made (a signal in the
    // few instructions between may leave it); not before, as a name taken
    // (EEXIST) is another's file.
    memcpy(written_path, temp.c_str(), temp.size() + 1);
    fd = open(written_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd >= 0) being_written = 1;
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(reason, "cannot create a file beside it: ");
  if (exists) {
    // The owner and group where the system allows it (an administrator, or
    // a group the writer is in), and the mode bits. A file system that keeps
    // no modes (vfat, some FUSE mounts) refuses the change: the bytes are
    // written all the same, in a file with the mode it was made with.
    struct stat made;
    if (fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
      bool given = file_write_calls.give_owner(fd, old.st_uid, old.st_gid) == 0 ||
                   file_write_calls.give_owner(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
      (void)given;  // else the writer's own, as any file it makes
    }
    file_write_calls.give_mode(fd, (old.st_mode | how.mode_adds) & 07777);
  }

  const char* failed = nullptr;
  int error = 0;
  if (!write_all(fd, bytes, size) || (how.durable && fsync(fd) != 0)) failed = "cannot write: ", error = errno;
  if (close(fd) != 0 && !failed) failed = "cannot write: ", error = errno;
  if (!failed && rename(temp.c_str(), target.c_str()) != 0) failed = "cannot replace the old file: ", error = errno;
  // A signal handler that removes the new file before the rename leaves the
  // target as it was; after it, the name is gone and it removes nothing.
  if (failed) unlink(temp.c_str());
  being_written = 0;
  if (failed) {
    errno = error;
    return fail(reason, failed);
  }
  if (how.durable) {
    // Make the rename itself durable.
    int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
      fsync(dir_fd);
      close(dir_fd);
    }
  }
  return true;
}
