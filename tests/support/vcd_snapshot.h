// What a loaded dump holds, copied out of the kernel so that two loads (a
// dump and its export) can be compared: each variable's place in the tree,
// its declaration, and every record of its history read back through the
// history's interface. Only one kernel exists at a time, so the first load
// is kept this way while the second one is made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/vcd/kx_vcd_export.h"

namespace KelvoxTest {

struct TSnapshotSignal {
  std::string path;         // full name
  std::string declaration;  // scope kinds, kind, class, width and range
  // (time, value) of every record: binary digits, or an exact real.
  std::vector<std::pair<uint64_t, std::string>> records;
};

struct TSnapshot {
  std::vector<TSnapshotSignal> signals;
  uint64_t first = 0;
  uint64_t last = 0;
};

inline std::string ValueText(Kelvox::TKxVar* reader) {
  if (reader->data && reader->data->IsReal()) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", reader->GetReal());
    return text;
  }
  return reader->GetString(Kelvox::kVarValueText, Kelvox::kFmtBinary | Kelvox::kFmtDigitsOnly);
}

inline std::string Declaration(Kelvox::TKxVar* v) {
  std::string text;
  for (const Kelvox::TKxModule* m = v->holder; m && m->parent; m = m->parent) {
    const char* kind = m->GetString(Kelvox::kModuleKind);
    text = std::string(kind ? kind : "?") + "/" + text;
  }
  text += v->GetString(Kelvox::kVarKindName);
  text += std::string(" ") + v->GetString(Kelvox::kVarClassName);
  // A real has no width (its width selector answers 0) nor range.
  if (v->data && v->data->IsReal()) return text;
  text +=
      " " + std::to_string(v->width) + " [" + std::to_string(v->Msb()) + ":" + std::to_string(v->lsb) + "]";
  return text;
}

// The loaded design; only the variables listed when paths is given.
inline TSnapshot TakeSnapshot(const std::vector<std::string>* paths = nullptr) {
  using namespace Kelvox;
  TSnapshot snapshot;
  TKxDumpControl& history = gKxSim->dump_control;
  snapshot.first = history.FirstTime();
  snapshot.last = history.LastTime();
  std::vector<TKxVar*> variables;
  if (paths) {
    for (const std::string& path : *paths)
      variables.push_back(gKxSim->top_module->FindVariable(path.c_str()));
  } else {
    variables = DesignVariables();
  }
  for (TKxVar* v : variables) {
    TSnapshotSignal signal;
    if (!v) {
      snapshot.signals.push_back(signal);
      continue;
    }
    signal.path = v->GetString(kVarFullName);
    signal.declaration = Declaration(v);
    if (!history.Select(v)) {
      while (const uint32_t* time = history.TimePointer(kTimeCursor)) {
        const uint64_t t = static_cast<uint64_t>(time[1]) << 32 | time[0];
        signal.records.emplace_back(t, ValueText(history.Fetch(true)));
      }
    }
    snapshot.signals.push_back(std::move(signal));
  }
  return snapshot;
}

// The value of a record list in force at t, as the history answers it: the
// first record at t, else the last one before; empty when there is none.
inline std::string ValueAt(const TSnapshotSignal& signal, uint64_t t) {
  std::string value;
  for (const auto& [time, text] : signal.records) {
    if (time > t) break;
    if (time == t) return text;
    value = text;
  }
  return value;
}

// Two loads hold the same design, histories and recorded span.
inline void ExpectSameSnapshots(const TSnapshot& after, const TSnapshot& before, const std::string& context) {
  EXPECT_EQ(after.first, before.first) << context;
  EXPECT_EQ(after.last, before.last) << context;
  ASSERT_EQ(after.signals.size(), before.signals.size()) << context;
  for (std::size_t i = 0; i < before.signals.size(); ++i) {
    EXPECT_EQ(after.signals[i].path, before.signals[i].path) << context;
    EXPECT_EQ(after.signals[i].declaration, before.signals[i].declaration)
        << context << " " << before.signals[i].path;
    EXPECT_EQ(after.signals[i].records, before.signals[i].records)
        << context << " " << before.signals[i].path;
  }
}

}  // namespace KelvoxTest
