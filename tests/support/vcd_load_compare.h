// What a load leaves, copied out of the kernel, so that a load in parts on
// several threads can be compared with the load on one: the result, the
// counts, the time, every message piece as written, the design with every
// record of every history, and every variable's final value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/vcd/kx_vcd_export.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "tests/support/capture_sink.h"
#include "tests/support/load_options_guard.h"
#include "tests/support/vcd_snapshot.h"

namespace KelvoxTest {

struct TLoaded {
  int result = 0;
  int errors = 0;
  int warnings = 0;
  uint64_t now = 0;
  uint64_t changes = 0;
  std::vector<std::string> pieces;  // the output, piece by piece
  TSnapshot snapshot;
  std::vector<std::string> values;  // every variable's final value and drive
  // What the lookups by time answer, at times around the records: the
  // history's bisections of its chunks must find what its records say.
  std::vector<std::string> lookups;
};

inline std::string TimeText(const uint32_t* time) {
  return time ? std::to_string(static_cast<uint64_t>(time[1]) << 32 | time[0]) : "-";
}

// ValueAt, NearestChange and SelectAt of v at times of its first records,
// one step either side of them, and evenly over the recorded span.
inline void AddLookups(Kelvox::TKxVar* v, const TSnapshotSignal& signal, uint64_t first, uint64_t last,
                       std::vector<std::string>& lookups) {
  using namespace Kelvox;
  TKxDumpControl& history = gKxSim->dump_control;
  std::vector<uint64_t> times;
  for (std::size_t i = 0; i < signal.records.size() && i < 16; ++i) {
    const uint64_t t = signal.records[i].first;
    times.insert(times.end(), {t - 1, t, t + 1});
  }
  for (uint64_t k = 0; k <= 8; ++k) times.push_back(first + (last - first) / 8 * k);
  for (uint64_t t : times) {
    std::string text = signal.path + "@" + std::to_string(t) + ":";
    TKxVar* value = history.ValueAt(v, t);
    text += value ? ValueText(value) : "-";
    text += " near " + TimeText(history.NearestChange(v, t));
    text += history.SelectAt(v, t) ? " none" : " from " + TimeText(history.TimePointer(kTimeCursor));
    lookups.push_back(std::move(text));
  }
}

inline std::string FinalValue(Kelvox::TKxVar* v) {
  using namespace Kelvox;
  std::string text = std::string(v->GetString(kVarFullName)) + "=";
  if (v->data && v->data->IsReal()) {
    char real[64];
    std::snprintf(real, sizeof real, "%a", v->GetReal());
    return text + real;
  }
  text += v->GetString(kVarValueText, kFmtBinary | kFmtDigitsOnly);
  return text + "/" + std::to_string(v->GetValue(kVarBitWithStrength, 0) >> 16);
}

// Loads path into the kernel that exists on `threads` threads, the value
// section cut about every part_bytes (0: one part a thread), read in blocks
// of `block` bytes; the output goes to the capturing sink.
inline TLoaded LoadWith(const std::string& path, int threads, uint64_t part_bytes,
                        std::size_t block = Kelvox::TKxVcdScanner::kDefaultBlockBytes) {
  using namespace Kelvox;
  const TLoadOptionsGuard kept;
  VcdLoadOptions().threads = threads;
  VcdLoadOptions().min_parallel_bytes = 0;
  VcdLoadOptions().part_bytes = part_bytes;
  KxOutput().Configure(CaptureSink, false, 80);
  ClearCaptured();
  TLoaded loaded;
  {
    TKxVcdParser parser(block);
    loaded.result = parser.Open(path.c_str());
    loaded.errors = parser.ErrorCount();
    loaded.warnings = parser.WarningCount();
    loaded.now = gKxSim->Now();
    loaded.changes = parser.ValueChanges();
    loaded.pieces = CapturedPieces();
    loaded.snapshot = TakeSnapshot();
    const std::vector<TKxVar*> variables = DesignVariables();
    for (std::size_t i = 0; i < variables.size(); ++i) {
      loaded.values.push_back(FinalValue(variables[i]));
      AddLookups(variables[i], loaded.snapshot.signals[i], loaded.snapshot.first, loaded.snapshot.last,
                 loaded.lookups);
    }
  }
  return loaded;
}

inline void ExpectSameLoads(const TLoaded& parts, const TLoaded& one, const std::string& context) {
  EXPECT_EQ(parts.result, one.result) << context;
  EXPECT_EQ(parts.errors, one.errors) << context;
  EXPECT_EQ(parts.warnings, one.warnings) << context;
  EXPECT_EQ(parts.now, one.now) << context;
  EXPECT_EQ(parts.changes, one.changes) << context;
  EXPECT_EQ(parts.pieces, one.pieces) << context;
  EXPECT_EQ(parts.values, one.values) << context;
  EXPECT_EQ(parts.lookups, one.lookups) << context;
  ExpectSameSnapshots(parts.snapshot, one.snapshot, context);
}

}  // namespace KelvoxTest
