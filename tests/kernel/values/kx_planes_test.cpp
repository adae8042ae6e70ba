#include "kernel/values/kx_planes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace Kelvox;

namespace {

// Planes of kWords words; the operations must touch only the words their
// widths need, so every test works in a buffer this large and checks all
// of it.
constexpr uint32_t kWords = 5;
using Words = std::vector<uint32_t>;

// The bit-by-bit model: bit i of a plane, and the plane with bit i set to v.
int Bit(const Words& w, uint32_t i) { return i < 32 * w.size() ? (w[i / 32] >> (i % 32)) & 1 : 0; }
void SetBit(Words& w, uint32_t i, int v) {
  w[i / 32] = (w[i / 32] & ~(1u << (i % 32))) | (static_cast<uint32_t>(v) << (i % 32));
}
uint32_t WordsOf(uint32_t bits) { return bits == 0 ? 1 : (bits + 31) / 32; }

Words Random(std::mt19937& rng) {
  Words w(kWords);
  for (uint32_t& x : w) x = rng();
  return w;
}

// Bit positions at and around the word boundaries.
const uint32_t kPositions[] = {0, 1, 5, 31, 32, 33, 63, 64, 65, 90};
const uint32_t kCounts[] = {1, 2, 31, 32, 33, 63, 64, 65, 96};

TEST(PlanesTest, CopyBitsAsModel) {
  std::mt19937 rng(31);
  for (uint32_t src_words = 1; src_words <= 4; ++src_words) {
    for (uint32_t pos : kPositions) {
      for (uint32_t count : kCounts) {
        Words src = Random(rng);
        const Words src_seen(src.begin(), src.begin() + src_words);  // bits beyond read 0
        Words dst = Random(rng);
        Words expected = dst;
        for (uint32_t i = 0; i < 32 * WordsOf(count); ++i)
          SetBit(expected, i, i < count ? Bit(src_seen, pos + i) : 0);
        CopyBits(dst.data(), src.data(), src_words, pos, count);
        ASSERT_EQ(dst, expected) << "src words " << src_words << " pos " << pos << " count " << count;
      }
    }
  }
}

TEST(PlanesTest, InsertBitsAsModel) {
  std::mt19937 rng(32);
  for (uint32_t src_words = 1; src_words <= 3; ++src_words) {
    for (uint32_t src_pos : kPositions) {
      for (uint32_t count : kCounts) {
        for (uint32_t dst_pos : {0u, 1u, 31u, 32u, 45u}) {
          Words src = Random(rng);
          const Words src_seen(src.begin(), src.begin() + src_words);
          // The caller clears the bits that are written; the others stay.
          Words dst = Random(rng);
          for (uint32_t i = 0; i < count; ++i) SetBit(dst, dst_pos + i, 0);
          Words expected = dst;
          for (uint32_t i = 0; i < count; ++i) SetBit(expected, dst_pos + i, Bit(src_seen, src_pos + i));
          InsertBits(dst.data(), dst_pos, src.data(), src_words, src_pos, count);
          ASSERT_EQ(dst, expected) << "src " << src_words << "/" << src_pos << " count " << count << " at "
                                   << dst_pos;
        }
      }
    }
  }
}

// The top bit (from - 1) as each of 0, 1, x and z, every extension mode,
// widths growing and shrinking across word boundaries.
TEST(PlanesTest, ExtendPlanesAsModel) {
  const uint32_t froms[] = {0, 1, 5, 31, 32, 33, 64, 70};
  const uint32_t tos[] = {0, 1, 5, 31, 32, 33, 40, 64, 65, 100};
  std::mt19937 rng(33);
  for (TKxExtend mode : {TKxExtend::kZero, TKxExtend::kSign, TKxExtend::kUnknown}) {
    for (uint32_t from : froms) {
      for (uint32_t to : tos) {
        for (int top = 0; top < 4; ++top) {
          Words a = Random(rng), b = Random(rng);
          if (from > 0) {
            SetBit(a, from - 1, top & 1);  // 0 1 x z: (A, B) = (0,0) (1,0) (0,1) (1,1)
            SetBit(b, from - 1, top >> 1);
          }
          Words ea = a, eb = b;
          const uint32_t width = to == 0 ? 1 : to;
          const uint32_t end = 32 * WordsOf(width);
          if (from == 0) {
            for (uint32_t i = 0; i < end; ++i) SetBit(ea, i, 0), SetBit(eb, i, 0);
          } else {
            const bool repeat = mode == TKxExtend::kSign || (mode == TKxExtend::kUnknown && (top >> 1));
            for (uint32_t i = from; i < width; ++i) {
              SetBit(ea, i, repeat ? top & 1 : 0);
              SetBit(eb, i, repeat ? top >> 1 : 0);
            }
            // Above the width, the top word is cleared.
            for (uint32_t i = width; i < end; ++i) SetBit(ea, i, 0), SetBit(eb, i, 0);
          }
          ExtendPlanes(a.data(), b.data(), from, to, mode);
          ASSERT_EQ(a, ea) << "A from " << from << " to " << to << " top " << top << " mode "
                           << static_cast<int>(mode);
          ASSERT_EQ(b, eb) << "B from " << from << " to " << to << " top " << top << " mode "
                           << static_cast<int>(mode);
        }
      }
    }
  }
}

// Two's complement over the width, bit by bit with the carry; a bit whose
// B bit is set keeps its A bit. B all clear, sparse and all set.
TEST(PlanesTest, NegateKnownBitsAsModel) {
  std::mt19937 rng(34);
  for (uint32_t width : {1u, 2u, 31u, 32u, 33u, 63u, 64u, 65u, 100u}) {
    for (int unknown = 0; unknown < 3; ++unknown) {
      Words a = Random(rng), b(kWords, unknown == 2 ? ~0u : 0u);
      if (unknown == 1)
        for (uint32_t& w : b) w = rng() & rng() & rng();
      Words expected = a;
      int carry = 1;
      for (uint32_t i = 0; i < 32 * WordsOf(width); ++i) {
        const int sum = (1 - Bit(a, i)) + carry;
        carry = sum >> 1;
        SetBit(expected, i, i >= width ? 0 : Bit(b, i) ? Bit(a, i) : sum & 1);
      }
      const Words b_before = b;
      NegateKnownBits(a.data(), b.data(), width);
      ASSERT_EQ(a, expected) << "width " << width << " unknown " << unknown;
      ASSERT_EQ(b, b_before);
    }
  }
}

TEST(PlanesTest, AnyOneAndAnyUnknownLookAtTheirWordsOnly) {
  struct Case {
    Words a, b;
    uint32_t words;
    bool one, unknown;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 0}, 2, false, false},  // the 1 lies beyond the words
      {{0, 0x10, 0}, {0, 0, 0}, 2, true, false},
      {{0, 0x10, 0}, {0, 0x10, 0}, 2, false, true},  // z is not a 1
      {{0x3, 0, 0}, {0x1, 0, 0}, 1, true, true},     // z beside a 1
      {{0, 0, 0}, {0, 0, 0x80000000}, 2, false, false},
      {{0, 0, 0}, {0, 0, 0x80000000}, 3, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnyOne(c.a.data(), c.b.data(), c.words), c.one);
    EXPECT_EQ(AnyUnknown(c.b.data(), c.words), c.unknown);
  }
}

}  // namespace
