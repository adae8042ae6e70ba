// Speed of a simulated change: a process writes one bit of a reg, which
// compares it with its previous value and wakes what waits on it. Regs
// with no process, with one waiting process, and with a rising-edge
// event; few regs (in the cache) and many (each change a cache miss).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_timing.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_bit_event.h"
#include "kernel/sim/kx_process.h"
#include "kernel/values/kx_sim_data.h"

using namespace Kelvox;
using KelvoxBench::NanosPerCall;

namespace {

void Quiet(const char*) {}

struct TWaiting : TKxProcessBase {
  long woken = 0;
  void Schedule() override { ++woken; }
};

enum class Waits { kNothing, kProcess, kEdge };

// Nanoseconds a change, over rounds of toggling every reg once.
double ChangeNanos(std::size_t regs, Waits waits) {
  std::vector<std::unique_ptr<TKxVar>> vars;
  TWaiting waiting;
  for (std::size_t i = 0; i < regs; ++i) {
    auto v = std::make_unique<TKxVar>();
    v->DeclareReg("r");
    auto* data = static_cast<TKxSimData*>(v->data);
    if (waits == Waits::kProcess) data->AddProcess(&waiting);
    if (waits == Waits::kEdge) data->BitEvent(kEventRising, -1, -1);
    vars.push_back(std::move(v));
  }
  const uint32_t zero = 0;
  const uint32_t one = 1;
  const long changes = 4000000;
  return NanosPerCall(changes, [&](long i) {
    const std::size_t r = static_cast<std::size_t>(i) % regs;
    const bool high = (static_cast<std::size_t>(i) / regs) & 1;
    ApplyBits(vars[r].get(), 0, 1, high ? &one : &zero, &zero, nullptr);
  });
}

}  // namespace

int main() {
  TKelvox kernel(Quiet, false);
  std::printf("%-8s %12s %12s %12s\n", "regs", "plain ns", "process ns", "edge ns");
  for (std::size_t regs : {16u, 100000u}) {
    const double plain = ChangeNanos(regs, Waits::kNothing);
    const double process = ChangeNanos(regs, Waits::kProcess);
    const double edge = ChangeNanos(regs, Waits::kEdge);
    std::printf("%-8zu %12.1f %12.1f %12.1f\n", regs, plain, process, edge);
  }
  return 0;
}
