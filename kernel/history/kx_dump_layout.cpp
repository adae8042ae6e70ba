#include "kernel/history/kx_dump_layout.h"

#include <cstring>

namespace Kelvox {

namespace {

// Word count of a real history (kRealWords of kx_dump_buffer.h).
constexpr int kRealHistoryWords = -1;

// Valid bits of a one-word value from its top mask (2^bits - 1).
unsigned MaskBits(uint32_t top_mask) {
  unsigned bits = 0;
  while (bits < 32 && (top_mask >> bits) & 1u) ++bits;
  return bits;
}

// Bytes per plane of the byte-aligned narrow layouts.
std::size_t PlaneBytes(TKxDumpLayout layout, std::size_t nw) {
  switch (layout) {
    case TKxDumpLayout::kBytes:
      return 1;
    case TKxDumpLayout::kHalves:
      return 2;
    default:
      return 4 * nw;
  }
}

}  // namespace

TKxDumpLayout DumpLayoutFor(int nw, bool has_strength, uint32_t top_mask) {
  if (nw == kRealHistoryWords) return TKxDumpLayout::kReal;
  if (nw != 1) return TKxDumpLayout::kWords;
  // A mask that is not 2^bits - 1 says nothing sure about the width: the
  // values keep whole words.
  const unsigned bits = MaskBits(top_mask);
  if (bits == 0 || (bits < 32 && top_mask >> bits)) return TKxDumpLayout::kWords;
  if (bits == 1 && !has_strength) return TKxDumpLayout::kBits;
  if (bits <= 8) return TKxDumpLayout::kBytes;
  if (bits <= 16) return TKxDumpLayout::kHalves;
  return TKxDumpLayout::kWords;
}

std::size_t DumpValueBytes(TKxDumpLayout layout, std::size_t planes, std::size_t nw) {
  switch (layout) {
    case TKxDumpLayout::kBits:
      return 0;
    case TKxDumpLayout::kReal:
      return 8;
    default:
      return planes * PlaneBytes(layout, nw);
  }
}

std::size_t DumpValuesBytes(TKxDumpLayout layout, std::size_t planes, std::size_t nw, std::size_t records) {
  if (layout == TKxDumpLayout::kBits) return (records + 31) / 32 * 8;
  return records * DumpValueBytes(layout, planes, nw);
}

void DumpStoreValue(TKxDumpLayout layout, std::size_t planes, std::size_t nw, unsigned char* values, std::size_t i,
                    const uint32_t* words) {
  switch (layout) {
    case TKxDumpLayout::kBits: {
      const unsigned shift = static_cast<unsigned>(i & 31) * 2;
      uint64_t group = DumpLoadBitGroup(values, i) & ~(uint64_t{3} << shift);
      group |= static_cast<uint64_t>((words[0] & 1u) | (words[1] & 1u) << 1) << shift;
      DumpStoreBitGroup(values, i, group);
      return;
    }
    case TKxDumpLayout::kReal:
      std::memcpy(values + 8 * i, words, 8);
      return;
    case TKxDumpLayout::kBytes: {
      unsigned char* to = values + planes * i;
      for (std::size_t p = 0; p < planes; ++p) to[p] = static_cast<unsigned char>(words[p]);
      return;
    }
    case TKxDumpLayout::kHalves: {
      unsigned char* to = values + 2 * planes * i;
      for (std::size_t p = 0; p < planes; ++p) {
        const auto half = static_cast<uint16_t>(words[p]);
        std::memcpy(to + 2 * p, &half, sizeof half);
      }
      return;
    }
    case TKxDumpLayout::kWords:
      std::memcpy(values + 4 * planes * nw * i, words, 4 * planes * nw);
      return;
  }
}

void DumpLoadValue(TKxDumpLayout layout, std::size_t planes, std::size_t nw, const unsigned char* values,
                   std::size_t i, uint32_t* words) {
  switch (layout) {
    case TKxDumpLayout::kBits: {
      const uint64_t bits = DumpLoadBitGroup(values, i) >> ((i & 31) * 2);
      words[0] = static_cast<uint32_t>(bits & 1u);
      words[1] = static_cast<uint32_t>(bits >> 1 & 1u);
      return;
    }
    case TKxDumpLayout::kReal:
      std::memcpy(words, values + 8 * i, 8);
      return;
    case TKxDumpLayout::kBytes: {
      const unsigned char* from = values + planes * i;
      for (std::size_t p = 0; p < planes; ++p) words[p] = from[p];
      return;
    }
    case TKxDumpLayout::kHalves: {
      const unsigned char* from = values + 2 * planes * i;
      for (std::size_t p = 0; p < planes; ++p) {
        uint16_t half;
        std::memcpy(&half, from + 2 * p, sizeof half);
        words[p] = half;
      }
      return;
    }
    case TKxDumpLayout::kWords:
      std::memcpy(words, values + 4 * planes * nw * i, 4 * planes * nw);
      return;
  }
}

}  // namespace Kelvox
