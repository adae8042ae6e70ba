// TKxDumpLayout: how the values of one history are packed in its chunks.
// A record's value is handed in and out as plane words (A, B and, with
// strengths, S0, S1, nw words each; a real as the 8 bytes of a double in
// two words); in a chunk it takes only the bytes its width needs, because
// in a dump most values are single bits and short vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Kelvox {

enum class TKxDumpLayout : uint8_t {
  kBits,    // 1-bit values without strength: (A, B) in 2 bits, 32 records a 64-bit word
  kBytes,   // up to 8 bits: one byte per plane
  kHalves,  // up to 16 bits: two bytes per plane
  kWords,   // above 16 bits: nw words per plane
  kReal,    // the 8 bytes of a double
};

// The layout of a history: nw words per plane (kRealWords for reals, see
// kx_dump_buffer.h), strengths or not, top_mask the valid bits of the top
// word (1 for a single bit).
TKxDumpLayout DumpLayoutFor(int nw, bool has_strength, uint32_t top_mask);

// Bytes of one record's value in a chunk; 0 for kBits, whose records share
// words.
std::size_t DumpValueBytes(TKxDumpLayout layout, std::size_t planes, std::size_t nw);

// Bytes the values of `records` records take (whole 64-bit words for kBits).
std::size_t DumpValuesBytes(TKxDumpLayout layout, std::size_t planes, std::size_t nw, std::size_t records);

// Packs the plane words of record i into values (a chunk's value area),
// and back. `planes` is 2 or 4; words holds planes * nw words (2 for a
// real). Unpacking fills words above a narrow layout's bytes with 0.
// Storing a kBits record reads and rewrites its group word.
void DumpStoreValue(TKxDumpLayout layout, std::size_t planes, std::size_t nw, unsigned char* values, std::size_t i,
                    const uint32_t* words);
void DumpLoadValue(TKxDumpLayout layout, std::size_t planes, std::size_t nw, const unsigned char* values,
                   std::size_t i, uint32_t* words);

// kBits: the 64-bit word of record i's group of 32 (record j of the group
// in bits 2j, 2j + 1: A, then B).
inline void DumpStoreBitGroup(unsigned char* values, std::size_t i, uint64_t group) {
  std::memcpy(values + (i >> 5) * 8, &group, sizeof group);
}
inline uint64_t DumpLoadBitGroup(const unsigned char* values, std::size_t i) {
  uint64_t group;
  std::memcpy(&group, values + (i >> 5) * 8, sizeof group);
  return group;
}

// The A and B words of a value of one word in the byte-aligned layouts
// (kBytes, kHalves, or kWords with nw 1), inline for the record path.
inline void DumpStoreLogicWord(TKxDumpLayout layout, unsigned char* values, std::size_t i, uint32_t a, uint32_t b) {
  if (layout == TKxDumpLayout::kBytes) {
    values[2 * i] = static_cast<unsigned char>(a);
    values[2 * i + 1] = static_cast<unsigned char>(b);
  } else if (layout == TKxDumpLayout::kHalves) {
    const uint16_t halves[2] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b)};
    std::memcpy(values + 4 * i, halves, sizeof halves);
  } else {
    const uint32_t words[2] = {a, b};
    std::memcpy(values + 8 * i, words, sizeof words);
  }
}

}  // namespace Kelvox
