// Loads an FST dump and the same dump as VCD through the kernel facade, on
// one thread and on the default threads, and prints the load times against
// the FST library's own decoder (fst2vcd FILE > /dev/null), and the
// resident memory after each load:
//   fst_load_bench <dump.fst> [<dump.vcd>]
// Each load runs in a process of its own, so that each resident figure is
// that load's alone. bench/producer_dumps.sh makes large dumps of both
// kinds (see README.md, Benchmarks).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace {

void Discard(const char*) {}

long long ResidentBytes() {
  long long pages_total = 0, pages_resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  if (std::fscanf(statm, "%lld %lld", &pages_total, &pages_resident) != 2) pages_resident = -1;
  std::fclose(statm);
  return pages_resident * sysconf(_SC_PAGESIZE);
}

struct TFigures {
  bool ok = false;
  double seconds = 0;
  long long resident = 0;
  unsigned long long changes = 0;
};

// One load in a process of its own; threads 0: the default.
TFigures Load(const char* path, int threads) {
  int fds[2];
  TFigures figures;
  if (pipe(fds) != 0) return figures;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (threads) Kelvox::VcdLoadOptions().threads = threads;
    Kelvox::TKelvox kernel(Discard, false);
    const auto start = std::chrono::steady_clock::now();
    const int result = kernel.LoadVcd(path);
    const auto stop = std::chrono::steady_clock::now();
    TFigures f;
    f.ok = result == 0;
    f.seconds = std::chrono::duration<double>(stop - start).count();
    f.resident = ResidentBytes();
    f.changes = Kelvox::gKxSim->vcd_reader ? Kelvox::gKxSim->vcd_reader->ValueChanges() : 0;
    if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  if (pid > 0) {
    if (read(fds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures = {};
    waitpid(pid, nullptr, 0);
  }
  close(fds[0]);
  return figures;
}

double Fst2VcdSeconds(const char* path) {
  const std::string command = std::string("fst2vcd '") + path + "' > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const auto stop = std::chrono::steady_clock::now();
  return status == 0 ? std::chrono::duration<double>(stop - start).count() : -1;
}

double FileMb(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 ? static_cast<double>(info.st_size) / 1e6 : 0;
}

void Line(const char* what, const TFigures& f, double reference) {
  if (!f.ok) {
    std::printf("  %-34s load failed\n", what);
    return;
  }
  std::printf("  %-34s %8.3f s  %7.1f MB resident  %.2fx fst2vcd's time  (%llu changes)\n", what, f.seconds,
              static_cast<double>(f.resident) / 1e6, reference > 0 ? f.seconds / reference : 0.0, f.changes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <dump.fst> [<dump.vcd>]\n", argv[0]);
    return 2;
  }
  const char* fst = argv[1];
  const char* vcd = argc > 2 ? argv[2] : nullptr;
  const int threads = Kelvox::VcdLoadThreads();
  std::printf("FST %s: %.1f MB", fst, FileMb(fst));
  if (vcd) std::printf("; VCD %s: %.1f MB", vcd, FileMb(vcd));
  std::printf("; default threads %d\n", threads);
  const double decoder = Fst2VcdSeconds(fst);
  if (decoder >= 0)
    std::printf("  %-34s %8.3f s\n", "fst2vcd FILE > /dev/null", decoder);
  else
    std::printf("  fst2vcd failed or is not installed (apt-get install gtkwave)\n");
  const TFigures fst1 = Load(fst, 1), fstn = Load(fst, threads);
  Line("FST, 1 thread", fst1, decoder);
  Line("FST, default threads", fstn, decoder);
  if (!vcd) return fst1.ok && fstn.ok ? 0 : 1;
  const TFigures vcd1 = Load(vcd, 1), vcdn = Load(vcd, threads);
  Line("VCD, 1 thread", vcd1, decoder);
  Line("VCD, default threads", vcdn, decoder);
  if (fst1.ok && vcd1.ok && fstn.ok && vcdn.ok) {
    std::printf("  FST against VCD: load %.2fx (1 thread), %.2fx (default threads); resident %+.1f%%\n",
                fst1.seconds / vcd1.seconds, fstn.seconds / vcdn.seconds,
                100.0 * (static_cast<double>(fstn.resident) / static_cast<double>(vcdn.resident) - 1));
  }
  return fst1.ok && fstn.ok && vcd1.ok && vcdn.ok ? 0 : 1;
}
