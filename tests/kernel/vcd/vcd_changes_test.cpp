// The value-change section: what each change does to the variables, the
// current time and the histories.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/history/kx_dump_control.h"
#include "tests/kernel/vcd/vcd_reader_fixture.h"

using namespace Kelvox;
using KelvoxTest::InTop;

namespace {

class VcdChangesTest : public KelvoxTest::VcdReaderFixture {};

const std::string kBasic = InTop(
    "$var wire 1 ! a $end\n$var reg 4 % v [3:0] $end\n$var real 64 & r $end\n"
    "$scope module sub $end $var wire 1 ! a_copy $end $upscope $end\n");

TEST_F(VcdChangesTest, ChangesOfEveryKind) {
  ASSERT_EQ(Load(kBasic + "#100\n1!\nb1010 %\nr2.5 &\n#5000\n"), 0) << Out();
  EXPECT_EQ(Bits("top.a"), "1");
  EXPECT_EQ(Bits("top.sub.a_copy"), "1");  // two variables on one code
  EXPECT_EQ(Bits("top.v"), "1010");
  EXPECT_DOUBLE_EQ(Var("top.r")->GetReal(), 2.5);
  EXPECT_EQ(Now(), 5000u);
  EXPECT_NE(Out().find("\nLast dump at 5000\n"), std::string::npos);
  EXPECT_EQ(Errors(), 0);
  // Changes leave strong drive on the net.
  EXPECT_EQ(Var("top.a")->GetValue(kVarBitWithStrength, 0) >> 16, 0xE6u);
  EXPECT_EQ(History("top.a"), "100:1");
  EXPECT_EQ(History("top.sub.a_copy"), "100:1");
  EXPECT_EQ(History("top.v"), "100:1010");
}

TEST_F(VcdChangesTest, DigitsOfVhdlProducers) {
  ASSERT_EQ(Load(kBasic + "#1\nh!\nbUX01 %\n"), 0) << Out();
  EXPECT_EQ(Bits("top.a"), "1");
  EXPECT_EQ(Bits("top.v"), "xx01");
  ASSERT_EQ(Load(kBasic + "#1\nL!\nbZWLH %\n"), 0) << Out();
  EXPECT_EQ(Bits("top.a"), "0");
  EXPECT_EQ(Bits("top.v"), "zx01");
  ASSERT_EQ(Load(kBasic + "#1\n-!\nb- %\n"), 0) << Out();
  EXPECT_EQ(Bits("top.a"), "x");
  EXPECT_EQ(Bits("top.v"), "xxxx");
}

// Values wider than 32 bits keep every bit, and short values extend as
// VCD files mean them.
TEST_F(VcdChangesTest, WideValues) {
  std::string w1000;
  for (int i = 0; i < 1000; ++i) w1000 += "01xz"[(i * 5 + i / 7) % 4];
  w1000[0] = '1';
  const std::string w64 = "1" + std::string(30, '0') + "1x" + std::string(30, 'z') + "1";
  const std::string w128 = "1" + std::string(62, '0') + "1" + std::string(63, '1') + "0";
  ASSERT_EQ(Load(InTop("$var reg 64 ! a $end\n$var reg 128 \" b $end\n$var wire 1000 # c $end\n"
                       "$var reg 128 $ d $end\n$var reg 128 % e $end\n") +
                 "#1\nb" + w64 + " !\nb" + w128 + " \"\nb" + w1000 + " #\nbx $\nb1 %\n"),
            0)
      << Out();
  EXPECT_EQ(Bits("top.a"), w64);
  EXPECT_EQ(Bits("top.b"), w128);
  EXPECT_EQ(Bits("top.c"), w1000);
  EXPECT_EQ(Bits("top.d"), std::string(128, 'x'));
  EXPECT_EQ(Bits("top.e"), std::string(127, '0') + "1");
  EXPECT_EQ(History("top.c"), "1:" + w1000);
}

TEST_F(VcdChangesTest, TimesPast32Bits) {
  ASSERT_EQ(Load(kBasic + "#4294967296\n1!\n#4294967297\n0!\n"), 0);
  EXPECT_EQ(Now(), 4294967297u);
  EXPECT_NE(Out().find("Last dump at 4294967297\n"), std::string::npos);
  ASSERT_EQ(Load(kBasic + "#18446744073709551615\n1!\n"), 0);
  EXPECT_EQ(Now(), 18446744073709551615u);
  EXPECT_EQ(Load(kBasic + "#18446744073709551616\n1!\n"), 1);
  EXPECT_EQ(Errors(), 1);
  ASSERT_EQ(Load(kBasic + "#4294967296\n1!\n#4294967297\n0!\n"), 0);
  EXPECT_EQ(History("top.a"), "4294967296:1 4294967297:0");
}

// The history's first and last recorded times are those of the first and
// last change, whichever kind of change it is; marks without changes do
// not count.
TEST_F(VcdChangesTest, FirstAndLastRecordedTimes) {
  struct Case {
    const char* changes;
    uint64_t first, last;
  };
  const Case cases[] = {
      {"#5\n#7\n1!\n#9\n0!\n#12\n", 7, 9},
      {"#2\nb1 %\n#4\n1!\n#6\n", 2, 4},
      {"#3\n1!\n#8\nr1.5 &\n#10\n", 3, 8},
      {"#9\n1!\n#4\n0!\n", 9, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    ASSERT_EQ(Load(kBasic + c.changes), 0) << Out();
    EXPECT_EQ(kernel_->GetDumpControl()->FirstTime(), c.first);
    EXPECT_EQ(kernel_->GetDumpControl()->LastTime(), c.last);
  }
}

// Time marks of every length, with a bad character at either side of the
// first eight digits, and leading zeros past 19 digits.
TEST_F(VcdChangesTest, TimeMarkDigits) {
  struct Case {
    const char* mark;
    uint64_t now;  // 0: the mark is refused
  };
  const Case cases[] = {
      {"7", 7},
      {"12345678", 12345678},
      {"123456789", 123456789},
      {"1234567890123456", 1234567890123456},
      {"9999999999999999999", 9999999999999999999u},
      {"000000000000000000000000042", 42},
      {"1234567/", 0},
      {"1234567:", 0},
      {"/2345678", 0},
      {"12345678:", 0},
      {"1234567812345a78", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    const int result = Load(kBasic + "#3\n#" + c.mark + "\n1!\n");
    if (c.now == 0) {
      EXPECT_EQ(result, 1);
      EXPECT_NE(Out().find("can't parse #simtime"), std::string::npos) << Out();
      EXPECT_EQ(Now(), 3u);
    } else {
      EXPECT_EQ(result, 0) << Out();
      EXPECT_EQ(Now(), c.now);
      EXPECT_EQ(History("top.a"), std::to_string(c.now) + ":1");
    }
  }
}

// Codes of every length around the eight bytes the reader measures at
// once, and of characters above the printable ones, with values of as many
// digits.
TEST_F(VcdChangesTest, CodesAndValuesOfEveryLength) {
  const std::string codes[] = {"!", "~~", "abc", "abcdefg", "abcdefgh", "abcdefghi", "\x7f", "\x80\xff",
                               "0123456789abcdef0"};
  std::string declarations, changes = "#1\n";
  for (std::size_t i = 0; i < std::size(codes); ++i) {
    const std::string width = std::to_string(i + 6);
    declarations += "$var reg " + width + " " + codes[i] + " r" + std::to_string(i) + " $end\n";
    declarations += "$var wire 1 " + codes[i] + "_ s" + std::to_string(i) + " $end\n";
    changes += "b" + std::string(i + 6, '1') + " " + codes[i] + "\n1" + codes[i] + "_\n";
  }
  ASSERT_EQ(Load(InTop(declarations) + changes + "#2\n"), 0) << Out();
  EXPECT_EQ(Errors(), 0) << Out();
  for (std::size_t i = 0; i < std::size(codes); ++i) {
    SCOPED_TRACE(codes[i]);
    EXPECT_EQ(Bits("top.r" + std::to_string(i)), std::string(i + 6, '1'));
    EXPECT_EQ(Bits("top.s" + std::to_string(i)), "1");
  }
}

// A blank between the b and the digits is allowed, also before a single
// digit.
TEST_F(VcdChangesTest, BlankAfterTheVectorLetter) {
  ASSERT_EQ(Load(kBasic + "#1\nb 1 %\n#2\nb  x0 %\n"), 0) << Out();
  EXPECT_EQ(Errors(), 0) << Out();
  EXPECT_EQ(Bits("top.v"), "xxx0");
  EXPECT_EQ(History("top.v"), "1:0001 2:xxx0");
}

// A code shared by variables of different widths gives each the digits at
// its own width; one of the same width as the first takes its words.
TEST_F(VcdChangesTest, AliasesOfOtherWidths) {
  ASSERT_EQ(Load(InTop("$var wire 1 ! a $end\n$var reg 4 ! w $end\n$var wire 4 # p $end\n"
                       "$var reg 4 # q $end\n") +
                 "#1\nb1z !\nb1z #\n#2\nb10 !\nbx0 #\n"),
            0)
      << Out();
  EXPECT_EQ(Bits("top.a"), "0");
  EXPECT_EQ(Bits("top.w"), "0010");
  EXPECT_EQ(Bits("top.p"), "xxx0");
  EXPECT_EQ(Bits("top.q"), "xxx0");
  EXPECT_EQ(History("top.a"), "1:z 2:0");
  EXPECT_EQ(History("top.w"), "1:001z 2:0010");
  EXPECT_EQ(History("top.q"), "1:001z 2:xxx0");
}

// Every change of a wide net leaves strong drive on each bit, not only the
// first one.
TEST_F(VcdChangesTest, WideNetsStayStrong) {
  ASSERT_EQ(Load(InTop("$var wire 100 ! w $end\n") + "#1\nb1 !\n#2\nbz !\n#3\nb1x0 !\n"), 0) << Out();
  EXPECT_EQ(Bits("top.w"), std::string(97, '0') + "1x0");
  for (uint32_t bit : {0u, 1u, 63u, 99u}) {
    EXPECT_EQ(Var("top.w")->GetValue(kVarBitWithStrength, bit) >> 16, 0xE6u) << bit;
  }
  EXPECT_EQ(History("top.w"), "1:" + std::string(99, '0') + "1 2:" + std::string(100, 'z') + " 3:" +
                                  std::string(97, '0') + "1x0");
}

TEST_F(VcdChangesTest, WhereTheChangesEnd) {
  struct Case {
    std::string tail;
    int result;
    int errors;
    const char* a;  // final value of top.a
    const char* message;
  };
  const Case cases[] = {
      // A time mark without a line feed at the end of the file is a cut.
      {"#1\n1!\n#5000", 1, 1, "1", "Last dump at 1\n"},
      // Definitions after the definitions, or a lone $end: the end, quietly.
      {"#1\n1!\n$scope module x $end\n0!\n", 0, 0, "1", "Last dump at 1\n"},
      {"#1\n1!\n$var wire 1 ? q $end\n0!\n", 0, 0, "1", "Last dump at 1\n"},
      {"#1\n1!\n$end\n0!\n", 0, 0, "1", "Last dump at 1\n"},
      // An unknown code is reported and the changes go on.
      {"#1\n1?\n1!\n", 0, 1, "1", "VCD Parser (error): unknown code ?\n"},
      {"#1\n1!\n@junk\n0!\n", 1, 1, "1", "VCD Parser (error): can't parse '@junk'\n"},
      {"#1\n1!\nb102 !\n", 0, 1, "1", "VCD Parser (error): can't parse value '102'"},
      {"#1\n$comment open\n", 1, 0, "z", "can't find $end"},
      {"#1\n$comment hello $end\n1!\n", 0, 0, "1", "at 1: $comment\nhello \n"},
      {"#1\n$dumpoff\nx!\n$end\n", 0, 0, "x", "at 1: $dumpoff\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(Load(kBasic + c.tail), c.result);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(Bits("top.a"), c.a);
    EXPECT_NE(Out().find(c.message), std::string::npos) << Out();
  }
  // The context of an unknown code: the line after the change, and the
  // change itself before it.
  Load(kBasic + "#1\n1?\n1!\n");
  EXPECT_NE(Out().find("VCD Parser (error): unknown code ?\n\nline 9: #1\nline 10: 1?\nline 11: 1!\n"),
            std::string::npos)
      << Out();
}

// Messages name the lines of their changes also after runs of many
// plain lines, blank lines and CR LF line ends, in one block and across
// block boundaries.
TEST_F(VcdChangesTest, LineNumbersOfMessages) {
  std::string text = kBasic;
  std::vector<std::string> expected;
  int64_t lines = std::count(text.begin(), text.end(), '\n');
  auto add = [&](const std::string& line) {
    text += line;
    lines += std::count(line.begin(), line.end(), '\n');
  };
  for (int i = 0; i < 40000; ++i) {
    add("#" + std::to_string(i) + "\n1!\nb1010 %\n" + (i % 7 ? "0!\n" : "\n0!\r\n\n"));
    if (i % 9000 == 8999) {
      expected.push_back("line " + std::to_string(lines + 1) + ": b102 %\n");
      add("b102 %\n");
      expected.push_back("line " + std::to_string(lines + 1) + ": 1?\n");
      add("1?\n");
    }
  }
  const std::string path = KelvoxTest::WriteTempFile("lines.vcd", text);
  for (std::size_t block : {TKxVcdScanner::kDefaultBlockBytes, TKxVcdScanner::kMaxLineBytes}) {
    SCOPED_TRACE(block);
    TKxVcdParser reader(block);
    KelvoxTest::ClearCaptured();
    ASSERT_EQ(reader.Open(path.c_str()), 0) << Out();
    EXPECT_EQ(reader.ErrorCount(), static_cast<int>(expected.size()));
    for (const std::string& line : expected) EXPECT_NE(Out().find(line), std::string::npos) << line << Out();
  }
}

TEST_F(VcdChangesTest, Events) {
  const std::string head = InTop("$var event 1 * e $end\n$var wire 1 ! a $end\n");
  ASSERT_EQ(Load(head + "#0\n$dumpvars\n1*\n0!\n$end\n#5\n1*\n#7\n1!\n#9\n$dumpall\n1!\n$end\n#12\n"), 0);
  EXPECT_EQ(Bits("top.e"), "0");
  // The event inside $dumpvars only warns, and the warning is not counted.
  EXPECT_NE(Out().find("VCD Parser (warning): event dump found in $dump.. $end: e\n"), std::string::npos);
  EXPECT_EQ(Warnings(), 0);
  EXPECT_NE(Out().find("at 0: $dumpvars\n"), std::string::npos);
  EXPECT_NE(Out().find("at 9: $dumpall\n"), std::string::npos);
  EXPECT_EQ(History("top.e"), "5:1 9:0");

  // The end of $dumpvars does not reset events; that of $dumpon does.
  ASSERT_EQ(Load(head + "#5\n1*\n#6\n$dumpvars\n0!\n$end\n"), 0);
  EXPECT_EQ(Bits("top.e"), "1");
  ASSERT_EQ(Load(head + "#5\n1*\n#6\n$dumpon\n0!\n$end\n"), 0);
  EXPECT_EQ(Bits("top.e"), "0");
}

TEST_F(VcdChangesTest, RealsAndParameters) {
  ASSERT_EQ(Load(InTop("$var parameter 1 ! p $end\n$var parameter 8 \" q [7:0] $end\n$var real 64 # r $end\n") +
                 "#0\n$dumpvars\nr0.75 !\nb101 \"\nr-1e3 #\n$end\n#3\nR1.5e2 #\n"),
            0)
      << Out();
  TKxVar* p = Var("top.p");
  EXPECT_STREQ(p->GetString(kVarClassName), "double");
  EXPECT_DOUBLE_EQ(p->GetReal(), 0.75);
  EXPECT_EQ(Bits("top.q"), "00000101");
  EXPECT_DOUBLE_EQ(Var("top.r")->GetReal(), 150.0);
  EXPECT_EQ(Warnings(), 2);
  TKxDumpControl* history = kernel_->GetDumpControl();
  ASSERT_FALSE(history->Select(p));
  EXPECT_DOUBLE_EQ(history->Fetch(false)->GetReal(), 0.75);
}

TEST_F(VcdChangesTest, StringVariables) {
  ASSERT_EQ(Load(InTop("$var string 1 ! state $end\n$var wire 1 \" a $end\n") +
                 "#0\nsIDLE !\n1\"\n#1\nsBUSY !\n0\"\n"),
            0)
      << Out();
  EXPECT_EQ(Bits("top.a"), "0");
  EXPECT_EQ(Warnings(), 1);
  EXPECT_NE(Out().find("VCD Parser (warning): string values are not kept: state\n"), std::string::npos);
}

// Single bits keep their first records in a light history until a third
// record, a change by another path or a reader asks for a history object:
// whichever way, each history reads as its changes, in their order.
TEST_F(VcdChangesTest, SingleBitsThroughEveryPath) {
  const std::string dump = InTop(
      "$var wire 1 ! none $end\n$var wire 1 \" one $end\n$var wire 1 # two $end\n"
      "$var wire 1 $ four $end\n$var wire 1 % vector $end\n$var wire 1 & real $end\n"
      "$var wire 1 ' net $end\n$var reg 1 ' port $end\n$var reg 1 ( back $end\n");
  ASSERT_EQ(Load(dump + "#1\nx\"\nx#\nx$\nx%\n1&\n1'\n#5\n1(\n#2\n1#\n0$\nb1 %\n0(\n"
                        "#3\n1$\nz%\nr2.5 &\n0'\n#4\n0$\n"),
            0)
      << Out();
  struct TCase {
    const char* path;
    const char* history;
    const char* last;
  };
  const TCase cases[] = {
      {"top.none", "", "z"},
      {"top.one", "1:x", "x"},
      {"top.two", "1:x 2:1", "1"},
      {"top.four", "1:x 2:0 3:1 4:0", "0"},
      {"top.vector", "1:x 2:1 3:z", "z"},
      // A real number is not taken by a logic value, which keeps its own.
      {"top.real", "1:1", "1"},
      {"top.net", "1:1 3:0", "0"},
      {"top.port", "1:1 3:0", "0"},
      // Times that go backwards are recorded as they come.
      {"top.back", "5:1 2:0", "0"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(History(c.path), c.history) << c.path;
    EXPECT_EQ(Bits(c.path), c.last) << c.path;
  }
  TKxDumpControl* history = kernel_->GetDumpControl();
  // Watched with an initial record, a net without changes reads z from the
  // first recorded time; watching again adds nothing.
  history->Watch(Var("top.none"), true);
  history->Watch(Var("top.none"), true);
  EXPECT_EQ(History("top.none"), "1:z");
  EXPECT_FALSE(history->Unwatch(Var("top.one")));
  EXPECT_EQ(History("top.one"), "1:x");
  // Emptied, every history records again from its next change (the port
  // records in the history of the net of its code).
  history->EmptyHistories();
  gKxSim->SetNow(9);
  for (const TCase& c : cases) {
    if (std::string(c.path) != "top.port") history->Record(Var(c.path));
    EXPECT_EQ(History(c.path), std::string("9:") + c.last) << c.path;
  }
}

TEST_F(VcdChangesTest, LoadAgainStartsOver) {
  ASSERT_EQ(Load(kBasic + "#7\n1!\n"), 0);
  ASSERT_EQ(Load(InTop("$var wire 1 ! other $end\n") + "#3\n0!\n"), 0);
  EXPECT_EQ(Var("top.a"), nullptr);
  EXPECT_EQ(Bits("top.other"), "0");
  EXPECT_EQ(Now(), 3u);
  EXPECT_EQ(kernel_->LoadVcd("/nonexistent/file.vcd"), -1);
  EXPECT_EQ(Errors(), 1);
  EXPECT_NE(Out().find("VCD Parser: can't open /nonexistent/file.vcd\n"), std::string::npos);
}

}  // namespace
