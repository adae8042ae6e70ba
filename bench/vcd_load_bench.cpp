// Loads a VCD file through the kernel facade and prints the load speed and
// the memory the loaded dump holds:
//   vcd_load_bench <dump.vcd>
// Make a dump with vcd_generate first (see README.md, Benchmarks).
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace {

std::string messages;
void KeepMessages(const char* text) {
  if (messages.size() < 4096) messages += text;
}

// Resident set size in bytes, from /proc/self/statm.
long long ResidentBytes() {
  long long pages_total = 0, pages_resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  if (std::fscanf(statm, "%lld %lld", &pages_total, &pages_resident) != 2) pages_resident = -1;
  std::fclose(statm);
  return pages_resident * sysconf(_SC_PAGESIZE);
}

const char* LayoutName(Kelvox::TKxDumpLayout layout) {
  switch (layout) {
    case Kelvox::TKxDumpLayout::kBits:
      return "1 bit";
    case Kelvox::TKxDumpLayout::kBytes:
      return "2-8 bits";
    case Kelvox::TKxDumpLayout::kHalves:
      return "9-16 bits";
    case Kelvox::TKxDumpLayout::kWords:
      return "words";
    case Kelvox::TKxDumpLayout::kReal:
      return "real";
  }
  return "?";
}

// The histories' memory by value layout (and, for words, the words per
// plane): records, the bytes of their chunks, and bytes per record.
void PrintHistoryMemory(const Kelvox::TKxDumpControl& history) {
  struct TSum {
    std::size_t histories = 0, records = 0, bytes = 0;
  };
  std::map<std::pair<int, int>, TSum> sums;
  for (const auto& buffer : history.Histories()) {
    const int words = buffer->Layout() == Kelvox::TKxDumpLayout::kWords ? buffer->Nw() : 0;
    TSum& sum = sums[{static_cast<int>(buffer->Layout()), words * (buffer->HasStrength() ? -1 : 1)}];
    ++sum.histories;
    sum.records += buffer->Count();
    sum.bytes += buffer->CapacityBytes();
  }
  std::printf("histories by value layout (chunk bytes, all chunks counted in full):\n");
  for (const auto& [key, sum] : sums) {
    std::string name = LayoutName(static_cast<Kelvox::TKxDumpLayout>(key.first));
    if (key.second) name += ", " + std::to_string(key.second < 0 ? -key.second : key.second) + " word planes";
    if (key.second < 0) name += ", strength";
    std::printf("  %-28s %5zu histories %11zu records %8.1f MB %6.2f bytes per record\n", name.c_str(),
                sum.histories, sum.records, sum.bytes / 1e6,
                sum.records ? static_cast<double>(sum.bytes) / sum.records : 0.0);
  }
  std::printf("  arena: %.1f MB mapped, %.1f MB in chunks\n", history.Arena().MappedBytes() / 1e6,
              history.Arena().HandedOutBytes() / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <dump.vcd>\n", argv[0]);
    return 2;
  }
  struct stat info {};
  if (stat(argv[1], &info) != 0) {
    std::fprintf(stderr, "vcd_load_bench: can't open %s\n", argv[1]);
    return 1;
  }
  const double bytes = static_cast<double>(info.st_size);

  Kelvox::TKelvox kernel(KeepMessages, false);
  const long long resident_before = ResidentBytes();
  const auto start = std::chrono::steady_clock::now();
  const int result = kernel.LoadVcd(argv[1]);
  const auto stop = std::chrono::steady_clock::now();
  const long long resident_after = ResidentBytes();
  if (result != 0) {
    std::fprintf(stderr, "vcd_load_bench: load failed (%d):\n%s", result, messages.c_str());
    return 1;
  }

  const double seconds = std::chrono::duration<double>(stop - start).count();
  const Kelvox::TKxVcdParser* reader = Kelvox::gKxSim->vcd_reader;
  const double changes = reader ? static_cast<double>(reader->ValueChanges()) : 0;
  const double held = static_cast<double>(resident_after - resident_before);
  std::printf("file            %.1f MB, %zu variables, %.0f value changes\n", bytes / 1e6,
              reader ? reader->VariableCount() : 0, changes);
  std::printf("load            %.3f s\n", seconds);
  std::printf("speed           %.1f MB/s\n", bytes / 1e6 / seconds);
  std::printf("changes         %.2f M/s\n", changes / 1e6 / seconds);
  std::printf("resident after  %.1f MB (%.2f of the file size)\n", resident_after / 1e6, resident_after / bytes);
  std::printf("held by load    %.1f MB, %.1f bytes per value change\n", held / 1e6, changes ? held / changes : 0);
  if (const Kelvox::TKxDumpControl* history = kernel.GetDumpControl()) PrintHistoryMemory(*history);
  return 0;
}
