// What producers other than the usual simulators write: variables outside
// any scope, time scales with odd multipliers, scopes without a name,
// zero-width variables, names of every kind. Each loads, and every
// variable is found through the full name the program gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/vcd/vcd_reader_fixture.h"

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

struct Dialect {
  const char* what;
  std::string text;
  int warnings;
  // Full name (as the program writes it) and the history of each variable.
  std::vector<std::pair<std::string, std::string>> histories;
};

TEST_F(VcdDialectsTest, EachDialectLoadsAndEveryVariableIsFound) {
  const std::string end = "$enddefinitions $end\n";
  const Dialect dialects[] = {
      {"variables outside any scope",
       "$timescale 1ns $end\n$var reg 1 ! reg $end\n$var wire 4 \" bus $end\n$scope module top $end\n"
       "$var wire 1 # a $end\n$upscope $end\n$var wire 1 $ late $end\n" +
           end + "#0\n1!\nb1010 \"\n0#\n1$\n#5\n0!\n",
       0,
       {{"Kelvox.reg", "0:1 5:0"},
        {"Kelvox.bus", "0:1010"},
        {"Kelvox.top.a", "0:0"},
        {"Kelvox.late", "0:1"}}},
      {"a time scale of 244 ns",
       "$timescale 244 ns $end\n$scope module top $end\n$var wire 1 ! a $end\n"
       "$upscope $end\n" +
           end + "#1\n1!\n#3\n0!\n",
       0,
       {{"Kelvox.top.a", "244:1 732:0"}}},
      {"scopes without a name",
       "$timescale 1ps $end\n$scope module  $end\n$var wire 1 ! a $end\n$scope module inner $end\n"
       "$var wire 1 \" b $end\n$upscope $end\n$upscope $end\n$scope module $end\n$var wire 1 # c $end\n"
       "$upscope $end\n" +
           end + "#2\n1!\n0\"\n1#\n",
       0,
       {{"Kelvox.\\ .a", "2:1"}, {"Kelvox.\\ .inner.b", "2:0"}, {"Kelvox.\\ .c", "2:1"}}},
      {"zero-width variables and empty values",
       InTop("$var wire 0 H read_idx $end\n$var wire -1 I minus $end\n$var wire 1 ! a $end\n"
             "$var reg 4 % v [3:0] $end\n") +
           "#0\nb H\n1!\nb I\n#5\nb H\n0!\nb1 %\n#6\nb0 H\n",
       2,
       {{"Kelvox.top.read_idx", "0:x 5:x 6:0"},
        {"Kelvox.top.minus", "0:x"},
        {"Kelvox.top.a", "0:1 5:0"},
        {"Kelvox.top.v", "5:0001"}}},
      {"names of every kind",
       "$timescale 1ns $end\n$scope module top $end\n$scope begin $ivl_for_loop0 $end\n$var integer 32 ! i "
       "$end\n"
       "$upscope $end\n$scope module svfloat::ffunc $end\n$var wire 1 \" ROOT/PROBE1 $end\n$upscope $end\n"
       "$scope module vunit_lib.run_pkg $end\n$var wire 1 # 0 $end\n$var wire 1 $ (gen) $end\n$upscope $end\n"
       "$scope module u$2 $end\n$var wire 1 % c$x $end\n$var wire 1 & c$y $end\n$var wire 1 ' a|b>c?d@e "
       "$end\n"
       "$var wire 1 ( \xc3\xa9t\xe9 $end\n$var wire 1 ) \\esc.aped $end\n$upscope $end\n$upscope $end\n" +
           end + "#1\nb111 !\n1\"\n1#\n0$\n1%\n0&\nz'\n1(\nx)\n",
       0,
       {{"Kelvox.top.$ivl_for_loop0.i", "1:" + std::string(29, '0') + "111"},
        {"Kelvox.top.svfloat::ffunc.ROOT/PROBE1", "1:1"},
        {"Kelvox.top.\\vunit_lib.run_pkg .0", "1:1"},
        {"Kelvox.top.\\vunit_lib.run_pkg .(gen)", "1:0"},
        {"Kelvox.top.u$2.c$x", "1:1"},
        {"Kelvox.top.u$2.c$y", "1:0"},
        {"Kelvox.top.u$2.a|b>c?d@e", "1:z"},
        {"Kelvox.top.u$2.\xc3\xa9t\xe9", "1:1"},
        {"Kelvox.top.u$2.\\esc.aped", "1:x"}}},
  };
  for (const Dialect& d : dialects) {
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
