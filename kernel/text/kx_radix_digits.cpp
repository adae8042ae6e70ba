/*
 * Turns the A and B bit planes of a value into binary, octal, hex, decimal or character text, and
 * puts underscores into finished text. A public writer first works out the exact length of its
 * text, then hands that length and a lambda to ToBuffer or ToString, which deal with capacity,
 * terminator and string growth while the lambda fills the characters. The length functions and the
 * writing functions must therefore agree to the character: a change to one needs the same change
 * in the other. The two-state writers use the same code with a null B plane or go straight to the
 * two-state decimal writer. The only state kept between calls is the per-thread scratch array for
 * wide decimals.
 */
#include "kernel/text/kx_radix_digits.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/text/kx_multiword.h"

namespace Kelvox {

namespace {

constexpr char kDigitChars[] = "0123456789abcdef";
// Indexed by A | B << 1.
constexpr char kBitChars[] = "01xz";

// Writes a text whose length is known in advance into a caller's buffer,
// or an empty text when the buffer is too small for all of it.
template <class Write>
std::size_t ToBuffer(std::size_t length, char* out, std::size_t capacity, Write write) {
  // The test is strict because the terminator needs a place too: a text of 8 characters needs a
  // capacity of 9. With 8 the caller gets an empty text but still the return value 8, from which
  // it can size a larger buffer.
  if (capacity > length) {
    write(out);
    out[length] = '\0';
  } else if (capacity > 0) {
    out[0] = '\0';
  }
  return length;
}

// Append counterpart of ToBuffer. The pointer is taken after the resize, which may move the
// string's storage, and write must fill all length characters, since the resize leaves zero bytes
// there.
template <class Write>
void ToString(std::size_t length, std::string& out, Write write) {
  const std::size_t old = out.size();
  out.resize(old + length);
  write(out.data() + old);
}

// n (1..4) bits of a plane starting at bit pos; the caller keeps
// pos + n <= width, so a word past the plane is never read.
inline uint32_t PlaneBits(const uint32_t* p, uint32_t pos, uint32_t n) {
  const uint32_t word = pos >> 5;
  const uint32_t off = pos & 31;
  uint32_t v = p[word] >> off;
  // A group may straddle two words: for an octal digit at pos 30, bits 30 and 31 come from this
  // word and bit 0 of the next is shifted to place 2. The condition also implies off > 0, so the
  // shift stays below 32.
  if (off + n > 32) v |= p[word + 1] << (32 - off);
  return v & ((1u << n) - 1);
}

// mask covers only the bits the group really has, so a top group of one z bit is "z", not "Z". For
// a hex digit, av = 0110 with bv = 0010 gives "Z", as the one unknown bit is z; av = 0100 with bv
// = 0110 gives "X".
inline char GroupChar(uint32_t av, uint32_t bv, uint32_t mask) {
  if (bv == 0) return kDigitChars[av];
  if (bv == mask) return av == 0 ? 'x' : av == mask ? 'z' : 'X';
  return (av & bv) == bv ? 'Z' : 'X';
}

// Octal or hex digits: the last character holds bits 0..g-1, the first the
// remaining top bits. b may be null (two-state).
void WriteGroups(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t g, char* out) {
  // Needs width > 0: width - 1 would wrap for 0 and give a huge count, which is why the callers
  // test width first.
  const std::size_t count = (width - 1) / g + 1;
  uint32_t pos = 0;
  for (std::size_t i = count; i-- > 0;) {
    // The top group takes what is left: 32 bits in octal make 11 digits, ten of 3 bits and a first
    // one of 2 bits with mask 3.
    const uint32_t n = width - pos < g ? width - pos : g;
    const uint32_t mask = (1u << n) - 1;
    const uint32_t av = PlaneBits(a, pos, n);
    const uint32_t bv = b ? PlaneBits(b, pos, n) : 0;
    out[i] = GroupChar(av, bv, mask);
    pos += n;
  }
}

// Eight "0"/"1" characters for a byte, top bit first: byte m of the
// spread is non-zero when bit 7 - m is set, then becomes 0 or 1.
inline void EightChars(uint32_t byte, char* out) {
  const uint64_t spread = (byte * 0x0101010101010101ull) & 0x0102040810204080ull;
  // Adding 7F carries into a byte's top bit exactly when the byte is non-zero. The largest sum is
  // 80 + 7F = FF, so no carry reaches the next byte.
  const uint64_t bits = ((spread + 0x7F7F7F7F7F7F7F7Full) >> 7) & 0x0101010101010101ull;
  const uint64_t chars = bits | 0x3030303030303030ull;
  // Byte 0 of chars must be first in memory, so the order relies on a little-endian machine. The
  // byte A5 then reads "10100101".
  std::memcpy(out, &chars, 8);
}

void WriteBinary(const uint32_t* a, const uint32_t* b, uint32_t width, char* out) {
  uint32_t pos = 0;
  // pos stays a multiple of 8, so the eight bits lie within one word and need no joining as in
  // PlaneBits.
  for (; pos + 8 <= width; pos += 8) {
    const uint32_t av = (a[pos >> 5] >> (pos & 31)) & 0xFF;
    const uint32_t bv = b ? (b[pos >> 5] >> (pos & 31)) & 0xFF : 0;
    // Bit 0 belongs at the right end. With width 10 the first eight bits go to out[2..9], and the
    // loop below puts bits 8 and 9 at out[1] and out[0].
    char* p = out + (width - pos - 8);
    if (bv == 0) {
      EightChars(av, p);
    } else {
      for (uint32_t i = 0; i < 8; ++i) p[7 - i] = kBitChars[((av >> i) & 1) | (((bv >> i) & 1) << 1)];
    }
  }
  for (; pos < width; ++pos) {
    const uint32_t av = (a[pos >> 5] >> (pos & 31)) & 1;
    const uint32_t bv = b ? (b[pos >> 5] >> (pos & 31)) & 1 : 0;
    out[width - 1 - pos] = kBitChars[av | (bv << 1)];
  }
}

// Counts the unknown bits (u) and the z bits (k) within the width.
void CountUnknown(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t& u, uint32_t& k) {
  u = k = 0;
  const uint32_t words = MwWordCount(width);
  for (uint32_t w = 0; w < words; ++w) {
    // Bits above the width may hold anything, so the top word is masked; otherwise u could exceed
    // width and the test u == width in WriteUnknownDecimal would fail.
    const uint32_t m = w + 1 == words ? MwTopMask(width) : 0xFFFFFFFFu;
    u += static_cast<uint32_t>(std::popcount(b[w] & m));
    k += static_cast<uint32_t>(std::popcount(a[w] & b[w] & m));
  }
}

bool SignSet(const uint32_t* a, uint32_t width, uint32_t signBit) {
  // Index 0 means unsigned, so a one-bit value is never negative here. The range test also keeps a
  // sign index past the width from reading beyond the plane.
  return signBit != 0 && signBit < width && ((a[signBit >> 5] >> (signBit & 31)) & 1);
}

// Right-aligned digits of a value of at most 64 bits.
void WriteDecimalNarrow(uint64_t v, bool negative, std::size_t field, char* out) {
  // The caller's field must hold all digits and the sign, as p moves left without a check: 8
  // signed bits give 4 places, just enough for "-128". The do loop runs once for 0, so that zero
  // shows as "0".
  std::memset(out, ' ', field);
  char* p = out + field;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) *--p = '-';
}

// Right-aligned digits of a wide value: chunks of nine digits are split off
// by dividing by 10^9, so the cost is (digits / 9) passes over the
// shrinking number instead of one per digit.
void WriteDecimalWide(const uint32_t* a, uint32_t width, bool negative, std::size_t field, char* out) {
  thread_local std::vector<uint32_t> scratch;
  const uint32_t words = MwWordCount(width);
  // The division below destroys the number, so it works on a copy; the caller's plane stays as it
  // is.
  scratch.assign(a, a + words);
  uint32_t* v = scratch.data();
  v[words - 1] &= MwTopMask(width);
  if (negative) {
    MwNegate(v, words);
    // Negating whole words sets bits above the width, so the top word is masked a second time.
    v[words - 1] &= MwTopMask(width);
  }
  std::memset(out, ' ', field);
  char* p = out + field;
  std::size_t n = MwSignificantWords(v, words);
  while (n > 0) {
    uint32_t chunk = MwDivSmall(v, n, 1000000000u);
    n = MwSignificantWords(v, n);
    // While a quotient remains, the chunk is written with all nine digits, zeros included; only
    // the leading chunk drops them. 5000000012 splits into 12, written "000000012", and then 5.
    if (n > 0) {
      for (int i = 0; i < 9; ++i) {
        *--p = static_cast<char>('0' + chunk % 10);
        chunk /= 10;
      }
    } else {
      do {
        *--p = static_cast<char>('0' + chunk % 10);
        chunk /= 10;
      } while (chunk);
    }
  }
  // A zero value has no significant words, so the loop wrote nothing and the single digit is added
  // here.
  if (p == out + field) *--p = '0';
  if (negative) *--p = '-';
}

void WriteDecimal2(const uint32_t* a, uint32_t width, uint32_t signBit, std::size_t field, char* out) {
  const bool negative = SignSet(a, width, signBit);
  if (width <= 64) {
    uint64_t v = a[0];
    if (width > 32) v |= static_cast<uint64_t>(a[1]) << 32;
    // A shift by 64 is undefined, hence the separate case for the full width.
    const uint64_t mask = width == 64 ? ~0ull : (1ull << width) - 1;
    v &= mask;
    // Two's complement within the width: 8 bits holding 251 become (0 - 251) & 255 = 5, shown as
    // "-5".
    if (negative) v = (0 - v) & mask;
    WriteDecimalNarrow(v, negative, field, out);
  } else {
    WriteDecimalWide(a, width, negative, field, out);
  }
}

bool HasUnknown(const uint32_t* b, uint32_t width) {
  if (!b) return false;
  const uint32_t words = MwWordCount(width);
  for (uint32_t w = 0; w + 1 < words; ++w)
    if (b[w]) return true;
  return (b[words - 1] & MwTopMask(width)) != 0;
}

// The field of an unknown value: blanks and one letter, no sign place.
void WriteUnknownDecimal(const uint32_t* a, const uint32_t* b, uint32_t width, char* out) {
  uint32_t u, k;
  CountUnknown(a, b, width, u, k);
  const std::size_t field = DecimalFieldWidth(width);
  std::memset(out, ' ', field);
  char letter;
  // Four bits, all unknown, give "x" with k = 0, "z" with k = 4 and "X" between. With only two
  // unknown, k = 2 gives "Z" and a smaller k gives "X".
  if (u == width)
    letter = k == 0 ? 'x' : k == width ? 'z' : 'X';
  else
    letter = k == u ? 'Z' : 'X';
  out[field - 1] = letter;
}

// Must choose by the same HasUnknown test as WriteDecimal4, because the two fields differ: 8
// signed bits take 4 characters when known but 3 when some bit is unknown.
std::size_t Decimal4Length(const uint32_t* b, uint32_t width, uint32_t signBit) {
  if (width == 0) return 0;
  return HasUnknown(b, width) ? DecimalFieldWidth(width) : DecimalDigitCount(width, signBit);
}

void WriteDecimal4(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t signBit, std::size_t field,
                   char* out) {
  if (width == 0) return;
  if (HasUnknown(b, width))
    WriteUnknownDecimal(a, b, width, out);
  else
    WriteDecimal2(a, width, signBit, field, out);
}

bool Printable(uint8_t c) { return (c >= 32 && c <= 126) || c == '\t' || c == '\n'; }

// The backslash plus the octal digits needed: 7 takes 2 characters, 8 ("\10") takes 3 and 64
// ("\100") takes 4.
std::size_t EscapeLength(uint8_t c) { return c >= 64 ? 4 : c >= 8 ? 3 : 2; }

void WriteEscape(uint8_t c, char* out) {
  const std::size_t len = EscapeLength(c);
  out[0] = '\\';
  uint32_t v = c;
  // Digits are filled from the last place back to place 1, keeping the backslash at 0. Byte 27
  // becomes "\33". No terminator is written, since WriteChars goes on right behind it.
  for (std::size_t i = len - 1; i >= 1; --i) {
    out[i] = static_cast<char>('0' + (v & 7));
    v >>= 3;
  }
}

// The bytes CharDigits shows: from the top non-zero byte down to byte 0.
std::size_t CharByteCount(const uint32_t* a, uint32_t width) {
  if (width == 0) return 0;
  const uint32_t words = MwWordCount(width);
  std::size_t top = words;
  // Stops at word 0 even when that is zero, so a zero value still counts one byte.
  while (top > 1) {
    const uint32_t w = top == words ? a[top - 1] & MwTopMask(width) : a[top - 1];
    if (w) break;
    --top;
  }
  uint32_t w = a[top - 1];
  if (top == words) w &= MwTopMask(width);
  // Rounds the used bits up to bytes: 0x100 has 23 leading zeros, and (39 - 23) / 8 = 2. A zero
  // word would give 0, hence the separate 1.
  const std::size_t bytes_in_top = w ? (39 - static_cast<std::size_t>(std::countl_zero(w))) / 8 : 1;
  return (top - 1) * 4 + bytes_in_top;
}

inline uint8_t ByteAt(const uint32_t* a, uint32_t width, std::size_t i) {
  uint32_t w = a[i / 4];
  if (i / 4 + 1 == MwWordCount(width)) w &= MwTopMask(width);
  return static_cast<uint8_t>(w >> (8 * (i % 4)));
}

// Walks the same bytes with the same Printable test as WriteChars, so the length matches what that
// writes.
std::size_t CharLength(const uint32_t* a, uint32_t width, bool raw) {
  const std::size_t bytes = CharByteCount(a, width);
  if (raw) return bytes;
  std::size_t len = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const uint8_t c = ByteAt(a, width, i);
    len += Printable(c) ? 1 : EscapeLength(c);
  }
  return len;
}

void WriteChars(const uint32_t* a, uint32_t width, bool raw, char* out) {
  for (std::size_t i = CharByteCount(a, width); i-- > 0;) {
    const uint8_t c = ByteAt(a, width, i);
    if (raw || Printable(c)) {
      *out++ = static_cast<char>(c);
    } else {
      WriteEscape(c, out);
      out += EscapeLength(c);
    }
  }
}

// Grouped length, or 0 when the text stays as it is.
std::size_t GroupedLength(std::size_t length, std::size_t n, std::size_t maxLength) {
  if (length <= 1 || n == 0 || n >= maxLength) return 0;
  // Dividing length - 1 leaves no separator before the first character: 8 characters by 4 become 8
  // + 7 / 4 = 9, not 10.
  const std::size_t grouped = length + (length - 1) / n;
  return grouped > maxLength || grouped == length ? 0 : grouped;
}

// Spreads text[0..length) over text[0..grouped) from the right.
void SpreadGroups(char* text, std::size_t length, std::size_t grouped, std::size_t n) {
  // Moving from the right keeps dst at or right of src, so no character is overwritten before it
  // is read. A separator is placed only while characters remain, so none leads the text.
  std::size_t src = length, dst = grouped, run = 0;
  while (src > 0) {
    if (run == n) {
      text[--dst] = '_';
      run = 0;
    }
    text[--dst] = text[--src];
    ++run;
  }
}

}  // namespace

std::size_t DecimalFieldWidth(uint32_t width) {
  if (width == 0) return 0;
  return static_cast<std::size_t>(std::ceil(static_cast<double>(width) * 0.30102999566398119521));
}

std::size_t DecimalDigitCount(uint32_t width, uint32_t signBit) {
  if (width == 0) return 0;
  // The sign place depends on signBit alone, not on the value: 5 in 8 signed bits is three blanks
  // and "5".
  return DecimalFieldWidth(width) + (signBit != 0 ? 1 : 0);
}

std::size_t BinaryDigits(const uint32_t* a, const uint32_t* b, uint32_t width, char* out,
                         std::size_t capacity) {
  return ToBuffer(width, out, capacity, [&](char* p) { WriteBinary(a, b, width, p); });
}
void BinaryDigits(const uint32_t* a, const uint32_t* b, uint32_t width, std::string& out) {
  ToString(width, out, [&](char* p) { WriteBinary(a, b, width, p); });
}
std::size_t BinaryDigits2(const uint32_t* a, uint32_t width, char* out, std::size_t capacity) {
  return BinaryDigits(a, nullptr, width, out, capacity);
}
void BinaryDigits2(const uint32_t* a, uint32_t width, std::string& out) {
  BinaryDigits(a, nullptr, width, out);
}

std::size_t OctalDigits(const uint32_t* a, const uint32_t* b, uint32_t width, char* out,
                        std::size_t capacity) {
  return ToBuffer(OctalDigitCount(width), out, capacity, [&](char* p) {
    if (width) WriteGroups(a, b, width, 3, p);
  });
}
void OctalDigits(const uint32_t* a, const uint32_t* b, uint32_t width, std::string& out) {
  ToString(OctalDigitCount(width), out, [&](char* p) {
    if (width) WriteGroups(a, b, width, 3, p);
  });
}
std::size_t OctalDigits2(const uint32_t* a, uint32_t width, char* out, std::size_t capacity) {
  return OctalDigits(a, nullptr, width, out, capacity);
}
void OctalDigits2(const uint32_t* a, uint32_t width, std::string& out) {
  OctalDigits(a, nullptr, width, out);
}

std::size_t HexDigits(const uint32_t* a, const uint32_t* b, uint32_t width, char* out, std::size_t capacity) {
  return ToBuffer(HexDigitCount(width), out, capacity, [&](char* p) {
    if (width) WriteGroups(a, b, width, 4, p);
  });
}
void HexDigits(const uint32_t* a, const uint32_t* b, uint32_t width, std::string& out) {
  ToString(HexDigitCount(width), out, [&](char* p) {
    if (width) WriteGroups(a, b, width, 4, p);
  });
}
std::size_t HexDigits2(const uint32_t* a, uint32_t width, char* out, std::size_t capacity) {
  return HexDigits(a, nullptr, width, out, capacity);
}
void HexDigits2(const uint32_t* a, uint32_t width, std::string& out) { HexDigits(a, nullptr, width, out); }

std::size_t DecimalDigits(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t signBit, char* out,
                          std::size_t capacity) {
  const std::size_t field = Decimal4Length(b, width, signBit);
  return ToBuffer(field, out, capacity, [&](char* p) { WriteDecimal4(a, b, width, signBit, field, p); });
}
void DecimalDigits(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t signBit, std::string& out) {
  const std::size_t field = Decimal4Length(b, width, signBit);
  ToString(field, out, [&](char* p) { WriteDecimal4(a, b, width, signBit, field, p); });
}

std::size_t DecimalDigits2(const uint32_t* a, uint32_t width, uint32_t signBit, char* out,
                           std::size_t capacity) {
  const std::size_t field = DecimalDigitCount(width, signBit);
  return ToBuffer(field, out, capacity, [&](char* p) {
    // Without this test a width of 0 would still write one digit, in front of a field of no
    // characters.
    if (width) WriteDecimal2(a, width, signBit, field, p);
  });
}
void DecimalDigits2(const uint32_t* a, uint32_t width, uint32_t signBit, std::string& out) {
  const std::size_t field = DecimalDigitCount(width, signBit);
  ToString(field, out, [&](char* p) {
    if (width) WriteDecimal2(a, width, signBit, field, p);
  });
}

std::size_t CharDigits(const uint32_t* a, uint32_t width, bool raw, char* out, std::size_t capacity) {
  return ToBuffer(CharLength(a, width, raw), out, capacity, [&](char* p) { WriteChars(a, width, raw, p); });
}
void CharDigits(const uint32_t* a, uint32_t width, bool raw, std::string& out) {
  ToString(CharLength(a, width, raw), out, [&](char* p) { WriteChars(a, width, raw, p); });
}

std::size_t EscapeChar(uint8_t c, char out[5]) {
  const std::size_t len = EscapeLength(c);
  WriteEscape(c, out);
  out[len] = '\0';
  return len;
}

void GroupDigits(char* text, std::size_t groupSize, std::size_t maxLength) {
  // Reads at most maxLength + 1 bytes. If no terminator is found there, the length exceeds
  // maxLength, GroupedLength returns 0 and the text stays unchanged.
  const std::size_t length = strnlen(text, maxLength + 1);
  const std::size_t grouped = GroupedLength(length, groupSize, maxLength);
  if (grouped == 0) return;
  SpreadGroups(text, length, grouped, groupSize);
  text[grouped] = '\0';
}

void GroupDigits(std::string& text, std::size_t groupSize, std::size_t maxLength) {
  const std::size_t length = text.size();
  const std::size_t grouped = GroupedLength(length, groupSize, maxLength);
  if (grouped == 0) return;
  // The string grows first, so that SpreadGroups has room on the right; the old characters stay at
  // the front until they are moved.
  text.resize(grouped);
  SpreadGroups(text.data(), length, grouped, groupSize);
}

}  // namespace Kelvox
