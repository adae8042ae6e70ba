// Generated dumps of netlist shape (nets declared again as ports above
// their scope, under one code) against the generator's model: every
// variable found by its path with its history and final value, and the
// hierarchy complete.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "tests/kernel/vcd/vcd_reader_fixture.h"
#include "tests/support/vcd_netlist_synth.h"

using namespace Kelvox;

namespace {

class VcdNetlistDumpTest : public KelvoxTest::VcdReaderFixture {
 protected:
  // The tree below the top as a listing: each scope's dotted path, then
  // the names of its variables in the order its list keeps them.
  static std::vector<std::string> Listing() {
    std::vector<std::string> lines;
    std::vector<std::pair<TKxModule*, std::string>> pending;
    TKelvoxModule* top = gKxSim->top_module;
    for (TKxModule* m = top->Navigate(top, kNavigateFirstChild); m;) {
      pending.emplace_back(m, "");
      m = top->Navigate(m, kNavigateNextSibling);
    }
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
      auto [module, above] = pending.back();
      pending.pop_back();
      const std::string path = (above.empty() ? "" : above + ".") + module->GetString(kModuleTextName);
      lines.push_back("scope " + path);
      for (TKxVar* v = module->Variables(kVariablesNext, nullptr); v; v = module->Variables(kVariablesNext, v))
        lines.push_back("  " + std::string(v->GetString(kVarName)));
      std::vector<std::pair<TKxModule*, std::string>> children;
      for (TKxModule* c = top->Navigate(module, kNavigateFirstChild); c; c = top->Navigate(c, kNavigateNextSibling))
        children.emplace_back(c, path);
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return lines;
  }
  // The same from the generator's model: a scope's variables are listed
  // last declared first, as each joins the front of its module's list.
  static std::vector<std::string> ModelListing(const TKxNetlistDump& model) {
    std::map<std::string, std::vector<std::string>> names;
    for (const TKxNetlistDump::TVar& var : model.vars) {
      const std::size_t dot = var.path.rfind('.');
      names[var.path.substr(0, dot)].push_back(var.path.substr(dot + 1));
    }
    std::vector<std::string> lines;
    for (const std::string& scope : model.scope_paths) {
      lines.push_back("scope " + scope);
      const std::vector<std::string>& own = names[scope];
      for (auto it = own.rbegin(); it != own.rend(); ++it) lines.push_back("  " + *it);
    }
    return lines;
  }
};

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
    EXPECT_EQ(Listing(), ModelListing(model)) << context;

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

// What the kernel holds of a loaded dump, in bytes: the reader's blocks,
// the histories, the scopes and their index, and the C library's heap in
// use (0 where a sanitizer keeps the heap).
struct THeld {
  std::size_t declared = 0, histories = 0, scopes = 0, heap = 0;
  bool operator==(const THeld&) const = default;
};

THeld Held(TKelvox& kernel) {
  THeld held;
  if (const TKxVcdParser* reader = gKxSim->vcd_reader) held.declared = reader->Declared().Bytes();
  held.histories = kernel.GetDumpControl()->Memory().Total();
  held.scopes = gKxSim->top_module->named_scopes.ScopeBytes() + gKxSim->top_module->named_scopes.Bytes();
  const struct mallinfo2 info = mallinfo2();
  held.heap = info.uordblks + info.hblkhd;
  return held;
}

// Loading the same dump again gives back everything the first load took
// before it takes the same again, and a reset gives back all of it: a
// viewer that reloads a big dump keeps one copy, not one a load.
TEST_F(VcdNetlistDumpTest, ReloadReleasesWhatTheLoadTook) {
  TKxNetlistOptions options;
  options.nets = 60000;
  options.scopes = 3000;
  options.levels = 2;
  options.copies = 2;
  options.changes = 150000;
  const std::string path = KelvoxTest::TempPath("netlist.vcd");
  ASSERT_TRUE(TKxNetlistSynth(options).GenerateFile(path.c_str()));
  // A small dump first: the reader and its buffers exist from then on.
  ASSERT_EQ(Load(KelvoxTest::InTop("$var wire 1 ! a $end\n") + "#1\n1!\n"), 0) << Out();
  const THeld before = Held(*kernel_);
  ASSERT_EQ(kernel_->LoadVcd(path.c_str()), 0) << Out();
  const THeld first = Held(*kernel_);
  EXPECT_GT(first.declared, before.declared);
  EXPECT_GT(first.scopes, before.scopes);
  for (int load = 0; load < 2; ++load) {
    ASSERT_EQ(kernel_->LoadVcd(path.c_str()), 0) << Out();
    const THeld again = Held(*kernel_);
    EXPECT_EQ(again.declared, first.declared);
    EXPECT_EQ(again.histories, first.histories);
    EXPECT_EQ(again.scopes, first.scopes);
    // The heap holds what the load keeps there, the same each time, give
    // or take the C library's own bookkeeping.
    EXPECT_LE(again.heap, first.heap + first.heap / 50 + 65536) << "load " << load + 2;
  }
  // A load that fails to open its file leaves the kernel as it started.
  EXPECT_EQ(kernel_->LoadVcd((path + ".missing").c_str()), -1);
  const THeld reset = Held(*kernel_);
  EXPECT_EQ(reset.declared, 0u);
  EXPECT_EQ(reset.scopes, 0u);
  EXPECT_LE(reset.histories, before.histories);
  EXPECT_LE(reset.heap, before.heap + 65536);
  std::remove(path.c_str());
}

}  // namespace
