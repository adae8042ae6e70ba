/*
 * Carries out unsigned arithmetic on word arrays owned by the caller. Carries and borrows move
 * from word 0 upward through 64-bit intermediates, while comparison and division start at the top
 * word. MwDivMod settles zero divisors, dividends below the divisor and one-word divisors itself
 * and hands the rest to DivideLong, which uses the shift routines to align its operands. Array
 * lengths are taken as given, without checks. The only state that outlives a call is a scratch
 * buffer per thread for the long division.
 */
#include "kernel/text/kx_multiword.h"

#include <cstring>
#include <vector>

namespace Kelvox {

void MwClear(uint32_t* a, std::size_t n) {
  // Skipping n = 0 allows a null pointer for an empty array, which memset itself does not.
  if (n) std::memset(a, 0, n * sizeof(uint32_t));
}

bool MwIsZero(const uint32_t* a, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i]) return false;
  return true;
}

std::size_t MwSignificantWords(const uint32_t* a, std::size_t n) {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

int MwCompare(const uint32_t* a, const uint32_t* b, std::size_t n) {
  for (std::size_t i = n; i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

namespace {

// A shift by whole words of n words or more leaves r all zero: true when it
// did, and r was cleared.
bool ShiftedOut(uint32_t* r, std::size_t n, std::size_t words) {
  if (words < n) return false;
  MwClear(r, n);
  return true;
}

}  // namespace

void MwShiftLeft(uint32_t* r, const uint32_t* a, std::size_t n, uint32_t shift) {
  if (n == 0) return;
  if (n == 1) {
    // C++ leaves a 32-bit shift by 32 or more undefined, so that case is answered directly.
    r[0] = shift >= 32 ? 0 : a[0] << shift;
    return;
  }
  const std::size_t words = shift / 32;
  const uint32_t bits = shift % 32;
  if (ShiftedOut(r, n, words)) return;
  // From the top down, so r may be a.
  for (std::size_t i = n; i-- > words;) {
    const std::size_t s = i - words;
    uint32_t v = a[s] << bits;
    // With bits at 0 the neighbour would be shifted by 32, hence the test. For a shift of 36,
    // words is 1 and bits is 4: r[2] gets a[1] << 4 joined with the top four bits of a[0].
    if (bits && s > 0) v |= a[s - 1] >> (32 - bits);
    r[i] = v;
  }
  // Cleared only after the loop, because these low words are still sources when r is a.
  MwClear(r, words);
}

void MwShiftRight(uint32_t* r, const uint32_t* a, std::size_t n, uint32_t shift) {
  if (n == 0) return;
  if (n == 1) {
    r[0] = shift >= 32 ? 0 : a[0] >> shift;
    return;
  }
  const std::size_t words = shift / 32;
  const uint32_t bits = shift % 32;
  if (ShiftedOut(r, n, words)) return;
  // From the bottom up, so r may be a.
  for (std::size_t i = 0; i + words < n; ++i) {
    const std::size_t s = i + words;
    uint32_t v = a[s] >> bits;
    if (bits && s + 1 < n) v |= a[s + 1] << (32 - bits);
    r[i] = v;
  }
  MwClear(r + (n - words), words);
}

uint32_t MwAdd(uint32_t* r, const uint32_t* a, const uint32_t* b, std::size_t n) {
  uint64_t carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    carry += static_cast<uint64_t>(a[i]) + b[i];
    r[i] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
  return static_cast<uint32_t>(carry);
}

uint32_t MwSub(uint32_t* r, const uint32_t* a, const uint32_t* b, std::size_t n) {
  uint32_t borrow = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A negative difference wraps in 64 bits and sets bit 63, which becomes the borrow: 0 - 1
    // stores 0xFFFFFFFF and borrows 1.
    const uint64_t d = static_cast<uint64_t>(a[i]) - b[i] - borrow;
    r[i] = static_cast<uint32_t>(d);
    borrow = static_cast<uint32_t>(d >> 63);
  }
  return borrow;
}

void MwNegate(uint32_t* a, std::size_t n) {
  // Negation is the inverted words plus one, and the one enters as the first carry: {0, 1} becomes
  // {0, 0xFFFFFFFF}.
  uint64_t carry = 1;
  for (std::size_t i = 0; i < n; ++i) {
    carry += static_cast<uint32_t>(~a[i]);
    a[i] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
}

void MwMul(uint32_t* r, const uint32_t* a, std::size_t na, const uint32_t* b, std::size_t nb) {
  if (na == 1 && nb == 1) {
    const uint64_t p = static_cast<uint64_t>(a[0]) * b[0];
    r[0] = static_cast<uint32_t>(p);
    r[1] = static_cast<uint32_t>(p >> 32);
    return;
  }
  MwClear(r, na + nb);
  for (std::size_t i = 0; i < na; ++i) {
    // Skipping is correct because r[i + nb] is still zero from the clear; earlier rows reach no
    // further than r[i + nb - 1].
    if (a[i] == 0) continue;
    uint64_t carry = 0;
    for (std::size_t j = 0; j < nb; ++j) {
      // The largest possible sum, (2^32-1)^2 + 2(2^32-1), is exactly 2^64-1, so it cannot
      // overflow.
      carry += static_cast<uint64_t>(a[i]) * b[j] + r[i + j];
      r[i + j] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    r[i + nb] = static_cast<uint32_t>(carry);
  }
}

uint32_t MwMulAddSmall(uint32_t* a, std::size_t n, uint32_t m, uint32_t add) {
  uint64_t carry = add;
  for (std::size_t i = 0; i < n; ++i) {
    carry += static_cast<uint64_t>(a[i]) * m;
    a[i] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
  return static_cast<uint32_t>(carry);
}

uint32_t MwDivSmall(uint32_t* a, std::size_t n, uint32_t d) {
  uint64_t rem = 0;
  for (std::size_t i = n; i-- > 0;) {
    // The remainder is below d, so the quotient of this step fits one word.
    const uint64_t cur = (rem << 32) | a[i];
    a[i] = static_cast<uint32_t>(cur / d);
    rem = cur % d;
  }
  return static_cast<uint32_t>(rem);
}

namespace {

// Long division by a divisor of two or more significant words (Knuth's
// algorithm D): both operands normalised so the divisor's top bit is set,
// each quotient word estimated from the top two words and corrected.
void DivideLong(uint32_t* q, uint32_t* r, const uint32_t* a, std::size_t na, const uint32_t* b,
                std::size_t nb) {
  // Reused between calls to save allocations. It holds the dividend u with one extra word, then
  // the divisor v.
  thread_local std::vector<uint32_t> scratch;
  scratch.assign(na + 1 + nb, 0);
  uint32_t* u = scratch.data();
  uint32_t* v = u + na + 1;
  // Needs a non-zero top word, since the builtin is undefined for 0; MwDivMod guarantees it by
  // passing significant lengths.
  const uint32_t s = static_cast<uint32_t>(__builtin_clz(b[nb - 1]));
  MwShiftLeft(v, b, nb, s);
  for (std::size_t i = 0; i < na; ++i) u[i] = a[i];
  u[na] = 0;
  // The extra top word catches the bits that the shift moves out of the dividend.
  MwShiftLeft(u, u, na + 1, s);

  const uint64_t base = 1ull << 32;
  for (std::size_t j = na - nb + 1; j-- > 0;) {
    const uint64_t top = (static_cast<uint64_t>(u[j + nb]) << 32) | u[j + nb - 1];
    uint64_t qhat = top / v[nb - 1];
    uint64_t rhat = top % v[nb - 1];
    // Lowers the estimate with the help of the second divisor word. Once rhat reaches 2^32 the
    // test could no longer succeed, and rhat << 32 would lose bits, so the loop stops.
    while (qhat >= base || qhat * v[nb - 2] > ((rhat << 32) | u[j + nb - 2])) {
      --qhat;
      rhat += v[nb - 1];
      if (rhat >= base) break;
    }
    // u[j..j+nb] -= qhat * v
    int64_t borrow = 0;
    uint64_t carry = 0;
    for (std::size_t i = 0; i < nb; ++i) {
      const uint64_t p = qhat * v[i] + carry;
      carry = p >> 32;
      const int64_t t = static_cast<int64_t>(u[i + j]) - borrow - static_cast<int64_t>(p & 0xFFFFFFFFu);
      u[i + j] = static_cast<uint32_t>(t);
      borrow = t < 0 ? 1 : 0;
    }
    const int64_t t = static_cast<int64_t>(u[j + nb]) - borrow - static_cast<int64_t>(carry);
    u[j + nb] = static_cast<uint32_t>(t);
    if (t < 0) {
      // The estimate was one too large: add the divisor back.
      --qhat;
      uint64_t c = 0;
      for (std::size_t i = 0; i < nb; ++i) {
        c += static_cast<uint64_t>(u[i + j]) + v[i];
        u[i + j] = static_cast<uint32_t>(c);
        c >>= 32;
      }
      // The carry of the addition cancels the borrow left by the subtraction.
      u[j + nb] = static_cast<uint32_t>(u[j + nb] + c);
    }
    if (q) q[j] = static_cast<uint32_t>(qhat);
  }
  // The remainder is below the divisor, so it lies in u[0..nb).
  if (r) MwShiftRight(r, u, nb, s);
}

}  // namespace

bool MwDivMod(uint32_t* q, uint32_t* r, const uint32_t* a, std::size_t na, const uint32_t* b,
              std::size_t nb) {
  // Clearing first supplies the zero results and the quotient words above those written later. The
  // operands are read afterwards, which is why they must not overlap q or r.
  if (q) MwClear(q, na);
  if (r) MwClear(r, nb);
  const std::size_t sb = MwSignificantWords(b, nb);
  if (sb == 0) return false;
  const std::size_t sa = MwSignificantWords(a, na);
  // A dividend below the divisor leaves the quotient at 0 and is itself the remainder; sa <= sb <=
  // nb, so it fits r.
  if (sa < sb || (sa == sb && MwCompare(a, b, sa) < 0)) {
    if (r)
      for (std::size_t i = 0; i < sa; ++i) r[i] = a[i];
    return true;
  }
  // Handled apart because DivideLong reads the second divisor word from the top.
  if (sb == 1) {
    uint64_t rem = 0;
    for (std::size_t i = sa; i-- > 0;) {
      const uint64_t cur = (rem << 32) | a[i];
      if (q) q[i] = static_cast<uint32_t>(cur / b[0]);
      rem = cur % b[0];
    }
    if (r) r[0] = static_cast<uint32_t>(rem);
    return true;
  }
  DivideLong(q, r, a, sa, b, sb);
  return true;
}

}  // namespace Kelvox
