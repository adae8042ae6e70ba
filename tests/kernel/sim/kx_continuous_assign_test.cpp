// Continuous assignments and port expressions: derived values kept
// current.
#include "kernel/sim/kx_continuous_assign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/design/kx_assign.h"
#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_parameter.h"
#include "kernel/sim/kx_port_expression.h"
#include "tests/kernel/sim/process_fixture.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// Hands back a heap object with no owner, so the callers here pass it to Keep.
TKxVar* Wire(const char* name) {
  auto* v = new TKxVar;
  v->DeclareWire(name);
  return v;
}

TEST_F(ProcessTest, ContinuousAssignmentChainUpdatesInOneStep) {
  TKxVar* a = Reg("a");
  TKxVar* b = Keep(Wire("b"));
  TKxVar* c = Keep(Wire("c"));
  new TKxProcessCa(a, b);
  // c depends on b and b on a, so one change of a has to pass through two processes before the
  // reader can see it.
  new TKxProcessCa(b, c);
  auto* reader = new TScript("reader", kProcessAlways, [c](TScript&) { LogAt("c=" + Bin(c)); });
  reader->SensitiveTo(c);
  new TScript("stimulus", kProcessThread, [a](TScript& self) {
    for (const char* v : {"1'b1", "1'b0"}) {
      self.Delay(5);
      TKxVar value(v);
      Assign(a, &value);
    }
  });
  kernel.Run();
  // The x at time 0 is a's unset value travelling down the chain, since a wire reads z until it is
  // driven. Both later values reach c at the time a was assigned, with no step lost between the
  // two assignments.
  EXPECT_EQ(ProcessLog(), (Log{"c=x@0", "c=1@5", "c=0@10"}));
}

TEST_F(ProcessTest, ContinuousAssignmentWithoutZeroStrengthDrivesZeroBitsAsZ) {
  TKxVar* a = Reg("a", 3, 0);
  TKxVar* net = Keep(new TKxVar);
  net->DeclareWor("w", 3, 0);
  new TKxProcessCa(a, net, 0, 14, 0);
  new TScript("stimulus", 0, [a](TScript&) {
    TKxVar value("4'b0101");
    Assign(a, &value);
  });
  kernel.Run();
  // Only the 1 bits of 0101 are driven. Bits 3 and 1 are zero in a and are left at z, where a
  // fully driven net would read 0101.
  EXPECT_EQ(Bin(net), "z1z1");
}

TEST_F(ProcessTest, PortsOnExpressionsAreKeptEqualToThem) {
  TKxVar* a = Reg("a", 3, 0);
  TKxVar* b = Reg("b", 3, 0);
  TKxVar* shaped = Keep(new TKxVar);
  // Connect chooses the process by the port: shaped has no declaration yet and gets a
  // TKxProcessExpr, while a port already declared as a wire gets a TKxProcessCa.
  TKxProcessBase* expression = Connect(shaped, Greater(a, b));
  ASSERT_NE(dynamic_cast<TKxProcessExpr*>(expression), nullptr);
  TKxVar* declared = Keep(new TKxVar);
  declared->DeclareWire("p", 0, 0);
  TKxProcessBase* assignment = Connect(declared, Equal(a, b));
  ASSERT_NE(dynamic_cast<TKxProcessCa*>(assignment), nullptr);
  // The port expression acts at the change itself, the continuous
  // assignment when the run loop runs it.
  TKxVar three("4'd3"), five("4'd5");
  Assign(a, &five);
  Assign(b, &three);
  EXPECT_EQ(Bin(shaped), "1");
  Assign(b, &five);
  EXPECT_EQ(Bin(shaped), "0");
  // Both operands are 5 by now, but the assignment has not run, so the wire still shows its
  // undriven z.
  EXPECT_EQ(Bin(declared), "z");
  kernel.Run();
  EXPECT_EQ(Bin(declared), "1");
}

TEST_F(ProcessTest, PortExpressionTriggersItsEventWhenTrueAndKnown) {
  TKxVar* a = Reg("a");
  TKxVar* ev = Event("ev");
  TCounting listener;
  ev->data->AddProcess(&listener);
  TKxProcessExpr trigger(a, ev, 1);
  for (const char* v : {"1'b1", "1'b0", "1'bx", "1'b1"}) {
    TKxVar value(v);
    Assign(a, &value);
  }
  // Of the values 1, 0, x, 1 only the two ones trigger the event.
  EXPECT_EQ(listener.scheduled, 2);
  trigger.Disable();
  TKxVar zero("1'b0"), one("1'b1");
  Assign(a, &zero);
  Assign(a, &one);
  EXPECT_EQ(listener.scheduled, 2);
  // listener lives on this test's stack, so the event must drop its pointer before the test
  // returns.
  ev->data->RemoveProcess(&listener);
}

}  // namespace
