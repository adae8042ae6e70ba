// A simulation writing an FST dump while Kelvox follows it: a writer (the
// FST library's, as a simulator uses it) flushes a block at a time into a
// growing file, and after each flush the reader reads on (AppendVcd), as
// the window and --console --follow do. Prints the time of each read on
// against a whole load of the file at that point (what each flush cost
// when a followed FST dump was loaded whole again), and the resident
// memory of the follow against one load of the final file:
//
//   fst_follow_bench [--signals N] [--blocks B] [--times T] <growing.fst>
//
// N signals of 16 bits change at T times in each of B blocks; the file is
// written anew and removed at the end. The follow and the load each run
// in a process of their own, so that each resident figure is their own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fstapi.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_load_result.h"
#include "kernel/vcd/kx_vcd_load_threads.h"

namespace {

using Clock = std::chrono::steady_clock;

void Quiet(const char*) {}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct TWriter {
  void* fst = nullptr;
  std::vector<fstHandle> handles;
  uint64_t next = 0;
  int times = 0;

  TWriter(const std::string& path, int signals, int times_per_block) : times(times_per_block) {
    fst = fstWriterCreate(path.c_str(), 1);
    if (!fst) return;
    fstWriterSetPackType(fst, FST_WR_PT_LZ4);
    fstWriterSetTimescale(fst, -9);
    fstWriterSetScope(fst, FST_ST_VCD_MODULE, "top", nullptr);
    for (int i = 0; i < signals; ++i)
      handles.push_back(
          fstWriterCreateVar(fst, FST_VT_VCD_REG, FST_VD_IMPLICIT, 16, ("s" + std::to_string(i)).c_str(), 0));
    fstWriterSetUpscope(fst);
  }
  void Time() {
    fstWriterEmitTimeChange(fst, next);
    char bits[17] = {};
    for (std::size_t i = 0; i < handles.size(); ++i) {
      // Signal i changes every (i % 7 + 1) times.
      if (next % (i % 7 + 1)) continue;
      const unsigned value = static_cast<unsigned>(next * 2654435761u + i);
      for (int b = 0; b < 16; ++b) bits[b] = (value >> (15 - b) & 1) ? '1' : '0';
      fstWriterEmitValueChange(fst, handles[i], bits);
    }
    ++next;
  }
  // One block flushed: the library writes it out at the next time.
  void Block() {
    for (int i = 0; i < times; ++i) Time();
    fstWriterFlushContext(fst);
    Time();
  }
};

long long ResidentKb() {
  long long total = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  if (std::fscanf(statm, "%lld %lld", &total, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident * sysconf(_SC_PAGESIZE) / 1024;
}

long long MaxResidentKb(pid_t pid) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// One load of path in a process of its own: its seconds and its resident
// memory after it, sent by it, and its peak resident memory.
long long LoadAlone(const std::string& path, double& seconds, long long& after_kb) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Kelvox::TKelvox kernel(Quiet, false);
    const auto start = Clock::now();
    const int result = kernel.LoadVcd(path.c_str());
    const double s = Since(start);
    const long long kb = ResidentKb();
    if (write(fds[1], &s, sizeof s) != sizeof s || write(fds[1], &kb, sizeof kb) != sizeof kb) _exit(1);
    _exit(result == 0 ? 0 : 1);
  }
  close(fds[1]);
  seconds = -1;
  if (read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
  if (read(fds[0], &after_kb, sizeof after_kb) != sizeof after_kb) after_kb = -1;
  close(fds[0]);
  return MaxResidentKb(pid);
}

long long FileBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long long size = std::ftell(f);
  std::fclose(f);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  int signals = 2000, blocks = 10, times = 2000;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--signals" && i + 1 < argc)
      signals = std::atoi(argv[++i]);
    else if (arg == "--blocks" && i + 1 < argc)
      blocks = std::atoi(argv[++i]);
    else if (arg == "--times" && i + 1 < argc)
      times = std::atoi(argv[++i]);
    else
      path = arg;
  }
  if (path.empty() || signals <= 0 || blocks <= 1 || times <= 0) {
    std::fprintf(stderr, "usage: fst_follow_bench [--signals N] [--blocks B] [--times T] <growing.fst>\n");
    return 2;
  }
  // The follower, made before the writer so that none of the writer's
  // memory is its: told by a byte that the first block was flushed, it
  // loads the file; told of each later one, it reads on and answers with
  // the seconds it took (negative: not read on).
  int to_reader[2], to_writer[2];
  if (pipe(to_reader) != 0 || pipe(to_writer) != 0) return 1;
  const pid_t follower = fork();
  if (follower == 0) {
    close(to_reader[1]);
    close(to_writer[0]);
    Kelvox::VcdLoadOptions().keep_for_append = true;
    Kelvox::TKelvox kernel(Quiet, false);
    char go = 0;
    if (read(to_reader[0], &go, 1) != 1 || kernel.LoadVcd(path.c_str()) != 0) _exit(1);
    while (read(to_reader[0], &go, 1) == 1) {
      const auto start = Clock::now();
      const int result = kernel.AppendVcd();
      double s = Since(start);
      if (result != Kelvox::kAppendRead) s = -s;
      if (write(to_writer[1], &s, sizeof s) != sizeof s) _exit(1);
    }
    const long long kb = ResidentKb();
    if (write(to_writer[1], &kb, sizeof kb) != sizeof kb) _exit(1);
    _exit(0);
  }
  close(to_reader[0]);
  close(to_writer[1]);
  TWriter writer(path, signals, times);
  if (!writer.fst) {
    std::fprintf(stderr, "can't write %s\n", path.c_str());
    return 1;
  }
  writer.Block();
  const char go = 1;
  if (write(to_reader[1], &go, 1) != 1) return 1;
  std::printf("fst_follow_bench: %d signals of 16 bits, %d blocks of %d times, machine load %.1f\n", signals,
              blocks, times, [] {
                double load = 0;
                return getloadavg(&load, 1) == 1 ? load : -1.0;
              }());
  std::printf("%6s %10s %14s %16s\n", "block", "FST MB", "read on (ms)", "whole load (ms)");
  std::vector<double> ratios;
  for (int b = 2; b <= blocks; ++b) {
    const bool last = b == blocks;
    if (last) {
      for (int i = 0; i < times; ++i) writer.Time();
      fstWriterClose(writer.fst);
    } else {
      writer.Block();
    }
    double append = 0, whole = 0;
    if (write(to_reader[1], &go, 1) != 1 || read(to_writer[0], &append, sizeof append) != sizeof append)
      return 1;
    long long unused = 0;
    LoadAlone(path, whole, unused);
    std::printf("%6d %10.1f %14.1f %16.1f%s\n", b, static_cast<double>(FileBytes(path)) / 1e6, append * 1e3,
                whole * 1e3, append < 0 ? " (loaded whole)" : "");
    if (append > 0 && whole > 0) ratios.push_back(whole / append);
  }
  close(to_reader[1]);
  long long follow_after_kb = -1;
  if (read(to_writer[0], &follow_after_kb, sizeof follow_after_kb) != sizeof follow_after_kb)
    follow_after_kb = -1;
  const long long follow_kb = MaxResidentKb(follower);
  double whole = 0;
  long long load_after_kb = 0;
  const long long load_kb = LoadAlone(path, whole, load_after_kb);
  std::sort(ratios.begin(), ratios.end());
  if (!ratios.empty())
    std::printf("read on is %.1fx faster than a whole load (median over blocks)\n",
                ratios[ratios.size() / 2]);
  const auto percent = [](long long a, long long b) {
    return b > 0 ? 100.0 * static_cast<double>(a - b) / static_cast<double>(b) : 0.0;
  };
  std::printf("resident after: followed %lld kB, one load of the final file %lld kB (%+.1f%%)\n",
              follow_after_kb, load_after_kb, percent(follow_after_kb, load_after_kb));
  std::printf("peak resident: followed %lld kB, one load of the final file %lld kB (%+.1f%%)\n", follow_kb,
              load_kb, percent(follow_kb, load_kb));
  std::remove(path.c_str());
  std::remove((path + ".hier").c_str());
  return 0;
}
