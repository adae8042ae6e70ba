/*
 * Checks arithmetic on numbers held as arrays of 32-bit words, lowest word first. Operands of up
 * to four words are compared with the compiler's 128-bit integers, through two conversion helpers.
 * Wider division has no such model, so it is checked by building a dividend whose quotient and
 * remainder are known.
 */
#include "kernel/text/kx_multiword.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace Kelvox {
namespace {

using Words = std::vector<uint32_t>;
using U128 = unsigned __int128;

U128 ToU128(const Words& w) {
  U128 v = 0;
  // Goes from the top word down; testing before the decrement ends the loop at 0 without wrapping
  // the unsigned index.
  for (std::size_t i = w.size(); i-- > 0;) v = (v << 32) | w[i];
  return v;
}
Words FromU128(U128 v, std::size_t n) {
  Words w(n);
  for (std::size_t i = 0; i < n; ++i, v >>= 32) w[i] = static_cast<uint32_t>(v);
  return w;
}

TEST(TextMultiwordTest, WordCountAndMask) {
  // Width 0 still takes one word, and its mask below is a full one.
  EXPECT_EQ(MwWordCount(0), 1u);
  EXPECT_EQ(MwWordCount(1), 1u);
  EXPECT_EQ(MwWordCount(32), 1u);
  EXPECT_EQ(MwWordCount(33), 2u);
  EXPECT_EQ(MwWordCount(kKxMaxWidth), 3200u);
  // Adding 31 before dividing by 32 would overflow 32 bits here; the right count is 2 to the 27th.
  EXPECT_EQ(MwWordCount(0xFFFFFFFFu), 0x8000000u);  // no wrap at the top
  EXPECT_EQ(MwTopMask(1), 1u);
  EXPECT_EQ(MwTopMask(8), 0xFFu);
  EXPECT_EQ(MwTopMask(31), 0x7FFFFFFFu);
  EXPECT_EQ(MwTopMask(32), 0xFFFFFFFFu);
  EXPECT_EQ(MwTopMask(33), 1u);
  EXPECT_EQ(MwTopMask(0), 0xFFFFFFFFu);
}

// Every operation against the compiler's 128-bit arithmetic on random
// operands of one to four words, with carries and borrows forced in.
TEST(TextMultiwordTest, AgreesWith128BitArithmetic) {
  std::mt19937_64 rng(7);
  auto word = [&] {
    switch (rng() % 4) {
      case 0:
        return 0u;
      case 1:
        return 0xFFFFFFFFu;
      default:
        return static_cast<uint32_t>(rng());
    }
  };
  for (int round = 0; round < 3000; ++round) {
    const std::size_t n = 1 + rng() % 4;
    Words a(n), b(n);
    for (auto& w : a) w = word();
    for (auto& w : b) w = word();
    // b may be shorter than a because multiplication and division take a length for each operand.
    // The other operations take one length, hence the padded copy bn.
    const std::size_t nb = 1 + rng() % n;
    b.resize(nb);
    // Shifting a 128-bit value by 128 is undefined, so four words need a case of their own.
    const U128 mod = n == 4 ? ~U128(0) : (U128(1) << (32 * n)) - 1;
    const U128 va = ToU128(a), vb = ToU128(b);

    Words bn = b;
    bn.resize(n, 0);
    Words r(n);
    const uint32_t carry = MwAdd(r.data(), a.data(), bn.data(), n);
    EXPECT_EQ(ToU128(r), (va + vb) & mod);
    // With four words the carry is lost from the 128-bit sum, which then shows it by being smaller
    // than va.
    EXPECT_EQ(carry, n == 4 ? (va + vb < va ? 1u : 0u) : static_cast<uint32_t>((va + vb) >> (32 * n)));
    const uint32_t borrow = MwSub(r.data(), a.data(), bn.data(), n);
    EXPECT_EQ(ToU128(r), (va - vb) & mod);
    EXPECT_EQ(borrow, va < vb ? 1u : 0u);
    EXPECT_EQ(MwCompare(a.data(), bn.data(), n), va < vb ? -1 : va > vb ? 1 : 0);

    // The product takes n + nb words, and more than four would not fit the model.
    if (n + nb <= 4) {
      Words p(n + nb);
      MwMul(p.data(), a.data(), n, b.data(), nb);
      EXPECT_EQ(ToU128(p), va * vb);
    }
    // Shifts go up to 7 past the operand's own width, where the result must be 0.
    const uint32_t shift = static_cast<uint32_t>(rng() % (32 * n + 8));
    MwShiftLeft(r.data(), a.data(), n, shift);
    EXPECT_EQ(ToU128(r), shift >= 128 ? 0 : (va << shift) & mod);
    MwShiftRight(r.data(), a.data(), n, shift);
    EXPECT_EQ(ToU128(r), shift >= 128 ? 0 : va >> shift);

    Words q(n), rem(nb);
    if (vb == 0) {
      EXPECT_FALSE(MwDivMod(q.data(), rem.data(), a.data(), n, b.data(), nb));
    } else {
      ASSERT_TRUE(MwDivMod(q.data(), rem.data(), a.data(), n, b.data(), nb));
      EXPECT_EQ(ToU128(q), va / vb) << "round " << round;
      EXPECT_EQ(ToU128(rem), va % vb) << "round " << round;
    }
    Words neg = a;
    MwNegate(neg.data(), n);
    EXPECT_EQ(ToU128(neg), (U128(0) - va) & mod);
  }
  // In-place shifts and small multiply/divide.
  Words v = FromU128(U128(0x123456789ABCDEF0ull) << 20, 4);
  MwShiftRight(v.data(), v.data(), 4, 20);
  EXPECT_EQ(ToU128(v), U128(0x123456789ABCDEF0ull));
  // 36 is one whole word and 4 bits, so both parts of the shift are used, with source and target
  // the same.
  MwShiftLeft(v.data(), v.data(), 4, 36);
  EXPECT_EQ(ToU128(v), U128(0x123456789ABCDEF0ull) << 36);
  Words t = {999999999u, 0};
  EXPECT_EQ(MwMulAddSmall(t.data(), 2, 1000000000u, 7), 0u);
  EXPECT_EQ(ToU128(t), U128(999999999ull * 1000000000ull + 7));
  EXPECT_EQ(MwDivSmall(t.data(), 2, 1000000000u), 7u);
  EXPECT_EQ(ToU128(t), U128(999999999u));
  EXPECT_EQ(MwSignificantWords(Words{1, 0, 0}.data(), 3), 1u);
  EXPECT_TRUE(MwIsZero(Words{0, 0}.data(), 2));
}

// Knuth's algorithm D has a rare add-back step; these operands reach it.
TEST(TextMultiwordTest, LongDivisionAddBack) {
  // The top words give the estimate 0x7FFFFFFF80000000 / 0x80000000 = 0xFFFFFFFF with nothing left
  // over. The middle 0 of b does not correct it, but the 1 below makes the product too large, so b
  // is added back and the digit becomes 0xFFFFFFFE.
  const Words a = {0, 0, 0x80000000u, 0x7FFFFFFFu}, b = {1, 0, 0x80000000u};
  Words q(4), r(3);
  ASSERT_TRUE(MwDivMod(q.data(), r.data(), a.data(), 4, b.data(), 3));
  EXPECT_EQ(ToU128(q), ToU128(a) / ToU128(b));
  EXPECT_EQ(ToU128(r), ToU128(a) % ToU128(b));
  // Wide: (x * y + z) / y over many words gives x remainder z.
  std::mt19937 rng(3);
  Words x(40), y(25), z(25), xy(65), num(65);
  for (auto& w : x) w = rng();
  for (auto& w : y) w = rng();
  for (auto& w : z) w = rng();
  // A zero top word in z and a nonzero one in y make z smaller than y, without which z could not
  // be the remainder.
  z[24] = 0;
  y[24] |= 1;
  MwMul(xy.data(), x.data(), 40, y.data(), 25);
  Words zz(65, 0);
  std::copy(z.begin(), z.end(), zz.begin());
  MwAdd(num.data(), xy.data(), zz.data(), 65);
  Words qq(65), rr(25);
  ASSERT_TRUE(MwDivMod(qq.data(), rr.data(), num.data(), 65, y.data(), 25));
  // The quotient has room for 65 words, but x fills just the lower 40 and the rest must be zero.
  EXPECT_EQ(Words(qq.begin(), qq.begin() + 40), x);
  EXPECT_TRUE(MwIsZero(qq.data() + 40, 25));
  EXPECT_EQ(rr, z);
}

}  // namespace
}  // namespace Kelvox
