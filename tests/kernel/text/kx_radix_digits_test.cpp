/*
 * Checks the writers that turn a bit vector into hex, octal, binary, decimal and character text,
 * and the grouping of finished digits. A value is a row of 32-bit words, lowest first, in two
 * planes: where b is clear, a holds the bit; where b is set, a = 0 means x and a = 1 means z. The
 * writers whose names end in 2 take plane a alone. The string forms append, so the small helpers
 * hand each call an empty string.
 */
#include "kernel/text/kx_radix_digits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/text/kx_multiword.h"

namespace Kelvox {
namespace {

using Words = std::vector<uint32_t>;

std::string Hex(const Words& a, const Words& b, uint32_t width) {
  std::string s;
  HexDigits(a.data(), b.data(), width, s);
  return s;
}
std::string Oct(const Words& a, const Words& b, uint32_t width) {
  std::string s;
  OctalDigits(a.data(), b.data(), width, s);
  return s;
}
std::string Bin(const Words& a, const Words& b, uint32_t width) {
  std::string s;
  BinaryDigits(a.data(), b.data(), width, s);
  return s;
}
// The sign argument is the index of the sign bit, 7 for a signed 8-bit value; 0 means unsigned.
std::string Dec(const Words& a, const Words& b, uint32_t width, uint32_t sign) {
  std::string s;
  DecimalDigits(a.data(), b.data(), width, sign, s);
  return s;
}
std::string Dec2(const Words& a, uint32_t width, uint32_t sign) {
  std::string s;
  DecimalDigits2(a.data(), width, sign, s);
  return s;
}

// A group that is all x or all z gives a small letter. A mixed group gives X if it holds an x,
// else Z. A short top group is judged only by its bits inside the width.
TEST(TextRadixDigitsTest, UnknownDigitLetters) {
  struct Case {
    Words a, b;
    uint32_t width;
    const char* hex;
    const char* oct;
    const char* bin;
  };
  // Fourth row: a = 1010 and b = 1100 read z, x, 1, 0. The one hex group holds an x, so X. In
  // octal the top group is bit 3 alone, a pure z, and bits 2..0 are x10, so X.
  const Case cases[] = {
      {{0x3F}, {0x30}, 6, "zf", "Z7", "zz1111"},
      {{0x1F}, {0x30}, 6, "Xf", "X7", "xz1111"},
      {{0x2F}, {0x20}, 6, "Zf", "Z7", "z01111"},
      {{0x0A}, {0x0C}, 4, "X", "zX", "zx10"},
      {{0x00}, {0xFF}, 8, "xx", "xxx", "xxxxxxxx"},
      {{0x0F}, {0xFF}, 8, "xz", "xXz", "xxxxzzzz"},
      {{0x08}, {0x08}, 4, "Z", "z0", "z000"},
      {{0x00}, {0x01}, 4, "X", "0X", "000x"},
      {{0xDEADBEEF}, {0}, 32, "deadbeef", "33653337357", "11011110101011011011111011101111"},
      {{0}, {0}, 1, "0", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(Hex(c.a, c.b, c.width), c.hex);
    EXPECT_EQ(Oct(c.a, c.b, c.width), c.oct);
    EXPECT_EQ(Bin(c.a, c.b, c.width), c.bin);
  }
}

TEST(TextRadixDigitsTest, GroupsAcrossWordBoundaries) {
  // Bits 30, 31 and 32 make one octal digit; hex groups fall on the words.
  const Words a = {0xC0000000u, 0x1u}, zero = {0, 0};
  EXPECT_EQ(Oct(a, zero, 33), "70000000000");
  EXPECT_EQ(Hex(a, zero, 33), "1c0000000");
  // An x that spans the boundary stays one digit.
  const Words b = {0x80000000u, 0x1u};
  // Bits 31 and 32 are x but bit 30 is a known 0, so the shared digit is the mixed X.
  EXPECT_EQ(Oct(zero, b, 33), "X0000000000");
  // Bits above the width in the top word are not shown.
  const Words dirty = {0xFFFFFFFFu, 0xFFFFFFF0u};
  // Width 36 keeps four bits of the top word, and these are 0, hence the leading 0.
  EXPECT_EQ(Hex(dirty, zero, 36), "0ffffffff");
  // Bit 33 alone makes the top digit 0; bits 32..30 are 011 and make the 3.
  EXPECT_EQ(Oct(dirty, zero, 34), "037777777777");

  std::string two;
  HexDigits2(dirty.data(), 36, two);
  EXPECT_EQ(two, "0ffffffff");
  two.clear();
  OctalDigits2(a.data(), 33, two);
  EXPECT_EQ(two, "70000000000");
  two.clear();
  BinaryDigits2(a.data(), 34, two);
  EXPECT_EQ(two, "0111" + std::string(30, '0'));
}

TEST(TextRadixDigitsTest, Decimal) {
  const Words zero = {0, 0, 0, 0};
  // Unknowns: blanks and one letter in the last place.
  EXPECT_EQ(Dec({0x00}, {0x01}, 8, 0), "  X");
  // Decimal has no digit groups, so the letter rule applies to the whole value: all z here gives a
  // small z.
  EXPECT_EQ(Dec({0xFF}, {0xFF}, 8, 0), "  z");
  EXPECT_EQ(Dec({0x00}, {0xFF}, 8, 0), "  x");
  EXPECT_EQ(Dec({0x0F}, {0xFF}, 8, 0), "  X");
  EXPECT_EQ(Dec({0x03}, {0x03}, 8, 7), "  Z");
  EXPECT_EQ(Dec({0x02}, {0x03}, 8, 0), "  X");
  // Known values.
  EXPECT_EQ(Dec({0xFF}, zero, 8, 0), "255");
  // A known signed value gets one more column than an unsigned one, for the minus: four places for
  // 8 bits. The unknown signed value above still fills three.
  EXPECT_EQ(Dec2({0xFF}, 8, 7), "  -1");
  EXPECT_EQ(Dec2({0x80}, 8, 7), "-128");
  EXPECT_EQ(Dec2({0x7F}, 8, 7), " 127");
  EXPECT_EQ(Dec2({0}, 8, 0), "  0");
  EXPECT_EQ(Dec2({1}, 1, 0), "1");
  EXPECT_EQ(Dec2({0xFFFFFFFFu}, 32, 0), "4294967295");
  EXPECT_EQ(Dec2({0xFFFFFFFFu, 0xFFFFFFFFu}, 64, 0), "18446744073709551615");
  EXPECT_EQ(Dec2({0, 0x80000000u}, 64, 63), " -9223372036854775808");
  // Wide: 2^100 and -(2^99) over 100 bits, through the chunked path,
  // including a chunk of nine digits with inner zeros.
  EXPECT_EQ(Dec2({0, 0, 0, 0x10}, 101, 0), "1267650600228229401496703205376");
  // The only set bit is bit 99, which is also the sign bit, so the value is its own negation and
  // must print as a magnitude of 2^99.
  EXPECT_EQ(Dec2({0, 0, 0, 0x8}, 100, 99), " -633825300114114700748351602688");
  // 10^9 is a 1 followed by a low chunk of nine zeros, all of which must be printed. The 100-bit
  // field has 31 places, so 21 blanks lead.
  EXPECT_EQ(Dec2({1000000000u, 0, 0, 0}, 100, 0), std::string(21, ' ') + "1000000000");
  EXPECT_EQ(Dec2(zero, 100, 0), std::string(30, ' ') + "0");

  // The field holds the largest value of every width exactly.
  for (uint32_t w = 1; w <= 300; ++w) {
    // The top word is filled past the width on purpose: at width 1 the word is 0xFFFFFFFF, yet the
    // text must be one digit.
    Words ones(MwWordCount(w), 0xFFFFFFFFu);
    const std::string s = Dec2(ones, w, 0);
    ASSERT_EQ(s.size(), DecimalFieldWidth(w)) << w;
    // A leading blank would mean that the field is wider than its largest value needs.
    EXPECT_NE(s[0], ' ') << w;
  }
}

// The buffer forms return the length of the full text whatever the capacity. If the digits and the
// terminator don't fit, they store an empty string and no partial text.
TEST(TextRadixDigitsTest, BufferFormNeverOverruns) {
  const Words a = {0x12345678u, 0x9u};
  char buf[16];
  std::fill(std::begin(buf), std::end(buf), '#');
  // 36 bits make nine hex digits, so ten bytes are just enough.
  EXPECT_EQ(HexDigits2(a.data(), 36, buf, 10), 9u);
  EXPECT_STREQ(buf, "912345678");
  std::fill(std::begin(buf), std::end(buf), '#');
  EXPECT_EQ(HexDigits2(a.data(), 36, buf, 9), 9u);  // no room for the terminator
  EXPECT_EQ(buf[0], '\0');
  // The second byte keeps its filler, which shows that no digit was written before the size was
  // found too small.
  EXPECT_EQ(buf[1], '#');
  EXPECT_EQ(DecimalDigits2(a.data(), 36, 0, buf, 4), 11u);
  EXPECT_EQ(buf[0], '\0');
  // A null buffer of size 0 is allowed and serves to measure the text.
  EXPECT_EQ(BinaryDigits2(a.data(), 36, nullptr, 0), 36u);
  EXPECT_EQ(HexDigits2(a.data(), 0, buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");

  // The append form keeps what the string held and reuses its capacity.
  std::string s = "0x";
  // With room for 64 characters the append needs no new block, so a changed data pointer would
  // mean the text was built elsewhere and moved in.
  s.reserve(64);
  const char* data = s.data();
  HexDigits2(a.data(), 36, s);
  EXPECT_EQ(s, "0x912345678");
  EXPECT_EQ(s.data(), data);
}

TEST(TextRadixDigitsTest, WidestValues) {
  const uint32_t width = kKxMaxWidth;
  Words a(MwWordCount(width), 0xFFFFFFFFu), b(MwWordCount(width), 0);
  std::string s;
  BinaryDigits(a.data(), b.data(), width, s);
  EXPECT_EQ(s, std::string(width, '1'));
  s.clear();
  HexDigits(a.data(), b.data(), width, s);
  EXPECT_EQ(s, std::string(width / 4, 'f'));
  s.clear();
  OctalDigits(a.data(), b.data(), width, s);
  // The width leaves one bit over after groups of three, and that bit is the leading 1.
  EXPECT_EQ(s, "1" + std::string(width / 3, '7'));
  s.clear();
  DecimalDigits(a.data(), b.data(), width, 0, s);
  ASSERT_EQ(s.size(), DecimalFieldWidth(width));
  // 2^102400 - 1 ends in ...5 (2^102400 ends in 6: the cycle 2,4,8,6).
  EXPECT_EQ(s.back(), '5');
  EXPECT_NE(s.front(), ' ');
  // The top bit becomes z because a is set there too. One z among known bits turns the whole
  // decimal field into blanks and a Z.
  b.back() = 0x80000000u;
  s.clear();
  DecimalDigits(a.data(), b.data(), width, 0, s);
  EXPECT_EQ(s, std::string(DecimalFieldWidth(width) - 1, ' ') + "Z");
}

TEST(TextRadixDigitsTest, CharsEscapesAndGroups) {
  // Characters come from the highest byte down, and zero bytes ahead of the first nonzero one are
  // skipped. With raw set, bytes are copied as they are instead of being escaped.
  auto chars = [](const Words& a, uint32_t width, bool raw) {
    std::string s;
    CharDigits(a.data(), width, raw, s);
    return s;
  };
  EXPECT_EQ(chars({0x00414243}, 32, false), "ABC");
  EXPECT_EQ(chars({0x44434241, 0x45}, 40, false), "EDCBA");
  // A value of zero still yields one character, the escaped or raw zero byte.
  EXPECT_EQ(chars({0}, 32, false), "\\0");
  EXPECT_EQ(chars({0}, 32, true), std::string(1, '\0'));
  // Tab and newline stay as they are even in the escaped form; 0xC8 becomes its octal code 310.
  EXPECT_EQ(chars({0x41C8090A}, 32, false), "A\\310\t\n");
  EXPECT_EQ(chars({0x41C8090A}, 32, true), "A\xC8\t\n");
  EXPECT_EQ(chars({0x0001, 0}, 64, false), "\\1");
  // Twelve bits leave 0xF41: the short top byte 0x0F is octal 17, then 0x41 is A.
  EXPECT_EQ(chars({0xFF41}, 12, false), "\\17A");  // bits above the width are dropped
  char buf[4];
  // The text needs five characters, a letter and a four-character escape, so four bytes give an
  // empty string.
  EXPECT_EQ(CharDigits(Words{0x41C8}.data(), 16, false, buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "");

  struct Esc {
    uint8_t c;
    const char* text;
  };
  for (const Esc& e : {Esc{0, "\\0"}, Esc{7, "\\7"}, Esc{8, "\\10"}, Esc{63, "\\77"}, Esc{64, "\\100"},
                       Esc{127, "\\177"}, Esc{200, "\\310"}, Esc{255, "\\377"}}) {
    // The longest escape is a backslash and three octal digits, plus the terminator. Shorter codes
    // aren't padded: 8 gives two digits.
    char out[5];
    EXPECT_EQ(EscapeChar(e.c, out), std::string(e.text).size());
    EXPECT_STREQ(out, e.text);
  }

  struct Group {
    const char* in;
    std::size_t n, max;
    const char* out;
  };
  // Groups are counted from the right, so 123456 by 5 gives 1_23456. A group size of 0 changes
  // nothing, nor does a result longer than max: 123456 by 2 needs eight characters, so 7 leaves it
  // alone.
  for (const Group& g :
       {Group{"11111111", 4, 64, "1111_1111"}, Group{"123456", 5, 64, "1_23456"},
        Group{"123456", 2, 64, "12_34_56"}, Group{"1", 1, 64, "1"}, Group{"", 3, 64, ""},
        Group{"123456", 0, 64, "123456"}, Group{"123456", 8, 8, "123456"}, Group{"123456", 2, 7, "123456"},
        Group{"123456", 2, 8, "12_34_56"}, Group{"1234", 4, 64, "1234"}}) {
    std::string s = g.in;
    GroupDigits(s, g.n, g.max);
    EXPECT_EQ(s, g.out) << g.in << " by " << g.n;
    char text[16] = {};
    std::snprintf(text, sizeof text, "%s", g.in);
    // The array form edits in place, and its max doesn't count the terminator, so the 16-byte
    // array allows at most 15.
    GroupDigits(text, g.n, g.max < 15 ? g.max : 15);
    EXPECT_STREQ(text, g.out) << g.in << " by " << g.n;
  }
}

}  // namespace
}  // namespace Kelvox
