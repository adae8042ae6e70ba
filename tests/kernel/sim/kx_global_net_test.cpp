// Global nets: a net made of parts in several modules.
#include "kernel/sim/kx_global_net.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/design/kx_assign.h"
#include "tests/kernel/sim/process_fixture.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// A process that assigns a literal to a variable at time 0.
TScript* Drives(TKxVar* target, const char* value) {
  return new TScript("driver", 0, [target, value](TScript&) {
    TKxVar v(value);
    Assign(target, &v);
  });
}

TKxVar* NewWor(const char* name, int32_t msb) {
  auto* v = new TKxVar;
  v->DeclareWor(name, msb, 0);
  return v;
}

TEST_F(ProcessTest, WiredGlobalNetCombinesItsPartsAndFeedsItsReaders) {
  TKxVar* global = NewWor("g", 3);  // the top module owns it with its process
  auto* net = new TKxProcessGlobalNet(global);
  TKxVar* left = Keep(NewWor("left", 3));
  TKxVar* right = Keep(NewWor("right", 1));
  TKxVar* reader = Reg("seen", 3, 0);
  net->AddDrivingPart(left);
  net->AddDrivingPart(right, 2, 0, 2);  // right drives bits 3..2 of g
  net->AddReadingPart(reader);
  Drives(left, "4'b0011");
  Drives(right, "2'b01");
  kernel.Run();
  EXPECT_EQ(Bin(global), "0111");
  EXPECT_EQ(Bin(reader), "0111");
  // Each part shows the global value over its range.
  EXPECT_EQ(Bin(left), "0111");
  EXPECT_EQ(Bin(right), "01");
}

TEST_F(ProcessTest, PlainGlobalNetFollowsItsOneDrivingPart) {
  TKxVar* global = new TKxVar;
  global->DeclareWire("g", 7, 0);
  auto* net = new TKxProcessGlobalNet(global);
  TKxVar* source = Reg("source", 7, 0);
  TKxVar* copy = Reg("copy", 7, 0);
  TKxVar* high = Reg("high", 3, 0);
  net->AddDrivingPart(source);
  net->AddReadingPart(copy);
  net->AddReadingPart(high, 4, 0, 4);
  new TScript("driver", kProcessThread, [source, net](TScript& self) {
    TKxVar v("8'hA5");
    Assign(source, &v);
    self.Delay(1);
    net->Run();  // as the run loop's global-net pass would
  });
  kernel.Run();
  EXPECT_EQ(Bin(global), "10100101");
  EXPECT_EQ(Bin(copy), "10100101");
  EXPECT_EQ(Bin(high), "1010");
}

TEST_F(ProcessTest, InconsistentGlobalNetsAreReported) {
  TKxVar* plain = new TKxVar;
  plain->DeclareWire("plain");
  auto* empty = new TKxProcessGlobalNet(plain);
  empty->Run();
  EXPECT_NE(Output().find("#error(A200B090h):"), std::string::npos);

  TKxVar* two = new TKxVar;
  two->DeclareWire("two");
  auto* twice = new TKxProcessGlobalNet(two);
  twice->AddDrivingPart(Reg("a"));
  twice->AddDrivingPart(Reg("b"));
  twice->Run();
  EXPECT_NE(Output().find("#error(A200B091h):"), std::string::npos);

  TKxVar* wired = NewWor("wired", 0);
  auto* unwired = new TKxProcessGlobalNet(wired);
  unwired->AddDrivingPart(Reg("c"));
  unwired->Run();
  EXPECT_NE(Output().find("#error(A200B092h):"), std::string::npos);
  EXPECT_NE(Output().find(" #inconsistent global net data structure\n ##abort\n"), std::string::npos);
}

}  // namespace
