#include "kernel/text/kx_radix_read.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/text/kx_multiword.h"
#include "kernel/text/kx_radix_digits.h"

namespace Kelvox {
namespace {

using Words = std::vector<uint32_t>;

struct Planes {
  Words a, b;
};

using Reader = void (*)(std::string_view, uint32_t, uint32_t*, uint32_t*);

Planes Read(Reader read, std::string_view text, uint32_t width) {
  // Filled with garbage first: every word must be written.
  Planes p{Words(MwWordCount(width), 0xA5A5A5A5u), Words(MwWordCount(width), 0x5A5A5A5Au)};
  read(text, width, p.a.data(), p.b.data());
  return p;
}

TEST(TextRadixReadTest, DigitsUnknownsAndExtension) {
  struct Case {
    Reader read;
    const char* text;
    uint32_t width;
    Words a, b;
  };
  const Case cases[] = {
      {ReadHex, "x1", 12, {0x001}, {0xFF0}},
      {ReadHex, "z1", 12, {0xFF1}, {0xFF0}},
      {ReadHex, "1", 12, {0x001}, {0x000}},
      {ReadHex, "?", 6, {0x3F}, {0x3F}},
      {ReadHex, "Ab", 8, {0xAB}, {0}},
      {ReadHex, "g", 4, {0}, {0xF}},                 // not a digit: x
      {ReadHex, "fff", 6, {0x3F}, {0}},              // extra digits on the left are dropped
      {ReadHex, "x", 33, {0, 0}, {0xFFFFFFFFu, 1}},  // extension across a word
      {ReadBinary, "1x0z", 4, {0x9}, {0x5}},
      {ReadBinary, "z", 40, {0xFFFFFFFFu, 0xFF}, {0xFFFFFFFFu, 0xFF}},
      {ReadBinary, "x01", 70, {0x1, 0, 0}, {~0x3u, ~0u, 0x3F}},
      {ReadBinary, "10", 70, {0x2, 0, 0}, {0, 0, 0}},
      {ReadBinary, "2", 3, {0}, {7}},  // not a digit: x, extended
      {ReadBinary, "", 8, {0}, {0}},
      {ReadOctal, "x7", 12, {0x007}, {0xFF8}},
      {ReadOctal, "7", 2, {0x3}, {0}},
      {ReadOctal, "77777777777", 32, {0xFFFFFFFFu}, {0}},  // the top digit's third bit is past the word
      {ReadOctal, "40000000000", 33, {0, 1}, {0, 0}},
      {ReadOctal, "8", 3, {0}, {7}},
      {ReadDecimal, "255", 8, {0xFF}, {0}},
      {ReadDecimal, "256", 8, {0}, {0}},
      {ReadDecimal, "1_0", 8, {100}, {0}},  // "_" counts as the digit 0
      {ReadDecimal, "18446744073709551617", 64, {1, 0}, {0, 0}},
      {ReadDecimal, "18446744073709551617", 65, {1, 0, 1}, {0, 0, 0}},
      {ReadDecimal, "", 8, {0}, {0}},
      {ReadHex, "f", 0, {0}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " width " + std::to_string(c.width));
    const Planes p = Read(c.read, c.text, c.width);
    EXPECT_EQ(p.a, c.a);
    EXPECT_EQ(p.b, c.b);
  }
  // 2^100 + 7 in decimal, read into 101 bits through the chunked path.
  const Planes big = Read(ReadDecimal, "1267650600228229401496703205383", 101);
  EXPECT_EQ(big.a, (Words{7, 0, 0, 0x10}));
  uint32_t a = 0;
  ReadDecimal("12", 8, &a, nullptr);
  EXPECT_EQ(a, 12u);
}

TEST(TextRadixReadTest, HugeTextsStayInsideThePlanes) {
  const std::string digits(100000, '1');
  for (Reader read : {ReadBinary, ReadOctal, ReadHex, ReadDecimal}) {
    const Planes p = Read(read, digits, 70);
    EXPECT_EQ(p.a.size(), 3u);
    EXPECT_EQ(p.a[2] & ~0x3Fu, 0u);
  }
  const Planes full = Read(ReadBinary, std::string(kKxMaxWidth + 5, '1'), kKxMaxWidth);
  EXPECT_EQ(full.a, Words(kKxMaxWidth / 32, 0xFFFFFFFFu));
  EXPECT_EQ(full.b, Words(kKxMaxWidth / 32, 0u));
}

// Random planes -> digits -> reader -> the same planes. Binary digits
// carry every bit; octal and hex digits carry a group's bits only when its
// unknowns are all x or all z, so those planes are drawn group by group.
TEST(TextRadixReadTest, RandomRoundTrip) {
  std::mt19937 rng(20260307);
  struct Radix {
    uint32_t g;
    Reader read;
    void (*write)(const uint32_t*, const uint32_t*, uint32_t, std::string&);
  };
  const Radix radixes[] = {
      {1, ReadBinary, BinaryDigits}, {3, ReadOctal, OctalDigits}, {4, ReadHex, HexDigits}};
  for (const Radix& r : radixes) {
    for (uint32_t width = 1; width <= 200; ++width) {
      for (int round = 0; round < 4; ++round) {
        Words a(MwWordCount(width), 0), b(MwWordCount(width), 0);
        for (uint32_t pos = 0; pos < width; pos += r.g) {
          const uint32_t kind = rng() % 4;  // 0/1 digit, x group, z group
          for (uint32_t i = pos; i < pos + r.g && i < width; ++i) {
            const uint32_t bit = 1u << (i % 32);
            if (kind >= 2) b[i / 32] |= bit;
            if (kind == 3 || (kind < 2 && (rng() & 1))) a[i / 32] |= bit;
          }
        }
        std::string text;
        r.write(a.data(), b.data(), width, text);
        const Planes back = Read(r.read, text, width);
        ASSERT_EQ(back.a, a) << "g " << r.g << " width " << width << " text " << text;
        ASSERT_EQ(back.b, b) << "g " << r.g << " width " << width << " text " << text;
      }
    }
  }
  // Decimal: random two-state values of up to 400 bits.
  for (uint32_t width = 1; width <= 400; width += 7) {
    Words a(MwWordCount(width));
    for (uint32_t& w : a) w = static_cast<uint32_t>(rng());
    a.back() &= MwTopMask(width);
    std::string text;
    DecimalDigits2(a.data(), width, 0, text);
    const Planes back = Read(ReadDecimal, text.substr(text.find_first_not_of(' ')), width);
    ASSERT_EQ(back.a, a) << width;
  }
}

}  // namespace
}  // namespace Kelvox
