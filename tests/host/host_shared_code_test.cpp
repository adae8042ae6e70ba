// A signal seen in several scopes: one identifier code declared by
// variables of different names, kinds and ranges in three scopes, and one
// of another width. Each variable answers every value at every time, its
// walk, its nearest changes and its present value through the host's
// requests and the console, as a variable of its own would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/kx_host.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "tests/host/fake_window.h"
#include "tests/host/host_dump_fixture.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// Code ! is a 4-bit signal in top (reg), top.alu (wire) and top.core (a
// wire of another range), and an 8-bit wire in top.core (apart: another
// width). Code # is never given a value, a reg in top and a wire in alu.
constexpr const char* kSharedDump = R"($timescale 1ns $end
$scope module top $end
$var reg 4 ! state [3:0] $end
$var reg 1 # never $end
$scope module alu $end
$var wire 4 ! in_state [3:0] $end
$var wire 1 # unused $end
$upscope $end
$scope module core $end
$var wire 4 ! st [7:4] $end
$var wire 8 ! wide [7:0] $end
$upscope $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
bx !
$end
#5
b1 !
#10
b1x10 !
b11 !
#20
bz !
#35
b1001 !
)";

// The changes of code !, as each width reads them.
struct TChange {
  uint64_t time;
  const char* four;   // at 4 bits
  const char* eight;  // at 8 bits
};
const TChange kChanges[] = {
    {0, "xxxx", "xxxxxxxx"},  {5, "0001", "00000001"},  {10, "1x10", "00001x10"},
    {10, "0011", "00000011"}, {20, "zzzz", "zzzzzzzz"}, {35, "1001", "00001001"},
};

constexpr uint32_t kBinaryDigits = kFmtBinary | kFmtDigitsOnly;

class HostSharedCodeTest : public HostDumpFixture {
 protected:
  void SetUp() override { StartWith(kSharedDump); }

  const void* Pointer(int code, THostRequest r) { return Object<const void>(code, r); }
  // What a walk from the first record gives at t: the first change at t,
  // else the last one before it; null before the first.
  static const TChange* InForce(uint64_t t) {
    const TChange* found = nullptr;
    for (const TChange& c : kChanges) {
      if (c.time == t) return &c;
      if (c.time > t) break;
      found = &c;
    }
    return found;
  }
};

TEST_F(HostSharedCodeTest, EveryVariableOfTheCodeAnswersEveryValue) {
  struct TSeen {
    const char* path;
    bool eight;
  };
  const TSeen seen[] = {
      {"top.state", false}, {"top.alu.in_state", false}, {"top.core.st", false}, {"top.core.wide", true}};
  for (const TSeen& s : seen) {
    TKxVar* v = Var(s.path);
    ASSERT_NE(v, nullptr) << s.path;
    // The value in force at every time, before, at and after each change.
    for (uint64_t t = 0; t <= 40; ++t) {
      uint32_t time[2] = {static_cast<uint32_t>(t), 0};
      const char* text = Text(kQueryValueAtText, {.obj = v, .obj2 = time, .code = 32, .arg = kBinaryDigits});
      const TChange* c = InForce(t);
      ASSERT_NE(text, nullptr) << s.path << " at " << t;
      EXPECT_STREQ(text, s.eight ? c->eight : c->four) << s.path << " at " << t;
    }
    // The walk, record by record.
    std::string walk, want;
    for (const void* time = Pointer(kQuerySelect, {.obj = v}); time;
         time = Pointer(kQueryTimePointer, {.code = kTimeCursor})) {
      walk += std::to_string(TimeAt(time)) + "=" + Text(kQueryFetchText, {.code = 32, .arg = kBinaryDigits}) +
              " ";
    }
    for (const TChange& c : kChanges)
      want += std::to_string(c.time) + "=" + (s.eight ? c.eight : c.four) + " ";
    EXPECT_EQ(walk, want) << s.path;
    // Nearest changes: the earlier one on a tie.
    const struct {
      uint32_t t;
      uint64_t nearest;
    } near[] = {{2, 0}, {3, 5}, {7, 5}, {8, 10}, {15, 10}, {16, 20}, {28, 35}, {99, 35}};
    for (const auto& n : near) {
      uint32_t time[2] = {n.t, 0};
      const void* nearest = Pointer(kQueryNearestChange, {.obj = v, .obj2 = time});
      ASSERT_NE(nearest, nullptr);
      EXPECT_EQ(TimeAt(nearest), n.nearest) << s.path << " near " << n.t;
    }
    // The present value, and its bits by declared index.
    EXPECT_STREQ(Text(kQueryVarText, {.obj = v, .code = 32, .arg = kBinaryDigits}),
                 s.eight ? "00001001" : "1001")
        << s.path;
  }
  // Each keeps its own range.
  THostRequest msb{.obj = Var("top.core.st"), .code = 514};
  EXPECT_EQ(ops_.Command(kCommandVarValue, &msb), 7);
  THostRequest bit{.obj = Var("top.core.st"), .code = 272, .arg = 7};
  EXPECT_EQ(ops_.Command(kCommandVarValue, &bit), 1);
  // The console shows every one of them with its last value.
  for (const char* line : {"var top.state", "var top.alu.in_state", "var top.core.st", "var top.core.wide"}) {
    THostRequest r{.text = line};
    ASSERT_EQ(ops_.Command(kCommandConsoleLine, &r), 0) << line;
  }
  const std::string console = ConsoleText();
  for (const char* line : {"    state(3,0)(reg, ulogic)='h9\n", "    in_state(3,0)(wire, ulogic)='h9\n",
                           "    st(7,4)(wire, ulogic)='h9\n", "    wide(7,0)(wire, ulogic)='h09\n"}) {
    EXPECT_NE(console.find(line), std::string::npos) << line << console;
  }
}

// A code that never changes starts unknown when it is watched, x for the
// reg and z for the wire, as each would alone.
TEST_F(HostSharedCodeTest, AnUnchangedCodeStartsUnknownByEachKind) {
  for (const auto& [path, digit] : {std::pair{"top.never", "x"}, std::pair{"top.alu.unused", "z"}}) {
    THostRequest watch{.obj = Var(path)};
    ASSERT_EQ(ops_.Command(kCommandWatch, &watch), 0);
    const void* first = Pointer(kQuerySelect, {.obj = watch.obj});
    ASSERT_NE(first, nullptr) << path;
    EXPECT_EQ(TimeAt(first), 0u);
    EXPECT_STREQ(Text(kQueryFetchText, {.code = 32, .arg = kBinaryDigits}), digit) << path;
  }
}

}  // namespace
