/*
 * Tests the export command at two levels: first the reading of its arguments alone, then whole
 * runs through ExportMain on dumps written to temporary files. The fixture writes a default dump
 * before each test, runs the command with extra arguments, and hands back its status, messages and
 * output text. A test may write over that dump or point the fixture at another path before it runs
 * the command. Exact text is compared where the order of values matters, and fragments elsewhere.
 */
#include "app/kx_export_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/unique_temp_path.h"

using namespace Kelvox;

namespace {

// The last time is 2^32 + 10, so a time cut to 32 bits would become 10 and fall together with the
// change at #10. Signals stand at two depths and in a sibling scope, so that a choice by scope can
// be told from a choice by name.
constexpr const char* kDump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 4 " count [3:0] $end
$scope module core $end
$var reg 1 # busy $end
$upscope $end
$upscope $end
$scope module other $end
$var wire 1 $ idle $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
b0000 "
0#
1$
$end
#5
1!
b0001 "
#10
0!
1#
#4294967306
1!
b0010 "
)";

// Puts the program name and "--export" in front, so the rows list only what follows the command.
// "--export" then stands at index 1, the number handed on.
bool Parse(std::vector<const char*> args, TExportOptions& options, std::string& error) {
  args.insert(args.begin(), {"kelvox", "--export"});
  return ParseExportArguments(static_cast<int>(args.size()), args.data(), 1, options, error);
}

TEST(ExportCommand, ArgumentsAreReadOrRefusedWithAReason) {
  TExportOptions options;
  std::string error;
  ASSERT_TRUE(
      Parse({"out.vcd", "in.vcd", "--signals", "top.clk,top.core", "--from", "5", "--to", "4294967306"},
            options, error))
      << error;
  EXPECT_EQ(options.out_path, "out.vcd");
  EXPECT_EQ(options.dump_path, "in.vcd");
  EXPECT_EQ(options.signals, (std::vector<std::string>{"top.clk", "top.core"}));
  EXPECT_EQ(options.from, 5u);
  EXPECT_EQ(options.to, 4294967306u);
  // A comma inside an escaped name is part of the name.
  TExportOptions escaped;
  ASSERT_TRUE(Parse({"out.vcd", "in.vcd", "--signals", "top.\\a,b .x,top.\\c,d"}, escaped, error)) << error;
  // The backslash opens an escaped name, and the space after "a,b" closes it; the comma after ".x"
  // therefore separates, while the one in "a,b" does not. The second name has no closing space and
  // runs to the end of the text.
  EXPECT_EQ(escaped.signals, (std::vector<std::string>{"top.\\a,b .x", "top.\\c,d"}));

  struct Case {
    std::vector<const char*> args;
    const char* reason;
  };
  // "1ns" starts with digits but has a unit after them, and 99999999999999999999 is above the
  // largest 64-bit value, 18446744073709551615; both must be refused, not read in part or wrapped
  // round.
  const Case bad[] = {
      {{"out.vcd"}, "usage"},
      {{"a", "b", "c"}, "usage"},
      {{"out.vcd", "in.vcd", "--from", "1ns"}, "--from needs a time"},
      {{"out.vcd", "in.vcd", "--to", "99999999999999999999"}, "--to needs a time"},
      {{"out.vcd", "in.vcd", "--signals", "a,,b"}, "empty name"},
      {{"out.vcd", "in.vcd", "--to"}, "--to needs a value"},
      {{"out.vcd", "in.vcd", "--all"}, "unknown option --all"},
  };
  for (const Case& c : bad) {
    TExportOptions ignored;
    EXPECT_FALSE(Parse(c.args, ignored, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

class ExportCommandRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dump_ = KelvoxTest::UniqueDumpPath("command_dump_");
    out_ = KelvoxTest::UniqueDumpPath("command_out_");
    std::ofstream(dump_) << kDump;
  }
  void TearDown() override {
    std::remove(dump_.c_str());
    std::remove(out_.c_str());
  }
  // The argument array holds pointers into the strings of extra and of the fixture, which all
  // outlive the call. Status and messages are returned without a check, so failing runs can use it
  // too.
  int Run(const std::vector<std::string>& extra, std::string& messages) {
    std::vector<const char*> args{"kelvox", "--export", out_.c_str(), dump_.c_str()};
    for (const std::string& arg : extra) args.push_back(arg.c_str());
    std::ostringstream stream;
    const int status = ExportMain(static_cast<int>(args.size()), args.data(), stream);
    messages = stream.str();
    return status;
  }
  // A missing or empty output gives an empty string, so the searches in the tests then fail
  // instead of reading something old.
  std::string Output() {
    std::ostringstream text;
    text << std::ifstream(out_).rdbuf();
    return text.str();
  }

  std::string dump_;
  std::string out_;
};

TEST_F(ExportCommandRun, WritesTheChosenSignalsOfTheWindow) {
  std::string messages;
  ASSERT_EQ(Run({"--signals", "top.count,top.core", "--from", "7"}, messages), 0) << messages;
  EXPECT_EQ(messages.rfind("Saved data in " + out_, 0), 0u) << messages;
  const std::string text = Output();
  EXPECT_NE(text.find("$timescale 1 ns $end\n"), std::string::npos);
  EXPECT_NE(text.find("$scope module core $end\n$var reg 1 \" busy  $end\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("clk"), std::string::npos);
  EXPECT_EQ(text.find("other"), std::string::npos);
  const std::size_t values = text.find("#7\n$dumpvars\n");
  ASSERT_NE(values, std::string::npos) << text;
  // The window opens at 7, between changes, so it begins with the values held then: count is 1
  // since #5 and busy is 0 since #0. Leading zeros are dropped (b0010 becomes b10), and codes are
  // given anew, so busy has the quote that was count's. At #10 only busy is written, as clk was
  // not chosen.
  EXPECT_EQ(text.substr(values), "#7\n$dumpvars\nb1 !\n0\"\n$end\n#10\n1\"\n#4294967306\nb10 !\n");
}

// OUT.fst is written as FST, and an FST dump is read as the input: the
// VCD export of the FST export is the VCD export of the dump.
TEST_F(ExportCommandRun, AnFstNameWritesFstAndFstIsReadBack) {
  std::string messages;
  ASSERT_EQ(Run({"--signals", "top.count,top.core", "--from", "7"}, messages), 0) << messages;
  // The text is kept now because the last export of this test writes over the same output file.
  const std::string direct = Output();
  const std::string fst = out_ + ".fst";
  std::vector<const char*> to_fst{"kelvox", "--export", fst.c_str(), dump_.c_str(), "--signals",
                                  "top.count,top.core", "--from", "7"};
  std::ostringstream stream;
  ASSERT_EQ(ExportMain(static_cast<int>(to_fst.size()), to_fst.data(), stream), 0) << stream.str();
  std::ifstream written(fst, std::ios::binary);
  // Filled with ones so that a read that fails can't pass for the zero byte expected. A VCD export
  // would start with a printable character.
  char first[2] = {1, 1};
  written.read(first, 2);
  EXPECT_EQ(first[0], 0) << "not an FST file";
  std::vector<const char*> back{"kelvox", "--export", out_.c_str(), fst.c_str()};
  ASSERT_EQ(ExportMain(static_cast<int>(back.size()), back.data(), stream), 0) << stream.str();
  std::remove(fst.c_str());
  const std::string again = Output();
  // The header's date and version lines are the export's own.
  const auto body = [](const std::string& text) { return text.substr(text.find("$timescale")); };
  EXPECT_EQ(body(again), body(direct));
}

// Names as the program writes them: whole, with "$", and escaped where
// they hold a dot or a comma.
TEST_F(ExportCommandRun, OddNamesAreChosenByTheirPaths) {
  // Replaces the default dump that SetUp wrote; opening the stream truncates the file.
  std::ofstream(dump_) << "$timescale 1ns $end\n$scope module top $end\n$scope module u$2 $end\n"
                          "$var wire 1 ! c$x $end\n$var wire 1 \" c$y $end\n$upscope $end\n"
                          "$scope module vunit_lib.run_pkg $end\n$var wire 1 # a,b $end\n$upscope $end\n"
                          "$upscope $end\n$enddefinitions $end\n#0\n1!\n0\"\n1#\n";
  std::string messages;
  // The second path starts at the root name Kelvox, while the first starts at top; both forms are
  // accepted. The space after run_pkg closes the escaped scope name, so the dot that follows
  // separates it from the variable.
  ASSERT_EQ(Run({"--signals", "top.u$2.c$y,Kelvox.top.\\vunit_lib.run_pkg .\\a,b"}, messages), 0) << messages;
  const std::string text = Output();
  EXPECT_NE(text.find("$scope module u$2 $end\n$var wire 1 ! c$y  $end\n"), std::string::npos) << text;
  EXPECT_NE(text.find("$scope module vunit_lib.run_pkg $end\n$var wire 1 \" a,b  $end\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("c$x"), std::string::npos) << text;
}

TEST_F(ExportCommandRun, EveryFailureIsOneLineAndStatusOne) {
  struct Case {
    std::vector<std::string> extra;
    std::string dump;
    const char* message;
  };
  const Case cases[] = {
      {{"--signals", "top.nothing"}, "", "kelvox: no signal or scope top.nothing in "},
      {{"--from", "9", "--to", "3"}, "", "kelvox: --from 9 lies after --to 3"},
      {{},
       "/nonexistent/dir/missing.vcd",
       "kelvox: can't load /nonexistent/dir/missing.vcd: VCD Parser: can't open"},
  };
  for (const Case& c : cases) {
    // The fixture's path is put back after the run. Otherwise later rows would use the missing
    // dump, and TearDown would leave the temporary one behind.
    const std::string kept = dump_;
    if (!c.dump.empty()) dump_ = c.dump;
    std::string messages;
    EXPECT_EQ(Run(c.extra, messages), 1);
    dump_ = kept;
    EXPECT_EQ(messages.rfind(c.message, 0), 0u) << messages;
    // The first line feed must be the last character, which makes it exactly one line. With empty
    // messages both sides would be npos and agree, but the check above fails then.
    EXPECT_EQ(messages.find('\n'), messages.size() - 1) << messages;
    EXPECT_FALSE(std::ifstream(out_).good());
  }
}

}  // namespace
