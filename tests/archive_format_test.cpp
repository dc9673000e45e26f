// Archive format: key expansion and scrambling, search keys, LZ decoding.
#include <cstring>
#include <random>

#include "archive/format.h"
#include "archive/lz_decode.h"
#include "archive/reader.h"
#include "archive_support.h"

namespace {

// Builds an LZ stream with a 9-byte header: bytes 0 to 3 hold the decoded size and bytes 4 to 7
// the encoded size, both little-endian. Byte 8 is the escape, and the codes follow unchanged. The
// encoded size counts the header, so three codes give 12.
std::vector<uint8_t> lz_stream(uint32_t decoded, uint8_t escape, std::vector<uint8_t> codes) {
  std::vector<uint8_t> s(9);
  uint32_t encoded = static_cast<uint32_t>(9 + codes.size());
  for (int i = 0; i < 4; i++) {
    s[i] = static_cast<uint8_t>(decoded >> (8 * i));
    s[4 + i] = static_cast<uint8_t>(encoded >> (8 * i));
  }
  s[8] = escape;
  for (uint8_t c : codes) s.push_back(c);
  return s;
}

using LzDecoder = int64_t (*)(const uint8_t*, size_t, uint8_t*, size_t);
// Pairs a label for failure messages with a decoder, so each case can be run against every build
// and a mismatch names the build.
struct NamedDecoder {
  const char* name;
  LzDecoder decode;
};

// Every build of the decoder this processor runs, and the one lz_decode picks.
std::vector<NamedDecoder> lz_decoders() {
  std::vector<NamedDecoder> v = {{"lz_decode", lz_decode}, {"portable", lz_decode_portable}};
  // The SSSE3 build is only listed when the processor reports support, so the loops never call it
  // where it cannot run.
  if (lz_ssse3_available()) v.push_back({"ssse3", lz_decode_ssse3});
  return v;
}

// Decodes into a buffer of exactly the declared size; "<fail>" on failure.
std::string decode(const std::vector<uint8_t>& s, LzDecoder lz = lz_decode) {
  // The first call passes no destination, which only asks for the declared decoded size; a
  // negative result means the header was refused. The buffer is one byte longer than the size
  // passed, so out.data() is non-null even when the size is 0.
  int64_t size = lz(s.data(), s.size(), nullptr, 0);
  if (size < 0) return "<fail>";
  std::vector<uint8_t> out(static_cast<size_t>(size) + 1);
  int64_t got = lz(s.data(), s.size(), out.data(), static_cast<size_t>(size));
  if (got < 0) return "<fail>";
  // Cut to the count the decoder returned, not to the buffer size, so a short decode shows up as a
  // different string.
  return std::string(out.begin(), out.begin() + got);
}

}  // namespace

TEST(ArchiveKeyTest, KeyStringRepeatsAndNoKeyDiffers) {
  // "AB" and "ABABAB" expand alike; an empty string counts as none; a long
  // string uses its first 12 bytes.
  ArchiveKey ab = expand_archive_key("AB");
  ArchiveKey abab = expand_archive_key("ABABAB");
  EXPECT_EQ(memcmp(ab.bytes, abab.bytes, 12), 0);
  ArchiveKey none = expand_archive_key(nullptr);
  ArchiveKey empty = expand_archive_key("");
  EXPECT_EQ(memcmp(none.bytes, empty.bytes, 12), 0);
  // The no-key expansion must differ from a real key's expansion, here the one for "AB".
  EXPECT_NE(memcmp(none.bytes, ab.bytes, 12), 0);
  ArchiveKey long1 = expand_archive_key("0123456789ABxyz");
  ArchiveKey long2 = expand_archive_key("0123456789AB");
  EXPECT_EQ(memcmp(long1.bytes, long2.bytes, 12), 0);
}

TEST(ArchiveKeyTest, ExpansionIsFixedByTheFormat) {
  // The values of docs/archive-format.md: archives in the wild depend on them.
  const uint8_t korrbras[12] = {0xB4, 0xF4, 0x92, 0x0E, 0x7B, 0x1F,
                                0x28, 0xF4, 0x4B, 0xAB, 0x4A, 0xA6};
  const uint8_t none[12] = {0x55, 0xAA, 0x55, 0xF6, 0xAA, 0x90, 0x55, 0x0D, 0x55, 0x3C, 0x55, 0xDA};
  EXPECT_EQ(memcmp(expand_archive_key("KORRBRAS").bytes, korrbras, 12), 0);
  EXPECT_EQ(memcmp(expand_archive_key(nullptr).bytes, none, 12), 0);
  ArchiveKey retry = archive_retry_key();
  // The retry key is one byte repeated in all 12 positions.
  for (uint8_t b : retry.bytes) EXPECT_EQ(b, 0x4B);
}

// The key byte used is the absolute position modulo 12, so position 12 wraps back to key byte 0,
// as the third check shows. The key string is 8 bytes, but its expansion is 12, so bytes 10 and 11
// are reachable.
TEST(ArchiveKeyTest, XorUsesTheAbsolutePosition) {
  ArchiveKey key = expand_archive_key("KORRBRAS");
  uint8_t bytes[3] = {0, 0, 0};
  archive_xor(bytes, 3, 10, key);  // positions 10, 11, 12
  EXPECT_EQ(bytes[0], key.bytes[10]);
  EXPECT_EQ(bytes[1], key.bytes[11]);
  EXPECT_EQ(bytes[2], key.bytes[0]);
  // XOR is its own inverse, so scrambling again from the same start restores the zeros.
  archive_xor(bytes, 3, 10, key);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
  // A read from the disk file at position 10 unscrambles with the same bytes.
  TempDir dir;
  // Sixteen zero bytes scrambled from position 0 leave the file holding key bytes. Reading 3 of
  // them after seeking to 10 only gives zeros if archive_read_at unscrambles by the file's current
  // offset.
  std::string scrambled(16, '\0');
  archive_xor(scrambled.data(), scrambled.size(), 0, key);
  dir.write("k.bin", scrambled);
  uint32_t file = disk_open((dir.path() + "/k.bin").c_str(), 0, 1, 0);
  ASSERT_NE(file, 0u);
  ASSERT_EQ(disk_seek(file, 10, 0), 0);
  // Starts at 1, so a read that writes nothing cannot pass as zeros.
  uint8_t read[3] = {1, 1, 1};
  ASSERT_TRUE(archive_read_at(file, read, 3, key));
  EXPECT_EQ(read[0] | read[1] | read[2], 0);
  disk_close(file);
}

// A search key covers only the first path component, which ends at a backslash or a slash.
// Consumed counts its bytes, and byte_sum adds its upper-case bytes. The upper-case copy fills
// 4-byte units with room for a terminating zero: "abcd" needs 5 bytes, so 2 units, while "" still
// takes 1.
TEST(ArchiveSearchKeyTest, UnitsSumsAndCase) {
  struct Case {
    const char* name;
    int char_set;
    int consumed;
    int units;
    const char* upper;  // first bytes of the upper-case copy
    int sum;
  };
  const Case cases[] = {
      {"abc", 0, 3, 1, "ABC", 'A' + 'B' + 'C'},
      {"ABC", 0, 3, 1, "ABC", 'A' + 'B' + 'C'},
      {"abcd", 0, 4, 2, "ABCD", 'A' + 'B' + 'C' + 'D'},
      {"", 0, 0, 1, "", 0},
      {"title\\x.png", 0, 5, 2, "TITLE", 'T' + 'I' + 'T' + 'L' + 'E'},
      {"a/b", 0, 1, 1, "A", 'A'},
      // Shift-JIS: the second byte of a two-byte character stays in lower case.
      {"\x83\x61z", 1, 3, 1, "\x83\x61Z", 0x83 + 0x61 + 'Z'},
      // Its second byte may be a backslash without ending the name.
      {"\x95\x5cq", 0, 3, 1, "\x95\x5cQ", 0x95 + 0x5c + 'Q'},
      // Korean: any byte from 0x80 starts two bytes.
      {"\xb0\x61", 2, 2, 1, "\xb0\x61", 0xb0 + 0x61},
      {"\xb0\x61", 1, 2, 1, "\xb0\x41", 0xb0 + 0x41},
  };
  for (const Case& c : cases) {
    ArchiveSearchKey key;
    EXPECT_EQ(archive_search_key(c.name, c.char_set, key), c.consumed) << c.name;
    EXPECT_EQ(key.unit_count, c.units) << c.name;
    EXPECT_EQ(key.byte_sum, c.sum) << c.name;
    size_t n = strlen(c.upper);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key.upper), n), c.upper) << c.name;
    // Every byte after the name up to the end of its last unit must be zero.
    for (size_t i = n; i < 4u * key.unit_count; i++) EXPECT_EQ(key.upper[i], 0) << c.name;
  }
  // A name that does not fit in the key is refused, not overrun.
  std::string huge(2000, 'a');
  ArchiveSearchKey key;
  EXPECT_EQ(archive_search_key(huge.c_str(), 0, key), -1);
}

TEST(LzDecodeTest, CodesOfTheFormat) {
  const uint8_t E = 0x05;
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    std::string expect;
  };
  std::string run36(36, 'Q');
  std::string run68(68, 'Q');
  // A code byte c other than E stands for d = c, or d = c - 1 when c > E. Bits 0 and 1 of d give
  // the distance byte count minus one, and 3 is refused. Bit 2 clear means length = (d >> 3) + 4.
  // Bit 2 set adds a byte x, and length = x * 32 + (d >> 3) + 4. Distance = field + 1. Example:
  // 0x09 gives d = 8, so length 5 with one distance byte; 0x00 gives distance 1.
  const Case cases[] = {
      {"literals", lz_stream(3, E, {'a', 'b', 'c'}), "abc"},
      {"E E is a literal E", lz_stream(2, E, {'x', E, E}), std::string("x\x05")},
      {"E 0x09 0x00: 5 bytes from 1 back", lz_stream(7, E, {'A', 'B', E, 0x09, 0x00}), "ABBBBBB"},
      {"E 0x04 x y: x*32+4 bytes, one distance byte", lz_stream(37, E, {'Q', E, 0x04, 1, 0}),
       "Q" + run36},
      {"E 0x06 x lo hi: extra length byte, two distance bytes",
       lz_stream(69, E, {'Q', E, 0x06, 2, 0, 0}), "Q" + run68},
      {"distance 1, length 10", lz_stream(11, E, {'z', E, 0x31, 0x00}), std::string(11, 'z')},
      {"pattern longer than its distance", lz_stream(9, E, {'a', 'b', 'c', E, 0x11, 0x02}),
       "abcabcabc"},
      {"three distance bytes", lz_stream(6, E, {'a', 'b', E, 0x02, 0x01, 0x00, 0x00}), "ababab"},
      {"empty", lz_stream(0, E, {}), ""},
      // Failures.
      {"code with d & 3 = 3", lz_stream(8, E, {'a', 'b', 'c', 'd', E, 0x03, 0, 0, 0}), "<fail>"},
      {"escape at the end", lz_stream(2, E, {'a', E}), "<fail>"},
      {"distance byte cut off", lz_stream(6, E, {'a', E, 0x09}), "<fail>"},
      {"copy before the start", lz_stream(6, E, {'a', E, 0x09, 0x01}), "<fail>"},
      {"output longer than declared", lz_stream(4, E, {'a', E, 0x09, 0x00}), "<fail>"},
      {"literal past the declared size", lz_stream(1, E, {'a', 'b'}), "<fail>"},
      {"output shorter than declared", lz_stream(5, E, {'a', 'b'}), "<fail>"},
  };
  // Every build must produce the same bytes and fail on the same streams.
  for (const NamedDecoder& lz : lz_decoders())
    for (const Case& c : cases) EXPECT_EQ(decode(c.stream, lz.decode), c.expect) << lz.name << ": " << c.what;
}

TEST(LzDecodeTest, RefusesHeadersThatDoNotFit) {
  std::vector<uint8_t> s = lz_stream(3, 5, {'a', 'b', 'c'});
  uint8_t out[8];
  // Given only 4 bytes and no destination, the size query reads just the decoded-size field and
  // returns 3.
  EXPECT_EQ(lz_decode(s.data(), 4, nullptr, 0), 3);  // the size alone
  // Three bytes cannot hold the decoded-size field.
  EXPECT_EQ(lz_decode(s.data(), 3, nullptr, 0), -1);
  // The header declares 12 encoded bytes but only 11 are given.
  EXPECT_EQ(lz_decode(s.data(), s.size() - 1, out, sizeof out), -1);  // encoded size > buffer
  // The declared decoded size is 3, larger than the 2-byte destination.
  EXPECT_EQ(lz_decode(s.data(), s.size(), out, 2), -1);               // destination too small
  // Byte 4 is the low byte of the encoded size; the other three bytes are zero, so the field reads
  // 8, below the 9-byte header.
  s[4] = 8;  // encoded size below the header
  EXPECT_EQ(lz_decode(s.data(), s.size(), out, sizeof out), -1);
}

TEST(LzDecodeTest, EncoderRoundTrips) {
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  // The longest copy is 255 * 32 + 31 + 4 = 8195 bytes, so 100000 equal bytes need about 13
  // copies.
  inputs.push_back(std::vector<uint8_t>(100000, 0x41));  // long runs: 8195-byte copies
  std::vector<uint8_t> random(70000);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  inputs.push_back(random);
  std::vector<uint8_t> text;
  for (int i = 0; i < 20000; i++) text.push_back(static_cast<uint8_t>("abcabdabe,\n"[rng() % 11]));
  inputs.push_back(text);
  // Far repeats: two-byte distances, and one beyond the encoder's window.
  std::vector<uint8_t> far(random.size() + 600);
  std::copy_n(random.begin(), 300, far.begin());
  std::copy(random.begin(), random.end(), far.begin() + 300);
  std::copy_n(random.begin(), 300, far.end() - 300);
  inputs.push_back(far);
  // Every byte value appears forty times, so whatever escape the encoder picks also occurs as a
  // literal.
  std::vector<uint8_t> all_bytes;
  for (int r = 0; r < 40; r++)
    for (int b = 0; b < 256; b++) all_bytes.push_back(static_cast<uint8_t>(b));
  inputs.push_back(all_bytes);
  for (const auto& in : inputs) {
    std::vector<uint8_t> s = lz_encode(in.data(), in.size());
    for (const NamedDecoder& lz : lz_decoders()) {
      std::vector<uint8_t> out(in.size() + 1);
      ASSERT_EQ(lz.decode(s.data(), s.size(), out.data(), in.size()), static_cast<int64_t>(in.size())) << lz.name;
      EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << lz.name;
    }
  }
  // About 13 copies of 4 code bytes each, plus the 9-byte header and one literal, stay well under
  // 100 bytes.
  EXPECT_LT(lz_encode(inputs[1].data(), inputs[1].size()).size(), 100u);
}

// Random valid streams (every kind of code, near and overlapping copies,
// copies ending exactly at the end) decode as a byte-by-byte reading of the
// codes does, and nothing is written past the declared size.
TEST(LzDecodeTest, MatchesAPlainReadingOfRandomStreams) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; round++) {
    // The escape changes every round, so the code-byte shift around E is tried at many values.
    const uint8_t E = static_cast<uint8_t>(rng());
    std::vector<uint8_t> codes, expect;
    // The first 200 rounds make short outputs of up to 300 bytes; the rest reach up to 40000
    // bytes, which allows long copies.
    const size_t target = 1 + rng() % (round < 200 ? 300 : 40000);
    while (expect.size() < target) {
      size_t left = target - expect.size();
      // Emits a literal when there is nothing to copy from yet, when fewer than 4 bytes are left
      // (the shortest copy is 4), or one time in three.
      if (expect.empty() || left < 4 || rng() % 3 == 0) {
        uint8_t b = rng() % 4 == 0 ? E : static_cast<uint8_t>(rng());
        codes.push_back(b);
        // A literal equal to the escape is written twice, as the format requires.
        if (b == E) codes.push_back(E);
        expect.push_back(b);
        continue;
      }
      size_t max_len = std::min<size_t>(left, 8195);
      // One copy in four takes any length up to max_len; the rest stay under 44 bytes.
      size_t length = 4 + (rng() % 4 == 0 ? rng() % (max_len - 3) : rng() % std::min<size_t>(max_len - 3, 40));
      // The reach is limited to the output so far. A reach of 20 gives near, often overlapping
      // copies; 70000 allows distance fields of two and three bytes.
      size_t reach = std::min<size_t>(expect.size(), rng() % 2 ? 20 : 70000);
      size_t distance = 1 + rng() % reach;
      size_t field = distance - 1;
      unsigned field_code = field < 0x100 ? 0 : field < 0x10000 ? 1 : 2;
      size_t m = length - 4;
      unsigned d = m >= 32 ? static_cast<unsigned>(((m & 31) << 3) | 4 | field_code)
                           : static_cast<unsigned>((m << 3) | field_code);
      codes.push_back(E);
      // Adding one for d >= E keeps the written byte from ever equalling E, which marks a literal
      // escape. Example: with E = 5, d = 8 is written as 9. The largest d, 254, becomes 255 and
      // still fits.
      codes.push_back(static_cast<uint8_t>(d >= E ? d + 1 : d));
      if (m >= 32) codes.push_back(static_cast<uint8_t>(m >> 5));
      for (unsigned k = 0; k <= field_code; k++) codes.push_back(static_cast<uint8_t>(field >> (8 * k)));
      // Copying one byte at a time reproduces the overlap rule: when the distance is shorter than
      // the length, the pattern repeats.
      for (size_t k = 0; k < length; k++) expect.push_back(expect[expect.size() - distance]);
    }
    std::vector<uint8_t> whole = lz_stream(static_cast<uint32_t>(expect.size()), E, codes);
    // Cut anywhere, the same stream fails cleanly.
    size_t cut = lz_header_size + rng() % codes.size();
    std::vector<uint8_t> cut_short(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    for (int i = 0; i < 4; i++) cut_short[4 + i] = static_cast<uint8_t>(cut >> (8 * i));
    for (const NamedDecoder& lz : lz_decoders()) {
      // The 32 extra bytes of 0xC3 reveal any write past the declared size.
      std::vector<uint8_t> out(expect.size() + 32, 0xC3);
      ASSERT_EQ(lz.decode(whole.data(), whole.size(), out.data(), expect.size()),
                static_cast<int64_t>(expect.size())) << lz.name << " round " << round;
      ASSERT_TRUE(std::equal(expect.begin(), expect.end(), out.begin())) << lz.name << " round " << round;
      for (size_t k = expect.size(); k < out.size(); k++) ASSERT_EQ(out[k], 0xC3) << lz.name << " round " << round;
      EXPECT_EQ(lz.decode(cut_short.data(), cut_short.size(), out.data(), expect.size()), -1)
          << lz.name << " round " << round;
    }
  }
}

TEST(ArchiveHeaderTest, RetryKeyOpensWithAnyConfiguredKey) {
  TempDir dir;
  PackOptions retry;
  retry.retry_key = true;
  dir.write("r.vrk", build_archive({pack_file("a.txt", "retry")}, retry));
  PackOptions keyed;
  keyed.key = "KORRBRAS";
  dir.write("k.vrk", build_archive({pack_file("a.txt", "keyed")}, keyed));
  struct Case {
    const char* file;
    const char* key;
    int result;
  };
  const Case cases[] = {
      {"r.vrk", "KORRBRAS", 0}, {"r.vrk", "OTHER", 0},     {"r.vrk", nullptr, 0},
      {"k.vrk", "KORRBRAS", 0}, {"k.vrk", "KORRBRAT", -1}, {"k.vrk", nullptr, -1},
  };
  for (const Case& c : cases) {
    ArchiveRecord r;
    std::string path = dir.path() + "/" + c.file;
    EXPECT_EQ(archive_open_streamed(r, path.c_str(), c.key), c.result) << c.file << " " << (c.key ? c.key : "none");
    archive_record_close(r);
  }
}

TEST(ArchiveHeaderTest, VersionsAndCodePages) {
  TempDir dir;
  struct Case {
    int version;
    uint32_t code_page;
    int char_set;
  };
  // Versions below 4 give character set 0 whatever the code page; from version 4 on, the code page
  // selects it. Each version must also find "x/y.txt" through an upper-case backslash path.
  const Case cases[] = {{0, 932, 0}, {1, 0, 0},     {2, 0, 0},     {3, 949, 0},
                        {4, 932, 1}, {4, 936, 4}, {4, 949, 2}, {4, 950, 3}, {4, 1252, 0}};
  for (const Case& c : cases) {
    PackOptions o;
    o.version = c.version;
    o.code_page = c.code_page;
    dir.write("a.vrk", build_archive({pack_file("x/y.txt", "hello")}, o));
    ArchiveRecord r;
    ASSERT_EQ(archive_open_streamed(r, (dir.path() + "/a.vrk").c_str(), "KORRBRAS"), 0) << c.version;
    EXPECT_EQ(r.header.version, c.version);
    EXPECT_EQ(r.char_set, c.char_set) << c.version << " " << c.code_page;
    ArchiveFileEntry e;
    EXPECT_TRUE(archive_find_file(r, "X\\Y.TXT", e));
    archive_record_close(r);
  }
  // Version 5 is refused.
  std::string bytes = build_archive({pack_file("y.txt", "hello")});
  ArchiveKey key = expand_archive_key("KORRBRAS");
  // The version is byte 2 of the unscrambled header, so the bytes are unscrambled, patched and
  // scrambled again.
  archive_xor(bytes.data(), bytes.size(), 0, key);
  bytes[2] = 5;
  archive_xor(bytes.data(), bytes.size(), 0, key);
  dir.write("v5.vrk", bytes);
  ArchiveRecord r;
  EXPECT_EQ(archive_open_streamed(r, (dir.path() + "/v5.vrk").c_str(), "KORRBRAS"), -1);
}
