#include "pad_script.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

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

bool parse_key(const std::string& word, PadScriptLine& line) {
  for (const KeyName& k : key_names) {
    if (strcasecmp(word.c_str(), k.name) == 0) {
      line.keyboard |= k.bits;
      return true;
    }
  }
  if (strncasecmp(word.c_str(), "PAD", 3) == 0) {
    int n = atoi(word.c_str() + 3);
    if (n < 1 || n > 24) return false;
    line.pad |= 0x10u << (n - 1);
    return true;
  }
  char* end = nullptr;
  unsigned long v = strtoul(word.c_str(), &end, 0);
  if (end && *end == 0 && !word.empty()) {
    line.keyboard |= static_cast<uint32_t>(v);
    return true;
  }
  return false;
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
    std::string s = raw.substr(0, raw.find('#'));
    std::istringstream words(s);
    std::string range, keys;
    if (!(words >> range)) continue;
    PadScriptLine line;
    char* end = nullptr;
    line.first = static_cast<int>(strtol(range.c_str(), &end, 10));
    line.last = line.first;
    bool ranged = *end == '-';
    if (ranged) line.last = static_cast<int>(strtol(end + 1, &end, 10));
    bool ok = true;
    if (ranged && *end == '/') {
      line.every = static_cast<int>(strtol(end + 1, &end, 10));
      if (*end == ':') line.hold = static_cast<int>(strtol(end + 1, &end, 10));
      ok = line.every >= 1 && line.hold >= 1 && line.hold <= line.every;
    }
    ok = ok && *end == 0 && line.first >= 0 && line.last >= line.first && (words >> keys);
    std::string extra;
    if (ok && (words >> extra)) ok = false;
    size_t pos = 0;
    while (ok && pos <= keys.size()) {
      size_t plus = keys.find('+', pos);
      if (plus == std::string::npos) plus = keys.size();
      ok = parse_key(keys.substr(pos, plus - pos), line);
      pos = plus + 1;
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": cannot read \"" + raw + "\"";
      return false;
    }
    out.lines.push_back(line);
  }
  return true;
}
