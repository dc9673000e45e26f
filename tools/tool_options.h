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
// of ending it.
#pragma once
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
// is cut back to where it stood, so that it holds the text whole or not at
// all. False when it failed, named as above.
bool write_standard_output_whole(const std::string& text);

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
  void (*previous_)(int);
  bool on_ = true;
};
