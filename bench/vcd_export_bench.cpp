// Loads a VCD file, then exports it whole and exports the middle third of
// its span, and prints the time of each next to the load's:
//   vcd_export_bench <dump.vcd> <scratch.vcd>
// The exports are written to the scratch file, which is removed at the end.
// Make a dump with vcd_generate first (see README.md, Benchmarks).
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_export.h"

namespace {

void Quiet(const char*) {}

double FileMegabytes(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 ? static_cast<double>(info.st_size) / 1e6 : 0.0;
}

template <typename F>
double Seconds(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Report(const char* what, const Kelvox::TKxVcdExportRequest& request, double load_seconds) {
  Kelvox::TKxVcdExportResult result;
  const double seconds = Seconds([&] { result = Kelvox::ExportVcd(request); });
  if (!result.ok) {
    std::fprintf(stderr, "vcd_export_bench: %s\n", result.message.c_str());
    return false;
  }
  const double megabytes = FileMegabytes(request.path.c_str());
  std::printf("%-14s %.3f s (%.2f of the load), %.1f MB written, %.1f MB/s, %.2f M changes/s\n", what,
              seconds, seconds / load_seconds, megabytes, megabytes / seconds,
              static_cast<double>(result.changes) / 1e6 / seconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <dump.vcd> <scratch.vcd>\n", argv[0]);
    return 2;
  }
  Kelvox::TKelvox kernel(Quiet, false);
  int loaded = -1;
  const double load_seconds = Seconds([&] { loaded = kernel.LoadVcd(argv[1]); });
  if (loaded != 0) {
    std::fprintf(stderr, "vcd_export_bench: can't load %s\n", argv[1]);
    return 1;
  }
  const double megabytes = FileMegabytes(argv[1]);
  std::printf("load           %.3f s, %.1f MB, %.1f MB/s\n", load_seconds, megabytes,
              megabytes / load_seconds);

  Kelvox::TKxVcdExportRequest request;
  request.path = argv[2];
  bool ok = Report("export whole", request, load_seconds);
  const Kelvox::TKxDumpControl& history = Kelvox::gKxSim->dump_control;
  const uint64_t span = history.LastTime() - history.FirstTime();
  request.from = history.FirstTime() + span / 3;
  request.to = history.FirstTime() + 2 * (span / 3);
  ok = ok && Report("export third", request, load_seconds);
  std::remove(argv[2]);
  return ok ? 0 : 1;
}
