// The times typed into the "From" and "To" fields, and their texts.
#include <gtest/gtest.h>

#include "viewer/waveform/model/kx_typed_time.h"

using namespace Kelvox;

namespace {

// Turns typed texts into counts of steps and back, with the step and the display unit given as
// powers of ten of a second. At a step of -12 and a unit of -9, 120 ns is 120 * 10^3 = 120000
// steps. The second test ends by parsing a text that TypedTimeText wrote, which ties the two
// directions together.
TEST(TypedTimeTest, NumbersWithAndWithoutUnits) {
  struct Case {
    const char* text;
    int precision, unit;
    bool ok;
    uint64_t steps;
  } cases[] = {
      {"120 ns", -12, -9, true, 120000},
      {"1.5us", -9, -9, true, 1500},
      {"1.5 US", -9, -9, true, 1500},
      {"1.5\xC2\xB5s", -9, -9, true, 1500},
      {"300", -9, -9, true, 300},         // the display unit
      {"300", -9, -8, true, 3000},        // a display unit of 10 ns
      {"1.2345 ns", -12, -9, true, 1234},  // the fraction past the precision is cut
      {"0.4 ns", -9, -9, true, 0},
      {" 2 s ", -15, -9, true, 2000000000000000},
      {"18446744073709551615", -9, -9, true, 18446744073709551615u},
      {"18446744073709551616", -9, -9, false, 0},
      {"20000 s", -15, -9, false, 0},  // past 2^64 femtoseconds
      {"ns", -9, -9, false, 0},
      {"", -9, -9, false, 0},
      {"12 parsecs", -9, -9, false, 0},
      {"1e3", -9, -9, false, 0},
  };
  for (const Case& c : cases) {
    // No case expects 7, so a parse that reports success without setting steps fails here, also
    // for 0.4 ns, where the answer is 0.
    uint64_t steps = 7;
    std::string error;
    EXPECT_EQ(ParseTypedTime(c.text, c.precision, c.unit, steps, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(steps, c.steps) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

TEST(TypedTimeTest, TextsInTheDisplayUnitsThousand) {
  struct Case {
    uint64_t t;
    int precision, unit;
    const char* text;
  } cases[] = {
      {120000, -12, -9, "120 ns"}, {1500, -12, -9, "1.5 ns"}, {15, -8, -8, "150 ns"},
      {0, -12, -9, "0 ns"},        {7, -15, -6, "0.000000007 us"}, {3, -9, -3, "0.000003 ms"},
  };
  // A display unit of 10 ns is written in ns: 15 steps of -8 give 150 ns.
  for (const Case& c : cases) EXPECT_EQ(TypedTimeText(TKxUInt64(c.t), c.precision, c.unit), c.text);
  // Read back, the same time.
  uint64_t steps = 0;
  std::string error;
  ASSERT_TRUE(ParseTypedTime(TypedTimeText(TKxUInt64(123456u), -12, -9), -12, -9, steps, error));
  EXPECT_EQ(steps, 123456u);
}

}  // namespace
