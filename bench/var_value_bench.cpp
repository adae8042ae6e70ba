// Speed of the variable's value paths: the value text the waveform page asks
// for once per drawn box, the literal write of each VCD value change, the
// direct plane write, and an evaluation at a narrow width.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/values/kx_data.h"

using namespace Kelvox;
using KelvoxBench::NanosPerCall;

namespace {

volatile std::size_t gSink;

void Quiet(const char*) {}

}  // namespace

int main() {
  TKelvox kernel(Quiet, false);
  std::mt19937 rng(1);
  std::printf("%-8s %10s %10s %10s %10s %10s %10s\n", "width", "hex ns", "bin ns", "dec ns", "set ns", "planes ns",
              "eval ns");
  for (uint32_t width : {1u, 8u, 32u, 64u, 128u, 1024u}) {
    TKxVar v;
    v.DeclareWire("v", static_cast<int32_t>(width) - 1, 0);
    std::vector<uint32_t> a(MwWordCount(width)), b(MwWordCount(width), 0);
    for (auto& w : a) w = rng();
    v.SetPlanesFromWords(a.data(), b.data());
    std::string literal = "'b";
    for (uint32_t i = 0; i < width; ++i) literal += "01xz"[rng() & 3];
    const long calls = width <= 64 ? 2000000 : 200000;
    const double hex = NanosPerCall(calls, [&](long) { gSink = v.GetString(kVarValueText, 0x85)[0]; });
    const double bin = NanosPerCall(calls, [&](long) { gSink = v.GetString(kVarValueText, 0x182)[0]; });
    const double dec = NanosPerCall(calls / 4, [&](long) { gSink = v.GetString(kVarValueText, 0x284)[0]; });
    const double set = NanosPerCall(calls, [&](long) { v.SetString(kVarValueText, literal); });
    const double planes = NanosPerCall(calls, [&](long) { v.SetPlanesFromWords(a.data(), b.data()); });
    TKxVarPool& pool = VarPool();
    const double eval = NanosPerCall(calls, [&](long) {
      gSink = Evaluate(&v)->data->A()[0];
      pool.ReleaseEvaluations();
    });
    std::printf("%-8u %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f\n", width, hex, bin, dec, set, planes, eval);
  }
  return 0;
}
