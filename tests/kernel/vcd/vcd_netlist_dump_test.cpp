// Generated dumps of netlist shape (nets declared again as ports above
// their scope, under one code) against the generator's model: every
// variable found by its path with its history and final value, and the
// hierarchy complete.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/history/kx_dump_control.h"
#include "tests/kernel/vcd/vcd_reader_fixture.h"
#include "tests/support/vcd_netlist_synth.h"

using namespace Kelvox;

namespace {

class VcdNetlistDumpTest : public KelvoxTest::VcdReaderFixture {};

TEST_F(VcdNetlistDumpTest, EveryVariableByItsPathWithItsHistory) {
  struct TShape {
    uint64_t nets, scopes;
    int levels, copies, per_step;
  };
  const TShape shapes[] = {
      {300, 12, 2, 3, 8},    // ports two levels up: three variables a code
      {500, 500, 1, 1, 40},  // sibling scopes of one net each
      {64, 3, 3, 4, 2},      // a deep chain, the top scope holding ports too
  };
  for (const TShape& shape : shapes) {
    TKxNetlistOptions options;
    options.seed = shape.nets + shape.scopes;
    options.nets = shape.nets;
    options.scopes = shape.scopes;
    options.levels = shape.levels;
    options.copies = shape.copies;
    options.max_changes_per_step = shape.per_step;
    options.changes = 6 * shape.nets;
    options.keep_model = true;
    TKxNetlistDump model;
    const std::string text = TKxNetlistSynth(options).GenerateText(&model);
    const std::string context =
        std::to_string(shape.nets) + " nets in " + std::to_string(shape.scopes) + " scopes";
    ASSERT_EQ(Load(text), 0) << context << Out();
    EXPECT_EQ(gKxSim->vcd_reader->VariableCount(), model.declared) << context;
    for (const std::string& scope : model.scope_paths)
      EXPECT_NE(kernel_->FindModule(scope.c_str()), nullptr) << scope;

    std::vector<std::vector<const TKxNetlistChange*>> by_net(shape.nets);
    for (const TKxNetlistChange& change : model.changes) by_net[change.net].push_back(&change);
    TKxDumpControl* history = kernel_->GetDumpControl();
    ASSERT_NE(history, nullptr);
    for (const TKxNetlistDump::TVar& var : model.vars) {
      SCOPED_TRACE(var.path);
      TKxVar* v = Var(var.path);
      ASSERT_NE(v, nullptr);
      const auto& changes = by_net[var.net];
      ASSERT_FALSE(changes.empty());
      EXPECT_EQ(Bits(var.path), std::string(1, changes.back()->value));
      ASSERT_FALSE(history->Select(v));
      for (const TKxNetlistChange* change : changes) {
        const uint32_t* time = history->TimePointer(kTimeCursor);
        ASSERT_NE(time, nullptr);
        ASSERT_EQ(static_cast<uint64_t>(time[1]) << 32 | time[0], change->time);
        ASSERT_EQ(std::string(history->Fetch(true)->GetString(kVarValueText, kFmtBinary | kFmtDigitsOnly)),
                  std::string(1, change->value));
      }
      EXPECT_EQ(history->TimePointer(kTimeCursor), nullptr);
    }
    // One history for each net, however many scopes show it.
    EXPECT_EQ(history->HistoryCount(), shape.nets) << context;
  }
}

}  // namespace
