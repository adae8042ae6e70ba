// Find value and next change on long histories, through the host as the
// waveform page asks: a 1-bit and an 8-bit signal of 10^7 changes each.
// Prints the time of a search that reads the whole history (the value
// never occurs), of one whose match lies near the end, the longest slice
// the page's search runs between two window events, and the cost of a
// jump to the next and previous change.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "host/kx_host.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_change_jump.h"
#include "viewer/waveform/model/kx_value_query.h"
#include "viewer/waveform/model/kx_value_search.h"
#include "viewer/waveform/model/kx_wave_wire.h"

using namespace Kelvox;

namespace {

constexpr std::size_t kChanges = 10'000'000;
constexpr int kJumps = 100'000;
constexpr const char* kDumpPath = "/tmp/kelvox_find_value_bench.vcd";

void NoStatus(unsigned) {}
void NoText(const char*) {}
void NoAfterLoad(int) {}
const TFormOps kNoWindow = {NoStatus, NoText, NoAfterLoad};

using TClock = std::chrono::steady_clock;
double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

void SetNow(uint64_t t) {
  uint32_t* a = gKxSim->now->data->A();
  a[0] = static_cast<uint32_t>(t);
  a[1] = static_cast<uint32_t>(t >> 32);
}

// The signals' 10^7 changes after the dump's own: the clock toggles, the
// byte takes random values below 0x80 until its very last change, 0xA5.
void Record(TKxVar& clk, TKxVar& byte) {
  TKxDumpControl& dump = *Host()->kernel->GetDumpControl();
  std::mt19937 rng(5);
  for (std::size_t i = 1; i <= kChanges; ++i) {
    SetNow(10 * i);
    clk.data->A()[0] = i & 1;
    clk.data->B()[0] = 0;
    byte.data->A()[0] = i == kChanges ? 0xA5 : rng() & 0x7F;
    byte.data->B()[0] = 0;
    dump.Record(&clk);
    dump.Record(&byte);
  }
}

struct TSearchFigures {
  double total_ms = 0;
  double longest_slice_ms = 0;
  int slices = 0;
  bool found = false;
  uint64_t time = 0;
};

// As the page runs it: one step per turn of the event loop.
TSearchFigures Search(TKxViewerHost& host, const TKxWaveWire& row, const std::string& text, uint64_t last) {
  TKxValueQuery query;
  TSearchFigures f;
  if (!MakeValueQuery(host, row, text, query)) return f;
  TKxValueSearch search;
  const auto start = TClock::now();
  search.Start(query, 0, true, true, 0, last);
  TKxSearchState state = TKxSearchState::Running;
  while (state == TKxSearchState::Running) {
    const auto slice = TClock::now();
    state = search.Step(host);
    f.longest_slice_ms = std::max(f.longest_slice_ms, MsSince(slice));
    ++f.slices;
  }
  f.total_ms = MsSince(start);
  f.found = state == TKxSearchState::Found;
  f.time = search.FoundTime();
  return f;
}

void Report(const char* what, const TSearchFigures& f) {
  std::printf("  %-34s %8.1f ms in %3d slices, longest %6.2f ms, %s", what, f.total_ms, f.slices,
              f.longest_slice_ms, f.found ? "found at " : "not found\n");
  if (f.found) std::printf("%llu\n", static_cast<unsigned long long>(f.time));
}

struct TJumps {
  double first_ns = 0;  // the first jump, which makes the summaries it needs (bit rows)
  double ns = 0;        // per jump, the others
};

TJumps Jumps(TKxViewerHost& host, const TKxWaveWire& row, uint64_t span, bool later, int jumps) {
  std::mt19937_64 rng(9);
  uint64_t sum = 0;
  TJumps figures;
  auto start = TClock::now();
  for (int i = 0; i < jumps; ++i) {
    uint64_t change = 0;
    if (RowChange(host, row, rng() % span, later, change)) sum += change;
    if (i == 0) {
      figures.first_ns = std::chrono::duration<double, std::nano>(TClock::now() - start).count();
      start = TClock::now();
    }
  }
  figures.ns = std::chrono::duration<double, std::nano>(TClock::now() - start).count() / (jumps - 1);
  if (sum == 1) std::printf(" ");
  return figures;
}

double JumpNs(TKxViewerHost& host, const TKxWaveWire& row, uint64_t span, bool later, int jumps = kJumps) {
  return Jumps(host, row, span, later, jumps).ns;
}

// A bit row's jumps: the first, which makes the bit's summaries of the
// chunks it passes (a bit row's paint makes them too), and the others.
void ReportBitJumps(TKxViewerHost& host, const TKxWaveWire& row, uint64_t span, const char* what, int jumps) {
  const TJumps next = Jumps(host, row, span, true, jumps);
  const TJumps previous = Jumps(host, row, span, false, jumps);
  std::printf("  %s next %9.0f  previous %9.0f (the first ones: %.1f and %.1f ms)\n", what, next.ns, previous.ns,
              next.first_ns / 1e6, previous.first_ns / 1e6);
}

}  // namespace

int main() {
  THostWindow window;
  window.form_open = [](const THostOps*) { return &kNoWindow; };
  if (!HostStart(false, window)) return 1;
  TKxViewerHost host(&HostOps());
  std::ofstream(kDumpPath)
      << "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n"
         "$var reg 8 \" byte [7:0] $end\n$upscope $end\n$enddefinitions $end\n#0\n0!\nb0 \"\n";
  if (host.LoadVcd(kDumpPath) != 0) return 1;
  std::remove(kDumpPath);
  TKxVar* clk = host.FindVar("top.clk");
  TKxVar* byte = host.FindVar("top.byte");
  if (!clk || !byte) return 1;
  Record(*clk, *byte);
  const uint64_t last = 10 * kChanges + 1;

  TKxWaveWire clk_row, byte_row;
  clk_row.var = clk;
  clk_row.flags = static_cast<uint32_t>(host.VarValue(clk, 0x10000000));
  clk_row.format = kFormatBinary;
  byte_row.var = byte;
  byte_row.flags = static_cast<uint32_t>(host.VarValue(byte, 0x10000000)) | kRowVector;
  byte_row.format = kFormatHex;

  std::printf("Find value, 10^7 changes per history (window slices aim at %.0f ms)\n",
              TKxValueSearch::kSliceMilliseconds);
  Report("8-bit, ff (never: the whole history)", Search(host, byte_row, "f_f", last));
  Report("8-bit, a5 (the last change)", Search(host, byte_row, "a5", last));
  Report("1-bit, z (never)", Search(host, clk_row, "z", last));
  std::printf("Next and previous change, ns per jump from a random time\n");
  std::printf("  1-bit next %8.0f  previous %8.0f\n", JumpNs(host, clk_row, last, true),
              JumpNs(host, clk_row, last, false));
  std::printf("  8-bit next %8.0f  previous %8.0f\n", JumpNs(host, byte_row, last, true),
              JumpNs(host, byte_row, last, false));
  // A bit row goes where its bit changes, which the history looks for from
  // the time on: bit 0 changes every other record or so, bit 7 only at the
  // very end (the worst case: the rest of the history is read).
  TKxWaveWire bit0 = byte_row, bit7 = byte_row;
  bit0.flags = (bit0.flags & ~(kTypeRanged | kRowVector)) | kRowBit;
  bit7.flags = bit0.flags;
  bit7.bitIndex = 7;
  ReportBitJumps(host, bit0, last, "bit 0 of 8", 1000);
  ReportBitJumps(host, bit7, last, "bit 7 of 8 (a bit that changes once)", 200);
  HostStop();
  return 0;
}
