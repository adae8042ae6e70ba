/*
 * Checks the conversion between time units and their texts, powers of ten, and the date text. A
 * unit is a decimal exponent of seconds from -15 to 14, so -9 is 1ns and -8 is 10ns. The tests
 * write each exponent as text and read it back, then ask the kernel facade for the same kinds of
 * text after changing the default unit in the global simulation state.
 */
#include "kernel/text/kx_time_units.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "tests/support/capture_sink.h"

namespace Kelvox {
namespace {

TEST(TextTimeUnitsTest, UnitTableBothWays) {
  // Indexed by exponent + 15; each run of three entries shares one unit name.
  const char* full[30] = {"1fs",   "10fs", "100fs", "1ps",   "10ps",  "100ps", "1ns",   "10ns",
                          "100ns", "1us",  "10us",  "100us", "1ms",   "10ms",  "100ms", "1s",
                          "10s",   "100s", "1Ks",   "10Ks",  "100Ks", "1Ms",   "10Ms",  "100Ms",
                          "1Bs",   "10Bs", "100Bs", "1Ts",   "10Ts",  "100Ts"};
  for (int e = -15; e <= 14; ++e) {
    SCOPED_TRACE(e);
    const std::string f = full[e + 15];
    EXPECT_EQ(UnitText(e, true), f);
    // The short form drops the leading 1 and keeps 10 and 100: exponent -9 gives ns, but -8 gives
    // 10ns.
    const bool first = (e + 15) % 3 == 0;
    const std::string bare = first ? f.substr(1) : f;
    EXPECT_EQ(UnitText(e, false), bare);
    std::string spaced = f;
    spaced.insert(spaced.find_first_not_of("0123456789"), " ");
    EXPECT_EQ(UnitTextSpaced(e, true), spaced);
    EXPECT_EQ(UnitTextSpaced(e, false), first ? bare : spaced);
    // The viewer's unit list reads its own texts back, and ParseUnit reads
    // both full forms.
    EXPECT_EQ(UnitFromText(UnitText(e, false)), e);
    // 1000 is no valid exponent, so a parser that leaves its output untouched is noticed.
    int parsed = 1000;
    // ParseUnit returns true on failure, so EXPECT_FALSE means success.
    EXPECT_FALSE(ParseUnit(UnitText(e, true), parsed));
    EXPECT_EQ(parsed, e);
    parsed = 1000;
    EXPECT_FALSE(ParseUnit(UnitTextSpaced(e, true), parsed));
    EXPECT_EQ(parsed, e);
  }
  for (int e : {15, -16, 100, -99}) {
    EXPECT_STREQ(UnitText(e, true), "out of range");
    EXPECT_STREQ(UnitTextSpaced(e, false), "out of range");
  }
  // An unknown text gives 0, the same as one second, so the result alone can't tell the two apart.
  EXPECT_EQ(UnitFromText("nothing"), 0);
  EXPECT_EQ(UnitFromText(""), 0);
}

// Blanks may surround the text and part the number from the unit, but not split the unit. The
// number must be exactly 1, 10 or 100: 01ns and a bare ns both fail.
TEST(TextTimeUnitsTest, ParseUnitAcceptsAndRejects) {
  struct Case {
    const char* text;
    bool fails;
    int exponent;
  };
  const Case cases[] = {
      {"  10 us  ", false, -5},
      {"1 ns", false, -9},
      {"100ps", false, -10},
      {"10 Ks", false, 4},
      {"1s", false, 0},
      {"100 s", false, 2},
      {"\t1Ts\n", false, 12},
      {"1000ns", true, 0},
      {"2ns", true, 0},
      {"10", true, 0},
      {"1n s", true, 0},
      {"1ns x", true, 0},
      {"", true, 0},
      {"ns", true, 0},
      {"1 n", true, 0},
      {"01ns", true, 0},
      {"1nss", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int e = 1000;
    EXPECT_EQ(ParseUnit(c.text, e), c.fails);
    // The exponent is compared only on success; the failing rows hold a placeholder 0.
    if (!c.fails) {
      EXPECT_EQ(e, c.exponent);
    }
  }
  int e = 0;
  EXPECT_TRUE(ParseUnit("1 qs", e));
  // An unknown unit letter also overwrites the output, with a value outside the valid range.
  EXPECT_EQ(e, -99);
}

TEST(TextTimeUnitsTest, Pow10AndDate) {
  EXPECT_EQ(Pow10(0), 1.0L);
  EXPECT_EQ(Pow10(3), 1000.0L);
  EXPECT_EQ(Pow10(-15), 1e-15L);
  // These two exponents are compared with a tolerance, while the ones above must match exactly.
  EXPECT_NEAR(static_cast<double>(Pow10(20)), 1e20, 1e5);
  EXPECT_NEAR(static_cast<double>(Pow10(-20)), 1e-20, 1e-30);

  const std::string plain = DateText(false);
  const std::string line = DateText(true);
  EXPECT_FALSE(plain.empty());
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  EXPECT_LE(std::strlen(DateText(true)), 97u);
  // "%B %d, %Y %X": a month name, a comma after the day, a clock time.
  EXPECT_NE(plain.find(", "), std::string::npos);
  EXPECT_NE(plain.find(':'), std::string::npos);
}

TEST(TextTimeUnitsTest, FacadeTextsOfDefaultUnitAndDate) {
  TKelvox kernel{KelvoxTest::CaptureSink, true};
  EXPECT_STREQ(kernel.GetInfoText(kInfoTextDefaultUnit), "1 ns");
  // The facade reads the unit at each call, so the change shows at once. Exponent -10 is 10^-10 s,
  // thus 100 ps in the full spaced form.
  gKxSim->default_unit = -10;
  EXPECT_STREQ(kernel.GetInfoText(kInfoTextDefaultUnit), "100 ps");
  const std::string date = kernel.GetInfoText(kInfoTextDate, true);
  ASSERT_FALSE(date.empty());
  EXPECT_EQ(date.back(), '\n');
  EXPECT_NE(std::string(kernel.GetInfoText(kInfoTextDate, false)).back(), '\n');
}

}  // namespace
}  // namespace Kelvox
