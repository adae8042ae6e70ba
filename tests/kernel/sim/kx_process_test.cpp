// The process model: names and kind lists, scheduling, activation, holds,
// re-arms, sensitivity through Link and LinkEdge, the monitor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/design/kx_assign.h"
#include "kernel/design/kx_parameter.h"
#include "kernel/sim/kx_bit_event.h"
#include "kernel/sim/kx_link.h"
#include "kernel/sim/kx_monitor.h"
#include "kernel/sim/kx_port_link.h"
#include "kernel/values/kx_sim_data.h"
#include "tests/kernel/sim/process_fixture.h"
#include "tests/support/unique_temp_path.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// Counts how often it is scheduled, and is never filed anywhere.
TEST_F(ProcessTest, PropertyTextsByClassAndKind) {
  // The flags are combined as thread then always, yet the kind list expected below is "always
  // thread": the words come in the list's own fixed order.
  TKxProcess thread("gen", kProcessThread | kProcessAlways);
  TKxProcessLPorts link(nullptr);
  TKxProcessBase base(kProcessAlways);
  struct {
    TKxProcessBase* process;
    int code;
    const char* text;  // null: no text
  } cases[] = {
      {&thread, kProcessTextKind, "Process:THREAD:ALWAYS"},
      {&thread, kProcessTextName, "gen"},
      {&thread, kProcessTextKindList, "always thread"},
      {&thread, 5, nullptr},
      {&link, kProcessTextKind, "Internal process"},
      {&link, kProcessTextName, "UNNAMED"},
      {&base, kProcessTextKind, "Base:ALWAYS"},
      {&base, 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const char* text = c.process->PropertyText(c.code);
    // A null expected text demands a null pointer. That differs from the empty string the base
    // class returns for the same unknown code 5.
    if (!c.text) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.text);
    }
  }
  TKxProcess unnamed(nullptr, 0);
  // A process made without a name answers null here, unlike the ports link above, which answers
  // "UNNAMED".
  EXPECT_EQ(unnamed.PropertyText(kProcessTextName), nullptr);
  TKxProcess hook("hook", kProcessDynamic | kProcessAlways | kProcessExecAtEnd | kProcessWireEvents);
  EXPECT_STREQ(hook.PropertyText(kProcessTextKindList), "dynamic always exec at end wire_events");
  // Writing flags directly lets one object go through several kind lists. kProcessOfModule adds no
  // word, which the empty list of the last case confirms.
  hook.flags = kProcessOfModule | kProcessThread | kProcessExecAtWarning | kProcessTimeDelay;
  EXPECT_STREQ(hook.PropertyText(kProcessTextKindList), "thread exec at warning time delay");
  hook.flags = kProcessOfModule;
  EXPECT_STREQ(hook.PropertyText(kProcessTextKindList), "");
}

TEST_F(ProcessTest, ScheduledTwiceRunsOnce) {
  // The target waits for wire events, so the two Schedule calls are the only reason it runs.
  auto* target = new TScript("target", kProcessWireEvents, [](TScript&) { LogAt("target"); });
  new TScript("source", 0, [target](TScript&) {
    target->Schedule();
    target->Schedule();
  });
  kernel.Run();
  EXPECT_EQ(ProcessLog(), (Log{"target@0"}));
  // The state bits are clear again after the run; a leftover scheduled mark would misstate where
  // the process is filed.
  EXPECT_EQ(target->flags & kProcessStateMask, 0u);
}

TEST_F(ProcessTest, HeldProcessIsNotScheduled) {
  TKxProcess p("p", kProcessWireEvents);
  p.Hold();
  p.Schedule();
  // Schedule on a held process changes neither the flag nor the queue, so the request is dropped
  // and not kept for later.
  EXPECT_EQ(p.flags & kProcessScheduled, 0u);
  EXPECT_TRUE(gKxSim->head_block.processes.empty());
  EXPECT_TRUE(p.Activate());  // releases the hold; a wire-events process waits for its values
  EXPECT_EQ(p.flags & kProcessHeld, 0u);
  p.Schedule();
  // The call that was ignored under the hold now files the process in the head block.
  EXPECT_EQ(gKxSim->head_block.processes.count(&p), 1u);
}

TEST_F(ProcessTest, HookKindsAreFiledInTheirSets) {
  TKxProcess end("end", kProcessExecAtEnd);
  TKxProcess plain("plain", 0);
  EXPECT_TRUE(end.Activate());
  EXPECT_TRUE(plain.Activate());
  // Activate files a process by its kind: the exec-at-end one goes to the end hooks, the one
  // without a kind to the block of the current time. Disable has to undo both the filing and the
  // state bits.
  EXPECT_EQ(gKxSim->hooks[kHookEnd].count(&end), 1u);
  EXPECT_EQ(gKxSim->head_block.processes.count(&plain), 1u);
  end.Disable();
  EXPECT_EQ(gKxSim->hooks[kHookEnd].count(&end), 0u);
  EXPECT_EQ(end.flags & kProcessStateMask, 0u);
}

TEST_F(ProcessTest, TimeDelayProcessCannotBeActivated) {
  TKxProcess p("late", kProcessTimeDelay);
  // Activation fails with a false result and an abort report, so a caller can tell that nothing
  // was filed.
  EXPECT_FALSE(p.Activate());
  EXPECT_NE(Output().find(" #fault in process type handling\n ##abort\n"), std::string::npos);
}

TEST_F(ProcessTest, SensitivityWakesUntilDisabledAndRearmKeepsAlwaysKinds) {
  TKxVar* a = Reg("a", 3, 0);
  TKxVar* b = Reg("b");
  auto* reader = new TScript("reader", kProcessAlways, [](TScript&) { LogAt("read"); });
  reader->SensitiveTo(a);
  reader->SensitiveTo(b);
  TKxVar literal("4'h5");
  reader->SensitiveTo(&literal);  // a constant yields nothing
  ASSERT_EQ(reader->sensitivity.size(), 2u);
  new TScript("writer", kProcessThread, [a, b, reader](TScript& self) {
    a->SetString(kVarValueText, "4'h1");  // no notification: not an assignment
    self.Delay(1);
    TKxVar one("4'h1"), two("4'h2");
    Assign(a, &two);
    self.Delay(1);
    Assign(b, &one);
    Assign(a, &one);  // both in one step: read once
    self.Delay(1);
    // Disabling comes before the assignment, so the change of a at time 3 finds no reader to wake
    // and the log ends at time 2.
    reader->Disable();
    Assign(a, &two);
  });
  kernel.Run();
  EXPECT_EQ(ProcessLog(), (Log{"read@1", "read@2"}));
  // A re-arm keeps the wire events of an always process, clears the kind
  // of any other.
  reader->Rearm(false);
  EXPECT_NE(reader->flags & kProcessWireEvents, 0u);
  TKxProcess once("once", kProcessWireEvents | kProcessExecAtStart);
  once.Rearm(false);
  EXPECT_EQ(once.flags & kProcessKindMask, 0u);
}

TEST_F(ProcessTest, EdgeOfAVectorWarnsAndWatchesItsLsb) {
  TKxVar* bus = Reg("bus", 15, 8);
  // The edge refers to all eight bits of bus[15:8], but a rising edge needs one bit. Link
  // therefore settles on the lsb, which is bit 8 here.
  TKxVar* rising = Keep(NewEdgeReference(bus, true));
  TCounting listener;
  ASSERT_TRUE(Link(&listener, rising));
  EXPECT_EQ(
      Output(),
      "#warning(4200B000h):\n-#internal process\n #argument to edge specifier not a scalar\n ##lsb used\n");
  // The lsb goes x, 0, 0, 1, 0, 1. Going from x to 0 is no rise, 80 changes only the msb, and the
  // return from 81 to 80 is a fall. That leaves the rises at 81 and at 01, and scheduled holds the
  // running total.
  const struct {
    const char* value;
    int scheduled;
  } steps[] = {{"8'h00", 0}, {"8'h80", 0}, {"8'h81", 1}, {"8'h80", 1}, {"8'h01", 2}};
  for (const auto& s : steps) {
    TKxVar value(s.value);
    Assign(bus, &value);
    EXPECT_EQ(listener.scheduled, s.scheduled) << s.value;
  }
  // The 00 to 01 sequence that follows would be a third rise, so an unchanged count of 2 shows
  // that the link is gone.
  Unlink(&listener, rising);
  TKxVar low("8'h00");
  Assign(bus, &low);
  TKxVar high("8'h01");
  Assign(bus, &high);
  EXPECT_EQ(listener.scheduled, 2);
}

TEST_F(ProcessTest, SliceOfAWiderStorageWakesOnlyForItsBits) {
  TKxVar* actual = Reg("actual", 15, 0);
  TKxVar* port = Keep(new TKxVar);
  port->DeclareWire("port", 3, 0);
  // The port becomes a reference to the low four bits of actual, as the flag checked next shows,
  // so assigning to actual changes the port without a process in between.
  Connect(port, actual);
  ASSERT_NE(port->flags & kVarPortRef, 0u);
  TCounting listener;
  ASSERT_TRUE(Link(&listener, port));
  // The step to 0020 changes bit 5 and the step to 8024 changes bit 15. Both lie outside the
  // port's bits 3..0 and must not wake the listener.
  for (const char* value : {"16'h0000", "16'h0020", "16'h0024", "16'h8024", "16'h8025"}) {
    TKxVar v(value);
    Assign(actual, &v);
  }
  // From x: bits 0-3 change at 0000, 0024 and 8025.
  EXPECT_EQ(listener.scheduled, 3);
}

TEST_F(ProcessTest, LinkReportsWhatItCannotLink) {
  // bare is never declared, so it has no type that Link could watch.
  TKxVar bare;
  TCounting listener;
  EXPECT_FALSE(Link(&listener, &bare));
  EXPECT_NE(Output().find(" #bad var type to Link()\n ##abort\n"), std::string::npos);
}

TEST_F(ProcessTest, ProcessMadeByARunningProcessWithoutModule) {
  TKxProcess orphan("orphan", 0);
  orphan.module = nullptr;
  // A process constructed while gRunningProcess is set takes the running one as its creator. The
  // pointer is cleared straight afterwards, because orphan is a local object.
  gRunningProcess = &orphan;
  TKxProcessBase made;
  gRunningProcess = nullptr;
  EXPECT_EQ(made.module, nullptr);
  EXPECT_NE(Output().find(" #fault in dynamic process data structure\n ##simulation result not reliable\n"),
            std::string::npos);
}

TEST_F(ProcessTest, ChildMissingFromItsParentIsReported) {
  TKxProcess parent("parent", 0);
  auto* child = new TKxProcess("child", kProcessDynamic, &parent);
  // Emptying the list breaks the pairing on purpose: child still points to its parent, but the
  // parent no longer knows it.
  parent.children.clear();
  child->ReleaseChild(child);
  EXPECT_NE(Output().find(" #fault in dynamic process data structure\n"), std::string::npos);
  // The fault is reported, and the child's own pointer is still cleared, so it does not go on
  // naming a parent that has no entry for it.
  EXPECT_EQ(child->parent, nullptr);
  delete child;
}

TEST_F(ProcessTest, MonitorPrintsWhenSwitchedOnAndAtEachChange) {
  TKxVar* count = Reg("count", 7, 0);
  auto* monitor = new TKxProcessMonitor("mon", count);
  EXPECT_NE(monitor->flags & kProcessHeld, 0u);  // made switched off
  new TScript("counter", kProcessThread, [count](TScript& self) {
    for (const char* v : {"8'd5", "8'd5", "8'd12"}) {
      self.Delay(1);
      TKxVar value(v);
      Assign(count, &value);
    }
  });
  kernel.Run();
  const std::string out = Output();
  // Once when the start switches it on (x), then at each change: the
  // second 5 is none. Decimal values are right-aligned to the width of
  // the largest 8-bit value, as the display family prints them.
  EXPECT_EQ(out.rfind("  x\nsimulator timescale", 0), 0u) << out;
  EXPECT_NE(out.find("\n  5\n 12\n\n3: simulation finished"), std::string::npos) << out;
  EXPECT_FALSE(monitor->Activate());  // already on
  monitor->Hold();
  ClearCaptured();
  // Running a held monitor directly prints nothing, so the hold is honoured in Run too and not
  // only when scheduling.
  monitor->Run();
  EXPECT_EQ(Output(), "");
}

TEST_F(ProcessTest, MonitorWritesToItsFileOrChannels) {
  TKxVar text("hello");
  TKxProcessMonitor monitor("mon", &text);
  const std::string path = UniqueDumpPath("monitor_out");
  std::FILE* file = std::fopen(path.c_str(), "w+");
  ASSERT_NE(file, nullptr);
  gKxSim->channels[3] = file;
  // Bit 0 reaches the captured output, bit 3 the file set above, and bit 4 a channel with no file,
  // which gives the error. The error does not stop the other channels from being written.
  monitor.channel_mask = 1u | (1u << 3) | (1u << 4);
  EXPECT_TRUE(monitor.Activate());
  EXPECT_NE(
      Output().find("hello\n#error(8200B040h):\n-#internal process\n #trying to write to a closed channel\n"
                    " ##ignored\n"),
      std::string::npos)
      << Output();
  // Once file is set it takes the place of the channels: this run adds one line to the file, not a
  // second one through channel 3. With the line from Activate that makes 6 + 6 = 12 bytes.
  monitor.file = file;
  monitor.Run();
  // The channel entry is cleared before fclose, so the simulator keeps no pointer to a closed
  // file.
  gKxSim->channels[3] = nullptr;
  // A stream opened for update must be repositioned between writing and reading.
  std::rewind(file);
  char buffer[32] = {};
  // One byte of the zeroed buffer is never filled, so the text stays terminated for the string
  // comparison.
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer - 1, file), 12u);
  EXPECT_STREQ(buffer, "hello\nhello\n");
  std::fclose(file);
  std::remove(path.c_str());
}

}  // namespace
