/*
 * Checks an unsigned 64-bit number that also records overflow and undefined results, and the text
 * made from it for times. Words 0 and 1 hold the value, and bits beyond 64 land in word 2 and up.
 * Comparing with a literal 0 by < or >= asks for the undefined or negative state, while other
 * comparisons look at the values, so one number can equal zero and still be "less than 0".
 */
#include "kernel/text/kx_uint64.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvox {
namespace {

TEST(TextUInt64Test, FlagOverflowAndComparisons) {
  const TKxUInt64 undefined;
  EXPECT_TRUE(undefined < 0);
  EXPECT_TRUE(undefined.IsNegative());
  EXPECT_FALSE(undefined >= 0);
  EXPECT_EQ(undefined.Value(), 0u);

  const TKxUInt64 seven(7), three(3);
  EXPECT_FALSE(seven < 0);
  // A difference of zero counts as negative too, so a - b < 0 holds for a <= b, not just for a <
  // b.
  EXPECT_TRUE(seven - seven < 0);
  EXPECT_EQ((seven - seven).Value(), 0u);
  EXPECT_TRUE(three - seven < 0);
  EXPECT_FALSE(seven - three < 0);
  EXPECT_EQ((seven - three).Value(), 4u);

  // An int is taken as 32 unsigned bits without sign extension, so word 1 stays 0.
  EXPECT_EQ(TKxUInt64(-1).Value(), 4294967295u);
  // The two-word constructor takes the low word first.
  EXPECT_EQ(TKxUInt64(0x89ABCDEFu, 0x01234567u).Value(), 0x0123456789ABCDEFull);

  const TKxUInt64 max(0xFFFFFFFFu, 0xFFFFFFFFu);
  const TKxUInt64 wrapped = max + TKxUInt64(1);
  EXPECT_EQ(wrapped.Value(), 0u);
  EXPECT_TRUE(wrapped < 0);
  // The carry out of bit 63 is kept here, and it is what marks the sum as overflowed.
  EXPECT_EQ(wrapped.Word(2), 1u);
  EXPECT_FALSE(TKxUInt64(0xFFFFFFFFu) + TKxUInt64(1) < 0);  // carry into word 1 only
  EXPECT_EQ((TKxUInt64(0xFFFFFFFFu) + 1).Value(), 0x100000000ull);
  // Flags travel: an undefined value stays undefined through arithmetic.
  EXPECT_TRUE(undefined + seven < 0);
  EXPECT_TRUE(undefined * seven < 0);

  // Comparisons see the values only.
  EXPECT_TRUE(seven - seven == TKxUInt64(0));
  EXPECT_TRUE(three < seven);
  EXPECT_TRUE(seven >= seven);
  EXPECT_TRUE(seven != three);
  EXPECT_TRUE(seven > 3);
  EXPECT_TRUE(seven == 7);
  EXPECT_TRUE(max > 5u);
  EXPECT_TRUE(TKxUInt64(5) < -1);  // -1 taken as 4294967295

  // An index outside the stored words reads 0, a negative one included.
  EXPECT_EQ(seven.Word(5), 0u);
  EXPECT_EQ(seven.Word(-1), 0u);
  EXPECT_EQ((max >> 60).Value(), 15u);
  // Shifting by the full 64 is defined here, unlike for a built-in uint64_t.
  EXPECT_EQ((max >> 64).Value(), 0u);
}

TEST(TextUInt64Test, ProductAndRoundedDivision) {
  const TKxUInt64 p40(uint64_t{1} << 40);
  const TKxUInt64 product = p40 * p40;
  EXPECT_EQ(product.Value(), 0u);
  // Bit 80 is bit 16 of word 2, as 80 = 64 + 16. The value alone reads 0.
  EXPECT_EQ(product.Word(2), 1u << 16);  // 2^80
  EXPECT_EQ(product.Word(3), 0u);
  // The division uses the words above 64 bits as well: 2^80 / 2^30 = 2^50, which fits again and is
  // no longer marked.
  const TKxUInt64 q = product / TKxUInt64(uint64_t{1} << 30);
  EXPECT_EQ(q.Value(), uint64_t{1} << 50);
  EXPECT_FALSE(q < 0);

  struct Div {
    uint64_t a, b, q, r;
  };
  // The quotient goes to the nearest integer, with exact halves down: 8/3 gives 3, but 10/4 gives
  // 2. The remainder is that of plain division, so after rounding up q * b + r exceeds a: 3 * 3 +
  // 2 = 11 for 8/3.
  for (const Div& d : {Div{7, 2, 3, 1}, Div{8, 3, 3, 2}, Div{10, 4, 2, 2}, Div{11, 4, 3, 3}, Div{9, 3, 3, 0},
                       Div{1, 3, 0, 1}, Div{2, 3, 1, 2}, Div{~0ull, 2, ~0ull >> 1, 1}}) {
    EXPECT_EQ((TKxUInt64(d.a) / TKxUInt64(d.b)).Value(), d.q) << d.a << "/" << d.b;
    EXPECT_EQ((TKxUInt64(d.a) % TKxUInt64(d.b)).Value(), d.r) << d.a << "%" << d.b;
  }
  // Time-to-pixel scaling: 10^12 steps * 1000 px / 3 * 10^12 steps.
  const TKxUInt64 span(uint64_t{3000000000000});
  EXPECT_EQ((TKxUInt64(uint64_t{1000000000000}) * 1000 / span).Word(0), 333u);
  // Dividing by zero doesn't trap; it gives an undefined value.
  EXPECT_TRUE(TKxUInt64(5) / TKxUInt64(0) < 0);
}

TEST(TextUInt64Test, TimeText) {
  struct Case {
    uint64_t value;
    int shift, decimals;
    const char* text;
  };
  const Case cases[] = {
      {1234567, 3, 3, "1234.567"},
      {1234567, 3, 1, "1234.6"},
      {1234567, 3, 0, "1235"},
      {0, 3, 0, "0"},
      {0, 3, 2, "0.00"},
      {5, 3, 3, "0.005"},
      {999, 3, 2, "1.00"},
      {999, 3, 0, "1"},
      {12, 0, 0, "12"},
      {12, 0, 2, "12.00"},
      {15, 1, 0, "2"},
      {5, 3, 2, "0.01"},
      {~0ull, 0, 0, "18446744073709551615"},
      {~0ull, 19, 1, "1.8"},
      {4, 3, 2, "0.00"},
  };
  // One string serves all cases without being cleared, so each call must replace the earlier text.
  std::string out;
  for (const Case& c : cases) {
    TimeText(TKxUInt64(c.value), c.shift, c.decimals, out);
    EXPECT_EQ(out, c.text) << c.value << " shift " << c.shift << " decimals " << c.decimals;
  }
}

}  // namespace
}  // namespace Kelvox
