/*
 * Gives the tests scratch directories, whole-file reads, a child environment with TMPDIR replaced,
 * a signal reset for forked children, a runner for the demo tree generator and prefix searches
 * over the headless platform's trace. TempDir owns a directory from make_scratch_dir and deletes
 * it, with everything below it, when it is destroyed. EnvironmentWithTmpdir is built before a
 * fork, so the child only passes on its pointers.
 */
#include "test_support.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tool_options.h"

std::string make_scratch_dir(const std::string& prefix) {
  std::error_code ec;
  // Absolute, as tests change their working directory.
  std::string pattern = std::filesystem::absolute(temporary_root(), ec).string();
  // If absolute() fails, the pattern falls back to the root exactly as given.
  if (ec) pattern = temporary_root();
  pattern += "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs a writable, NUL-terminated copy of the
  // pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) {
    ADD_FAILURE() << "cannot make a scratch directory " << pattern << ": " << strerror(errno);
    return "";
  }
  return name.data();
}

TempDir::TempDir() : path_(make_scratch_dir("korr_test_")) {}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor; an empty
  // path means nothing was made.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

EnvironmentWithTmpdir::EnvironmentWithTmpdir(const std::string& tmp) : text_{"TMPDIR=" + tmp} {
  // The new TMPDIR entry comes first and every inherited TMPDIR entry is skipped, so the child
  // sees exactly one.
  for (char** e = environ; *e; e++)
    if (strncmp(*e, "TMPDIR=", 7) != 0) text_.push_back(*e);
  // Pointers are taken only once text_ is complete, since growing it later could move the strings;
  // the trailing nullptr ends the array as execve requires.
  for (std::string& e : text_) pointers_.push_back(e.data());
  pointers_.push_back(nullptr);
}

void let_signal_act(int sig) {
  // Only calls that are safe between fork and exec.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  // A default handler alone is not enough: a blocked signal stays blocked across exec, so it is
  // also unblocked.
  sigaction(sig, &plain, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
}

std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int make_demo_tree(const std::string& out, const std::string& extra) {
  // `out` is single-quoted, while `extra` goes in unquoted so it can carry several options; the
  // generator's standard error is discarded.
  std::string cmd = std::string(KORR_BUILD_DIR) + "/korr_demo_tree --out '" + out + "' " + extra +
                    " 2>/dev/null";
  return std::system(cmd.c_str());
}

int trace_find(const std::string& prefix, int from) {
  const auto& t = headless_trace();
  // rfind(prefix, 0) == 0 is a starts-with test.
  for (int i = from; i < static_cast<int>(t.size()); i++)
    if (t[i].rfind(prefix, 0) == 0) return i;
  return -1;
}

int lines_naming(const std::string& text, const std::string& part) {
  int n = 0;
  std::stringstream in(text);
  // Counts lines, not occurrences: a line holding `part` twice adds 1.
  std::string line;
  while (std::getline(in, line)) n += line.find(part) != std::string::npos;
  return n;
}

int trace_count(const std::string& prefix) {
  int n = 0;
  for (const std::string& line : headless_trace())
    if (line.rfind(prefix, 0) == 0) n++;
  return n;
}
