/*
 * Translates between time units held as power-of-ten exponents of a second and their texts, and
 * also supplies powers of ten and the current date as text. The unit texts and powers sit in
 * constant tables indexed by exponent + 15, with InRange as the guard before each lookup. Text is
 * read back in two ways: ParseUnit checks the whole text and reports failure, while UnitFromText
 * matches mostly by prefix and falls back to seconds.
 */
#include "kernel/text/kx_time_units.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace Kelvox {

namespace {

// Index e + 15 for e in -15..14.
constexpr const char* kUnitText[30] = {"1fs",   "10fs", "100fs", "1ps",   "10ps",  "100ps", "1ns",   "10ns",
                                       "100ns", "1us",  "10us",  "100us", "1ms",   "10ms",  "100ms", "1s",
                                       "10s",   "100s", "1Ks",   "10Ks",  "100Ks", "1Ms",   "10Ms",  "100Ms",
                                       "1Bs",   "10Bs", "100Bs", "1Ts",   "10Ts",  "100Ts"};
constexpr const char* kUnitTextSpaced[30] = {
    "1 fs",   "10 fs",  "100 fs", "1 ps",   "10 ps",  "100 ps", "1 ns",   "10 ns", "100 ns", "1 us",
    "10 us",  "100 us", "1 ms",   "10 ms",  "100 ms", "1 s",    "10 s",   "100 s", "1 Ks",   "10 Ks",
    "100 Ks", "1 Ms",   "10 Ms",  "100 Ms", "1 Bs",   "10 Bs",  "100 Bs", "1 Ts",  "10 Ts",  "100 Ts"};
constexpr const char* kOutOfRange = "out of range";

constexpr long double kPow10[30] = {1e-15L, 1e-14L, 1e-13L, 1e-12L, 1e-11L, 1e-10L, 1e-9L, 1e-8L,
                                    1e-7L,  1e-6L,  1e-5L,  1e-4L,  1e-3L,  1e-2L,  1e-1L, 1e0L,
                                    1e1L,   1e2L,   1e3L,   1e4L,   1e5L,   1e6L,   1e7L,  1e8L,
                                    1e9L,   1e10L,  1e11L,  1e12L,  1e13L,  1e14L};

// The limits must keep e + 15 within 0..29, the size of the tables; widening them means extending
// all three.
bool InRange(int e) { return e >= kKxMinUnitExponent && e <= kKxMaxUnitExponent; }

// The first member of a group (1 fs, 1 ps, ... 1 Ts) is the one whose text
// may drop its "1".
bool IsGroupFirst(int e) { return ((e % 3) + 3) % 3 == 0; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Only "s" is a unit by itself; the other letters are prefixes that ParseUnit wants followed by
// "s". -99 lies outside the unit range and marks an unknown letter.
int LetterExponent(char c) {
  switch (c) {
    case 'f':
      return -15;
    case 'p':
      return -12;
    case 'n':
      return -9;
    case 'u':
      return -6;
    case 'm':
      return -3;
    case 's':
      return 0;
    case 'K':
      return 3;
    case 'M':
      return 6;
    case 'B':
      return 9;
    case 'T':
      return 12;
    default:
      return -99;
  }
}

struct TUnitPrefix {
  const char* text;
  int exponent;
};

// The order matters: a longer text of a group goes before its bare unit.
constexpr TUnitPrefix kUnitPrefixes[] = {
    {"100Ts", 14},  {"10Ts", 13},  {"Ts", 12},  {"100Bs", 11},  {"10Bs", 10},  {"Bs", 9},
    {"100Ms", 8},   {"10Ms", 7},   {"Ms", 6},   {"100Ks", 5},   {"10Ks", 4},   {"Ks", 3},
    {"100s", 2},    {"10s", 1},    {"s", 0},    {"100ms", -1},  {"10ms", -2},  {"ms", -3},
    {"100us", -4},  {"10us", -5},  {"us", -6},  {"100ns", -7},  {"10ns", -8},  {"ns", -9},
    {"100ps", -10}, {"10ps", -11}, {"ps", -12}, {"100fs", -13}, {"10fs", -14}, {"fs", -15}};

}  // namespace

const char* UnitText(int exponent, bool withOne) {
  if (!InRange(exponent)) return kOutOfRange;
  const char* text = kUnitText[exponent + 15];
  // Skips the leading "1" in place, so "1ns" becomes "ns" without a copy. "10ns" keeps its number,
  // which tells it from the others of its group.
  return !withOne && IsGroupFirst(exponent) ? text + 1 : text;
}

const char* UnitTextSpaced(int exponent, bool withOne) {
  if (!InRange(exponent)) return kOutOfRange;
  const char* text = kUnitTextSpaced[exponent + 15];
  return !withOne && IsGroupFirst(exponent) ? text + 2 : text;
}

// Returns true on failure and false on success. exponent is set on success, and to -99 for an
// unknown letter; other failures leave it untouched. "10 ns" has one zero and unit -9, so it gives
// -8.
bool ParseUnit(std::string_view text, int& exponent) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skip = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };
  skip();
  if (i >= n || text[i] != '1') return true;
  ++i;
  int zeros = 0;
  while (i < n && text[i] == '0') {
    // At most two zeros, as larger steps have their own prefix: "1000ps" is refused.
    if (++zeros > 2) return true;
    ++i;
  }
  if (i >= n) return true;
  skip();
  if (i >= n) return true;
  const char letter = text[i++];
  const int unit = LetterExponent(letter);
  if (unit == -99) {
    exponent = -99;
    return true;
  }
  if (letter != 's') {
    if (i >= n || text[i] != 's') return true;
    ++i;
  }
  skip();
  if (i < n) return true;
  exponent = unit + zeros;
  return false;
}

int UnitFromText(std::string_view text) {
  for (const TUnitPrefix& p : kUnitPrefixes) {
    const std::string_view pattern(p.text);
    // "100s" must be the entire text, while the other patterns accept anything behind them. No
    // pattern begins with a lone "1", so "ns" gives -9 but "1ns" matches nothing.
    if (p.exponent == 2 ? text == pattern : text.starts_with(pattern)) return p.exponent;
  }
  // The same result as for "s", so a caller cannot tell an unknown text from seconds.
  return 0;
}

long double Pow10(int n) {
  if (InRange(n)) return kPow10[n + 15];
  return std::pow(10.0L, static_cast<long double>(n));
}

const char* DateText(bool newline) {
  // The returned pointer refers to this per-thread buffer, so the next call on the same thread
  // overwrites the text.
  thread_local char buffer[98];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  buffer[0] = '\0';
  if (localtime_r(&now, &local)) {
    // Leave room for the line feed within the 97 characters shown.
    const std::size_t limit = newline ? sizeof buffer - 1 : sizeof buffer;
    // When the text does not fit, strftime returns 0 and leaves the buffer's contents unspecified,
    // so it is emptied again.
    if (std::strftime(buffer, limit, "%B %d, %Y %X", &local) == 0) buffer[0] = '\0';
  }
  if (newline) {
    const std::size_t len = std::strlen(buffer);
    // The reduced limit holds len to 96 at most, so the line feed and terminator fit in places 96
    // and 97.
    buffer[len] = '\n';
    buffer[len + 1] = '\0';
  }
  return buffer;
}

}  // namespace Kelvox
