// Value-history figures: ns per Record while loading, ns per ValueAt and
// NearestChange at random times, and resident bytes per record, for one
// 1-bit history of 10^7 changes and for 1000 histories of 8-bit values
// with 10^7 changes in total.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"

using namespace Kelvox;

namespace {

constexpr std::size_t kChanges = 10'000'000;
constexpr std::size_t kWideHistories = 1000;
constexpr std::size_t kQueries = 1'000'000;
constexpr int kRounds = 5;

void Discard(const char*) {}

long ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) * 1024;
  }
  return 0;
}

using TClock = std::chrono::steady_clock;

double NsSince(TClock::time_point start, std::size_t count) {
  const double ns = std::chrono::duration<double, std::nano>(TClock::now() - start).count();
  return ns / static_cast<double>(count);
}

// A time mark: the simulator's current time "now", written straight into
// its planes so that the figures are those of the history, not of the
// general plane writer.
void SetNow(uint64_t t) {
  uint32_t* a = gKxSim->now->data->A();
  a[0] = static_cast<uint32_t>(t);
  a[1] = static_cast<uint32_t>(t >> 32);
}

void SetValue(TKxVar& var, uint32_t value) {
  var.data->A()[0] = value;
  var.data->B()[0] = 0;
}

struct TLookupFigures {
  double value_at_ns;
  double nearest_ns;
};

// Random lookups over the recorded span, in several rounds of fresh
// times, each kind's figure the best round: on a shared machine a round
// now and then runs at half speed. The checksum keeps the compiler from
// dropping the calls.
TLookupFigures MeasureLookups(TKxDumpControl& dump, std::vector<TKxVar*>& vars, uint64_t span) {
  std::mt19937_64 rng(7);
  std::vector<uint64_t> times(kQueries);
  std::vector<TKxVar*> which(kQueries);
  uintptr_t checksum = 0;
  TLookupFigures best{1e300, 1e300};
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t i = 0; i < kQueries; ++i) {
      times[i] = rng() % span;
      which[i] = vars[rng() % vars.size()];
    }
    auto start = TClock::now();
    for (std::size_t i = 0; i < kQueries; ++i) checksum += reinterpret_cast<uintptr_t>(dump.ValueAt(which[i], times[i]));
    best.value_at_ns = std::min(best.value_at_ns, NsSince(start, kQueries));
    start = TClock::now();
    for (std::size_t i = 0; i < kQueries; ++i) {
      const uint32_t* t = dump.NearestChange(which[i], times[i]);
      checksum += t ? t[0] : 0;
    }
    best.nearest_ns = std::min(best.nearest_ns, NsSince(start, kQueries));
  }
  if (checksum == 1) std::printf(" ");
  return best;
}

// Records the 1-bit history's 10^7 changes, one per time step; the time
// starts after the span already recorded.
void RecordBits(TKxDumpControl& dump, TKxVar& bit, uint64_t from) {
  for (std::size_t i = 1; i <= kChanges; ++i) {
    SetNow(from + 2 * i);
    SetValue(bit, i & 1);
    dump.Record(&bit);
  }
}

// The same through the history handle, with the time the caller holds.
void RecordBitsTo(TKxDumpControl& dump, TKxVar& bit, uint64_t from) {
  TKxDumpBuffer& history = *dump.History(bit.data);
  for (std::size_t i = 1; i <= kChanges; ++i) {
    const uint64_t t = from + 2 * i;
    SetNow(t);
    SetValue(bit, i & 1);
    dump.RecordTo(history, *bit.data, t);
  }
}

void Report(const char* title, double record_ns, double again_ns, long bytes, std::size_t records,
            const TLookupFigures& lookups) {
  std::printf("%s\n", title);
  std::printf("  Record:        %8.2f ns per change (fresh memory)\n", record_ns);
  if (again_ns > 0) std::printf("  Record again:  %8.2f ns per change (after EmptyHistories, capacity kept)\n", again_ns);
  std::printf("  resident:      %8.2f bytes per record\n", static_cast<double>(bytes) / records);
  std::printf("  ValueAt:       %8.2f ns per lookup (random time, best of 5 rounds)\n", lookups.value_at_ns);
  std::printf("  NearestChange: %8.2f ns per lookup (random time, best of 5 rounds)\n", lookups.nearest_ns);
}

}  // namespace

int main() {
  TKelvox kernel{&Discard, false};
  TKxDumpControl& dump = *kernel.GetDumpControl();

  // One 1-bit reg, 10^7 changes, one per time step.
  std::vector<TKxVar*> bit{new TKxVar};
  bit[0]->DeclareReg("clk");
  dump.Watch(bit[0], true);
  long before = ResidentBytes();
  auto start = TClock::now();
  RecordBits(dump, *bit[0], 0);
  const double bit_record = NsSince(start, kChanges);
  const long bit_bytes = ResidentBytes() - before;
  const TLookupFigures bit_lookups = MeasureLookups(dump, bit, 2 * kChanges);
  // A reset keeps every array: replaying touches no new memory.
  dump.EmptyHistories();
  start = TClock::now();
  RecordBits(dump, *bit[0], 0);
  const double bit_again = NsSince(start, kChanges);
  dump.EmptyHistories();
  start = TClock::now();
  RecordBitsTo(dump, *bit[0], 0);
  const double bit_handle = NsSince(start, kChanges);
  Report("1-bit history, 10^7 changes", bit_record, bit_again, bit_bytes, kChanges, bit_lookups);
  std::printf("  RecordTo:      %8.2f ns per change (history handle, capacity kept)\n", bit_handle);

  // 1000 8-bit regs, 10^4 changes each, interleaved as in a dump.
  std::vector<TKxVar*> bytes;
  for (std::size_t v = 0; v < kWideHistories; ++v) {
    bytes.push_back(new TKxVar);
    bytes.back()->DeclareReg("count", 7, 0);
    dump.Watch(bytes.back(), true);
  }
  const std::size_t steps = kChanges / kWideHistories;
  std::mt19937 rng(3);
  std::vector<uint32_t> values(kWideHistories * 64);
  for (uint32_t& value : values) value = rng() & 0xFF;
  before = ResidentBytes();
  start = TClock::now();
  for (std::size_t step = 1; step <= steps; ++step) {
    SetNow(2 * kChanges + 10 * step);
    for (std::size_t v = 0; v < kWideHistories; ++v) {
      SetValue(*bytes[v], values[(step * 7 + v) % values.size()]);
      dump.Record(bytes[v]);
    }
  }
  const double byte_record = NsSince(start, kChanges);
  const long byte_bytes = ResidentBytes() - before;
  Report("1000 8-bit histories, 10^7 changes in total", byte_record, 0, byte_bytes, kChanges,
         MeasureLookups(dump, bytes, 2 * kChanges + 10 * steps));

  dump.ClearAll();
  for (TKxVar* var : bit) delete var;
  for (TKxVar* var : bytes) delete var;
  return 0;
}
