#include "pad_script.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "shell/csv_reader.h"
#include "tool_options.h"

namespace {

struct KeyName {
  const char* name;
  uint32_t bits;
};

const KeyName key_names[] = {
    {"DOWN", 0x1},   {"LEFT", 0x2},   {"RIGHT", 0x4}, {"UP", 0x8},   {"Z", 0x10},
    {"X", 0x20},     {"C", 0x40},     {"A", 0x80},    {"S", 0x100},  {"D", 0x200},
    {"Q", 0x400},    {"W", 0x800},    {"ESC", 0x1000}, {"SPACE", 0x2000},
};

// One number of a line's frames, whole and from low to high; `why` says what
// is wrong otherwise (naming the whole `range` when the number is missing).
bool frame_number(const std::string& text, const std::string& range, int low, int high, const char* what,
                  int& out, std::string& why) {
  int64_t value = 0;
  if (text.empty()) {
    why = std::string(what) + " is missing in '" + range + "'";
    return false;
  }
  if (!csv_whole_int(text.c_str(), low, high, &value)) {
    why = std::string(what) + " '" + text + "' is not a whole number from " + std::to_string(low) + " to " +
          std::to_string(high);
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

// FIRST[-LAST[/EVERY[:HOLD]]]. A '-' at the start belongs to FIRST, so that
// "-5" is named whole as the first frame.
bool parse_frames(const std::string& range, PadScriptLine& line, std::string& why) {
  const size_t dash = range.find('-', 1);
  if (dash == std::string::npos && range.find_first_of("/:") != std::string::npos) {
    why = "'" + range + "': /EVERY and :HOLD come after a range FIRST-LAST";
    return false;
  }
  if (!frame_number(range.substr(0, dash), range, 0, INT_MAX, "the first frame", line.first, why))
    return false;
  line.last = line.first;
  if (dash == std::string::npos) return true;
  std::string rest = range.substr(dash + 1);
  const size_t slash = rest.find('/');
  if (!frame_number(rest.substr(0, slash), range, 0, INT_MAX, "the last frame", line.last, why)) return false;
  if (line.last < line.first) {
    why = "the range " + (slash == std::string::npos ? range : range.substr(0, dash + 1 + slash)) +
          " ends before it starts";
    return false;
  }
  if (slash == std::string::npos) return true;
  rest = rest.substr(slash + 1);
  const size_t colon = rest.find(':');
  if (!frame_number(rest.substr(0, colon), range, 1, INT_MAX, "the repeat", line.every, why)) return false;
  if (colon == std::string::npos) return true;
  return frame_number(rest.substr(colon + 1), range, 1, line.every, "the hold", line.hold, why);
}

// One key of `keys` (the line's keys as written, named when the key is empty).
bool parse_key(const std::string& word, const std::string& keys, PadScriptLine& line, std::string& why) {
  for (const KeyName& k : key_names) {
    if (strcasecmp(word.c_str(), k.name) == 0) {
      line.keyboard |= k.bits;
      return true;
    }
  }
  if (strncasecmp(word.c_str(), "PAD", 3) == 0) {
    int64_t n = 0;
    if (!csv_whole_int(word.c_str() + 3, 1, 24, &n)) {
      why = "'" + word + "' is not a controller button PAD1 to PAD24";
      return false;
    }
    line.pad |= 0x10u << (n - 1);
    return true;
  }
  uint64_t bits = 0;
  if (c_whole_number(word.c_str(), UINT32_MAX, &bits)) {
    line.keyboard |= static_cast<uint32_t>(bits);
    return true;
  }
  if (word.empty())
    why = "an empty key in '" + keys + "' (keys are joined by one +)";
  else if (word[0] >= '0' && word[0] <= '9')
    why = "'" + word + "' is not a number of raw keyboard bits from 0 to 0xffffffff";
  else
    why = "'" + word + "' is not a key (UP DOWN LEFT RIGHT Z X C A S D Q W ESC SPACE, PAD1 to PAD24, or a number)";
  return false;
}

// One line without its comment; `why` says what is wrong with it.
bool parse_line(const std::string& s, PadScriptLine& line, bool& blank, std::string& why) {
  std::istringstream words(s);
  std::string range, keys, extra;
  blank = !(words >> range);
  if (blank) return true;
  if (!parse_frames(range, line, why)) return false;
  if (!(words >> keys)) {
    why = "no keys after the frames";
    return false;
  }
  if (words >> extra) {
    why = "'" + extra + "' after the keys (keys are joined by +)";
    return false;
  }
  for (size_t pos = 0; pos <= keys.size();) {
    size_t plus = keys.find('+', pos);
    if (plus == std::string::npos) plus = keys.size();
    if (!parse_key(keys.substr(pos, plus - pos), keys, line, why)) return false;
    pos = plus + 1;
  }
  return true;
}

// The message with its control characters but the tab written out as \r or
// \xNN (a line of a script saved with CRLF ends in \r, which would send the
// terminal back over the message).
std::string shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void PadScript::bits_at(int frame, uint32_t& keyboard, uint32_t& pad) const {
  keyboard = pad = 0;
  for (const PadScriptLine& l : lines) {
    if (frame < l.first || frame > l.last) continue;
    if (l.every == 0 || (frame - l.first) % l.every < l.hold) {
      keyboard |= l.keyboard;
      pad |= l.pad;
    }
  }
}

bool parse_pad_script(const std::string& text, PadScript& out, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    number++;
    PadScriptLine line;
    bool blank = false;
    std::string why;
    if (!parse_line(raw.substr(0, raw.find('#')), line, blank, why)) {
      error = shown("line " + std::to_string(number) + " \"" + raw + "\": " + why);
      return false;
    }
    if (!blank) out.lines.push_back(line);
  }
  return true;
}
