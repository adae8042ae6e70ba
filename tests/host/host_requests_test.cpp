/*
 * Loads a small dump into a host without a worker and asks for its variables, modules, values and
 * times through the operation table. A request carries its objects and codes in a THostRequest,
 * and the answer comes back as a text, a pointer or a number, which is compared with what the
 * dump's text implies. The history tests depend on call order: a select places a cursor, and later
 * fetches and time queries read from it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "host/kx_host.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "tests/host/fake_window.h"
#include "tests/host/host_dump_fixture.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// Kelvox > top (clk, count[7:0]) > u1 (r) and top > u2 (x).
constexpr const char* kHostDump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " count [7:0] $end
$scope module u1 $end
$var real 64 $ r $end
$upscope $end
$scope module u2 $end
$var wire 1 & x $end
$upscope $end
$upscope $end
$enddefinitions $end
#0
0!
b00101010 "
r1.5 $
1&
#100
1!
r-2.25 $
#250
0!
b11 "
r0.5 $
)";

class HostRequestTest : public HostDumpFixture {
 protected:
  void SetUp() override { StartWith(kHostDump); }

  // Goes straight to the kernel, not through the operation table, so navigation answers are
  // compared with pointers obtained another way.
  TKxModule* Module(const char* path) { return host_->kernel->FindModule(path); }
  TKxDump* History() { return host_->kernel->GetDumpControl(); }
};

TEST_F(HostRequestTest, VariablesByNameAndProperty) {
  TKxVar* count = Var("top.count");
  ASSERT_NE(count, nullptr);
  // The root's name may be left out of a path: both spellings lead to the same object.
  EXPECT_EQ(count, host_->kernel->FindVar("Kelvox.top.count"));
  EXPECT_EQ(Var("top.nope"), nullptr);
  EXPECT_STREQ(Text(kQueryVarText, {.obj = count, .code = 128, .arg = 1}), "count(7,0)");
  EXPECT_STREQ(Text(kQueryVarText, {.obj = count, .code = 130}), "Kelvox.top.count");
  // The present value is the last one in the dump: b11 at #250, widened to 8 bits, reads 'h03.
  EXPECT_STREQ(Text(kQueryVarText, {.obj = count, .code = 32, .arg = 149}), "'h03");
  EXPECT_STREQ(Text(kQueryVarTextWith, {.obj = count, .obj2 = count->data, .code = 32, .arg = 149}), "'h03");
  // The list order of the module: the reader pushes each declaration in front.
  EXPECT_EQ(Object<TKxVar>(kQueryNextVar, {.obj = count}), Var("top.clk"));
  EXPECT_EQ(Object<TKxVar>(kQueryNextVar, {.obj = count, .code = 1}), nullptr);
  // For count [7:0], 513 answers the width, 8, and 514 the left bound, 7.
  THostRequest r{.obj = count, .code = 513};
  EXPECT_EQ(ops_.Command(kCommandVarValue, &r), 8);
  r.code = 514;
  EXPECT_EQ(ops_.Command(kCommandVarValue, &r), 7);
  r = {.obj = Var("top.clk"), .code = 272, .arg = 0};
  EXPECT_EQ(ops_.Command(kCommandVarValue, &r), 0);
  // The timescale of 1 ns is answered as its power of ten in seconds, -9.
  EXPECT_EQ(ops_.Command(kCommandPrecision, &r), -9);
}

TEST_F(HostRequestTest, ModulesAndNavigation) {
  // A request with no object and code 0 answers the root module.
  TKxModule* kelvox = Object<TKxModule>(kQueryNavigate, {});
  ASSERT_EQ(kelvox, TopModule());
  TKxModule* top = Module("top");
  TKxModule* u1 = Module("top.u1");
  TKxModule* u2 = Module("top.u2");
  ASSERT_TRUE(top && u1 && u2);
  // The root is its own parent, so 0x701 from it never gives null. Siblings keep the order of
  // declaration: 0x704 leads from u1 to u2, and from u2 to null.
  struct {
    TKxModule* from;
    int code;
    TKxModule* expected;
  } const moves[] = {
      {u1, 0x700, kelvox},  {u1, 0x701, top}, {top, 0x701, top},    {kelvox, 0x701, kelvox}, {u1, 0x702, top},
      {kelvox, 0x703, top}, {u1, 0x704, u2},  {u2, 0x704, nullptr}, {u1, 0x705, nullptr},
  };
  for (const auto& m : moves) {
    EXPECT_EQ(Object<TKxModule>(kQueryNavigate, {.obj = m.from, .code = m.code}), m.expected) << m.code;
  }
  for (int code : {kQueryModuleText, kQueryModuleText2}) {
    EXPECT_STREQ(Text(code, {.obj = u1, .code = 128}), "u1");
    EXPECT_STREQ(Text(code, {.obj = kelvox, .code = 130}), "Kelvox");
    EXPECT_STREQ(Text(code, {.obj = u1, .code = 0x10000000}), "module");
  }
  // The list begins with the variable declared last, so count comes before clk. The root declares
  // none and answers null.
  EXPECT_EQ(Object<TKxVar>(kQueryVariables, {.obj = top}), Var("top.count"));
  EXPECT_EQ(Object<TKxVar>(kQueryVariables, {.obj = kelvox}), nullptr);
  EXPECT_EQ(Object<TKxModule>(kQueryBuses, {.obj = top}), nullptr);
  EXPECT_EQ(Object<TKxModule>(kQueryBuses2, {.obj = top}), nullptr);
  THostRequest r{.obj = top, .code = 2048};
  EXPECT_EQ(ops_.Command(kCommandModuleValue, &r), 2);
  // No process exists in a dump's design.
  EXPECT_EQ(Text(kQueryProcessText, {.code = 128}), nullptr);
  EXPECT_EQ(Object<void>(kQueryNextProcess, {}), nullptr);
}

TEST_F(HostRequestTest, ConsoleLinesAndLoads) {
  THostRequest r{.text = "scope top"};
  EXPECT_EQ(ops_.Command(kCommandConsoleLine, &r), 0);
  // The log holds all console text since the fixture's reset, so the expected piece is searched
  // for. The line is echoed behind its number before its output.
  EXPECT_NE(ConsoleText().find("1> scope  top\ntop\n  submodules:\n    u1 u2 \n"), std::string::npos);
  r.text = "bogus";
  EXPECT_EQ(ops_.Command(kCommandConsoleLine, &r), -1);
  r.text = "/nonexistent/dir/missing.vcd";
  EXPECT_EQ(ops_.Command(kCommandLoadVcd, &r), -1);
  EXPECT_NE(ConsoleText().find("VCD Parser: can't open /nonexistent/dir/missing.vcd"), std::string::npos);
  // A null text is refused with -1 by both commands, without ending the host.
  r.text = nullptr;
  EXPECT_EQ(ops_.Command(kCommandLoadVcd, &r), -1);
  EXPECT_EQ(ops_.Command(kCommandConsoleLine, &r), -1);
}

// Adds one precondition for the tests below: the load has left a history to read.
class HostHistoryTest : public HostRequestTest {
 protected:
  void SetUp() override {
    HostRequestTest::SetUp();
    ASSERT_NE(History(), nullptr);
  }
};

TEST_F(HostHistoryTest, WalkAHistoryRecordByRecord) {
  TKxVar* count = Var("top.count");
  // Select answers the time of the first record, or null when there is none, so the loop needs no
  // separate check for an empty history.
  const void* time = Object<void>(kQuerySelect, {.obj = count});
  std::string walk;
  while (time) {
    // Fetching the text also moves the cursor to the next record; without that the loop would not
    // end. Count has no record at 100, where only clk and r change, so the walk goes from 0
    // (b00101010, 'h2a) straight to 250.
    walk += std::to_string(TimeAt(time)) + "=" + Text(kQueryFetchText, {.code = 32, .arg = 149}) + " ";
    time = Object<void>(kQueryTimePointer, {.code = kTimeCursor});
  }
  EXPECT_EQ(walk, "0='h2a 250='h03 ");
  // The same through SelectData with the variable's own value object.
  ASSERT_NE(Object<void>(kQuerySelectData, {.obj = count, .obj2 = count->data}), nullptr);
  // Fetching a number moves the cursor too: the select left it at 0, and after this call it stands
  // at 250.
  THostRequest r{.code = 513};
  EXPECT_EQ(ops_.Command(kCommandFetchValue, &r), 8);
  EXPECT_EQ(TimeAt(Object<void>(kQueryTimePointer, {.code = kTimeCursor})), 250u);
  EXPECT_EQ(TimeAt(Object<void>(kQueryTimePointer, {.code = kTimeLast})), 250u);
  EXPECT_EQ(Object<void>(kQuerySelect, {.obj = gKxSim->now}), nullptr);  // no history
  // A walk from time 300 starts at the change in force then.
  uint32_t from[2] = {300, 0};
  // Times are passed as two 32-bit words, low word first, so {300, 0} is 300. The last change
  // before it is at 250.
  EXPECT_EQ(TimeAt(Object<void>(kQuerySelectAt, {.obj = count, .obj2 = from})), 250u);
  EXPECT_EQ(TimeAt(Object<void>(kQuerySelectDataAt, {.obj = count, .obj2 = count->data, .obj3 = from})),
            250u);
}

TEST_F(HostHistoryTest, ValuesAtTimesAndNearestChanges) {
  TKxVar* clk = Var("top.clk");
  TKxVar* count = Var("top.count");
  uint32_t t[2] = {0, 0};
  // The points lie on each change and just before it. At 99 clk is still 0 and at 100 already 1,
  // so a change counts from its own time on; after the last change its value holds, as at 9999.
  const struct {
    uint32_t time;
    const char* count_text;
    int clk_bit;
  } points[] = {{0, "'h2a", 0},   {99, "'h2a", 0},  {100, "'h2a", 1},
                {249, "'h2a", 1}, {250, "'h03", 0}, {9999, "'h03", 0}};
  for (const auto& p : points) {
    t[0] = p.time;
    EXPECT_STREQ(Text(kQueryValueAtText, {.obj = count, .obj2 = t, .code = 32, .arg = 149}), p.count_text)
        << p.time;
    EXPECT_STREQ(Text(kQueryValueAtDataText, {.obj = count, .obj2 = count->data, .obj3 = t, .arg = 149}),
                 p.count_text);
    THostRequest r{.obj = clk, .obj2 = t, .code = 272, .arg = 0};
    EXPECT_EQ(ops_.Command(kCommandValueAtValue, &r), p.clk_bit) << p.time;
  }
  // An object without a history answers 4, which can't be mistaken for the bit values 0 and 1.
  THostRequest none{.obj = gKxSim->now, .obj2 = t, .code = 272};
  EXPECT_EQ(ops_.Command(kCommandValueAtValue, &none), 4);
  // Changes of clk are at 0, 100 and 250. Time 175 is 75 away from both neighbours and the earlier
  // one wins; 176 is 76 from 100 but 74 from 250, so it goes to 250.
  const struct {
    uint32_t time;
    uint64_t nearest;
  } changes[] = {{40, 0}, {60, 100}, {175, 100}, {176, 250}, {5000, 250}};
  for (const auto& c : changes) {
    t[0] = c.time;
    const void* nearest = Object<void>(kQueryNearestChange, {.obj = clk, .obj2 = t});
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(TimeAt(nearest), c.nearest) << c.time;
  }
}

TEST_F(HostHistoryTest, RealsAndWatching) {
  TKxVar* r = Var("top.u1.r");
  // The limits cover the whole history, 1.5, -2.25 and 0.5, not just the present value 0.5. These
  // numbers are exact in binary, so plain equality is enough.
  THostRequest q{.obj = r, .code = kRealLimitMax};
  EXPECT_EQ(ops_.QueryReal(kQueryRealLimit, &q), 1.5L);
  q.code = kRealLimitMin;
  EXPECT_EQ(ops_.QueryReal(kQueryRealLimit, &q), -2.25L);
  ASSERT_NE(Object<void>(kQuerySelect, {.obj = r}), nullptr);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ops_.QueryReal(kQueryRealFetch, &q), 1.5L);  // cursor stays
  THostRequest w{.obj = Var("top.u2.x")};
  EXPECT_EQ(ops_.Command(kCommandUnwatch, &w), 0);
  EXPECT_EQ(ops_.Command(kCommandWatch, &w), 0);
  // Unwatching and watching again must leave the variable with a history that can be selected.
  EXPECT_NE(Object<void>(kQuerySelect, {.obj = w.obj}), nullptr);
}

}  // namespace
