// Dumps that break off: a simulator still writing, or killed, leaves a last
// line cut short or a section without its end. Once the definitions were
// read, everything before the break stays loaded and the result says that
// the dump is not complete; a last line without its line feed is a cut.
#include <gtest/gtest.h>

#include <string>

#include "tests/kernel/vcd/vcd_reader_fixture.h"

using namespace Kelvox;
using KelvoxTest::InTop;

namespace {

class VcdBrokenOffTest : public KelvoxTest::VcdReaderFixture {};

const std::string kHeader = InTop("$var wire 1 ! a $end\n$var reg 4 % v [3:0] $end\n$var real 64 & r $end\n");

TEST_F(VcdBrokenOffTest, WhatStandsBeforeTheBreakIsKept) {
  struct Case {
    const char* tail;
    int result;
    uint64_t now;
    const char* a;  // history of top.a
    const char* message;
  };
  const char* const kCut = "VCD Parser: the last line has no line feed (the dump was cut there); it is not read\n";
  const Case cases[] = {
      // A last line without its line feed is a cut, whatever it holds: a
      // mark cut short ("#310000" to "#3") would set an earlier time, a code
      // cut short ("1=#" to "1=") another variable.
      {"#1\n1!\n#2\n0!", kLoadBrokenOff, 2, "1:1", kCut},
      {"#1\n1!\n#20", kLoadBrokenOff, 1, "1:1", kCut},
      {"#1\n1!\n#2\nb10 %", kLoadBrokenOff, 2, "1:1", kCut},
      {"#1\n1!\n#2\nb10", kLoadBrokenOff, 2, "1:1", kCut},
      {"#1\n1!\n#", kLoadBrokenOff, 1, "1:1", kCut},
      {"#1\n1!\n$comment cut sh", kLoadBrokenOff, 1, "1:1", kCut},
      // Cut at the end of a line, inside a change or a section.
      {"#1\n1!\n#2\nb10\n", kLoadBrokenOff, 2, "1:1", "VCD Parser (error): missing identifier code\n"},
      {"#1\n1!\n#2\n0\n", kLoadBrokenOff, 2, "1:1", "VCD Parser (error): missing identifier code\n"},
      {"#1\n1!\n#2\nr2.\n", kLoadBrokenOff, 2, "1:1", "VCD Parser (error): missing identifier code\n"},
      {"#1\n1!\n#\n", kLoadBrokenOff, 1, "1:1", "VCD Parser (error): can't parse #simtime\n"},
      {"#1\n1!\n$dumpv\n", kLoadBrokenOff, 1, "1:1", "VCD Parser (error): can't parse '$dumpv'"},
      {"#1\n1!\n$comment cut sh\n", kLoadBrokenOff, 1, "1:1", "VCD Parser (error): can't find $end\n"},
      // A damaged line ends the changes there; what follows is not taken.
      {"#1\n1!\n@@@\n#3\n0!\n", kLoadBrokenOff, 1, "1:1", "VCD Parser (error): can't parse '@@@'\n"},
      // Complete: the last line has its line feed, or ends a section.
      {"#1\n1!\n#2\n0!\n", 0, 2, "1:1 2:0", "Last dump at 2\n"},
      {"#1\n1!\n#2\n$dumpall\n0!\n$end", 0, 2, "1:1 2:0", "Last dump at 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(Load(kHeader + c.tail), c.result);
    EXPECT_EQ(Now(), c.now);
    EXPECT_EQ(History("top.a"), c.a);
    EXPECT_NE(Var("top.r"), nullptr);
    const std::string out = Out();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("Last dump at " + std::to_string(c.now) + "\n"), std::string::npos) << out;
  }
}

// A file cut inside its definitions has no design to show; the last
// "$end" of them needs no line feed.
TEST_F(VcdBrokenOffTest, DefinitionsCutShortLoadNothing) {
  for (std::size_t cut : {std::size_t{0}, kHeader.size() / 2, kHeader.size() - 6, kHeader.size() - 2}) {
    SCOPED_TRACE(cut);
    EXPECT_LT(Load(kHeader.substr(0, cut)), 0);
  }
  EXPECT_EQ(Load(kHeader.substr(0, kHeader.size() - 1)), 0);
}

}  // namespace
