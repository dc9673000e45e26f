// Reading the command line of the tools and benchmarks: every number read
// whole and within its range, and a wrong option or value named on the first
// line of the message, then a pointer to the usage, with status 2:
//
//   korr_soak: --frames: 'abc' is not a whole number from 1 to 2147483647
//   korr_soak: 'korr_soak --help' prints the usage
//
// A tool names itself once, first thing in main. A tool named with its
// one-line usage gives that line instead, printed in place of the pointer.
// From then on a write past a file-size limit fails (and is named) instead
// of ending it, and the signals that end a tool remove its scratch first
// (see below).
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

void tool_options_name(const char* name, const char* usage_line = nullptr);

// A wrong option or value: the line from `fmt`, the pointer to the usage,
// and exit status 2.
[[noreturn]] void usage_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// `text` as a whole decimal number from low to high (ends within 10^10 either
// way), or a usage error naming the option and the text (and `within`, the
// value given, when the number is only part of it).
int64_t whole_number(const char* option, const std::string& text, int64_t low, int64_t high,
                     const std::string& within = "");

// A number as the C library's strtoul reads it in base 0 (decimal, 0x.. hex,
// 0.. octal), but whole: a digit first, nothing after it, no sign, no blank,
// and from 0 to high. false otherwise; `value` is set only when true.
bool c_whole_number(const char* text, uint64_t high, uint64_t* value);

// True for the options that ask for the usage: --help and -h.
bool help_option(const std::string& arg);

// The answer to --help: `usage` written whole to standard output (see
// write_standard_output_whole), then the tool ends with status 0, or with 1
// when the write failed, named as below.
[[noreturn]] void answer_help(const std::string& usage);

// Where scratch files go: TMPDIR when it is set and not empty, else /tmp.
std::string temporary_root();

// The value that follows the option argv[i] (i moves on to it), or a usage
// error naming the option when it is the last argument.
const char* option_value(int argc, char** argv, int& i);

// Flushes standard output and checks every write to it so far: false when
// one failed (a full disk, a file-size limit, a reader that left), with
// "NAME: standard output: REASON" on standard error, once.
bool standard_output_ok();

// The status a tool ends with: `status` as it is when standard output took
// every write, else the failure named as above and 1 in place of 0.
int standard_output_status(int status);

// Writes `text` to standard output at once, after what was printed before
// it. When standard output is a file and the write fails part-way, the file
// is cut back to where it stood: to the text's start, or to the file's size
// before the write when that was more (a file opened for reading and writing
// without being emptied, `1<>file`, keeps its length, the text's first bytes
// written over what stood there). A file emptied or appended to holds the
// text whole or not at all. False when it failed, named as above.
bool write_standard_output_whole(const std::string& text);

// Scratch, and the signals that end a tool.
//
// The signals that end a tool are SIGHUP, SIGINT, SIGPIPE and SIGTERM (a
// file-size limit only fails the write, see above). tool_options_name notes
// how the tool was started to treat each: one it was started ignoring (a
// background job of a script, nohup) stays ignored, and the scratch goes at
// the tool's normal end; each other one removes the new file of a whole-file
// write in progress (remove_file_being_written: an output being written
// stays as it stood) and every scratch directory the tool still has, then
// ends the tool as it would have ended it (status 128 + the signal in the
// shell). The scratch that remains when the tool returns
// from main or calls exit() is removed then, and one that cannot be is
// named on standard error.

// Makes a scratch directory PREFIXxxxxxx under temporary_root(), removed
// with everything in it however the tool ends, and gives its absolute path;
// "" when it cannot, with "cannot make a scratch directory PATTERN: REASON"
// in `reason` when one is given.
std::string tool_scratch_dir(const std::string& prefix, std::string* reason = nullptr);

// Removes a directory tool_scratch_dir made, with everything in it, now.
// False when it still stands, with the system's reason in `reason`.
bool tool_remove_scratch_dir(const std::string& path, std::string* reason = nullptr);

// For a tool that runs other programs and ends itself: from now on SIGHUP,
// SIGINT and SIGTERM (those it was not started ignoring) send SIGTERM to the
// child noted with tool_note_child, and leave the tool to end itself as it
// sees tool_stop_signal() (its scratch removed as at any end), with status
// 128 + the signal. SIGPIPE stops the child too, and ends the tool as above.
void tool_stop_on_signals();
// The first of those signals that came, 0 while none has.
int tool_stop_signal();
// The child process the signals stop (0: none).
void tool_note_child(pid_t child);
// Blocks the signals that end a tool (`before`: the mask as it was), so that
// a child can be started and noted before one is handled.
void tool_block_ending_signals(sigset_t* before);
// In a child between fork and exec: every signal that ends a tool, and
// SIGXFSZ, as the tool was started to treat it, so that the program started
// meets them as the tool itself would have (the caller puts back the mask).
void tool_signals_as_at_start();

// Prints the name of an output written (`path`) on standard output, as the
// note of what the tool did; on standard error instead when the output is
// standard output itself (its device file or any name of the same file), or
// was when the tool began (`same_before`, from tool_output_is_standard_output
// then), so that the note never follows the work into it.
bool tool_output_is_standard_output(const std::string& path);
void tool_note_output(const std::string& path, bool same_before);

// While one lives, a write into a pipe whose reader has left fails with
// "Broken pipe" (named with its file, as any write that fails) instead of
// ending the tool. end() (or its end) puts the signal back as it was, so
// that standard output piped into a reader that leaves ends the tool
// quietly, as it ends any command-line tool.
class BrokenPipeFails {
 public:
  BrokenPipeFails();
  ~BrokenPipeFails() { end(); }
  BrokenPipeFails(const BrokenPipeFails&) = delete;
  BrokenPipeFails& operator=(const BrokenPipeFails&) = delete;
  void end();

 private:
  struct sigaction previous_ {};
  bool on_ = true;
};
