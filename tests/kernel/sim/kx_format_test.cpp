#include "kernel/sim/kx_format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_format_area.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
  }
  void TearDown() override { ClearExceptionCounts(); }

  // A string literal holding text (the 'a form keeps any text a string).
  TKxVar* Str(const std::string& text) { return Keep(new TKxVar(("'a" + text).c_str())); }
  TKxVar* Lit(const char* literal) { return Keep(new TKxVar(literal)); }
  TKxVar* Int(int value) { return Keep(new TKxVar(value)); }
  TKxVar* Keep(TKxVar* v) {
    owned_.emplace_back(v);
    return v;
  }

  // Format over the arguments; the kept bytes as a string.
  std::string Run(std::initializer_list<TKxVar*> arguments, int radix = kFormatDecimal, bool newline = false,
                  bool first = false, TKxModule* module = nullptr) {
    TKxArgumentList list(arguments);
    const std::size_t n = Format(list.Head(), module, radix, newline, first);
    EXPECT_EQ(n, FormatLength());
    return std::string(FormatText(), n);
  }

  TKelvox kernel{KelvoxTest::CaptureSink, false};
  std::vector<std::unique_ptr<TKxVar>> owned_;
};

TEST_F(FormatTest, SpecifiersWriteTheValueTextsOfTheirRadix) {
  struct Case {
    const char* format;
    const char* literal;  // the argument
    const char* expected;
  };
  const Case cases[] = {
      {"a=%d", "5", "a=          5"},  // the field of a signed 32-bit value
      {"a=%0d", "5", "a=5"},
      {"%b", "4'b1x0z", "1x0z"},
      {"%0b", "8'b00000101", "101"},
      {"%o", "6'o17", "17"},
      {"%h", "6'o17", "0f"},
      {"%H", "12'habc", "abc"},
      {"%c", "8'h41", "A"},
      {"[%s]", "'aok", "[ok]"},
      {"%5.2f", "3.14159", " 3.14"},
      {"%-8.3e|", "1500.0", "1.500e+03|"},
      {"%F", "2.5", "2.500000"},
      {"%G", "0.00001", "1E-05"},
      {"%010.3f", "-2.5", "-00002.500"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run({Str(c.format), Lit(c.literal)}), c.expected) << c.format << " " << c.literal;
  }
  EXPECT_EQ(KelvoxTest::CapturedText(), "");
}

TEST_F(FormatTest, PercentSignsAndTheDefaultRadixConsumeNoArgument) {
  EXPECT_EQ(Run({Str("100%% of %d"), Int(7)}), "100% of           7");
  // Without a format string every argument is printed in the default radix.
  EXPECT_EQ(Run({Lit("12'habc")}, kFormatHex), "abc");
  EXPECT_EQ(Run({Lit("4'b1010"), Lit("4'b0011")}, kFormatBinary), "10100011");
  // Arguments no specifier consumed follow in the default radix, and a
  // later string literal is a format string of its own.
  EXPECT_EQ(Run({Str("x=%h "), Lit("8'hff"), Lit("4'd9"), Str(" y=%b"), Lit("2'b10")}, kFormatOctal, true),
            "x=ff 11 y=10\n");
}

TEST_F(FormatTest, FormatFirstTakesAnyArgumentAsTheFormatAndStopsAfterIt) {
  TKxVar* reg = Keep(TKxVar::NewDetached());
  reg->DeclareReg("fmt", 31, 0);
  reg->SetString(kVarValueText, "'a%d!");
  EXPECT_EQ(Run({reg, Int(3), Int(4)}, kFormatDecimal, false, true), "          3!");
}

TEST_F(FormatTest, ReportsKeepWhatWasWrittenAndGoOn) {
  struct Case {
    const char* format;
    int arguments;
    const char* expected;
    uint32_t code;
  };
  const Case cases[] = {
      {"keep%", 0, "keep", kWarnFormatTerminated},
      {"a%lb", 0, "ab", kWarnFormatLongSpecifier},
      {"z%0", 0, "z", kWarnFormatTerminated2},
      {"%d and %d", 1, "          1 and ", kWarnFormatArguments},
      // The unknown specifier consumes its argument; the next one follows.
      {"%q|%0d", 2, "|2", kWarnFormatUnknown},
      {"%5d|%0d", 2, "|2", kWarnFormatUnknown},
  };
  for (const Case& c : cases) {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
    std::vector<TKxVar*> args{Str(c.format)};
    for (int i = 1; i <= c.arguments; ++i) args.push_back(Int(i));
    TKxArgumentList list;
    for (TKxVar* a : args) list.Append(a);
    const std::size_t n = Format(list.Head(), nullptr, kFormatDecimal, false, false);
    EXPECT_EQ(std::string(FormatText(), n), c.expected) << c.format;
    EXPECT_EQ(ExceptionOccurrences(c.code), 1u) << c.format;
    EXPECT_NE(KelvoxTest::CapturedText().find(" #"), std::string::npos) << c.format;
  }
  // A dropped format string still lets the arguments after it print.
  ClearExceptionCounts();
  EXPECT_EQ(Run({Str("%d%"), Int(1), Int(2)}), "          1          2");
}

// A design process named "watch".
class TNamedProcess : public TKxProcessBase {
 public:
  TNamedProcess() : TKxProcessBase(kProcessOfModule) {}
  const char* PropertyText(int code) override {
    return code == kProcessTextName ? "watch" : TKxProcessBase::PropertyText(code);
  }
};

TEST_F(FormatTest, ModulePathNamesTheRunningProcess) {
  TKxModule* top = new TKxModule("top");
  TKxModule* u1 = new TKxModule("u1");
  TNamedProcess process;
  EXPECT_EQ(Run({Str("%m")}, kFormatDecimal, false, false, u1), "Kelvox.top.u1");
  gRunningProcess = &process;
  EXPECT_EQ(Run({Str("at %M")}, kFormatDecimal, false, false, u1), "at Kelvox.top.u1.watch");
  TKxProcessBase internal;  // internal processes have no name to print
  gRunningProcess = &internal;
  EXPECT_EQ(Run({Str("%m")}, kFormatDecimal, false, false, u1), "Kelvox.top.u1");
  gRunningProcess = nullptr;
  (void)top;
}

TEST_F(FormatTest, TimeIsShiftedToTheTimeFormatAndRightAligned) {
  TKxModule* top = new TKxModule("top");
  top->unit = -9;
  gKxSim->time_format = {-9, -9, "", 20};
  EXPECT_EQ(Run({Str("%t"), Int(1500)}, kFormatDecimal, false, false, top), std::string(16, ' ') + "1500");
  gKxSim->time_format = {-6, -9, " us", 12};
  EXPECT_EQ(Run({Str("%t"), Int(1500)}, kFormatDecimal, false, false, top), "    1.500 us");
}

TEST_F(FormatTest, StrengthAndRawForms) {
  TKxVar* net = Keep(TKxVar::NewDetached());
  net->DeclareWor("w", 1, 0);
  net->SetString(kVarValueText, "2'bz1");
  net->SetValue(kVarSetDrive, 13);  // pull
  EXPECT_EQ(Run({Str("%v"), net}), "HiZ Pu1");
  // %u: A without its x and z bits; %z: A then B; four bytes each, most
  // significant first, zero bytes included.
  const std::string two_state = Run({Str("%u"), Lit("16'h41x2")});
  EXPECT_EQ(two_state, std::string("\0\0\x41\x02", 4));
  const std::string four_state = Run({Str("%z"), Lit("8'b0000_00x1")});
  EXPECT_EQ(four_state, std::string("\0\0\0\x01\0\0\0\x02", 8));
}

TEST_F(FormatTest, TextPastTheAreaIsCutAtItsEnd) {
  // Twelve 12800-byte raw values: more than the area holds.
  TKxVar* wide = Keep(TKxVar::NewDetached());
  wide->DeclareReg("wide", 102399, 0);
  wide->data->Fill(4);
  std::vector<TKxVar*> args{Str("%u%u%u%u%u%u%u%u%u%u%u%u")};
  for (int i = 0; i < 12; ++i) args.push_back(wide);
  TKxArgumentList list;
  for (TKxVar* a : args) list.Append(a);
  EXPECT_EQ(Format(list.Head(), nullptr, kFormatDecimal, true, false), TKxFormatArea::kCapacity);
  EXPECT_EQ(FormatText()[TKxFormatArea::kCapacity], '\0');
  // Hostile real specifiers are capped, taken apart and stay in the area.
  const std::string hostile = Run(
      {Str("%999999999.999999999f|%-+-+.5e|%99999999999999999999g"), Lit("1.0e300"), Lit("2.5"), Lit("3.0")});
  EXPECT_LE(hostile.size(), TKxFormatArea::kCapacity);
  EXPECT_NE(hostile.find("|+2.50000e+00|"), std::string::npos);
  EXPECT_EQ(KelvoxTest::CapturedText(), "");
}

}  // namespace
