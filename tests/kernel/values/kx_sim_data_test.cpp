#include "kernel/values/kx_sim_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_bit_event.h"
#include "kernel/sim/kx_port_link.h"
#include "kernel/sim/kx_process_wired.h"
#include "kernel/sim/kx_sim.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

class SimDataTest : public ::testing::Test {
 protected:
  // The counts and the captured text live outside the fixture, so checks for exactly one
  // occurrence need them cleared. The kernel member is already built here, so its start-up output
  // is dropped too.
  void SetUp() override {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
  }
  // As a fixture member it outlives the values local to a test body, whose destruction still
  // updates the simulator's sets.
  TKelvox kernel{KelvoxTest::CaptureSink, true};
};

struct TCounting : TKxProcessBase {
  int scheduled = 0;
  void Schedule() override { ++scheduled; }
};

std::size_t CountClass(TKxSimData& d, uint32_t cls) {
  std::size_t n = 0;
  for (TKxProcessBase* p : d.Attached()) n += (p->flags & 7) == cls;
  return n;
}

TEST_F(SimDataTest, BitEventProcessesAreReusedByMaskAndBits) {
  TKxSimData d(kDataLogic | kKindReg, 8);
  TKxProcessBase* rising = d.BitEvent(kEventRising, 1, 3);
  ASSERT_NE(rising, nullptr);
  EXPECT_EQ(rising->flags, 2u | kEventRising);
  EXPECT_EQ(d.BitEvent(kEventRising, 1, 3), rising);
  // With -1 for both bits the search still finds the process made for 1 and 3, the only rising one
  // at this point.
  EXPECT_EQ(d.BitEvent(kEventRising, -1, -1), rising);
  TKxProcessBase* other = d.BitEvent(kEventRising, 1, 4);
  EXPECT_NE(other, rising);
  EXPECT_NE(d.BitEvent(kEventFalling, 1, 3), rising);
  // Rising on 1 and 3, rising on 1 and 4, and falling on 1 and 3; the repeated requests added
  // nothing.
  EXPECT_EQ(CountClass(d, kAttachedBitEvent), 3u);
  // The simulator keeps them; neither the value's list nor a module owns
  // them.
  EXPECT_EQ(gKxSim->dynamic_processes.count(rising), 1u);
  EXPECT_EQ(gKxSim->top_module->FirstProcess(), nullptr);
}

// 1 is a rising edge, -1 a falling one and 0 none. x and z count alike as a middle level: 0 to x
// rises, x to 0 falls, and x to z is no edge.
TEST_F(SimDataTest, EdgeTestTable) {
  // Previous state (rows) to current state (columns): 0, 1, x, z.
  const int expected[4][4] = {{0, 1, 1, 1}, {-1, 0, -1, -1}, {-1, 1, 0, 0}, {-1, 1, 0, 0}};
  const uint32_t planeA[4] = {0, 1, 0, 1};
  const uint32_t planeB[4] = {0, 0, 1, 1};
  for (int before = 0; before < 4; ++before) {
    for (int now = 0; now < 4; ++now) {
      // The bit under test is bit 33, in the second word.
      const uint32_t a[2] = {0, planeA[now] << 1}, b[2] = {0, planeB[now] << 1};
      // Bit 33 is bit 1 of the second word. The first word goes from all z to all 0, so a test
      // reading that word would give -1 for every pair.
      const uint32_t pa[2] = {~0u, planeA[before] << 1}, pb[2] = {~0u, planeB[before] << 1};
      EXPECT_EQ(EdgeTest(a, b, pa, pb, 33), expected[before][now]) << before << "->" << now;
    }
  }
}

TEST_F(SimDataTest, RangeTestAcrossWordBoundaries) {
  const uint32_t zero[2] = {0, 0};
  struct Case {
    int changed_bit;
    uint32_t high, low;
    bool changed;
  } cases[] = {
      {31, 33, 30, true}, {32, 33, 30, true}, {29, 33, 30, false}, {34, 33, 30, false},
      {30, 33, 30, true}, {33, 33, 30, true}, {5, 5, 5, true},     {5, 4, 6, false},
      {40, 63, 0, true},  {63, 63, 32, true}, {0, 31, 1, false},
  };
  // Both ends of the range count: 33 down to 30 covers bits 30 and 31 of the first word and 0 and
  // 1 of the second, while 29 and 34 fall just outside. A high end below the low one, as in 4 and
  // 6, reports no change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changed_bit);
    uint32_t a[2] = {0, 0};
    a[c.changed_bit / 32] = 1u << (c.changed_bit % 32);
    EXPECT_EQ(RangeChanged(a, zero, zero, zero, c.high, c.low), c.changed);
    // A change of the unknown plane alone counts as well.
    EXPECT_EQ(RangeChanged(zero, a, zero, zero, c.high, c.low), c.changed);
  }
}

TEST_F(SimDataTest, BitEventWakesListenersOnItsEdgeOnly) {
  TKxVar clk;
  clk.DeclareReg("clk", 39, 0);
  TKxProcessBitEvent* rising = static_cast<TKxProcessBitEvent*>(clk.data->BitEvent(kEventRising, 1, 35));
  TKxProcessBitEvent* range = static_cast<TKxProcessBitEvent*>(clk.data->BitEvent(kEventRange, 36, 34));
  TCounting onRise, onRange;
  rising->AddListener(&onRise);
  range->AddListener(&onRange);
  // From x (the reset value) to 0: no rising edge, a change in range.
  clk.SetString(kVarValueText, "40'h0");
  rising->ValueChanged(*clk.data);
  range->ValueChanged(*clk.data);
  EXPECT_EQ(onRise.scheduled, 0);
  EXPECT_EQ(onRange.scheduled, 1);
  // Keep the new value as previous, then set bit 35.
  std::memcpy(clk.data->S0(), clk.data->A(), 8);
  std::memcpy(clk.data->S1(), clk.data->B(), 8);
  // The digit 8 above eight hex zeros sets bit 3 of the second word, which is bit 35.
  clk.SetString(kVarValueText, "40'h08_0000_0000");
  rising->ValueChanged(*clk.data);
  EXPECT_EQ(onRise.scheduled, 1);
  // The value also finds listeners held by its bit-event processes. False means the listener was
  // taken off; the second call returns true because nothing is left to detach.
  EXPECT_FALSE(clk.data->Detach(&onRise));
  EXPECT_EQ(rising->Waiters(), 0u);
  EXPECT_TRUE(clk.data->Detach(&onRise));
}

TEST_F(SimDataTest, PortLinkIsMadeOnceAndCollectsVariables) {
  TKxVar net, port;
  net.DeclareWire("net", 7, 0);
  port.DeclareWire("port", 7, 0);
  auto* data = static_cast<TKxSimData*>(net.data);
  TKxProcessBase* first = data->AttachPortLink(&net);
  TKxProcessBase* second = data->AttachPortLink(&port);
  EXPECT_EQ(first, second);
  EXPECT_NE(data->type & kDataPortLink, 0u);
  EXPECT_EQ(CountClass(*data, kAttachedPortLink), 1u);
  auto* link = dynamic_cast<TKxProcessLPorts*>(first);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->variables, (std::vector<TKxVar*>{&net, &port}));
  // The flag without its process is a broken structure.
  TKxSimData lone(kDataLogic, 1);
  lone.type |= kDataPortLink;
  // The fault is counted and printed with its abort text, but control returns here with null.
  EXPECT_EQ(lone.AttachPortLink(&net), nullptr);
  EXPECT_EQ(ExceptionOccurrences(kFatalWiredData1), 1u);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #fault in wired-logic data structure\n ##abort\n"), std::string::npos);
}

TEST_F(SimDataTest, WiredNetsGetOneWiredProcess) {
  TKxVar wand;
  wand.DeclareWand("a", 3, 0);
  auto* data = static_cast<TKxSimData*>(wand.data);
  EXPECT_EQ(CountClass(*data, kAttachedWired), 1u);
  auto* wired = dynamic_cast<TKxProcessWired*>(data->WiredProcess());
  ASSERT_NE(wired, nullptr);
  EXPECT_EQ(wired->net, &wand);
  EXPECT_NE(wired->flags & kProcessHeld, 0u);
  EXPECT_EQ(wired->result->Width(), 4u);
  // Declaring the wand already made its process, so asking again is a fault and must not attach a
  // second one.
  data->CreateWiredProcess(&wand);
  EXPECT_EQ(ExceptionOccurrences(kFatalWiredData3), 1u);
  EXPECT_EQ(CountClass(*data, kAttachedWired), 1u);
  TKxVar plain;
  plain.DeclareWire("w");
  EXPECT_EQ(plain.data->WiredProcess(), nullptr);
}

TEST_F(SimDataTest, DriversGoToTheWiredProcessOrTheList) {
  TCounting driver;
  TKxVar wire, wor;
  wire.DeclareWire("w");
  wor.DeclareWor("o");
  auto* wireData = static_cast<TKxSimData*>(wire.data);
  auto* worData = static_cast<TKxSimData*>(wor.data);
  wireData->AddDriver(&driver);
  worData->AddDriver(&driver);
  EXPECT_EQ(wireData->Attached().back(), &driver);
  auto* wired = static_cast<TKxProcessWired*>(worData->WiredProcess());
  EXPECT_EQ(wired->drivers, std::vector<TKxProcessBase*>{&driver});
  EXPECT_EQ(worData->Attached().size(), 1u);
  wireData->RemoveProcess(&driver);
  worData->RemoveProcess(&driver);
  EXPECT_TRUE(wireData->Attached().empty());
  EXPECT_TRUE(wired->drivers.empty());
  // Wired storage without its process: reported, nothing else happens.
  TKxSimData broken(kDataLogic | kKindWor, 1);
  broken.RemoveProcess(&driver);
  EXPECT_EQ(ExceptionOccurrences(kFatalWiredData2), 1u);
  // Driver slots start all z, weak, and are dropped by Rearm.
  TKxPlaneSet* slot = wired->DriverSlot(&driver);
  EXPECT_EQ(slot, wired->DriverSlot(&driver));
  EXPECT_EQ(slot->Plane(0)[0], 1u);
  EXPECT_EQ(slot->Plane(2)[0], 0u);
  wired->Rearm(false);
  EXPECT_TRUE(wired->driver_slots.empty());
}

// The internal processes made for a value go with it (a reload must not
// leave them behind); processes attached from outside are only forgotten.
// A dump's value keeps its list beside it, found through a mark in its
// type word; a simulator's value keeps it in itself. A new shape or literal
// must keep the mark, and a value made where one with a list was must
// start without one.
TEST_F(SimDataTest, TheProcessListOutlivesNewShapesButNotTheValue) {
  TCounting process;
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own);
    for (int round = 0; round < 3; ++round) {
      TKxSimData* d = own ? new TKxSimValue(kDataLogic | kKindReg, 1) : new TKxSimData(kDataLogic | kKindReg, 1);
      EXPECT_TRUE(d->Attached().empty());
      d->AddProcess(&process);
      d->Reshape(kDataLogic | kKindReg, 100);
      d->FromLiteral("2.5", false);
      d->FromLiteral("8'hff", false);
      d->Reset();
      EXPECT_EQ(d->Attached().size(), 1u);
      EXPECT_FALSE(d->Detach(&process));
      EXPECT_TRUE(d->Attached().empty());
      d->AddProcess(&process);
      d->BitEvent(kEventRising, -1, -1);
      delete d;
    }
  }
}

// The internal processes made for a value go with it (a reload must not
// leave them behind); processes attached from outside are only forgotten.
TEST_F(SimDataTest, DestroyingTheValueTakesItsOwnProcessesAlong) {
  TCounting listener;
  TKxProcessBase* event = nullptr;
  {
    TKxSimData d(kDataLogic | kKindReg, 1);
    d.AddProcess(&listener);
    event = d.BitEvent(kEventFalling, 1, 0);
    EXPECT_EQ(gKxSim->dynamic_processes.count(event), 1u);
  }
  // Only the pointer's value is looked up; the process went with its value and must not be
  // dereferenced.
  EXPECT_EQ(gKxSim->dynamic_processes.count(event), 0u);
  EXPECT_EQ(gKxSim->bit_event_processes.count(event), 0u);
  listener.Schedule();
  EXPECT_EQ(listener.scheduled, 1);
}

}  // namespace
