// Thread processes: bodies that wait on delays, events and children on
// stacks of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/sim/kx_thread_stack.h"
#include "tests/kernel/sim/process_fixture.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

TEST_F(ProcessTest, ThreadWaitsOnDelaysAndEvents) {
  TKxVar* ev = Event("ev");
  new TScript("waiter", kProcessThread, [ev](TScript& self) {
    // The loop counter lives on the thread's own stack across the waits.
    for (int i = 0; i < 3; ++i) {
      // The waits of 3, 3 and 4 end at times 3, 6 and 10, so the body is already waiting on ev
      // when the first trigger comes at 12.
      self.Delay(i == 2 ? 4 : 3);
      LogAt("delay" + std::to_string(i));
    }
    self.WaitOn(ev);
    LogAt("event");
    self.WaitOn(ev);
    LogAt("event");
  });
  new TScript("trigger", kProcessThread, [ev](TScript& self) {
    self.Delay(12);
    ev->Trigger();
    self.Delay(5);
    ev->Trigger();
    self.Delay(5);
    ev->Trigger();  // nobody waits any more
  });
  kernel.Run();
  EXPECT_EQ(ProcessLog(), (Log{"delay0@3", "delay1@6", "delay2@10", "event@12", "event@17"}));
  EXPECT_EQ(gKxSim->Now(), 22u);
  // A woken thread lets go of the event.
  EXPECT_TRUE(ev->data->Detach(gKxSim->top_module->FirstProcess()));
}

// Both bodies log before they wait, so periods of 2 and 3 give times 0, 2, 4 and 0, 3, 6. The
// order of the two entries at time 0 is not fixed, hence the sorted log.
TEST_F(ProcessTest, TwoThreadsInterleave) {
  auto every = [](int period, const char* tag) {
    return [period, tag](TScript& self) {
      for (int i = 0; i < 3; ++i) {
        LogAt(tag);
        self.Delay(static_cast<uint64_t>(period));
      }
    };
  };
  new TScript("two", kProcessThread, every(2, "two"));
  new TScript("three", kProcessThread, every(3, "three"));
  kernel.Run();
  EXPECT_EQ(ByTime(ProcessLog()), (Log{"three@0", "two@0", "two@2", "three@3", "two@4", "three@6"}));
}

TEST_F(ProcessTest, ForkJoinsWhenTheLastChildFinishes) {
  std::size_t childrenAfterFirst = 99;
  new TScript("parent", kProcessThread, [&childrenAfterFirst](TScript& self) {
    auto child = [&](uint64_t delay, const char* tag) {
      auto* c = new TScript(
          tag, kProcessThread | kProcessDynamic,
          [delay, tag](TScript& me) {
            me.Delay(delay);
            LogAt(tag);
          },
          &self);
      c->Activate();
    };
    // The child started first ends last, so a parent that woke after the first child to finish
    // would log "joined@3" and fail.
    child(5, "slow");
    child(3, "fast");
    self.WaitForChildren();
    LogAt("joined");
  });
  new TScript("probe", kProcessThread, [&childrenAfterFirst](TScript& self) {
    // Time 4 lies between the ends of the children at 3 and 5, when one of the two must have left
    // the parent's list.
    self.Delay(4);
    // The cast relies on the parent being the module's first process; it is created before the
    // probe.
    auto* parent = static_cast<TKxProcess*>(gKxSim->top_module->FirstProcess());
    childrenAfterFirst = parent->children.size();
  });
  kernel.Run();
  EXPECT_EQ(ProcessLog(), (Log{"fast@3", "slow@5", "joined@5"}));
  EXPECT_EQ(childrenAfterFirst, 1u);
}

TEST_F(ProcessTest, ThousandThreadsCreatedAndFinished) {
  const std::size_t before = gKxSim->dynamic_processes.size();
  int finished = 0;
  new TScript("spawner", kProcessThread, [&finished](TScript& self) {
    // The child's body copies i because the loop moves on while the child still waits. The delays
    // i % 7 run from 0 to 6, so the last child ends at time 6 and the log reads "all@6".
    for (int i = 0; i < 1000; ++i) {
      auto* c = new TScript(
          nullptr, kProcessThread | kProcessDynamic,
          [i, &finished](TScript& me) {
            me.Delay(static_cast<uint64_t>(i % 7));
            ++finished;
          },
          &self);
      c->Activate();
    }
    self.WaitForChildren();
    LogAt("all");
  });
  kernel.Run();
  EXPECT_EQ(finished, 1000);
  EXPECT_EQ(ProcessLog(), (Log{"all@6"}));
  // Every child was destroyed with its stack once it finished.
  EXPECT_EQ(gKxSim->dynamic_processes.size(), before);
  EXPECT_EQ(gKxSim->top_module->GetValue(2049), 1);
}

TEST_F(ProcessTest, AlwaysThreadStartsOverAfterItsBodyReturns) {
  int runs = 0;
  new TScript("clock", kProcessThread | kProcessAlways, [&runs](TScript& self) {
    const int run = ++runs;  // a fresh stack each time round
    LogAt("tick" + std::to_string(run));
    self.Delay(5);
  });
  // Single steps take the place of Run because the body asks for a new delay every time round and
  // would not run dry. They reach times 0, 5 and 10.
  kernel.Step();
  kernel.Step();
  kernel.Step();
  EXPECT_EQ(ProcessLog(), (Log{"tick1@0", "tick2@5", "tick3@10"}));
}

TEST_F(ProcessTest, UnfinishedThreadsAreDestroyedWithTheirStacks) {
  TKxVar* ev = Event("never");
  auto* waiting = new TScript("waiting", kProcessThread, [ev](TScript& self) { self.WaitOn(ev); });
  auto* delayed = new TScript("delayed", kProcessThread, [](TScript& self) {
    self.Delay(100);
    LogAt("resumed");
  });
  // One step brings both bodies to their first wait, so their stacks are in use when they are
  // deleted.
  kernel.Step();
  ASSERT_FALSE(waiting->flags & kProcessFinished);
  waiting->Disable();
  delete waiting;
  delete delayed;  // still in the block of time 100
  // An entry left at time 100 would resume a deleted thread here; the empty log shows that
  // deletion took it out.
  kernel.Run();
  EXPECT_TRUE(ProcessLog().empty());
  EXPECT_EQ(gKxSim->top_module->FirstProcess(), nullptr);
}

TEST_F(ProcessTest, WaitsOutsideAThreadAreRefused) {
  TKxVar* amount = Reg("amount", 3, 0);
  amount->SetString(kVarValueText, "4'b1x00");
  TKxVar* ev = Event("ev");
  // Without the thread flag the body has no stack of its own to be suspended on, so both kinds of
  // wait are reported instead of carried out.
  new TScript("plain", 0, [ev](TScript& self) {
    self.Delay(3);
    self.WaitOn(ev);
    LogAt("went on");
  });
  new TScript("unknown", kProcessThread, [amount](TScript& self) {
    self.DelayBy(amount);
    LogAt("not delayed");
  });
  kernel.Run();
  const std::string out = Output();
  EXPECT_NE(out.find("#warning(42009080h):\n-#Kelvox.plain\n #kx_delay() in nonthread\n ##ignored\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" #internal error: block event kx_at()\n ##abort\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" #argument to kx_delay() is unknown\n"), std::string::npos) << out;
}

TEST(ThreadStack, GuardPageBelowTheStackFaults) {
  TKxThreadStack stack;
  ASSERT_TRUE(stack.Allocate(64 * 1024));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(stack.Bottom()) % 16, 0u);
  EXPECT_GE(stack.Size(), 64u * 1024);
  stack.Bottom()[0] = 1;
  stack.Bottom()[stack.Size() - 1] = 1;
  // EXPECT_DEATH runs the write in a child process, so the fault does not end the test run;
  // volatile keeps the compiler from dropping the write.
  EXPECT_DEATH(static_cast<volatile char*>(stack.Bottom())[-1] = 1, "");
}

}  // namespace
