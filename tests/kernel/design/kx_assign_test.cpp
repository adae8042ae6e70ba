/*
 * Checks what happens when a value is stored into a variable: how it is extended, rounded or
 * refused, who is told about the change, and how ports and wired nets divert the store. Most tests
 * declare a target, assign a literal and compare the target's binary text, or look for a message
 * in the captured output. Some go through global simulator state, such as the list of changed
 * data, the pending wired nets and the running process. They put that state back by hand, because
 * no simulation step runs here to consume it.
 */
#include "kernel/design/kx_assign.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/design/kx_parameter.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_process_wired.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

// The variables made by the helpers belong to the fixture, so a test can use the returned pointers
// without deleting them.
class AssignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Exception counts and captured text are global, so leftovers from an earlier test would
    // satisfy or spoil the checks of this one.
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
  }
  void TearDown() override { ClearExceptionCounts(); }

  TKxVar* Reg(int width) {
    auto* v = new TKxVar;
    // Width 1 declares a scalar without a range; wider registers get the range [width-1:0].
    if (width == 1) {
      v->DeclareReg("r");
    } else {
      v->DeclareReg("r", width - 1, 0);
    }
    owned.emplace_back(v);
    return v;
  }
  TKxVar* Literal(const char* text) {
    owned.emplace_back(new TKxVar(text));
    return owned.back().get();
  }
  // Digits only, without a width or radix prefix, so the text has one character per bit.
  static std::string Bin(TKxVar* v) { return v->GetString(kVarValueText, kFmtBinary | kFmtDigitsOnly); }

  TKelvox kernel{KelvoxTest::CaptureSink, true};
  // Declared after kernel and therefore destroyed before it, so the variables are deleted while
  // the kernel still exists.
  std::vector<std::unique_ptr<TKxVar>> owned;
};

TEST_F(AssignTest, LiteralExtensionIntoEightBits) {
  struct Case {
    const char* literal;
    const char* bits;
  };
  // The leftmost digit decides the fill. A leading x or z is repeated up to the target's width,
  // while a leading 1 is padded with zeros, so 'b1x gives 0000001x but 'bx1 gives xxxxxxx1.
  for (const Case& c : {Case{"'b1x", "0000001x"}, Case{"'bx1", "xxxxxxx1"}, Case{"'bz", "zzzzzzzz"},
                        Case{"8'hA5", "10100101"}}) {
    SCOPED_TRACE(c.literal);
    TKxVar* w = Reg(8);
    Assign(w, Literal(c.literal));
    EXPECT_EQ(Bin(w), c.bits);
  }
}

TEST_F(AssignTest, RealIntoLogicRoundsHalfAwayFromZero) {
  TKxVar* r4 = Reg(4);
  Assign(r4, Literal("2.5"));
  EXPECT_EQ(Bin(r4), "0011");
  // -2.5 rounds to -3, which is 1101 in four bits of two's complement; rounding toward zero would
  // give 1110.
  Assign(r4, Literal("-2.5"));
  EXPECT_EQ(Bin(r4), "1101");
  // 72 bits reach into a third 32-bit word, so this also shows that the upper words are cleared.
  TKxVar* r72 = Reg(72);
  Assign(r72, Literal("3.0"));
  EXPECT_EQ(Bin(r72), std::string(70, '0') + "11");
}

TEST_F(AssignTest, LogicIntoRealIsUnsigned) {
  auto* real = new TKxVar;
  real->DeclareReal("x");
  owned.emplace_back(real);
  Assign(real, Literal("8'hFF"));
  EXPECT_DOUBLE_EQ(real->GetReal(), 255.0);
  // Read as signed, these eight ones would be -1; the conversion ignores the sign and gives 255
  // again.
  Assign(real, Literal("8'shFF"));
  EXPECT_DOUBLE_EQ(real->GetReal(), 255.0);
}

TEST_F(AssignTest, ReadOnlySupplyWarnsAndKeepsValue) {
  auto* s0 = new TKxVar;
  s0->DeclareSupply0("gnd");
  owned.emplace_back(s0);
  const std::string before = s0->GetString(kVarValueText, kFmtBinary);
  Assign(s0, Literal("1'b1"));
  EXPECT_EQ(s0->GetString(kVarValueText, kFmtBinary), before);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #assigning to a read-only net, gnd\n ##ignored\n"), std::string::npos);
}

TEST_F(AssignTest, DescribeTargetPlainVariable) {
  auto* w = new TKxVar;
  w->DeclareWire("w", 15, 0);
  owned.emplace_back(w);
  // The descriptor reports the 16 declared bits as width, next to a word_width of 32.
  TKxVarDesc* d = DescribeTarget(w);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->next, nullptr);
  EXPECT_EQ(d->position, 0u);
  EXPECT_EQ(d->word_width, 32u);
  EXPECT_EQ(d->width, 16u);
  EXPECT_EQ(d->variable, w);
  // The second call hands out the same object, so a descriptor must not be kept across calls to
  // DescribeTarget().
  EXPECT_EQ(DescribeTarget(w), d);  // the pool reuses its descriptors

  auto* real = new TKxVar;
  real->DeclareReal("x");
  owned.emplace_back(real);
  // A real has no bits to describe, so the caller gets null along with the message and must check
  // for it.
  EXPECT_EQ(DescribeTarget(real), nullptr);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #logic type expected\n ##abort\n"), std::string::npos);
}

TEST_F(AssignTest, DeferredCopyIsAppliedLater) {
  TKxVar* r = Reg(8);
  // With false as the last argument the value is parked in a record and the target keeps its old
  // bits until ApplyUpdate() runs.
  TKxUpdateRecord* record = CopyInto(Literal("8'h3c"), r, false);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->target, r);
  EXPECT_EQ(Bin(r), "xxxxxxxx");
  EXPECT_EQ(ApplyUpdate(record, nullptr), 0);
  EXPECT_EQ(Bin(r), "00111100");
  // Applying a record does not return it to its pool; that remains the caller's task.
  GiveUpdateRecord(record);
}

// Counts how often it is scheduled.
class CountingProcess : public TKxProcessBase {
 public:
  void Schedule() override { ++scheduled; }
  int scheduled = 0;
};

TEST_F(AssignTest, UnchangedValueNotifiesOnce) {
  TKxVar* r = Reg(8);
  CountingProcess listener;
  r->data->AddProcess(&listener);
  // The first store changes x bits to 01 and schedules the listener; the second finds the same
  // value and must stay silent.
  Assign(r, Literal("8'h01"));
  Assign(r, Literal("8'h01"));
  EXPECT_EQ(listener.scheduled, 1);
  Assign(r, Literal("8'h02"));
  EXPECT_EQ(listener.scheduled, 2);
  // The listener is a local while the register lives on in owned, so it has to be taken off the
  // list before it goes out of scope.
  r->data->RemoveProcess(&listener);
}

TEST_F(AssignTest, HistoryMarkOncePerStep) {
  TKxVar* r = Reg(4);
  r->data->type |= kDataHistory;
  Assign(r, Literal("4'h1"));
  Assign(r, Literal("4'h2"));
  // Two changes yield one entry, because the mark set by the first keeps the data from being
  // listed again.
  EXPECT_EQ(gKxSim->changed_data.size(), 1u);
  EXPECT_NE(r->data->type & kDataChangedMark, 0u);
  // Emptied by hand, since the listed data is about to be deleted with owned.
  gKxSim->changed_data.clear();
}

TEST_F(AssignTest, ParametersFromUnknown) {
  TKxVar p;
  DeclareParameter(p, "P", *Literal("'bx"));
  // Without a range the parameter takes the width of the unsized literal, 32 bits.
  EXPECT_EQ(p.width, 32u);
  EXPECT_EQ(p.Kind(), kVarKindParameter);
  EXPECT_NE(p.data->type & kDataReadOnly, 0u);
  EXPECT_EQ(Bin(&p), std::string(32, 'x'));
  Assign(&p, Literal("1'b1"));
  EXPECT_NE(KelvoxTest::CapturedText().find("assigning to a read-only net, P"), std::string::npos);

  TKxVar q;
  // The bounds 3 and 0 give 3 - 0 + 1 = 4 bits, so only four of the literal's x digits remain.
  TKxVar msb(3), lsb(0);
  DeclareParameter(q, "Q", msb, lsb, *Literal("'bx"));
  EXPECT_EQ(q.width, 4u);
  EXPECT_EQ(Bin(&q), "xxxx");
}

TEST_F(AssignTest, PortsShareOrCopy) {
  auto* actual = new TKxVar;
  actual->DeclareWire("bus", 15, 0);
  owned.emplace_back(actual);
  Assign(actual, Literal("16'h00A5"));
  TKxVar port;
  port.DeclareWire("p", 3, 0);
  delete port.data;  // a declared port shares the actual's storage instead
  port.data = nullptr;
  // The flag must go together with the storage: once Connect() has put the actual's data here, a
  // port still marked as owner would free it a second time.
  port.flags &= ~kVarOwnsData;
  EXPECT_EQ(Connect(&port, actual), nullptr);
  EXPECT_EQ(port.data, actual->data);
  EXPECT_NE(port.flags & kVarPortRef, 0u);
  EXPECT_EQ(port.GetValue(kVarBitValue, 0), 1u);

  auto* narrow = new TKxVar;
  narrow->DeclareWire("n", 7, 0);
  owned.emplace_back(narrow);
  // Set up by hand without storage, as a 16-bit port that meets an 8-bit actual.
  TKxVar wide;
  wide.width = 16;
  wide.flags = kVarRanged;
  KelvoxTest::ClearCaptured();
  Connect(&wide, narrow);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #port reference bit size smaller than the port\n"), std::string::npos);
  // Dropped so that wide's destructor sees no storage that belongs to narrow; port is treated the
  // same way at the end.
  wide.data = nullptr;

  TKxVar from_literal;
  EXPECT_EQ(Connect(&from_literal, Literal("1'b1")), nullptr);
  EXPECT_NE(from_literal.data, nullptr);
  EXPECT_EQ(from_literal.GetValue(kVarBitValue, 0), 1u);
  port.data = nullptr;
}

TEST_F(AssignTest, ADeclaredPortSharesWithoutOwningTheActualsStorage) {
  auto* actual = new TKxVar;
  actual->DeclareWire("a", 15, 0);
  auto* port = new TKxVar;
  port->DeclareWire("p", 3, 0);
  Connect(port, actual);
  EXPECT_EQ(port->data, actual->data);
  EXPECT_EQ(port->flags & kVarOwnsData, 0u);
  EXPECT_NE(actual->flags & kVarOwnsData, 0u);
  // Its own storage was freed (a leak under the sanitizer build otherwise),
  // and deleting the port first leaves the actual's storage alive.
  delete port;
  // Hex 4 is 0100, so bit 2 reads 1 only if the actual's storage survived the port.
  Assign(actual, Literal("16'h1234"));
  EXPECT_EQ(actual->GetValue(kVarBitValue, 2), 1u);
  delete actual;
}

TEST_F(AssignTest, WiredNetTakesDriverValuesIntoItsSlot) {
  auto* net = new TKxVar;
  net->DeclareWor("bus", 3, 0);
  owned.emplace_back(net);
  Assign(net, Literal("4'b1010"));  // no driving process
  EXPECT_NE(KelvoxTest::CapturedText().find(" #failed to assigne value to wired-logic net\n ##abort\n"),
            std::string::npos);

  CountingProcess driver;
  // The assignment has no argument for its driver; it takes the running process, and the driver's
  // slot is found by that pointer. It is reset right afterwards because driver is a local.
  gRunningProcess = &driver;
  Assign(net, Literal("4'b10x1"));
  gRunningProcess = nullptr;
  ASSERT_EQ(gKxSim->pending_wired.size(), 1u);
  auto* wired = gKxSim->pending_wired[0];
  EXPECT_EQ(wired, net->data->WiredProcess());
  // The value goes into this driver's slot and the net is queued for resolution, so the driven
  // bits are checked in the slot.
  TKxPlaneSet* slot = static_cast<TKxProcessWired*>(wired)->DriverSlot(&driver);
  // For 10x1 the A plane holds 1001, or 9, with the x stored as 0; the B plane holds 0010, or 2,
  // set only at the x.
  EXPECT_EQ(slot->Plane(0)[0] & 0xF, 0x9u);  // A: 1 0 x 1
  EXPECT_EQ(slot->Plane(1)[0] & 0xF, 0x2u);  // B marks the x
  EXPECT_EQ(slot->Plane(3)[0] & 0xF, 0xFu);  // strong 0, 1 and x
  gKxSim->pending_wired.clear();
}

}  // namespace
