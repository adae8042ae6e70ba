// Loads a VCD file through the kernel facade and prints the load speed and
// where the memory of the loaded dump goes:
//   vcd_load_bench [--threads N] <dump.vcd>
// N threads read the dump in parts (1: on one thread; default as the
// program's, KELVOX_LOAD_THREADS or one a core).
// Make a dump with vcd_generate first (see README.md, Benchmarks).
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_sim_data.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace {

// What a heap allocation costs beyond the bytes asked for (glibc's chunk
// header and rounding, about).
constexpr std::size_t kAllocationCost = 16;

// Text the kernel hands to KeepMessages during the load; main prints it only when the load fails.
std::string messages;
// The size is tested before the text is appended, so the last one kept goes in whole and may pass
// the limit: at 4000 characters a text of 300 is still added, and from 4300 on nothing more is.
void KeepMessages(const char* text) {
  if (messages.size() < 4096) messages += text;
}

// Processor time of the process so far, user and system.
double CpuSeconds() {
  // RUSAGE_SELF sums all threads of the process, so the difference of two calls can exceed the
  // wall time between them: four threads busy for 1 s add about 4 s.
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Resident set size in bytes, from /proc/self/statm.
long long ResidentBytes() {
  // The first two fields of statm are the total and the resident size, both counted in pages,
  // hence the multiplication by the page size at the end. A file that can't be opened or read
  // gives a negative result.
  long long pages_total = 0, pages_resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  if (std::fscanf(statm, "%lld %lld", &pages_total, &pages_resident) != 2) pages_resident = -1;
  std::fclose(statm);
  return pages_resident * sysconf(_SC_PAGESIZE);
}

// A figure of /proc/self/status in bytes ("VmHWM": the peak resident
// set, "VmPeak": the peak address space), or -1.
long long StatusBytes(const char* name) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long long kb = -1;
  const std::size_t n = std::strlen(name);
  while (std::fgets(line, sizeof line, status)) {
    // The colon test demands the whole field name, so a name that is only the beginning of a
    // longer one doesn't match. After n equal characters line[n] is at worst the terminating zero.
    if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
      // atoll skips the blanks after the colon and stops at the unit: "VmHWM:   2048 kB" gives
      // 2048, returned as 2097152 bytes.
      kb = std::atoll(line + n + 1);
      break;
    }
  }
  std::fclose(status);
  return kb < 0 ? -1 : kb * 1024;
}

const char* LayoutName(Kelvox::TKxDumpLayout layout) {
  switch (layout) {
    case Kelvox::TKxDumpLayout::kBits:
      return "1 bit";
    case Kelvox::TKxDumpLayout::kLogic:
      return "vectors";
    case Kelvox::TKxDumpLayout::kStrength:
      return "with strength";
    case Kelvox::TKxDumpLayout::kReal:
      return "real";
  }
  // Reached only by a value that has no case above; a layout added to the enum needs its name
  // there.
  return "?";
}

// Decimal megabytes, as in main's figures, while vcd_generate takes its size in units of 1024 *
// 1024: a size of 100 there aims at 104857600 bytes, which is 104.9 MB here.
double Mb(std::size_t bytes) { return static_cast<double>(bytes) / 1e6; }

// The histories' memory by value layout (and, for vectors, the words per
// plane): records, the bytes of their chunks, and bytes per record.
void PrintHistoryLayouts(const Kelvox::TKxDumpControl& history) {
  struct TSum {
    std::size_t histories = 0, records = 0, bytes = 0;
  };
  // Keyed by layout and words per plane; the map's order puts the lines of one layout together,
  // narrow vectors before wide ones.
  std::map<std::pair<int, int>, TSum> sums;
  for (std::size_t i = 0; i < history.HistoryCount(); ++i) {
    const Kelvox::TKxDumpBuffer* buffer = &history.HistoryAt(i);
    // Layouts other than vectors all get 0 words, so each of them makes a single line, and the
    // name below gets no word count.
    const int words = buffer->Layout() == Kelvox::TKxDumpLayout::kLogic ? buffer->Nw() : 0;
    TSum& sum = sums[{static_cast<int>(buffer->Layout()), words}];
    ++sum.histories;
    sum.records += buffer->Count();
    sum.bytes += buffer->CapacityBytes();
  }
  std::printf("histories by value layout (chunk bytes, all chunks counted in full):\n");
  for (const auto& [key, sum] : sums) {
    std::string name = LayoutName(static_cast<Kelvox::TKxDumpLayout>(key.first));
    if (key.second) name += ", " + std::to_string(key.second) + " word planes";
    std::printf("  %-28s %7zu histories %11zu records %8.1f MB %6.2f bytes per record\n", name.c_str(),
                sum.histories, sum.records, Mb(sum.bytes),
                sum.records ? static_cast<double>(sum.bytes) / sum.records : 0.0);
  }
}

// The design's memory: every variable (its object, name and storage) and
// every module of the tree. The reader makes its variables, values and
// names in blocks, and the top module the scopes of a dump; what a
// variable or a module has besides is counted here from its size.
struct TDesignMemory {
  // The own_ sums hold only what was allocated apart from the blocks; PrintMemory adds the blocks'
  // bytes to them, so anything in a block must stay out of here or it is counted twice.
  std::size_t variables = 0, own_values = 0, own_names = 0;
  std::size_t modules = 0, own_modules = 0;
  const Kelvox::TKxData* last_data = nullptr;  // values shared by neighbours are counted once
};

// Adds what the variable holds outside the reader's blocks, going by its ownership flags. A
// variable without data returns before last_data changes, so neighbours on either side of it that
// share a value are still recognised.
void AddVariable(const Kelvox::TKxVar* v, TDesignMemory& m) {
  ++m.variables;
  if (v->name && (v->flags & Kelvox::kVarOwnsName)) m.own_names += std::strlen(v->name) + 1 + kAllocationCost;
  const Kelvox::TKxData* data = v->data;
  if (!data) return;
  if (v->flags & Kelvox::kVarOwnsData) m.own_values += sizeof(Kelvox::TKxSimData) + kAllocationCost;
  // Only logic values wider than 32 bits are charged for separate words, four arrays' worth in one
  // allocation: with 2 words that is 4 * 4 * 2 + 16 = 48 bytes. The comparison catches sharing
  // between variables visited one after the other, not between distant ones.
  if (data->IsLogic() && data->Width() > 32 && data != m.last_data)
    m.own_values += 4 * sizeof(uint32_t) * data->Words() + kAllocationCost;
  m.last_data = data;
}

// The modules below module, their variables too; the walk keeps its own
// list, as a dump may nest deeper than a stack would take.
void AddModules(const Kelvox::TKxModule* first, TDesignMemory& m) {
  // Each module is reached through one link only, from its previous sibling or, for a first child,
  // from its parent, so the walk needs no record of modules already seen.
  std::vector<const Kelvox::TKxModule*> pending;
  if (first) pending.push_back(first);
  while (!pending.empty()) {
    const Kelvox::TKxModule* module = pending.back();
    pending.pop_back();
    ++m.modules;
    if (!module->MadeInBlocks()) m.own_modules += sizeof(Kelvox::TKxModule) + kAllocationCost;
    if (module->path.Owned()) m.own_modules += module->path.size() + 1 + kAllocationCost;
    for (const Kelvox::TKxVar* v = module->variable_list; v; v = v->next) AddVariable(v, m);
    // The sibling goes in first, so the child is taken out first and a module's whole subtree is
    // counted before its next sibling.
    if (module->next_sibling) pending.push_back(module->next_sibling);
    if (module->first_child) pending.push_back(module->first_child);
  }
}

// Joins three sources: the histories' own account, the block sizes known to the reader and the top
// module, and the walk over the tree for the rest. Without a reader or a simulation those parts
// count as 0.
void PrintMemory(const Kelvox::TKxDumpControl& history, const Kelvox::TKxVcdParser* reader, double file_bytes,
                 long long resident_after) {
  const Kelvox::TKxDumpMemory h = history.Memory();
  TDesignMemory d;
  const Kelvox::TKelvoxModule* top = Kelvox::gKxSim ? Kelvox::gKxSim->top_module : nullptr;
  // The walk starts below the top module, which is itself not among the modules counted.
  if (top) AddModules(top->first_child, d);
  const std::size_t scope_blocks = top ? top->named_scopes.ScopeBytes() + top->named_scopes.NameBytes() : 0;
  const std::size_t scope_index = top ? top->named_scopes.Bytes() : 0;
  const std::size_t variable_blocks = reader ? reader->Declared().VariableBytes() : 0;
  const std::size_t value_blocks = reader ? reader->Declared().ValueBytes() : 0;
  const std::size_t name_blocks = reader ? reader->Declared().NameBytes() : 0;
  const std::size_t design = variable_blocks + value_blocks + name_blocks + d.own_values + d.own_names +
                             scope_blocks + scope_index + d.own_modules;
  const std::size_t tables = reader ? reader->TableBytes() : 0;
  std::printf("memory after the load, by part (MB):\n");
  const auto line = [&](const char* what, std::size_t bytes) {
    std::printf("  %-44s %9.1f  %5.2f of the file\n", what, Mb(bytes), static_cast<double>(bytes) / file_bytes);
  };
  line("history records", h.records);
  line("history checkpoints", h.checkpoints);
  line("history chunks' rest (open chunks' room)", h.chunk_rest);
  line("history chunk lists", h.chunk_index);
  line("history objects", h.heads);
  line("history read values", h.scratch);
  line("history lookup table (with light histories)", h.lookup);
  line("time mark table", h.marks);
  line("arena faulted in ahead", h.arena_ahead);
  line("variables (objects)", variable_blocks);
  line("variables (values)", value_blocks + d.own_values);
  line("variables (names)", name_blocks + d.own_names);
  line("modules (objects and names)", scope_blocks + d.own_modules);
  line("scope index", scope_index);
  line("reader's code and variable tables", tables);
  line("all of these", h.Total() + design + tables);
  // The resident set is that of the whole process, program and libraries included, so it is not
  // expected to equal the sum above.
  line("resident", static_cast<std::size_t>(resident_after));
  if (reader)
    std::printf("  the reader's tables while it read: %.1f MB, given back at the end\n", Mb(reader->TableBytesAtEnd()));
  std::printf("  histories: %zu history objects, %zu light (records kept in the lookup table)\n",
              history.HistoryCount(), history.LightCount());
  if (d.variables) {
    const double n = static_cast<double>(d.variables);
    std::printf(
        "  per variable, apart from the histories: %.0f bytes object, %.0f value, %.0f name; "
        "%.0f of the reader's tables while it read\n",
        variable_blocks / n, (value_blocks + d.own_values) / n, (name_blocks + d.own_names) / n,
        reader ? reader->TableBytesAtEnd() / n : 0.0);
    // The figures in brackets leave out the chunk lists, read values and time marks, so they need
    // not add up to the first one.
    std::printf("  per variable, the histories: %.0f bytes (%.0f lookup table, %.0f history objects, %.0f records)\n",
                h.Total() / n, h.lookup / n, h.heads / n, (h.records + h.checkpoints + h.chunk_rest) / n);
  }
  if (d.modules) {
    const double n = static_cast<double>(d.modules);
    std::printf("  per module: %.0f bytes object and name, %.0f scope index; %zu variables, %zu modules\n",
                (scope_blocks + d.own_modules) / n, scope_index / n, d.variables, d.modules);
  }
  if (d.variables)
    std::printf("  per variable, everything resident with its share of the tree: %.0f bytes\n",
                resident_after / static_cast<double>(d.variables));
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  bool usage_ok = true;
  for (int i = 1; i < argc && usage_ok; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0) {
      // A missing number counts as 0 and ends in the usage text, as does any result below 1. The
      // increment consumes the number, so it isn't taken for the path.
      const int threads = i + 1 < argc ? Kelvox::VcdParseThreadCount(argv[++i]) : 0;
      Kelvox::VcdLoadOptions().threads = threads;
      usage_ok = threads > 0;
    } else {
      // A second path is an error, not a replacement of the first.
      usage_ok = !path;
      path = argv[i];
    }
  }
  if (!usage_ok || !path) {
    std::fprintf(stderr, "usage: %s [--threads N] <dump.vcd>\n", argv[0]);
    return 2;
  }
  // The size is needed for the speed and for every ratio to the file; asking first also reports a
  // missing file before a kernel is made.
  struct stat info {};
  if (stat(path, &info) != 0) {
    std::fprintf(stderr, "vcd_load_bench: can't open %s\n", path);
    return 1;
  }
  const double bytes = static_cast<double>(info.st_size);

  Kelvox::TKelvox kernel(KeepMessages, false);
  // Measured once the kernel exists, so what its construction takes is not charged to the load.
  const long long resident_before = ResidentBytes();
  const double cpu_start = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const int result = kernel.LoadVcd(path);
  // The clock stops before the processor time and /proc are read, which keeps those reads out of
  // the load time.
  const auto stop = std::chrono::steady_clock::now();
  const double cpu = CpuSeconds() - cpu_start;
  const long long resident_after = ResidentBytes();
  if (result != 0) {
    std::fprintf(stderr, "vcd_load_bench: load failed (%d):\n%s", result, messages.c_str());
    return 1;
  }

  const double seconds = std::chrono::duration<double>(stop - start).count();
  const Kelvox::TKxVcdParser* reader = Kelvox::gKxSim->vcd_reader;
  // Stays 0 without a reader; the divisions by it below test for that.
  const double changes = reader ? static_cast<double>(reader->ValueChanges()) : 0;
  const double held = static_cast<double>(resident_after - resident_before);
  std::printf("file            %.1f MB, %zu variables, %.0f value changes\n", bytes / 1e6,
              reader ? reader->VariableCount() : 0, changes);
  std::printf("threads         %d\n", Kelvox::VcdLastLoadThreads());
  std::printf("load            %.3f s (%.3f s of processor time)\n", seconds, cpu);
  if (reader) {
    const Kelvox::TKxVcdParser::TLoadTimes& t = reader->LoadTimes();
    const double variables = static_cast<double>(reader->VariableCount());
    // Seconds to nanoseconds per item: 0.5 s for 1000000 variables prints 500 ns.
    std::printf("  definitions   %.3f s, %.0f ns per declared variable\n", t.definitions,
                variables ? 1e9 * t.definitions / variables : 0.0);
    std::printf("  changes       %.3f s, %.0f ns per value change\n", t.changes, changes ? 1e9 * t.changes / changes : 0.0);
    std::printf("  end           %.3f s (last values set, histories filed, tables given back)\n", t.filing);
  }
  std::printf("speed           %.1f MB/s\n", bytes / 1e6 / seconds);
  std::printf("changes         %.2f M/s\n", changes / 1e6 / seconds);
  std::printf("resident after  %.1f MB (%.2f of the file size)\n", resident_after / 1e6,
              resident_after / bytes);
  // Peaks cover the process from its start, so they include tables the reader has since given
  // back. They are read before the reports below, which allocate memory of their own.
  const long long peak = StatusBytes("VmHWM"), address_peak = StatusBytes("VmPeak");
  std::printf("resident peak   %.1f MB (%.2f of the file size)\n", peak / 1e6, peak / bytes);
  std::printf("address peak    %.1f MB (%.2f of the file size)\n", address_peak / 1e6, address_peak / bytes);
  std::printf("held by load    %.1f MB, %.1f bytes per value change\n", held / 1e6,
              changes ? held / changes : 0);
  if (const Kelvox::TKxDumpControl* history = kernel.GetDumpControl()) {
    PrintHistoryLayouts(*history);
    PrintMemory(*history, reader, bytes, resident_after);
  }
  return 0;
}
