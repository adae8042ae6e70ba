#include "kernel/vcd/kx_vcd_digits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kelvox;

namespace {

// The planes as one digit a bit, most significant first.
std::string PlaneText(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t width) {
  std::string text;
  for (uint32_t i = width; i-- > 0;) {
    const unsigned va = (a[i / 32] >> (i % 32)) & 1, vb = (b[i / 32] >> (i % 32)) & 1;
    text += "01xz"[va + 2 * vb];
  }
  return text;
}

std::string Convert(const std::string& digits, uint32_t width) {
  std::vector<uint32_t> a((width + 31) / 32 + 1, 0xDEADBEEF), b((width + 31) / 32 + 1, 0xDEADBEEF);
  if (!VcdDigitsToPlanes(digits, width, a.data(), b.data())) return "bad";
  EXPECT_EQ(a[(width + 31) / 32], 0xDEADBEEFu) << "wrote past the planes";
  if (width % 32) {
    EXPECT_EQ(a[(width - 1) / 32] >> (width % 32), 0u) << "top word not masked";
  }
  return PlaneText(a, b, width);
}

TEST(VcdDigitsTest, DigitsToPlanes) {
  struct Case {
    std::string digits;
    uint32_t width;
    std::string planes;
  };
  const Case cases[] = {
      {"1", 1, "1"},
      {"z", 1, "z"},
      {"1010", 4, "1010"},
      {"10", 4, "0010"},   // 0 and 1 extend with 0
      {"x1", 4, "xxx1"},   // x extends with x
      {"z0", 4, "zzz0"},
      {"0z", 4, "000z"},
      {"110011", 4, "0011"},  // too many digits: the left ones are dropped
      {"UX01ZWLH-", 9, "xx01zx01x"},  // std_logic states
      {"hHlL?", 5, "1100z"},
      {"x", 64, std::string(64, 'x')},
      {"z", 100, std::string(100, 'z')},
      {"1", 128, std::string(127, '0') + "1"},
      {"1" + std::string(63, '0'), 64, "1" + std::string(63, '0')},
      {"x" + std::string(40, '1'), 128, std::string(88, 'x') + std::string(40, '1')},
      {"102", 3, "bad"},
      {"", 3, "bad"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.digits, c.width), c.planes) << c.digits << " at " << c.width;

  // A 1000-bit value keeps every digit.
  std::string wide;
  for (int i = 0; i < 1000; ++i) wide += "01xz"[(i * 7 + i / 3) % 4];
  EXPECT_EQ(Convert(wide, 1000), wide);
}

// The planes of random values against a bit-by-bit model: runs of plain
// digits (taken sixteen and eight at a time) broken by x, z and the other
// states, bad digits anywhere, every width up to ten words.
TEST(VcdDigitsTest, DigitsToPlanesAsModel) {
  const std::string others = "xzXZhHlLuUwW-?";
  uint32_t seed = 4711;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 20000; ++round) {
    const uint32_t width = 1 + next() % 320;
    std::string digits(next() % 340 + (round % 50 == 0 ? 700 : 0), '0');
    for (char& c : digits) c = next() % 24 ? "01"[next() % 2] : others[next() % others.size()];
    const bool bad = !digits.empty() && next() % 10 == 0;
    if (bad) digits[next() % digits.size()] = "2 b/:"[next() % 5];
    // The model: the last `width` digits, extended by the first digit kept.
    std::string model;
    const std::size_t used = std::min<std::size_t>(digits.size(), width);
    const std::string kept = digits.substr(digits.size() - used);
    bool kept_bad = kept.find_first_not_of("01" + others) != std::string::npos;
    for (char c : kept) model += "01xz"[VcdDigitCode(c) & 3];
    if (!kept.empty() && used < width) {
      const char lead = "01xz"[VcdDigitCode(kept[0]) & 3];
      model.insert(0, width - used, lead == '1' ? '0' : lead);
    }
    if (kept.empty() || kept_bad) model = "bad";
    ASSERT_EQ(Convert(digits, width), model) << digits << " at " << width;
    // In a block: the same answer, whatever lies behind the digits.
    std::string block = digits + "0101zx2 " + std::string(kVcdBlockSlack, '1');
    std::vector<uint32_t> a((width + 31) / 32, 7), b((width + 31) / 32, 7);
    const bool ok = VcdBlockDigitsToPlanes({block.data(), digits.size()}, width, a.data(), b.data());
    ASSERT_EQ(ok ? PlaneText(a, b, width) : "bad", model) << digits << " at " << width << " in a block";
  }
}

// The one-word conversion answers as the plane conversion does, for runs
// of plain digits (taken eight at a time) broken by every other kind.
TEST(VcdDigitsTest, DigitsToWordAsPlanes) {
  const std::string alphabet = "0101010101xzXZhHlLuUwW-?";
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 20000; ++round) {
    const uint32_t width = next() % 34;  // 0 and 33 are refused
    std::string digits(next() % 41, '0');
    const bool plain = next() % 2;
    for (char& c : digits) c = plain ? "01"[next() % 2] : alphabet[next() % alphabet.size()];
    if (!digits.empty() && next() % 8 == 0) digits[next() % digits.size()] = "2 b/:"[next() % 5];
    uint32_t a = 0xDEADBEEF, b = 0xFEEDF00D;
    const bool ok = VcdDigitsToWord(digits, width, a, b);
    uint32_t pa[2] = {0xDEADBEEF, 0xDEADBEEF}, pb[2] = {0xFEEDF00D, 0xFEEDF00D};
    const bool planes_ok = width >= 1 && width <= 32 && VcdDigitsToPlanes(digits, width, pa, pb);
    ASSERT_EQ(ok, planes_ok) << digits << " at " << width;
    EXPECT_EQ(a, pa[0]) << digits << " at " << width;
    EXPECT_EQ(b, pb[0]) << digits << " at " << width;
    const std::string block = digits + "1x0z?2 " + std::string(kVcdBlockSlack, 'z');
    uint32_t ba = 0xDEADBEEF, bb = 0xFEEDF00D;
    ASSERT_EQ(VcdBlockDigitsToWord({block.data(), digits.size()}, width, ba, bb), ok)
        << digits << " in a block";
    EXPECT_EQ(ba, a) << digits << " at " << width << " in a block";
    EXPECT_EQ(bb, b) << digits << " at " << width << " in a block";
    // The inline reading of plain digits of the full width agrees, and
    // takes every such value of up to 16 bits.
    uint32_t plain_a = 0xDEADBEEF;
    const bool all_plain = digits.find_first_not_of("01") == std::string::npos;
    const bool takes = VcdBlockPlainWord({block.data(), digits.size()}, width, plain_a);
    ASSERT_EQ(takes, all_plain && digits.size() == width && width >= 1 && width <= 16) << digits << " at " << width;
    if (takes) {
      EXPECT_EQ(plain_a, a) << digits << " at " << width << " read inline";
      EXPECT_EQ(b, 0u) << digits << " at " << width << " read inline";
    }
  }
}

}  // namespace
