// A simulation writing its dump while Kelvox follows it: a writer appends a
// final dump's bytes to a growing file in pieces, at a steady rate, cut
// wherever a piece ends (as a simulator's buffer flushes), and the reader
// reads on (AppendVcd) each time the file system says it grew, as the
// window does. Prints the time from a write to the kernel having it, the
// cost of reading on per MB against loading the same bytes in one go, and
// the memory after against one load of the final file:
//
//   vcd_follow_bench [--rate MB/s] [--seconds S] <final.vcd> <growing.vcd>
//
// Make final.vcd with vcd_generate; the first part of it (all but what the
// writer appends in S seconds) is there before the reader loads the file.
// growing.vcd is written anew and removed at the end.
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_copy.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_load_result.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window takes the watcher's news this long after it comes.
constexpr int kGatherMs = 50;
// Pieces a second the writer writes.
constexpr int kPiecesPerSecond = 10;

void Quiet(const char*) {}

double ThreadCpuSeconds() {
  timespec t {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

long long ResidentBytes() {
  long long total = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  if (std::fscanf(statm, "%lld %lld", &total, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident * sysconf(_SC_PAGESIZE);
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct TLoadFigures {
  Kelvox::TKxDumpMemory parts;
  double seconds = 0, cpu = 0;
  double history_mb = 0, resident_mb = 0;
  double changes = 0;
  int result = -1;
};

// One load of `path` with `threads` threads, in a process of its own so
// that its memory is its alone.
TLoadFigures LoadInChild(const char* path, int threads) {
  int fds[2];
  TLoadFigures figures;
  if (pipe(fds) != 0) return figures;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    Kelvox::VcdLoadOptions().threads = threads;
    Kelvox::TKelvox kernel(Quiet, false);
    TLoadFigures f;
    const double cpu = ThreadCpuSeconds();
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    const Clock::time_point start = Clock::now();
    f.result = kernel.LoadVcd(path);
    f.seconds = Seconds(start, Clock::now());
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    f.cpu = s(after.ru_utime) + s(after.ru_stime) - s(before.ru_utime) - s(before.ru_stime);
    (void)cpu;
    if (const Kelvox::TKxDumpControl* h = kernel.GetDumpControl()) {
      f.parts = h->Memory();
      f.history_mb = f.parts.Total() / 1e6;
    }
    f.resident_mb = ResidentBytes() / 1e6;
    if (Kelvox::gKxSim && Kelvox::gKxSim->vcd_reader) f.changes = static_cast<double>(Kelvox::gKxSim->vcd_reader->ValueChanges());
    if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  if (child > 0) {
    if (read(fds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures.result = -1;
    waitpid(child, nullptr, 0);
  }
  close(fds[0]);
  return figures;
}

struct TPiece {
  uint64_t end = 0;  // the file's size once it was written
  Clock::time_point written;
};

}  // namespace

int main(int argc, char** argv) {
  double rate_mb = 10, seconds = 60;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (std::strcmp(argv[i], "--rate") == 0) rate_mb = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    else break;
  }
  if (argc - i != 2 || rate_mb <= 0 || seconds <= 0) {
    std::fprintf(stderr, "usage: %s [--rate MB/s] [--seconds S] <final.vcd> <growing.vcd>\n", argv[0]);
    return 2;
  }
  const char* final_path = argv[i];
  const char* growing = argv[i + 1];
  struct stat info {};
  if (stat(final_path, &info) != 0) {
    std::fprintf(stderr, "vcd_follow_bench: can't open %s\n", final_path);
    return 1;
  }
  const uint64_t total = static_cast<uint64_t>(info.st_size);
  const uint64_t piece = static_cast<uint64_t>(rate_mb * 1e6 / kPiecesPerSecond);
  const uint64_t live = std::min<uint64_t>(total / 2, static_cast<uint64_t>(rate_mb * 1e6 * seconds));
  const uint64_t first = total - live;

  // What reading on is measured against: the final file loaded in one go.
  const TLoadFigures one = LoadInChild(final_path, 1);
  const TLoadFigures parallel = LoadInChild(final_path, 0);
  if (one.result != 0 || parallel.result != 0) {
    std::fprintf(stderr, "vcd_follow_bench: the final dump does not load (%d)\n", one.result);
    return 1;
  }

  std::FILE* from = std::fopen(final_path, "rb");
  std::FILE* to = std::fopen(growing, "wb");
  std::vector<char> buffer(1 << 20);
  if (!from || !to || !KelvoxBench::CopyBytes(from, to, first, buffer)) {
    std::fprintf(stderr, "vcd_follow_bench: can't write %s\n", growing);
    return 1;
  }

  Kelvox::VcdLoadOptions().keep_for_append = true;
  Kelvox::TKelvox kernel(Quiet, false);
  const Clock::time_point load_start = Clock::now();
  const int loaded = kernel.LoadVcd(growing);
  const double load_seconds = Seconds(load_start, Clock::now());
  if (loaded != 0 && loaded != Kelvox::kLoadBrokenOff) {
    std::fprintf(stderr, "vcd_follow_bench: the first part does not load (%d)\n", loaded);
    return 1;
  }

  const int notify = inotify_init1(IN_CLOEXEC);
  if (notify < 0 || inotify_add_watch(notify, growing, IN_MODIFY) < 0) {
    std::fprintf(stderr, "vcd_follow_bench: can't watch %s\n", growing);
    return 1;
  }

  std::mutex lock;
  std::vector<TPiece> pieces;
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    Clock::time_point next = Clock::now();
    for (uint64_t at = first; at < total;) {
      next += std::chrono::milliseconds(1000 / kPiecesPerSecond);
      std::this_thread::sleep_until(next);
      const uint64_t n = std::min(piece, total - at);
      if (!KelvoxBench::CopyBytes(from, to, n, buffer)) break;
      at += n;
      const std::lock_guard<std::mutex> hold(lock);
      pieces.push_back({at, Clock::now()});
    }
    writing = false;
  });

  std::vector<double> latencies;
  double append_wall = 0, append_cpu = 0;
  int appends = 0, reloads = 0;
  std::size_t had = 0;  // pieces the kernel has
  char events[4096];
  for (;;) {
    const bool still = writing.load();
    pollfd p{notify, POLLIN, 0};
    if (poll(&p, 1, 1000) > 0) {
      while (read(notify, events, sizeof events) > 0 && poll(&p, 1, 0) > 0) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kGatherMs));
    }
    std::size_t present = 0;
    {
      const std::lock_guard<std::mutex> hold(lock);
      present = pieces.size();
    }
    const Clock::time_point start = Clock::now();
    const double cpu = ThreadCpuSeconds();
    const int result = kernel.AppendVcd();
    const Clock::time_point end = Clock::now();
    if (result == Kelvox::kAppendReload) ++reloads;
    if (result == Kelvox::kAppendRead) {
      ++appends;
      append_wall += Seconds(start, end);
      append_cpu += ThreadCpuSeconds() - cpu;
      const std::lock_guard<std::mutex> hold(lock);
      for (; had < present; ++had) latencies.push_back(Seconds(pieces[had].written, end));
    }
    // The writer done and nothing new: the pieces that came in during the
    // last read on were read by it (they are otherwise never counted, and
    // the loop would wait on forever).
    if (!still && result == Kelvox::kAppendNothingNew) break;
  }
  writer.join();
  std::fclose(to);
  std::fclose(from);

  const Kelvox::TKxVcdParser* reader = Kelvox::gKxSim ? Kelvox::gKxSim->vcd_reader : nullptr;
  const double changes = reader ? static_cast<double>(reader->ValueChanges()) : 0;
  const Kelvox::TKxDumpControl* history = kernel.GetDumpControl();
  const double history_mb = history ? history->Memory().Total() / 1e6 : 0;
  const double resident_mb = ResidentBytes() / 1e6;
  std::remove(growing);

  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(q * latencies.size()))];
  };
  double mean = 0;
  for (double l : latencies) mean += l;
  if (!latencies.empty()) mean /= static_cast<double>(latencies.size());
  const double live_mb = live / 1e6, total_mb = total / 1e6;

  std::printf("final dump      %.1f MB; %.1f MB there at the load (%.2f s), %.1f MB appended at %.1f MB/s in %.1f MB pieces\n",
              total_mb, first / 1e6, load_seconds, live_mb, rate_mb, piece / 1e6);
  std::printf("reads on        %d (%d asked for a reload), %zu pieces\n", appends, reloads, latencies.size());
  std::printf("write to kernel mean %.0f ms, median %.0f ms, 95%% %.0f ms, most %.0f ms "
              "(with the window's %d ms gathering)\n",
              1e3 * mean, 1e3 * at(0.5), 1e3 * at(0.95), latencies.empty() ? 0.0 : 1e3 * latencies.back(), kGatherMs);
  std::printf("reading on      %.2f ms per MB (%.2f ms of processor time)\n", 1e3 * append_wall / live_mb,
              1e3 * append_cpu / live_mb);
  std::printf("one load        %.2f ms per MB on one thread (%.2f ms of processor time), %.2f ms per MB on the "
              "program's threads\n",
              1e3 * one.seconds / total_mb, 1e3 * one.cpu / total_mb, 1e3 * parallel.seconds / total_mb);
  std::printf("  reading on against one load on one thread: %.2f (wall), %.2f (processor)\n",
              (append_wall / live_mb) / (one.seconds / total_mb), (append_cpu / live_mb) / (one.cpu / total_mb));
  std::printf("value changes   %.0f followed, %.0f in one load%s\n", changes, one.changes,
              changes == one.changes ? " (the same)" : " (DIFFERENT)");
  std::printf("histories       %.1f MB followed, %.1f MB in one load: %.3f\n", history_mb, one.history_mb,
              one.history_mb > 0 ? history_mb / one.history_mb : 0.0);
  if (history) {
    const Kelvox::TKxDumpMemory a = history->Memory(), b = one.parts;
    const auto part = [](const char* what, std::size_t x, std::size_t y) {
      std::printf("  %-28s %9.1f MB followed, %9.1f MB in one load\n", what, x / 1e6, y / 1e6);
    };
    part("records", a.records, b.records);
    part("checkpoints", a.checkpoints, b.checkpoints);
    part("chunks' rest", a.chunk_rest, b.chunk_rest);
    part("chunk lists", a.chunk_index, b.chunk_index);
    part("history objects", a.heads, b.heads);
    part("lookup table", a.lookup, b.lookup);
    part("time marks", a.marks, b.marks);
    part("arena ahead", a.arena_ahead, b.arena_ahead);
  }
  std::printf("resident        %.1f MB followed, %.1f MB in one load: %.3f\n", resident_mb, one.resident_mb,
              one.resident_mb > 0 ? resident_mb / one.resident_mb : 0.0);
  return changes == one.changes ? 0 : 1;
}
