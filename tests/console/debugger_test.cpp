/*
 * Runs console commands on a kernel with a small dump loaded and compares the result and the
 * printed text, in most cases character by character. Most commands echo themselves after a number
 * that moves on only when a command succeeds, and the current scope carries over from line to
 * line. The lines of a test therefore depend on their order: inserting one that succeeds shifts
 * the numbers expected after it. The last tests rewrite the fixture's dump file and load it again
 * to get other designs. Two tests do without the fixture, one for a debugger with no design and
 * one for the string list.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/kx_debugger.h"
#include "console/kx_string_list.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_link.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_user_process.h"
#include "kernel/sim/kx_sim.h"
#include "tests/console/console_fixture.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// A result of 0 means that the command ran and -1 that it was refused; output is compared whole,
// echo included.
struct TLineCase {
  const char* line;
  int result;
  const char* output;
};

// One session: each line's result and output, numbers counting only the
// commands that succeeded.
TEST_F(ConsoleTest, LineHandlingAndNumbering) {
  // "sc" is enough for scope, but "h" fits two commands. Refused lines use up no number, which is
  // why 2 comes back until upscope succeeds. "time" prints no echo, yet it counts as entry 4; its
  // value fa is 250, where the dump ends. History keeps each line as typed, with its blanks.
  const TLineCase cases[] = {
      {"sc", 0, "1> sc \nKelvox\n  submodules:\n    top \n"},
      {"h", -1, "2> h - ambiguous (hierarchy,history)\n"},
      {"x", -1, "2> x - unknown command\n"},
      {"", -1, ""},
      {"   \n ", -1, ""},
      {"var x", -1, "2> var  x\ncan't find x\n"},
      {"var a b", -1, "2> var  a b: too many arguments\n"},
      {"history 1 2 3 4", -1, "2> history  1 2 3: too many arguments\n"},
      {"scope a b", -1, "2> scope  a b: too many arguments\n"},
      {"process a b", -1, "2> process  a b: too many arguments\n"},
      {"hierarchy a b", -1, "2> hierarchy  a b: too many arguments\n"},
      {"history -1", -1, "2> history  -1: a number (>0) expected\n"},
      {"  upscope   extra words ", 0, "2> upscope  extra words\nscope is already at the top : Kelvox\n  submodules:\n    top \n"},
      {"scope ..", 0, "3> scope  ..\nKelvox\n  submodules:\n    top \n"},
      {"time", 0, "00000000000000fa\n"},
      {"history", 0, "5> history \n1 : sc\n2 :   upscope   extra words \n3 : scope ..\n4 : time\n5 : history\n"},
  };
  for (const TLineCase& c : cases) {
    const auto [result, out] = Run(c.line);
    EXPECT_EQ(result, c.result) << '"' << c.line << '"';
    EXPECT_EQ(out, c.output) << '"' << c.line << '"';
  }
}

TEST_F(ConsoleTest, HelpIgnoresArguments) {
  for (const char* line : {"?", "? more"}) {
    const auto [result, out] = Run(line);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out.find(std::string(line) == "?" ? "1> ? \nAvailable commands:\n?\n : show this list\n"
                                                  : "2> ?  more\nAvailable commands:\n"),
              0u);
    EXPECT_NE(out.find("hierarchy <module_name>\n : show design hierarchy starting at <module_name>\n"),
              std::string::npos);
    // The expected ending is exactly 40 characters long, so this also proves that nothing follows
    // the entry for time.
    EXPECT_EQ(out.substr(out.size() - 40), "time\n : display current simulation time\n");
  }
}

TEST_F(ConsoleTest, HistoryLastEntries) {
  for (const char* line : {"sc", "?", "time", "scope top", "var"}) ASSERT_EQ(Run(line).first, 0);
  // Five commands came before, so this one is number 6, and it already lists itself as the last
  // entry.
  EXPECT_EQ(Out("history 2"), "6> history  2\n5 : var\n6 : history 2\n");
  const std::string all = Out("history 0");
  EXPECT_EQ(all.find("7> history  0\n1 : sc\n2 : ?\n"), 0u);
  EXPECT_NE(all.find("\n7 : history 0\n"), std::string::npos);
  // Numbers take the width of the largest one.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Run("sc").first, 0);
  // The two history commands above took 6 and 7 and the three "sc" took 8 to 10. Entry 1 gets a
  // leading blank in the next listing because the largest number now has two digits.
  EXPECT_EQ(Out("history 2"), "11> history  2\n10 : sc\n11 : history 2\n");
  EXPECT_EQ(Out("history 99").find("12> history  99\n 1 : sc\n"), 0u);
}

TEST_F(ConsoleTest, ScopeNavigation) {
  EXPECT_EQ(Out("scope top"), "1> scope  top\ntop\n  submodules:\n    u1 u2 \n");
  // A number after scope is a level of detail and not a module name: the current scope is shown
  // again, with its variables. They come in the reverse of their declaration order here, while the
  // submodules keep theirs.
  EXPECT_EQ(Out("scope 2"),
            "2> scope  2\ntop\n  submodules:\n    u1(module) u2(module) \n"
            "  variables:\n    count(7,0)(reg, ulogic)\n    clk(wire, ulogic)\n");
  EXPECT_EQ(Out("scope"), "3> scope \ntop\n  submodules:\n    u1 u2 \n");  // unchanged
  EXPECT_EQ(Out("scope u1"), "4> scope  u1\nu1\n  submodules:\n    sub \n");
  EXPECT_EQ(Out("scope 1"), "5> scope  1\nu1\n  submodules:\n    sub(task) \n  variables:\n    r data(3,0) \n");
  EXPECT_EQ(Out("scope sub"), "6> scope  sub\nsub\n  (no submodules)\n");
  EXPECT_EQ(Out("upscope"), "7> upscope \nu1\n  submodules:\n    sub \n");
  // The current scope is u1, which has no child top, so a dotted path is looked up from the root.
  EXPECT_EQ(Out("scope top.u2"), "8> scope  top.u2\nu2\n  (no submodules)\n");
  EXPECT_EQ(Out("scope Kelvox"), "9> scope  Kelvox\nKelvox\n  submodules:\n    top \n");
  EXPECT_EQ(Out("scope Kelvox.top.u1"), "10> scope  Kelvox.top.u1\nu1\n  submodules:\n    sub \n");
  // Only children by plain name; a module further down needs its path.
  EXPECT_EQ(Run("scope u2"), std::make_pair(-1, std::string("11> scope  u2\ncan't find module u2\n")));
  EXPECT_EQ(Run("scope top.nope"), std::make_pair(-1, std::string("11> scope  top.nope\ncan't find module top.nope\n")));
  EXPECT_EQ(Out("scope"), "11> scope \nu1\n  submodules:\n    sub \n");  // a failed change keeps the scope
}

TEST_F(ConsoleTest, VariablesByLevel) {
  ASSERT_EQ(Run("scope top").first, 0);
  // Each level adds something to the names: 1 the range, 2 the type, 3 the value. The last change
  // of count is b11, extended with zeros to 03. A hexadecimal digit stands for four bits, so b1x0z
  // shows as a single X. "data" is not found from top because it belongs to u1, and a plain name
  // does not search further down.
  const TLineCase cases[] = {
      {"var", 0, "2> var \n  variables:\n    count clk \n"},
      {"var 0", 0, "3> var  0\n  variables:\n    count clk \n"},
      {"var 1", 0, "4> var  1\n  variables:\n    count(7,0) clk \n"},
      {"var 2", 0, "5> var  2\n  variables:\n    count(7,0)(reg, ulogic)\n    clk(wire, ulogic)\n"},
      {"var 3", 0, "6> var  3\n  variables:\n    count(7,0)(reg, ulogic)='h03\n    clk(wire, ulogic)='h0\n"},
      {"var count", 0, "7> var  count\n    count(7,0)(reg, ulogic)='h03\n"},
      {"var top.u1.data", 0, "8> var  top.u1.data\n    data(3,0)(reg, ulogic)='hX\n"},
      {"var data", -1, "9> var  data\ncan't find data\n"},
  };
  for (const TLineCase& c : cases) {
    const auto [result, out] = Run(c.line);
    EXPECT_EQ(result, c.result) << c.line;
    EXPECT_EQ(out, c.output) << c.line;
  }
  // A port shows its direction.
  kernel_.FindVar("top.clk")->flags |= kVarInput;
  EXPECT_EQ(Out("var clk"), "9> var  clk\n    clk(wire, ulogic, input)='h0\n");
  // A scope without variables lists nothing.
  ASSERT_EQ(Run("scope Kelvox").first, 0);
  // Changing the scope took number 10. Even the heading is left out when there are no variables.
  EXPECT_EQ(Out("var 3"), "11> var  3\n");
}

TEST_F(ConsoleTest, HierarchyOfThreeLevels) {
  EXPECT_EQ(Out("hierarchy"), "1> hierarchy \nKelvox\n  top\n    u1\n      sub\n    u2\n");
  EXPECT_EQ(Out("hierarchy top"), "2> hierarchy  top\ntop\n  u1\n    sub\n  u2\n");
  // Asking for the parent at the top counts as a success, since the next echo has number 4. Unlike
  // scope, hierarchy refuses a number as its argument.
  EXPECT_EQ(Out("hierarchy .."), "3> hierarchy  ..\nscope is already at the top\n");
  EXPECT_EQ(Run("hierarchy 5"), std::make_pair(-1, std::string("4> hierarchy  5: bad argument\n")));
  EXPECT_EQ(Run("hierarchy u1"), std::make_pair(-1, std::string("4> hierarchy  u1\ncan't find module u1\n")));
  ASSERT_EQ(Run("scope top.u1").first, 0);
  // The tree starts at the parent of the current scope, u1, so it shows u2 as well.
  EXPECT_EQ(Out("hierarchy .."), "5> hierarchy  ..\ntop\n  u1\n    sub\n  u2\n");
  EXPECT_EQ(Out("hierarchy Kelvox"), "6> hierarchy  Kelvox\nKelvox\n  top\n    u1\n      sub\n    u2\n");
  EXPECT_EQ(Out("scope"), "7> scope \nu1\n  submodules:\n    sub \n");  // hierarchy never moves the scope
}

// One of the kernel's own processes, kept by a module.
class TInternalProcess : public TKxProcessBase {
 public:
  TInternalProcess() : TKxProcessBase(kProcessInternal) { JoinModule(); }
};

// Processes as a design's module constructor makes them: a process
// sensitive to a vector and a clock edge, an unnamed thread and one of the
// kernel's own.
TEST_F(ConsoleTest, ProcessesByLevel) {
  TKxModule* u1 = kernel_.FindModule("top.u1");
  ASSERT_NE(u1, nullptr);
  TKelvoxModule* top = TopModule();
  TKxVar* data = kernel_.FindVar("top.u1.data");
  TKxVar* clk = kernel_.FindVar("top.clk");
  ASSERT_TRUE(data && clk);
  TKxVar* rising = NewEdgeReference(clk, true);
  top->under_construction = u1;  // the module owns what is made now
  auto* named = new TKxProcess("p1", kProcessAlways);
  named->SensitiveTo(data);
  named->SensitiveTo(rising);
  // The reference is deleted as soon as the process has been made sensitive to it; the listings
  // below must still name "posedge clk".
  delete rising;
  // Without a name only the kind in brackets is left to print, and the plain listing shows just
  // extra blanks in its place.
  new TKxProcess(nullptr, kProcessAlways | kProcessThread);
  new TInternalProcess;
  // Without this, whatever is made later would still be given to u1.
  top->under_construction = top;

  ASSERT_EQ(Run("scope top.u1").first, 0);
  EXPECT_EQ(Out("process"), "2> process \n  processes:\n    p1   internal process \n");
  // Level 2 adds the kind of each process and level 3 what it waits for. The kernel's own process
  // looks the same at every level.
  EXPECT_EQ(Out("process 2"),
            "3> process  2\n  processes:\n    p1(Process:ALWAYS)\n    (Process:THREAD:ALWAYS)\n    internal process\n");
  EXPECT_EQ(Out("process p1"), "4> process  p1\n    p1(Process:ALWAYS) always wire_events (data, posedge clk)\n");
  EXPECT_EQ(Out("process 3"),
            "5> process  3\n  processes:\n    p1(Process:ALWAYS) always wire_events (data, posedge clk)\n"
            "    (Process:THREAD:ALWAYS) always thread\n    internal process\n");
  EXPECT_EQ(Run("process p2"), std::make_pair(-1, std::string("6> process  p2\ncan't find p2\n")));
  // The tree lists a module's processes at its depth plus one.
  EXPECT_EQ(Out("hierarchy Kelvox"),
            "6> hierarchy  Kelvox\nKelvox\n  top\n    u1\n  processes:\n"
            "    p1(Process:ALWAYS) always wire_events (data, posedge clk)\n    (Process:THREAD:ALWAYS) always thread\n"
            "    internal process\n      sub\n    u2\n");
}

TEST_F(ConsoleTest, LoadStartsAgainAtTheTop) {
  ASSERT_EQ(Run("scope top.u1").first, 0);
  ASSERT_EQ(Reload(), 0);
  // The load puts the scope back at the root but leaves the numbering alone, so this is command 2
  // and not 1.
  EXPECT_EQ(Out("scope"), "2> scope \nKelvox\n  submodules:\n    top \n");
  // Also when the tree is emptied by hand, without the notification.
  ASSERT_EQ(Run("scope top.u1").first, 0);
  TKxModule* tree = TopModule()->first_child;
  // The pointer kept in tree is put back below, so the design is whole again for the rest of the
  // test. The scope then stays at the root and does not return to u1.
  TopModule()->first_child = nullptr;  // the scope is no longer in the tree
  EXPECT_EQ(Out("scope"), "4> scope \nKelvox\n  (no submodules)\n");
  TopModule()->first_child = tree;
  EXPECT_EQ(Out("scope"), "5> scope \nKelvox\n  submodules:\n    top \n");
}

TEST_F(ConsoleTest, LongLinesAreCutAt999Characters) {
  // The line has 1502 characters, so the entry keeps "? " and 997 of the 1500 x.
  const std::string line = "? " + std::string(1500, 'x');
  ASSERT_EQ(Run(line.c_str()).first, 0);
  const std::string out = Out("history 2");
  const std::string entry = "1 : " + line.substr(0, 999) + "\n";
  EXPECT_EQ(out, "2> history  2\n" + entry + "2 : history 2\n");
}

TEST(ConsoleWithoutDesign, ReportsOnStandardOutput) {
  // The test needs a state in which no kernel exists. The message then goes to standard output,
  // not to a sink, and the refused line is not kept in the history.
  ASSERT_EQ(gKxSim, nullptr);
  TKxDebugger debugger;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(debugger.Execute("scope"), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "no design found\n");
  EXPECT_EQ(debugger.History().Count(), 0u);
}

TEST(StringList, AddRemoveAndOutOfRange) {
  // The kernel is here for its sink, through which the report of the bad index is captured.
  TKelvox kernel{CaptureSink, true};
  ClearExceptionCounts();
  TKxStringList list;
  list.Add("one");
  list.Add("");
  list.Add(nullptr);
  list.Add("two");
  // The empty string and the null pointer are not stored, so "two" has index 1 and index 2 is the
  // first one out of range.
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_STREQ(list.Get(1), "two");
  ClearCaptured();
  EXPECT_STREQ(list.Get(2), "");
  // Reading past the end returns an empty string and also counts as one error. The counts are
  // cleared before and after the test so that other tests neither disturb this number nor see it.
  EXPECT_EQ(ExceptionOccurrences(kErrStringListIndex), 1u);
  EXPECT_NE(CapturedText().find(" #string list index out of range\n ##returned value is unreliable\n"),
            std::string::npos);
  list.RemoveLast();
  list.RemoveLast();
  list.RemoveLast();  // nothing left: no effect
  EXPECT_EQ(list.Count(), 0u);
  ClearExceptionCounts();
}

}  // namespace

// A scope closed and opened again later in the header is one module: the
// console shows it once, with the variables of both openings.
TEST_F(ConsoleTest, ReopenedScopeIsOneModule) {
  // "between" is declared between the two openings of u1, so the second opening does not directly
  // follow the first.
  std::ofstream(path_) << "$scope module top $end\n"
                          "$scope module u1 $end $var wire 1 ! a $end $upscope $end\n"
                          "$var wire 1 \" between $end\n"
                          "$scope module u1 $end $var reg 4 # w0 [3:0] $end $upscope $end\n"
                          "$upscope $end\n$enddefinitions $end\n#0\n1!\n0\"\nb1010 #\n";
  ASSERT_EQ(Reload(), 0);
  EXPECT_EQ(Out("scope top"), "1> scope  top\ntop\n  submodules:\n    u1 \n");
  EXPECT_EQ(Out("scope u1"), "2> scope  u1\nu1\n  (no submodules)\n");
  // The variable of the second opening comes first, as listings run against the order of
  // declaration.
  EXPECT_EQ(Out("var"), "3> var \n  variables:\n    w0 a \n");
  EXPECT_EQ(Out("var top.u1.w0"), "4> var  top.u1.w0\n    w0(3,0)(reg, ulogic)='ha\n");
  EXPECT_NE(kernel_.FindVar("top.u1.a"), nullptr);
}

// Names of every kind are listed whole, in the form the commands take back:
// a name with "$" is not cut at it, a dotted or empty name is escaped, a
// name of digits is escaped so as not to read as a level; variables
// declared outside any scope are the top's.
TEST_F(ConsoleTest, NamesAreListedAndTakenBackWhole) {
  std::ofstream(path_) << "$scope module top $end\n"
                          "$scope module u$1 $end $var wire 1 ! c$x $end $var wire 1 \" c$y $end $upscope $end\n"
                          "$scope module u$2 $end $var wire 4 # 0 $end $upscope $end\n"
                          "$scope module vunit_lib.run_pkg $end $var wire 1 $ q $end $upscope $end\n"
                          "$upscope $end\n"
                          "$scope module $end $var wire 1 % anon $end $upscope $end\n"
                          "$var wire 1 & flat $end\n"
                          "$enddefinitions $end\n#0\n1!\n0\"\nb1010 #\n1$\n0%\n1&\n";
  ASSERT_EQ(Reload(), 0);
  // The scope with an empty name shows as a lone backslash. "var c" must fail, since a match would
  // mean that c$x or c$y was cut at the "$". The variable named 0 needs its backslash because "var
  // 0" asks for a level; its value b1010 shows as a. The blank after an escaped name ends it, as
  // in "\0 (3,0)" and before ".q".
  const TLineCase cases[] = {
      {"scope", 0, "1> scope \nKelvox\n  submodules:\n    top \\ \n"},
      {"var flat", 0, "2> var  flat\n    flat(wire, ulogic)='h1\n"},
      {"hierarchy", 0, "3> hierarchy \nKelvox\n  top\n    u$1\n    u$2\n    \\vunit_lib.run_pkg\n  \\\n"},
      {"scope top.u$1", 0, "4> scope  top.u$1\nu$1\n  (no submodules)\n"},
      {"var c$x", 0, "5> var  c$x\n    c$x(wire, ulogic)='h1\n"},
      {"var c$y", 0, "6> var  c$y\n    c$y(wire, ulogic)='h0\n"},
      {"var c", -1, "7> var  c\ncan't find c\n"},
      {"scope top.u$2", 0, "7> scope  top.u$2\nu$2\n  (no submodules)\n"},
      {"var", 0, "8> var \n  variables:\n    \\0 \n"},
      {"var \\0", 0, "9> var  \\0\n    \\0 (3,0)(wire, ulogic)='ha\n"},
      {"scope Kelvox.top.\\vunit_lib.run_pkg", 0, "10> scope  Kelvox.top.\\vunit_lib.run_pkg\n"
                                                  "\\vunit_lib.run_pkg\n  (no submodules)\n"},
      {"var top.\\vunit_lib.run_pkg .q", 0, "11> var  top.\\vunit_lib.run_pkg .q\n    q(wire, ulogic)='h1\n"},
      {"scope Kelvox", 0, "12> scope  Kelvox\nKelvox\n  submodules:\n    top \\ \n"},
      {"scope \\", 0, "13> scope  \\\n\\\n  (no submodules)\n"},
      {"var anon", 0, "14> var  anon\n    anon(wire, ulogic)='h0\n"},
  };
  for (const TLineCase& c : cases) {
    const auto [result, out] = Run(c.line);
    EXPECT_EQ(result, c.result) << '"' << c.line << '"';
    EXPECT_EQ(out, c.output) << '"' << c.line << '"';
  }
}
