// The shared table reader: header lines, separators, slash lines, field
// limits and the end of the file, as a table of cases.
#include <cstring>
#include <string>
#include <vector>

#include "csv_test_support.h"
#include "shell/csv_reader.h"

namespace {

// Every token of a file: "column:text" for a field (with "." when it ends its
// row) and "/" for a slash. Carriage returns show as "\r".
std::vector<std::string> tokens_of(const std::string& bytes, const CsvForm& form) {
  TempDir dir;
  dir.write("t.csv", bytes);
  std::string path = dir.path() + "/t.csv";
  std::vector<std::string> out;
  CsvReader r;
  if (!csv_open(r, path.c_str(), form)) {
    out.push_back("missing");
    return out;
  }
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) {
      out.push_back("/");
      continue;
    }
    // The reader's text must end in a NUL exactly at r.length, so a field holding a NUL byte or a
    // stale tail from a longer earlier field would fail here.
    EXPECT_EQ(static_cast<int>(strlen(r.text)), r.length);
    std::string text;
    // A carriage return is spelled as the two characters backslash and r so the table can write
    // it, e.g. field "c\r" in column 2 at the row's end becomes "2:c\\r.".
    for (int i = 0; i < r.length; i++) text += r.text[i] == '\r' ? std::string("\\r") : std::string(1, r.text[i]);
    // Token format: column number, colon, text, then "." only when row_complete is set; "c" in the
    // last of three columns gives "2:c.".
    out.push_back(std::to_string(r.column) + ":" + text + (r.row_complete ? "." : ""));
  }
  // Checked for every case, including empty and header-only files, so each way of reaching csv_end
  // must leave the handle at 0.
  EXPECT_EQ(r.handle, 0) << "the reader closes the file at the end";
  return out;
}

using Tokens = std::vector<std::string>;
// The form's fields, as the cases use them: header lines to skip, columns per row, the longest
// field kept in bytes, and whether a slash sends the next field back to column 0.
constexpr CsvForm three = {1, 3, 63, false};
constexpr CsvForm three_h2 = {2, 3, 63, false};
constexpr CsvForm placement = {1, 3, 63, true};
constexpr CsvForm long_fields = {1, 3, 127, false};

// The name is streamed into the failure message, since all cases run inside one test.
struct ReaderCase {
  const char* name;
  CsvForm form;
  std::string bytes;
  Tokens expected;
};

// x63 fills a field exactly at the 63-byte limit, x70 runs past it, and x127 fills the 127-byte
// limit of long_fields.
const std::string x63(63, 'x');
const std::string x70(70, 'x');
const std::string x127(127, 'y');

// Cases whose file ends inside the header expect no tokens at all. "slash inside a field" shows
// that a slash drops the field it is in and the rest of its line, so "b/c,d" gives no token and
// the next field, "e", still counts as column 1. "a long field stays one field": 126 bytes give
// one 63-byte token, and "b" is still column 1.
const ReaderCase reader_cases[] = {
    {"two header lines skipped", three_h2, "h1,x\nh2/y\na,b,c\n", {"0:a", "1:b", "2:c."}},
    {"commas and line feeds alike", three, "h\na\nb,c\nd,e\nf\n",
     {"0:a", "1:b", "2:c.", "0:d", "1:e", "2:f."}},
    {"carriage return is a field byte", three, "h\r\na,b,c\r\n", {"0:a", "1:b", "2:c\\r."}},
    {"blank line is an empty field", three, "h\na,b,c\n\nd,e\n", {"0:a", "1:b", "2:c.", "0:", "1:d", "2:e."}},
    {"fewer header lines than expected", three_h2, "only one\n", {}},
    {"header without line feed", three, "abc,def", {}},
    {"slash line is a comment", three, "h\n/ note, with comma\na,b,c\n", {"/", "0:a", "1:b", "2:c."}},
    {"slash mid-row keeps the column", three, "h\na,/x,y\nb,c\n", {"0:a", "/", "1:b", "2:c."}},
    {"slash inside a field", three, "h\na,b/c,d\ne,f\n", {"0:a", "/", "1:e", "2:f."}},
    {"placement slash restarts the row", placement, "h\na,/x\nb,c,d\n", {"0:a", "/", "0:b", "1:c", "2:d."}},
    {"field cut at the limit", three, "h\n" + x70 + ",b,c\n", {"0:" + x63, "1:b", "2:c."}},
    {"slash in the dropped part of a cut field", three, "h\n" + x63 + "ab/cd,e\nf,g\n",
     {"0:" + x63, "/", "1:f", "2:g."}},
    {"separator after a cut field", three, "h\n" + x63 + ",b,c\n", {"0:" + x63, "1:b", "2:c."}},
    {"line feed after a cut field", three, "h\na," + x63 + "\nb\n", {"0:a", "1:" + x63, "2:b."}},
    {"a long field stays one field", three, "h\n" + x63 + x63 + ",b,c\n", {"0:" + x63, "1:b", "2:c."}},
    {"127-byte limit", long_fields, "h\n" + x127 + "z,b,c\n", {"0:" + x127, "1:b", "2:c."}},
    {"end of file in a field", three, "h\na,b,c", {"0:a", "1:b", "2:c."}},
    {"end of file after a comma", three, "h\na,b,", {"0:a", "1:b", "2:."}},
    {"end of file in a row", three, "h\na,b\n", {"0:a", "1:b"}},
    {"end of file right after a row", three, "h\na,b,c\n", {"0:a", "1:b", "2:c."}},
    {"end of file in a slash line", three, "h\na,/xyz", {"0:a", "/"}},
    {"end of file in the header", three_h2, "h1\nh2", {}},
    {"0xFF byte ends the table", three, "h\na,b\xff" "c,d\ne,f,g\n", {"0:a", "1:b"}},
    {"0xFF at a field start", three, "h\na,\xff" "b,c\n", {"0:a", "1:"}},
    {"double-byte text passes through", three, "h\n\x82\xa0\x83\x5c,b,c\n", {"0:\x82\xa0\x83\x5c", "1:b", "2:c."}},
    {"empty file", three, "", {}},
};

// Every case runs in a single test, so a failing case does not stop the ones after it.
TEST(CsvReader, TokensOfEveryCase) {
  for (const ReaderCase& c : reader_cases) EXPECT_EQ(tokens_of(c.bytes, c.form), c.expected) << c.name;
}

// A failed open must still leave the reader in a state where csv_next gives csv_end and csv_close
// may be called.
TEST(CsvReader, MissingFileOpensNothing) {
  CsvReader r;
  EXPECT_FALSE(csv_open(r, "/nonexistent/dir/none.csv", three));
  EXPECT_EQ(csv_next(r), csv_end);
  csv_close(r);
}

// Closing mid-file must zero the handle, make the next read csv_end, and allow a second close.
TEST(CsvReader, CloseEarlyAndAfterTheEnd) {
  TempDir dir;
  dir.write("t.csv", "h\na,b,c\n");
  std::string path = dir.path() + "/t.csv";
  CsvReader r;
  ASSERT_TRUE(csv_open(r, path.c_str(), three));
  EXPECT_EQ(csv_next(r), csv_field);
  csv_close(r);
  EXPECT_EQ(r.handle, 0);
  EXPECT_EQ(csv_next(r), csv_end);
  csv_close(r);
}

struct IntCase {
  const char* text;
  int expected;
};

// csv_int reads like strtol and clamps to the 32-bit range. It skips leading blanks, stops at the
// first non-digit ("2.5" gives 2), and gives 0 when no digits follow the sign ("- 3").
// "2147483648" clamps to 2147483647.
TEST(CsvReader, IntegersAsStrtolInThe32BitRange) {
  const IntCase cases[] = {
      {"12", 12},        {" 12abc", 12},   {"\t-5", -5},       {"+7", 7},
      {"abc", 0},        {"", 0},          {"2.5", 2},         {"12\r", 12},
      {"-", 0},          {"- 3", 0},       {"0012", 12},       {"2147483647", 2147483647},
      {"2147483648", 2147483647},          {"99999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},    {"-99999999999", -2147483647 - 1},
  };
  for (const IntCase& c : cases) EXPECT_EQ(csv_int(c.text), c.expected) << '"' << c.text << '"';
}

// The strict reader takes a number only when the text is that number and
// nothing else (no blank, no plus sign, a minus only before a number below
// 0), leading zeros read as decimal, and only within its ends: 0..4294967295
// here, an unsigned 32-bit value, so that a value past the signed range is
// still read.
TEST(CsvReader, WholeIntegersOnlyAndWithinTheirEnds) {
  struct Case {
    const char* text;
    bool read;
    int64_t expected;
  } cases[] = {
      {"0", true, 0},           {"600", true, 600},          {"060", true, 60},
      {"010", true, 10},        {"000", true, 0},            {"4294967295", true, 4294967295LL},
      {"00000000000000000000004294967295", true, 4294967295LL},
      {"-0", false, 0},         {"-00", false, 0},           {"00000000004294967296", false, 0},
      {" 12", false, 0},        {"12 ", false, 0},           {" 12\r", false, 0},
      {"+7", false, 0},         {"- 7", false, 0},
      {"", false, 0},           {"-", false, 0},             {"+", false, 0},
      {"abc", false, 0},        {"12abc", false, 0},         {"2.5", false, 0},
      {"1 2", false, 0},        {"0x10", false, 0},          {"-5", false, 0},
      {"4294967296", false, 0}, {"99999999999", false, 0},   {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // The -1 sentinel shows that a rejected text leaves the output value untouched.
    int64_t value = -1;
    // Leading zeros do not count toward overflow: 32 digits ending in 4294967295 are read, while
    // 4294967296 with zeros in front is rejected.
    EXPECT_EQ(csv_whole_int(c.text, 0, 4294967295LL, &value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.read ? c.expected : -1) << '"' << c.text << '"';
  }
  // Below 0, where the range reaches there: the minus before a number below 0
  // only.
  const struct {
    const char* text;
    bool read;
    int64_t expected;
  } signed_cases[] = {
      {"-3", true, -3}, {"-03", true, -3}, {"-4", false, 0}, {"3", true, 3},
      {"-0", false, 0}, {"-00", false, 0}, {"0", true, 0},   {"--3", false, 0},
  };
  for (const auto& c : signed_cases) {
    // With the range -3..3, "-4" is rejected below the low end, and "-0" is rejected even though 0
    // lies in the range, because the minus is allowed only before a negative number.
    int64_t value = -100;
    EXPECT_EQ(csv_whole_int(c.text, -3, 3, &value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.read ? c.expected : -100) << '"' << c.text << '"';
  }
}

// csv_float reads like atof but saturates at the largest float, so "1e300" gives 3.40282347e38 and
// not infinity.
TEST(CsvReader, FloatsAsAtof) {
  EXPECT_EQ(csv_float("2.5"), 2.5f);
  EXPECT_EQ(csv_float(" -0.25x"), -0.25f);
  EXPECT_EQ(csv_float("abc"), 0.0f);
  EXPECT_EQ(csv_float("1\r"), 1.0f);
  EXPECT_EQ(csv_float("1e300"), 3.40282347e38f);
  EXPECT_EQ(csv_float("-1e300"), -3.40282347e38f);
}

// A number field keeps the value the reading rule gives; what the rule
// passes over (trailing text, digits past the 32-bit range, no number at all)
// is noted for the row's message.
TEST(CsvReader, NumbersNoteWhatTheReadingRulePassesOver) {
  struct Case {
    const char* text;
    int as_int;
    const char* int_note;
    double as_double;
    const char* double_note;
  } cases[] = {
      {"3e9", 3, "n \"3e9\" has trailing text, read as 3", 3e9, ""},
      {"1e39", 1, "n \"1e39\" has trailing text, read as 1", 1e39, ""},
      {"2.5x", 2, "n \"2.5x\" has trailing text, read as 2", 2.5,
       "n \"2.5x\" has trailing text, read as 2.5"},
      {"2.5", 2, "n \"2.5\" has trailing text, read as 2", 2.5, ""},
      {"12\r", 12, "", 12, ""},
      {" -7 \t", -7, "", -7, ""},
      {"", 0, "", 0, ""},
      {"5 x", 5, "n \"5 x\" has trailing text, read as 5", 5, "n \"5 x\" has trailing text, read as 5"},
      {"2147483647", 2147483647, "", 2147483647.0, ""},
      {"-2147483648", -2147483647 - 1, "", -2147483648.0, ""},
      {"2147483648", 2147483647, "n \"2147483648\" lies past the 32-bit range, read as 2147483647",
       2147483648.0, ""},
      {"-99999999999x", -2147483647 - 1,
       "n \"-99999999999x\" has trailing text, read as -2147483648; n \"-99999999999x\" lies "
       "past the 32-bit range, read as -2147483648",
       -99999999999.0, "n \"-99999999999x\" has trailing text, read as -1e+11"},
      {"wide", 0, "n \"wide\" is not a number, read as 0", 0, "n \"wide\" is not a number, read as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A zeroed 320-byte note buffer; when the text reads cleanly, the note stays an empty string.
    char reason[320] = {};
    // The same text can be noted for int and not for double: "2.5" and "3e9" have trailing text
    // for the integer rule only. "-99999999999x" gets two notes joined by "; ", trailing text
    // before range.
    EXPECT_EQ(csv_int_noted(c.text, "n", reason, sizeof reason), c.as_int);
    EXPECT_STREQ(reason, c.int_note);
    // Cleared before each call so that each function's note is compared on its own.
    reason[0] = 0;
    EXPECT_EQ(csv_double_noted(c.text, "n", reason, sizeof reason), c.as_double);
    EXPECT_STREQ(reason, c.double_note);
    reason[0] = 0;
    // The float reader must give the double's note and value, saturated at the largest float
    // without an extra note: "1e39" is expected as 3.40282347e38 with an empty note.
    EXPECT_EQ(csv_float_noted(c.text, "n", reason, sizeof reason),
              static_cast<float>(c.as_double > 3.4e38 ? 3.40282347e38 : c.as_double));
    EXPECT_STREQ(reason, c.double_note);
  }
}

TEST(CsvReader, TextCopyCutsToTheField) {
  char field[64];
  // Filled with 'q' so that any byte the copy leaves unwritten shows up in the checks below.
  memset(field, 'q', sizeof field);
  // A 100-byte source in a 64-byte field is cut to 63 bytes plus the terminator.
  csv_copy_text(field, sizeof field, std::string(100, 'a').c_str());
  EXPECT_EQ(strlen(field), 63u);
  csv_copy_text(field, sizeof field, "short");
  EXPECT_STREQ(field, "short");
  // After the short copy, bytes 5 through 63 must all be zero, so the copy clears the whole rest
  // of the field, not only the byte after the text.
  for (size_t i = 5; i < sizeof field; i++) EXPECT_EQ(field[i], 0) << i;
}

}  // namespace
