// Wired nets: the combining rule against a model of the strength rules,
// the strengths a driver drives with, and nets resolved in the run loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kernel/design/kx_assign.h"
#include "kernel/sim/kx_apply_wired.h"
#include "kernel/sim/kx_link.h"
#include "kernel/sim/kx_process_wired.h"
#include "kernel/sim/kx_wired_logic.h"
#include "kernel/values/kx_sim_data.h"
#include "tests/kernel/sim/process_fixture.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// Bit states as GetBit answers them, and strength codes (S0 + 2 S1).
enum : unsigned { k0 = 0, k1 = 1, kX = 2, kZ = 3 };
// Numbered from weakest to strongest, so that Model can find the strongest with std::max.
enum : unsigned { kWeak = 0, kPull = 1, kStrong = 2, kSupply = 3 };

struct TDrive {
  unsigned value;
  unsigned strength;
};

// Spreads the two-bit codes over the planes of a word, low bit into a and s0, high bit into b and
// s1; kX = 2 becomes a = 0, b = 1. Just bit 0 of the word is used.
TKxWiredWord WordOf(TDrive d) { return {d.value & 1u, d.value >> 1, d.strength & 1u, d.strength >> 1}; }

// The rules as stated for people: z drivers take no part; the strongest
// of the others decide, by the kind when they disagree.
TDrive Model(TKxWiredKind kind, const std::vector<TDrive>& drivers) {
  std::vector<TDrive> real;
  for (TDrive d : drivers)
    if (d.value != kZ) real.push_back(d);
  if (real.empty()) return {kZ, kWeak};
  unsigned strongest = 0;
  for (TDrive d : real) strongest = std::max(strongest, d.strength);
  // Looks at the strongest drivers alone, so a pull x cannot disturb a strong 0.
  auto any = [&](unsigned v) {
    return std::any_of(real.begin(), real.end(),
                       [&](TDrive d) { return d.strength == strongest && d.value == v; });
  };
  unsigned value;
  switch (kind) {
    case TKxWiredKind::kWand:
      value = any(k0) ? k0 : any(kX) ? kX : k1;
      break;
    case TKxWiredKind::kWor:
      value = any(k1) ? k1 : any(kX) ? kX : k0;
      break;
    default:
      // At least one driver has the strongest strength, so with no x and no 0 among them the value
      // must be 1.
      value = any(kX) || (any(k0) && any(k1)) ? kX : any(k0) ? k0 : k1;
      break;
  }
  return {value, strongest};
}

TDrive Fold(TKxWiredKind kind, const std::vector<TDrive>& drivers) {
  // The fold starts from an undriven bit, which must not change whatever it is combined with.
  TKxWiredWord r = {1, 1, 0, 0};  // z, weak
  for (TDrive d : drivers) r = CombineWiredWord(kind, r, WordOf(d));
  return {(r.a & 1u) | ((r.b & 1u) << 1), (r.s0 & 1u) | ((r.s1 & 1u) << 1)};
}

TEST(WiredLogic, CombiningMatchesTheStrengthRulesForTwoAndThreeDrivers) {
  std::vector<TDrive> all;
  // All 16 drives, including z at every strength: a z driver must come out as weak whatever
  // strength it brings.
  for (unsigned v = 0; v < 4; ++v)
    for (unsigned s = 0; s < 4; ++s) all.push_back({v, s});
  for (TKxWiredKind kind : {TKxWiredKind::kTri, TKxWiredKind::kWand, TKxWiredKind::kWor}) {
    for (TDrive p : all) {
      for (TDrive q : all) {
        std::vector<TDrive> two = {p, q};
        TDrive want = Model(kind, two), got = Fold(kind, two);
        ASSERT_TRUE(want.value == got.value && want.strength == got.strength)
            << int(kind) << ": " << p.value << "/" << p.strength << " " << q.value << "/" << q.strength;
        for (TDrive r : all) {
          // Three drivers show that a partial result keeps enough: strong 1 and strong 0 give
          // strong x, which a supply 1 must still override.
          std::vector<TDrive> three = {p, q, r};
          want = Model(kind, three);
          got = Fold(kind, three);
          ASSERT_TRUE(want.value == got.value && want.strength == got.strength)
              << int(kind) << ": " << p.value << "/" << p.strength << " " << q.value << "/" << q.strength
              << " " << r.value << "/" << r.strength;
        }
      }
    }
  }
}

TEST(WiredLogic, DriverStrengthsByValue) {
  // strength1 counts for a driven 1 and strength0 for a driven 0, so {k1, 14, 0} still drives
  // strong. A 1 at code 8 or a 0 at code 0 leaves the bit at z.
  struct {
    unsigned value, strength1, strength0;
    TDrive driven;
  } cases[] = {
      {k1, 14, 6, {k1, kStrong}},
      {k0, 14, 6, {k0, kStrong}},
      {kX, 14, 6, {kX, kStrong}},
      {kZ, 14, 6, {kZ, kWeak}},
      {k1, 15, 7, {k1, kSupply}},
      {k0, 12, 4, {k0, kPull}},
      {k1, 10, 2, {k1, kWeak}},
      {k0, 14, 0, {kZ, kWeak}},
      {k1, 14, 0, {k1, kStrong}},
      {k1, 8, 6, {kZ, kWeak}},
      {k0, 8, 6, {k0, kStrong}},
      // An x may be either value: it takes the stronger of the two.
      {kX, 13, 6, {kX, kStrong}},
      {kX, 14, 5, {kX, kStrong}},
      {kX, 10, 6, {kX, kStrong}},
  };
  for (const auto& c : cases) {
    const TKxDrivenWord w = DriveWord(c.value & 1u, c.value >> 1, c.strength1, c.strength0);
    EXPECT_EQ((w.a & 1u) | ((w.b & 1u) << 1), c.driven.value)
        << c.value << " " << c.strength1 << "/" << c.strength0;
    EXPECT_EQ((w.s0 & 1u) | ((w.s1 & 1u) << 1), c.driven.strength)
        << c.value << " " << c.strength1 << "/" << c.strength0;
  }
}

// A thread that drives with strengths of its own: at each (delay, value)
// it assigns the value to the net.
class TDriver : public TScript {
 public:
  // The body copies script because it runs after the constructor has returned. A delay counts from
  // the entry before, so delays of 1 and 2 assign at times 1 and 3.
  TDriver(const char* name, TKxVar* net, uint16_t one, uint16_t zero,
          std::vector<std::pair<int, const char*>> script)
      : TScript(name, kProcessThread | kProcessOwnStrengths,
                [net, script](TScript& self) {
                  for (const auto& [delay, value] : script) {
                    if (delay) self.Delay(static_cast<uint64_t>(delay));
                    TKxVar v(value);
                    Assign(net, &v);
                  }
                }),
        strengths_{one, zero} {}
  TKxDriveStrengths DriveStrengths() const override { return strengths_; }

 private:
  TKxDriveStrengths strengths_;
};

std::string BitAndStrength(TKxVar* net) {
  // Both tables are indexed by code, so their order must follow k0 to kZ and kWeak to kSupply.
  static const char* kValue = "01xz";
  static const char* kStrength[] = {"weak", "pull", "strong", "supply"};
  return std::string(1, kValue[net->data->GetBit(0)]) + " " + kStrength[net->data->GetBitStrengthCode(0)];
}

// p drives a strong 1 until time 2, r a strong 0 from 1 to 3, and q a weak 0 that turns to 1 at 4.
// So the strong drivers clash at 1, r wins alone at 2, and q shows through from 3.
TEST_F(ProcessTest, TriNetResolvesItsDriversAndWakesItsReaders) {
  TKxVar* net = Keep(new TKxVar);
  net->DeclareTri("t");
  new TDriver("p", net, 14, 6, {{0, "1'b1"}, {2, "1'bz"}});
  new TDriver("q", net, 10, 2, {{0, "1'b0"}, {4, "1'b1"}});
  new TDriver("r", net, 14, 6, {{1, "1'b0"}, {2, "1'bz"}});
  // At time 3 the value stays 0 and the strength alone changes, and the reader must still wake.
  auto* reader = new TScript("reader", kProcessAlways, [net](TScript&) { LogAt(BitAndStrength(net)); });
  reader->SensitiveTo(net);
  TKxVar* rising = Keep(NewEdgeReference(net, true));
  // The always flag starts the body again, so it waits for the next rise. The change from 1 to x
  // at time 1 must not count as one.
  new TScript("edge", kProcessThread | kProcessAlways, [rising](TScript& self) {
    self.WaitOn(rising);
    LogAt("rise");
  });
  kernel.Run();
  EXPECT_EQ(ByTime(ProcessLog()),
            (Log{"1 strong@0", "rise@0", "x strong@1", "0 strong@2", "0 weak@3", "1 weak@4", "rise@4"}));
}

TEST_F(ProcessTest, WandAndWorAtEqualStrength) {
  // With both drivers at one strength the kind of net decides: 0 wins over 1 and x on a wand, 1
  // wins over 0 and x on a wor, and z takes no part.
  struct {
    bool wor;
    const char* p;
    const char* q;
    unsigned value;
  } cases[] = {{false, "1'b1", "1'b0", k0}, {false, "1'b1", "1'b1", k1}, {true, "1'b1", "1'b0", k1},
               {true, "1'bx", "1'b1", k1},  {true, "1'b0", "1'bz", k0},  {false, "1'bx", "1'b0", k0}};
  std::vector<TKxVar*> nets;
  for (const auto& c : cases) {
    TKxVar* net = Keep(new TKxVar);
    c.wor ? net->DeclareWor("w") : net->DeclareWand("w");
    new TDriver("p", net, 14, 6, {{0, c.p}});
    new TDriver("q", net, 14, 6, {{0, c.q}});
    nets.push_back(net);
  }
  kernel.Run();
  for (std::size_t i = 0; i < nets.size(); ++i) EXPECT_EQ(nets[i]->data->GetBit(0), cases[i].value) << i;
}

TEST_F(ProcessTest, DriverSlotsPerProcess) {
  TKxVar* net = Keep(new TKxVar);
  net->DeclareWor("w", 3, 0);
  auto* wired = static_cast<TKxProcessWired*>(net->data->WiredProcess());
  new TScript("twice", 0, [net](TScript&) {
    TKxVar first("4'b0011"), second("4'b0100");
    Assign(net, &first);
    Assign(net, &second);
  });
  kernel.Run();
  EXPECT_EQ(wired->driver_slots.size(), 1u);
  // The second assignment replaces the first in the process's one slot; were both kept, the wor
  // would give 0111.
  EXPECT_EQ(Bin(net), "0100");
  new TScript("other", 0, [net](TScript&) {
    TKxVar value("4'b1001");
    Assign(net, &value);
  });
  kernel.Reset(0, 0, 0);  // drops the slots
  EXPECT_TRUE(wired->driver_slots.empty());
  kernel.Run();
  // The new process gets a slot of its own, and 0100 or 1001 gives 1101.
  EXPECT_EQ(wired->driver_slots.size(), 2u);
  EXPECT_EQ(Bin(net), "1101");
}

TEST_F(ProcessTest, AssignmentToAWiredNetOutsideAProcessIsRefused) {
  TKxVar* net = Keep(new TKxVar);
  net->DeclareTri("t");
  TKxVar one("1'b1");
  // The call comes straight from the test, with no process running that could own a driver slot,
  // so the net stays at z.
  Assign(net, &one);
  EXPECT_EQ(Output(),
            "#error(A2001015h):\n-#internal process\n#simulation will be finished\n"
            " #failed to assigne value to wired-logic net\n ##abort\n");
  EXPECT_EQ(Bin(net), "z");
}

TEST_F(ProcessTest, NetOfNoWiredKindResolvesToZ) {
  TKxVar* net = Keep(new TKxVar);
  // The data is built by hand so that it can carry two kind flags at once, which match no single
  // wiring rule.
  net->data = new TKxSimData(kDataLogic | kKindTri | kKindWand, 1);
  net->flags |= kVarOwnsData;
  net->data->CreateWiredProcess(net);
  new TDriver("p", net, 14, 6, {{0, "1'b1"}});
  kernel.Run();
  EXPECT_NE(Output().find("#error(A200B080h):\n-#internal process\n#simulation will be finished\n"
                          " #unknown wired-logic type\n ##abort\n"),
            std::string::npos);
  EXPECT_EQ(Bin(net), "z");
}

TEST_F(ProcessTest, TriZeroNetPullsToZeroWhenUndriven) {
  TKxVar* net = Keep(new TKxVar);
  net->data = new TKxSimData(kDataLogic | kKindTri0, 1);
  net->flags |= kVarOwnsData;
  net->data->CreateWiredProcess(net);
  new TDriver("p", net, 14, 6, {{0, "1'bz"}, {2, "1'b1"}});
  // The probe looks at times 1 and 3, away from the driver's changes at 0 and 2. With the driver
  // at z the net reads 0 at pull strength, which the strong 1 then overrides.
  new TScript("probe", kProcessThread, [net](TScript& self) {
    self.Delay(1);
    LogAt(BitAndStrength(net));
    self.Delay(2);
    LogAt(BitAndStrength(net));
  });
  kernel.Run();
  EXPECT_EQ(ProcessLog(), (Log{"0 pull@1", "1 strong@3"}));
}

}  // namespace
