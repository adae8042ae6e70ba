#include "kernel/text/kx_radix_read.h"

#include <cstring>

#include "kernel/text/kx_multiword.h"

namespace Kelvox {

namespace {

// A digit's planes: its value with B = 0, z for "z", "Z", "?", x otherwise.
struct TDigit {
  uint32_t a;
  uint32_t b;
};

inline TDigit DecodeDigit(char c, uint32_t g) {
  const uint32_t all = (1u << g) - 1;
  uint32_t v;
  if (c >= '0' && c <= '9')
    v = static_cast<uint32_t>(c - '0');
  else if (c >= 'a' && c <= 'f')
    v = static_cast<uint32_t>(c - 'a' + 10);
  else if (c >= 'A' && c <= 'F')
    v = static_cast<uint32_t>(c - 'A' + 10);
  else if (c == 'z' || c == 'Z' || c == '?')
    return {all, all};
  else
    return {0, all};
  if (v > all) return {0, all};
  return {v, 0};
}

// ORs the g bits of v in at bit pos, dropping bits past the last word.
inline void PutBits(uint32_t* p, uint32_t words, uint32_t pos, uint32_t v) {
  const uint32_t word = pos >> 5;
  const uint32_t off = pos & 31;
  p[word] |= v << off;
  if (off != 0 && word + 1 < words) p[word + 1] |= v >> (32 - off);
}

// Sets bits from..words*32 of a plane (the caller masks the top word).
void FillFrom(uint32_t* p, uint32_t words, uint32_t from) {
  uint32_t word = from >> 5;
  if (word >= words) return;
  p[word] |= ~0u << (from & 31);
  while (++word < words) p[word] = ~0u;
}

// One binary digit without branches: random bit patterns would defeat
// the branch predictor of a chain of ifs.
struct TBit {
  uint32_t a;
  uint32_t b;
};

inline TBit DecodeBit(char c) {
  const uint32_t one = c == '1';
  const uint32_t known = one | (c == '0');
  const uint32_t z = (c == 'z') | (c == 'Z') | (c == '?');
  return {one | z, known ^ 1u};
}

// Eight binary digits as one byte when they are all "0" or "1": the
// first character is the top bit.
inline bool EightBits(const char* p, uint32_t& byte) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  if ((x & 0xFEFEFEFEFEFEFEFEull) != 0x3030303030303030ull) return false;
  // Byte i of x (bit 8i) lands on bit 63 - i; no two products overlap.
  byte = static_cast<uint32_t>(((x & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
  return true;
}

// Binary digits from the right, eight at a time where they are all known.
void ReadBinaryDigits(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b) {
  const uint32_t words = MwWordCount(width);
  MwClear(a, words);
  MwClear(b, words);
  const std::size_t len = text.size();
  const std::size_t count = len < width ? len : width;
  const char* end = text.data() + len;
  std::size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    uint32_t byte;
    if (EightBits(end - k - 8, byte)) {
      a[k >> 5] |= byte << (k & 31);
      continue;
    }
    for (std::size_t j = k; j < k + 8; ++j) {
      const TBit bit = DecodeBit(end[-1 - static_cast<std::ptrdiff_t>(j)]);
      a[j >> 5] |= bit.a << (j & 31);
      b[j >> 5] |= bit.b << (j & 31);
    }
  }
  for (; k < count; ++k) {
    const TBit bit = DecodeBit(end[-1 - static_cast<std::ptrdiff_t>(k)]);
    a[k >> 5] |= bit.a << (k & 31);
    b[k >> 5] |= bit.b << (k & 31);
  }
  if (count < width) {
    const TBit lead = DecodeBit(text[0]);
    if (lead.b) {
      FillFrom(b, words, static_cast<uint32_t>(count));
      if (lead.a) FillFrom(a, words, static_cast<uint32_t>(count));
    }
  }
  a[words - 1] &= MwTopMask(width);
  b[words - 1] &= MwTopMask(width);
}

void ReadGroups(std::string_view text, uint32_t width, uint32_t g, uint32_t* a, uint32_t* b) {
  const uint32_t words = MwWordCount(width);
  MwClear(a, words);
  MwClear(b, words);
  if (width == 0 || text.empty()) return;
  const std::size_t needed = (static_cast<std::size_t>(width) + g - 1) / g;
  const std::size_t len = text.size();
  const std::size_t count = len < needed ? len : needed;
  TDigit d{0, 0};
  for (std::size_t k = 0; k < count; ++k) {
    d = DecodeDigit(text[len - 1 - k], g);
    const uint32_t pos = static_cast<uint32_t>(k * g);
    if (d.a) PutBits(a, words, pos, d.a);
    if (d.b) PutBits(b, words, pos, d.b);
  }
  // d is now the leftmost digit read; an x or z there extends to the top.
  if (count < needed && d.b != 0) {
    const uint32_t from = static_cast<uint32_t>(count * g);
    FillFrom(b, words, from);
    if (d.a != 0) FillFrom(a, words, from);
  }
  a[words - 1] &= MwTopMask(width);
  b[words - 1] &= MwTopMask(width);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ReadBinary(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b) {
  if (width == 0 || text.empty()) {
    ReadGroups(text, width, 1, a, b);
    return;
  }
  ReadBinaryDigits(text, width, a, b);
}

void ReadOctal(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b) {
  ReadGroups(text, width, 3, a, b);
}

void ReadHex(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b) {
  ReadGroups(text, width, 4, a, b);
}

void ReadDecimal(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b) {
  const uint32_t words = MwWordCount(width);
  if (b) MwClear(b, words);
  if (width <= 64 && width > 0) {
    uint64_t v = 0;
    for (char c : text) v = v * 10 + (IsDigit(c) ? static_cast<uint64_t>(c - '0') : 0);
    if (width < 64) v &= (1ull << width) - 1;
    a[0] = static_cast<uint32_t>(v);
    if (width > 32) a[1] = static_cast<uint32_t>(v >> 32);
    return;
  }
  MwClear(a, words);
  if (width == 0) return;
  // Nine digits at a time: value := value · 10^k + chunk.
  std::size_t i = 0;
  while (i < text.size()) {
    uint32_t chunk = 0, scale = 1;
    for (int k = 0; k < 9 && i < text.size(); ++k, ++i) {
      const char c = text[i];
      chunk = chunk * 10 + (IsDigit(c) ? static_cast<uint32_t>(c - '0') : 0);
      scale *= 10;
    }
    MwMulAddSmall(a, words, scale, chunk);
  }
  a[words - 1] &= MwTopMask(width);
}

}  // namespace Kelvox
