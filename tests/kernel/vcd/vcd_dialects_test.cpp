// What producers other than the usual simulators write: variables outside
// any scope, time scales with odd multipliers, scopes without a name,
// zero-width variables, names of every kind. Each loads, and every
// variable is found through the full name the program gives it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/kernel/vcd/vcd_reader_fixture.h"
#include "tests/support/vcd_dialect_dumps.h"
#include "tests/support/vcd_snapshot.h"

using namespace Kelvox;
using KelvoxTest::InTop;

namespace {

class VcdDialectsTest : public KelvoxTest::VcdReaderFixture {
 protected:
  // The variable that the full name the program writes for it finds.
  static std::string FullName(const std::string& path) {
    TKxVar* v = Var(path);
    return v ? v->GetString(kVarFullName) : "(no " + path + ")";
  }
};

TEST_F(VcdDialectsTest, EachDialectLoadsAndEveryVariableIsFound) {
  for (const KelvoxTest::TDialectDump& d : KelvoxTest::DialectDumps()) {
    SCOPED_TRACE(d.what);
    ASSERT_EQ(Load(d.text), 0) << Out();
    EXPECT_EQ(Errors(), 0) << Out();
    EXPECT_EQ(Warnings(), d.warnings) << Out();
    for (const auto& [path, history] : d.histories) {
      EXPECT_EQ(FullName(path), path);
      EXPECT_EQ(History(path), history) << path;
    }
  }
}

// The export writes each dialect so that it loads back the same: the
// top's own variables outside any scope, the names as they are.
TEST_F(VcdDialectsTest, EachDialectExportsAndLoadsBackTheSame) {
  const std::string copy = KelvoxTest::TempPath("dialect_copy.vcd");
  for (const KelvoxTest::TDialectDump& d : KelvoxTest::DialectDumps()) {
    SCOPED_TRACE(d.what);
    ASSERT_EQ(Load(d.text), 0);
    const KelvoxTest::TSnapshot before = KelvoxTest::TakeSnapshot();
    TKxVcdExportRequest request;
    request.path = copy;
    ASSERT_TRUE(ExportVcd(request).ok);
    KelvoxTest::ClearCaptured();
    ASSERT_EQ(kernel_->LoadVcd(copy.c_str()), 0) << Out();
    EXPECT_EQ(Errors(), 0) << Out();
    KelvoxTest::ExpectSameSnapshots(KelvoxTest::TakeSnapshot(), before, d.what);
  }
  std::remove(copy.c_str());
}

TEST_F(VcdDialectsTest, TimeScaleMultipliers) {
  struct Case {
    const char* scale;
    int precision;
    const char* history;  // of a, changed at #1 and #3
  };
  const Case cases[] = {
      {"244 ns", -9, "244:1 732:0"}, {"250 ns", -8, "25:1 75:0"}, {"100 ns", -7, "1:1 3:0"},
      {"1000 ps", -9, "1:1 3:0"},    {"1ns", -9, "1:1 3:0"},      {" 7 s ", 0, "7:1 21:0"},
      {"1000 Ts", 14, "10:1 30:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    ASSERT_EQ(
        Load("$timescale " + std::string(c.scale) +
             " $end\n$scope module top $end\n$var wire 1 ! a $end\n$upscope $end\n$enddefinitions $end\n"
             "#1\n1!\n#3\n0!\n"),
        0)
        << Out();
    EXPECT_EQ(kernel_->QueryState(kQueryStatePrecision), c.precision);
    EXPECT_EQ(History("top.a"), c.history);
  }
  // A mark that overflows 64 bits once multiplied cannot be read; the
  // changes before it stay.
  const std::string scaled =
      "$timescale 244 ns $end\n$scope module top $end\n$var wire 1 ! a $end\n"
      "$upscope $end\n$enddefinitions $end\n#1\n1!\n";
  EXPECT_EQ(Load(scaled + "#75601410138153900\n0!\n"), 0);
  EXPECT_EQ(Now(), 75601410138153900ull * 244);
  EXPECT_EQ(Load(scaled + "#75601410138153901\n0!\n"), kLoadBrokenOff);
  EXPECT_NE(Out().find("VCD Parser (error): can't parse #simtime\n"), std::string::npos) << Out();
  EXPECT_EQ(Now(), 244u);
  EXPECT_EQ(History("top.a"), "244:1");
}

// Messages for what used to pass in silence: each is said once per
// variable or load, counted as a warning, and the load goes on.
TEST_F(VcdDialectsTest, WarningsForWhatCannotBeTaken) {
  const std::string header = InTop("$var wire 1 ! a $end\n$var real 64 \" r $end\n$var wire 0 # z $end\n");
  struct Case {
    const char* changes;
    int warnings;
    const char* message;
    const char* a;  // history of top.a
  };
  const Case cases[] = {
      {"#1\nr1.5 !\n#2\nr2.5 !\n1!\n", 2,
       "VCD Parser (warning): real values for the logic variable Kelvox.top.a are not kept\n", "2:1"},
      {"#1\nb1 \"\n#2\nb0 \"\n1!\n", 2,
       "VCD Parser (warning): vector values for the real variable Kelvox.top.r are not kept\n", "2:1"},
      {"#9\n1!\n#4\n0!\n#2\n1!\n#3\n0!\n", 2,
       "VCD Parser (warning): time goes backwards, from 9 to 4; later ones are not reported\n",
       "9:1 4:0 2:1 3:0"},
      {"#1\n1!\n", 1, "VCD Parser (warning): var 'z' has width 0; it is kept as one bit holding x\n", "1:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    ASSERT_EQ(Load(header + c.changes), 0) << Out();
    EXPECT_EQ(Errors(), 0) << Out();
    EXPECT_EQ(Warnings(), c.warnings) << Out();
    const std::string out = Out();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(out.find(c.message), out.rfind(c.message)) << out;
    EXPECT_EQ(History("top.a"), c.a);
  }
  EXPECT_EQ(History("top.r"), "");
}

}  // namespace

namespace {

// The top holds the variables declared outside any scope only while their
// dump is loaded: the next load, and the end of the kernel, take them out
// of its list before they are deleted.
TEST_F(VcdDialectsTest, TheTopLetsGoOfItsVariablesAtTheNextLoad) {
  const std::string flat = "$var wire 1 ! a $end\n$var wire 1 \" b $end\n$enddefinitions $end\n#1\n1!\n";
  ASSERT_EQ(Load(flat), 0);
  EXPECT_EQ(gKxSim->top_module->GetValue(kModuleVariableCount), 2);
  ASSERT_EQ(Load(InTop("$var wire 1 ! x $end\n")), 0);
  EXPECT_EQ(gKxSim->top_module->variable_list, nullptr);
  ASSERT_EQ(Load(flat), 0);
  EXPECT_EQ(Bits("Kelvox.a"), "1");
}

}  // namespace
