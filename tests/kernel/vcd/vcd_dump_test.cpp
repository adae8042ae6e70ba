// The VCD writer: declarations, value lines, sections, the size limit, the
// dump-command states, and a run of the scheduler that dumps its changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/vcd/kx_vcd_dump.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

// A writer whose file is a memory stream.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
    Reopen();
  }
  void TearDown() override {
    // The stream writes through memory_ and size_ when it is closed, so the dump has to be closed
    // before the buffer is freed.
    dump.CloseDump();
    std::free(memory_);
    ClearExceptionCounts();
  }

  // Starts an empty stream for the next part of a test. Closing comes before the free because the
  // stream still owns the buffer until then, and the null pointer and zero size make Written()
  // return an empty string if nothing follows. Only the file is new: the writer's codes, active
  // flag and time mark state carry over, so tests set or clear those themselves.
  void Reopen() {
    dump.CloseFile();
    std::free(memory_);
    memory_ = nullptr;
    size_ = 0;
    dump.Attach(open_memstream(&memory_, &size_));
  }
  // Everything written so far (the writer's file is closed for it).
  std::string Written() {
    // open_memstream guarantees the buffer and its size only after a flush or close. Any further
    // output needs Reopen() first.
    dump.CloseFile();
    return std::string(memory_ ? memory_ : "", size_);
  }

  TKxVar* Logic(const char* name, int32_t msb, int32_t lsb, const char* value) {
    TKxVar* v = Keep(TKxVar::NewDetached());
    // Equal bounds declare a scalar without a range, which the writer prints as a bare digit and
    // code such as "0#"; a range gives the "b... #" form.
    msb == lsb ? v->DeclareReg(name) : v->DeclareReg(name, msb, lsb);
    v->SetString(kVarValueText, value);
    return v;
  }
  TKxVar* Real(const char* name, uint32_t real_class, long double value) {
    TKxVar* v = Keep(TKxVar::NewDetached());
    v->DeclareReal(name);
    v->SetValue(kVarSetKind, kVarKindReal);
    // A wider or narrower real is reshaped before its value is stored, so that the slot already
    // has its final class when SetRealSlot fills it.
    if (real_class != kDataDouble) v->data->Reshape(real_class | kKindVariable, 0);
    v->data->SetRealSlot(0, value);
    return v;
  }
  // The fixture owns the variable from here on; the raw pointer stays valid while owned_ grows,
  // because the vector moves only the unique_ptrs.
  TKxVar* Keep(TKxVar* v) {
    owned_.emplace_back(v);
    return v;
  }

  // Members are destroyed in reverse order, so the variables and the writer go while the kernel
  // still exists.
  TKelvox kernel{KelvoxTest::CaptureSink, false};
  TKxVcdDump dump;
  std::vector<std::unique_ptr<TKxVar>> owned_;

 private:
  char* memory_ = nullptr;
  std::size_t size_ = 0;
};

TEST_F(DumpTest, DeclarationsFollowTheVariableKind) {
  TKxVar* data = Logic("data", 7, 0, "8'h5a");
  TKxVar* depth = Keep(TKxVar::NewDetached());
  depth->DeclareReg("DEPTH", 15, 0);
  depth->SetValue(kVarSetKind, kVarKindParameter);
  TKxVar* level = Real("level", kDataDouble, 0.5);
  TKxVar* gain = Real("gain", kDataSingle, 0.5);
  TKxVar* wide = Real("wide", kDataExtended, 0.5);
  TKxVar* ratio = Real("RATIO", kDataDouble, 0.5);
  ratio->SetValue(kVarSetKind, kVarKindParameter);
  // Text is dropped while the writer is inactive, so without this the definitions would not reach
  // the stream.
  dump.active = true;
  const std::vector<TKxVar*> order{data, depth, level, gain, wide, ratio};
  // Codes count up from "!": index 0 gives "!", 1 gives the double quote, and 5 gives "&", as the
  // expected lines show.
  for (std::size_t i = 0; i < order.size(); ++i) dump.AddVariable(order[i], VcdIdentifierCode(i));
  for (TKxVar* v : order) dump.WriteVarDefinition(v);
  EXPECT_EQ(Written(),
            "$var reg 8 ! data  $end\n"
            "$var parameter 16 \" DEPTH  $end\n"
            "$var  real 64 # level  $end\n"
            "$var  real 32 $ gain  $end\n"
            "$var  real 80 % wide  $end\n"
            "$var parameter 64 & RATIO  $end\n");
  EXPECT_TRUE(data->flags & kVarDumped);
  // A variable without a code is a fault of the writer's data; nothing is
  // written for it.
  Reopen();
  dump.WriteVarDefinition(Logic("stray", 0, 0, "1'b0"));
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(ExceptionOccurrences(kFatalVcdData1), 1u);
}

TEST_F(DumpTest, ValueLinesKeepEveryBitAndEveryRealDigit) {
  struct Case {
    TKxVar* variable;
    // Null for the 128-bit value, whose line is checked in pieces below.
    const char* line;
  };
  // The 32 hex digits are z, fifteen 0s, 1, x and fourteen 0s. The 1 is the top digit of the lower
  // 64 bits, so a slip between the two halves would show.
  TKxVar* wide = Logic("wide", 127, 0, "128'hz0000000000000001x00000000000000");
  const Case cases[] = {
      {Logic("nib", 3, 0, "4'b1x0z"), "b1x0z #\n"},
      {Logic("bit", 0, 0, "1'b0"), "0#\n"},
      {Logic("one", 0, 0, "1'bz"), "z#\n"},
      {Real("r", kDataDouble, 0.1), "r0.1 #\n"},
      {Real("r", kDataDouble, 0.1 + 0.2), "r0.30000000000000004 #\n"},
      {Real("r", kDataDouble, 1e20), "r1e+20 #\n"},
      {Real("r", kDataSingle, 0.1f), "r0.1 #\n"},
      {Real("r", kDataSingle, 1.0f / 3), "r0.333333343 #\n"},
      {Real("r", kDataExtended, 2.5L), "r2.5 #\n"},
      {wide, nullptr},
  };
  dump.active = true;
  // Pretends that the time mark is already out, so each case yields its value line alone.
  dump.time_mark_written = true;
  for (const Case& c : cases) {
    Reopen();
    // Every case uses the code "#", so the previous variable's entry is removed first.
    dump.codes.clear();
    dump.AddVariable(c.variable, "#");
    dump.WriteValue(c.variable);
    if (c.line) {
      EXPECT_EQ(Written(), c.line) << c.variable->GetString(kVarName);
    } else {
      const std::string digits = Written();
      // One character for "b", 128 digits, and three for the space, the code and the newline.
      ASSERT_EQ(digits.size(), 1 + 128 + 3u);
      EXPECT_EQ(digits.substr(0, 5), "bzzzz");
      // Hex digit k starts at index 1 + 4k: digit 16, the 1, is at 65, the x at 69, and the 56
      // zero bits at 73.
      EXPECT_EQ(digits.substr(65, 8), "0001xxxx");
      EXPECT_EQ(digits.substr(73), std::string(56, '0') + " #\n");
    }
  }
}

TEST_F(DumpTest, OneTimeMarkPerStepAndSixtyFourBitTimes) {
  TKxVar* a = Logic("a", 0, 0, "1'b1");
  TKxVar* b = Logic("b", 1, 0, "2'b01");
  dump.AddVariable(a, "!");
  dump.AddVariable(b, "\"");
  uint64_t now = 0x100000005ull;
  // The writer keeps the pointer and reads the time through it: the increment below shows up in
  // the next mark without another SetClock().
  dump.SetClock(&now);
  dump.active = true;
  dump.WriteValue(a);
  dump.WriteValue(b);
  // Allows a new mark but writes none yet; the mark comes out with the next output, here ahead of
  // $dumpall. The $dumpoff after it belongs to the same step and gets no mark.
  dump.NewTime();
  now += 1;
  // The sections go by the order of the codes, which is the variables'
  // identity: one variable keeps the text fixed.
  dump.codes.erase(a);
  dump.WriteSection(kSectionDumpall);
  dump.WriteDumpOff();
  EXPECT_EQ(Written(),
            "#4294967301\n1!\nb01 \"\n"
            "#4294967302\n$dumpall\nb01 \"\n$end\n"
            "$dumpoff\nbx \"\n$end\n");
}

TEST_F(DumpTest, DumpOffSkipsReals) {
  TKxVar* level = Real("level", kDataDouble, 1.5);
  TKxVar* flag = Logic("flag", 0, 0, "1'b1");
  dump.AddVariable(level, "!");
  dump.AddVariable(flag, "\"");
  dump.active = true;
  dump.time_mark_written = true;
  // A real has no x value to show, so only the flag appears in the section.
  dump.WriteDumpOff();
  EXPECT_EQ(Written(), "$dumpoff\nx\"\n$end\n");
}

TEST_F(DumpTest, TheTextThatCrossesTheLimitAndEveryLaterOneAreDropped) {
  dump.active = true;
  dump.SetLimit(10);
  dump.WriteText("12345");
  dump.WriteText("6789");  // 9: fits
  dump.WriteText("abc");   // would be 12: dropped
  dump.WriteText("d");     // would fit, but the limit is passed
  EXPECT_EQ(Written(), "123456789");
  // The count includes the text that crossed the limit, 5 + 4 + 3 = 12, but not the one after it,
  // which would make 13.
  EXPECT_EQ(dump.written, 12u);
  dump.active = false;
  Reopen();
  dump.WriteText("inactive");
  EXPECT_EQ(Written(), "");
}

TEST_F(DumpTest, EndStepCarriesOutTheCommandsInOrder) {
  TKxVar* a = Logic("a", 0, 0, "1'b1");
  dump.AddVariable(a, "!");
  uint64_t now = 7;
  dump.SetClock(&now);
  // State 1 with every command: dumpvars, dumpall, dumpoff, dumpon, one
  // time mark for all of them.
  dump.commands = kDumpVarsRequested | kDumpCommandMask;
  dump.EndStep();
  const std::string text = Written();
  const std::size_t header_end = text.find("$enddefinitions  $end\n");
  ASSERT_NE(header_end, std::string::npos) << text;
  EXPECT_EQ(text.substr(0, 38), "$comment ZELQOR KELVOX VCD dump  $end\n");
  EXPECT_NE(text.find("$timescale "), std::string::npos);
  // 22 is the length of the $enddefinitions line, so the comparison starts right behind the
  // header.
  EXPECT_EQ(text.substr(header_end + 22),
            "#7\n$dumpvars\n1!\n$end\n$dumpall\n1!\n$end\n$dumpoff\nx!\n$end\n$dumpon\n1!\n$end\n");
  // The $dumpon comes after the $dumpoff, so the step ends in the dumping state, with every
  // command bit cleared.
  EXPECT_EQ(dump.commands, kDumpDumping);
  EXPECT_TRUE(dump.active);

  struct Case {
    uint32_t commands;
    const char* expected;
    uint32_t state_after;
  };
  // A command that does not suit the state writes nothing and leaves the state alone, yet its bit
  // is still cleared.
  const Case cases[] = {
      {kDumpDumping | kDumpCommandOff, "$dumpoff\nx!\n$end\n", kDumpDumpingOff},
      {kDumpDumping | kDumpCommandOn, "", kDumpDumping},  // dropped
      {kDumpDumpingOff | kDumpCommandOn, "$dumpon\n1!\n$end\n", kDumpDumping},
      {kDumpDumpingOff | kDumpCommandAll, "", kDumpDumpingOff},
      {kDumpNotStarted | kDumpCommandAll, "", kDumpNotStarted},
  };
  for (const Case& c : cases) {
    Reopen();
    dump.active = true;
    dump.time_mark_written = true;
    dump.commands = c.commands;
    dump.EndStep();
    EXPECT_EQ(Written(), c.expected) << std::hex << c.commands;
    EXPECT_EQ(dump.commands, c.state_after) << std::hex << c.commands;
  }
  // Comes from the last case, the only one that gives a command before dumping has started.
  EXPECT_EQ(ExceptionOccurrences(kWarnDumpvarsNotCalled), 1u);
  dump.CloseDump();
  EXPECT_TRUE(dump.codes.empty());
  EXPECT_EQ(dump.file, nullptr);
  EXPECT_FALSE(dump.active);
}

// Changes a dumped variable at each of its times.
class Toggle : public TKxProcessBase {
 public:
  Toggle(TKxVar* v, const char* value) : TKxProcessBase(kProcessOfModule), v_(v), value_(value) {}
  void Run() override {
    v_->SetString(kVarValueText, value_);
    // Marked after the assignment, so that the new value is already in place when the change is
    // noted.
    MarkVariableChanged(v_);
  }

 private:
  TKxVar* v_;
  const char* value_;
};

TEST(DumpRunTest, TheRunLoopDumpsEveryStep) {
  KelvoxTest::ClearCaptured();
  ClearExceptionCounts();
  TKelvox kernel(KelvoxTest::CaptureSink, false);
  TKxSim& sim = *gKxSim;
  TKxModule* top = new TKxModule("top");
  auto v = std::unique_ptr<TKxVar>(TKxVar::NewDetached());
  v->DeclareReg("q", 3, 0);
  top->Variables(kVariablesPush, v.get());
  kernel.Reset(0, 0, 0);
  char* memory = nullptr;
  std::size_t size = 0;
  sim.vcd_writer.Attach(open_memstream(&memory, &size));
  sim.vcd_writer.AddVariable(v.get(), "!");
  // Set by hand, as if $dumpvars had been called at time 0. The section is written after that
  // step's process has run, so it shows 0011 and not the initial value.
  sim.vcd_writer.commands = kDumpVarsRequested | kDumpCommandVars;
  // The blocks hold pointers to these objects, so they must outlive Run().
  Toggle first(v.get(), "4'b0011"), second(v.get(), "4'b1100"), third(v.get(), "4'b1111");
  sim.FindOrInsertBlock(0)->processes.insert(&first);
  // 2^32 is 4294967296; this time and the one 5 later would lose their upper half in a 32-bit
  // mark.
  sim.FindOrInsertBlock(0x100000000ull)->processes.insert(&second);
  sim.FindOrInsertBlock(0x100000000ull + 5)->processes.insert(&third);
  kernel.Run();
  // The close also makes memory and size final, which the copy below depends on.
  ASSERT_EQ(sim.vcd_writer.file, nullptr);  // closed at the finish
  const std::string text(memory, size);
  std::free(memory);
  const std::size_t end = text.find("$enddefinitions  $end\n");
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_NE(text.find("$scope module Kelvox $end\n$scope module top $end\n$var reg 4 ! q  $end\n"
                      "$upscope $end\n$upscope $end\n"),
            std::string::npos)
      << text;
  // The step that asks for $dumpvars dumps its value in the section only.
  EXPECT_EQ(text.substr(end + 22),
            "#0\n$dumpvars\nb0011 !\n$end\n#4294967296\nb1100 !\n#4294967301\nb1111 !\n");
  // The file is closed already; this drops the codes, which still point at v.
  sim.vcd_writer.CloseDump();
  // The module's list holds a plain pointer, so v leaves it before the unique_ptr deletes the
  // variable.
  top->Variables(kVariablesRemove, v.get());
}

}  // namespace
