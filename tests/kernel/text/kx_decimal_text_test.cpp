/*
 * Checks the helpers that edit a decimal number in place as text: trimming, moving the point,
 * rounding up and fixing the number of decimals. Tables pair an input with the text it must
 * become. The last test routes the kernel's output to a capture sink, since a refused call shows
 * itself there and not in a return value.
 */
#include "kernel/text/kx_decimal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kx_output.h"
#include "tests/support/capture_sink.h"

namespace Kelvox {
namespace {

TEST(TextDecimalTest, TrimShiftRound) {
  struct Trim {
    const char* in;
    const char* out;
  };
  // One zero survives before a point or at the end, so "000" gives "0" and "00.5" gives "0.5".
  for (const Trim& t : {Trim{"  00123 \n", "123"}, Trim{"000", "0"}, Trim{"0", "0"}, Trim{"   ", ""},
                        Trim{"007.5", "7.5"}, Trim{"00.5", "0.5"}}) {
    std::string s = t.in;
    TrimNumber(s);
    EXPECT_EQ(s, t.out) << t.in;
  }

  struct Shift {
    const char* in;
    int n;
    const char* out;
  };
  // A positive count moves the point left and fills with zeros, so "5" by 3 gives "0.005"; a
  // negative one moves it right and drops a point that ends up last.
  for (const Shift& t : {Shift{"12345", 2, "123.45"}, Shift{"5", 3, "0.005"}, Shift{"123", 3, "0.123"},
                         Shift{"1.234", -2, "123.4"}, Shift{"123", -2, "12300"}, Shift{"1.5", -2, "150"},
                         Shift{"1.23", -2, "123"}, Shift{"12.5", 1, "1.25"}, Shift{"0.5", 2, "0.005"},
                         Shift{"42", 0, "42"}, Shift{"1234", 4, "0.1234"}}) {
    std::string s = t.in;
    ShiftPoint(s, t.n);
    EXPECT_EQ(s, t.out) << t.in << " by " << t.n;
  }

  struct Round {
    const char* in;
    const char* out;
  };
  // The last digit goes up whatever it is, and the carry runs through nines and the point: "9.99"
  // becomes "10.00".
  for (const Round& t : {Round{"9.99", "10.00"}, Round{"1.23", "1.24"}, Round{"999", "1000"}, Round{"0", "1"},
                         Round{" 9.9", " 10.0"}, Round{"", "1"}}) {
    std::string s = t.in;
    RoundUpLast(s);
    EXPECT_EQ(s, t.out) << t.in;
  }
}

TEST(TextDecimalTest, SetDecimals) {
  struct Case {
    const char* in;
    int n;
    const char* out;
  };
  // The first dropped digit decides the rounding, with 5 going up. Leading zeros turn into blanks,
  // which keeps the width: "0500" becomes " 500".
  const Case cases[] = {
      {"1.25", 2, "1.25"}, {"1.2", 3, "1.200"}, {"1.2345", 2, "1.23"}, {"1.235", 2, "1.24"},
      {"1.5", 0, "2"},     {"1.4", 0, "1"},     {"12", 0, "12"},       {"12", 2, "12.00"},
      {"0.5", 1, "0.5"},   {"0.04", 1, "0.0"},  {"0.96", 1, "1.0"},    {"9.96", 1, "10.0"},
      {"0500", 0, " 500"}, {"0000", 0, "   0"}, {"00.5", 1, " 0.5"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    SetDecimals(s, c.n);
    EXPECT_EQ(s, c.out) << c.in << " with " << c.n;
  }
}

TEST(TextDecimalTest, BadShiftsReportAndKeepTheText) {
  KxOutput().Configure(KelvoxTest::CaptureSink, false, 80);
  KelvoxTest::ClearCaptured();
  std::string s = "1.5";
  SetDecimals(s, -1);
  ShiftPoint(s, 1 << 30);
  EXPECT_EQ(s, "1.5");
  EXPECT_EQ(KelvoxTest::CapturedText(), "internal error\ninternal error\n");
  KxOutput().Configure(nullptr, false, 80);
}

}  // namespace
}  // namespace Kelvox
