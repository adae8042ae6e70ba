// Loads a VCD file through the kernel facade and prints the load speed and
// where the memory of the loaded dump goes:
//   vcd_load_bench [--threads N] <dump.vcd>
// N threads read the dump in parts (1: on one thread; default as the
// program's, KELVOX_LOAD_THREADS or one a core).
// Make a dump with vcd_generate first (see README.md, Benchmarks).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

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
    case Kelvox::TKxDumpLayout::kLogic:
      return "vectors";
    case Kelvox::TKxDumpLayout::kStrength:
      return "with strength";
    case Kelvox::TKxDumpLayout::kReal:
      return "real";
  }
  return "?";
}

double Mb(std::size_t bytes) { return static_cast<double>(bytes) / 1e6; }

// The histories' memory by value layout (and, for vectors, the words per
// plane): records, the bytes of their chunks, and bytes per record.
void PrintHistoryLayouts(const Kelvox::TKxDumpControl& history) {
  struct TSum {
    std::size_t histories = 0, records = 0, bytes = 0;
  };
  std::map<std::pair<int, int>, TSum> sums;
  for (const Kelvox::TKxDumpBuffer* buffer : history.Histories()) {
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
// every module of the tree, counted from their sizes.
struct TDesignMemory {
  std::size_t variables = 0, variable_bytes = 0, value_bytes = 0, name_bytes = 0;
  std::size_t modules = 0, module_bytes = 0;
};

void AddVariable(const Kelvox::TKxVar* v, TDesignMemory& m) {
  ++m.variables;
  m.variable_bytes += sizeof(Kelvox::TKxVar) + kAllocationCost;
  if (v->name && (v->flags & Kelvox::kVarOwnsName))
    m.name_bytes += std::strlen(v->name) + 1 + kAllocationCost;
  const Kelvox::TKxData* data = v->data;
  if (!data || !(v->flags & Kelvox::kVarOwnsData)) return;
  m.value_bytes += sizeof(Kelvox::TKxSimData) + kAllocationCost;
  if (data->IsLogic() && data->Width() > 32)
    m.value_bytes += 4 * sizeof(uint32_t) * data->Words() + kAllocationCost;
}

void AddModules(const Kelvox::TKxModule* module, TDesignMemory& m) {
  for (; module; module = module->next_sibling) {
    ++m.modules;
    m.module_bytes += sizeof(Kelvox::TKxModule) + kAllocationCost;
    if (module->path.capacity() > 15) m.module_bytes += module->path.capacity() + 1 + kAllocationCost;
    for (const Kelvox::TKxVar* v = module->variable_list; v; v = v->next) AddVariable(v, m);
    AddModules(module->first_child, m);
  }
}

void PrintMemory(const Kelvox::TKxDumpControl& history, const Kelvox::TKxVcdParser* reader, double file_bytes,
                 long long resident_after) {
  const Kelvox::TKxDumpMemory h = history.Memory();
  TDesignMemory d;
  if (Kelvox::gKxSim && Kelvox::gKxSim->top_module) AddModules(Kelvox::gKxSim->top_module->first_child, d);
  const std::size_t scopes_index =
      Kelvox::gKxSim && Kelvox::gKxSim->top_module
          ? Kelvox::gKxSim->top_module->named_scopes.size() * (64 + kAllocationCost)
          : 0;
  const std::size_t tables = reader ? reader->TableBytes() : 0;
  const std::size_t design = d.variable_bytes + d.value_bytes + d.name_bytes + d.module_bytes + scopes_index;
  std::printf("memory after the load, by part (MB):\n");
  const auto line = [&](const char* what, std::size_t bytes) {
    std::printf("  %-44s %9.1f  %5.2f of the file\n", what, Mb(bytes),
                static_cast<double>(bytes) / file_bytes);
  };
  line("history records", h.records);
  line("history checkpoints", h.checkpoints);
  line("history chunks' rest (open chunks' room)", h.chunk_rest);
  line("history chunk lists", h.chunk_index);
  line("history objects", h.heads);
  line("history read values", h.scratch);
  line("history lookup table", h.lookup);
  line("time mark table", h.marks);
  line("arena faulted in ahead", h.arena_ahead);
  line("variables (objects)", d.variable_bytes);
  line("variables (values)", d.value_bytes);
  line("variables (names)", d.name_bytes);
  line("modules and scope index", d.module_bytes + scopes_index);
  line("reader's code and variable tables", tables);
  line("all of these", h.Total() + design + tables);
  line("resident", static_cast<std::size_t>(resident_after));
  if (d.variables) {
    std::printf("  per variable: %.0f bytes object, %.0f value, %.0f name, %.0f of the reader's tables\n",
                static_cast<double>(d.variable_bytes) / d.variables,
                static_cast<double>(d.value_bytes) / d.variables,
                static_cast<double>(d.name_bytes) / d.variables, static_cast<double>(tables) / d.variables);
  }
  if (d.modules)
    std::printf("  per module: %.0f bytes; %zu variables, %zu modules\n",
                static_cast<double>(d.module_bytes + scopes_index) / d.modules, d.variables, d.modules);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  bool usage_ok = true;
  for (int i = 1; i < argc && usage_ok; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0) {
      const int threads = i + 1 < argc ? Kelvox::VcdParseThreadCount(argv[++i]) : 0;
      Kelvox::VcdLoadOptions().threads = threads;
      usage_ok = threads > 0;
    } else {
      usage_ok = !path;
      path = argv[i];
    }
  }
  if (!usage_ok || !path) {
    std::fprintf(stderr, "usage: %s [--threads N] <dump.vcd>\n", argv[0]);
    return 2;
  }
  struct stat info {};
  if (stat(path, &info) != 0) {
    std::fprintf(stderr, "vcd_load_bench: can't open %s\n", path);
    return 1;
  }
  const double bytes = static_cast<double>(info.st_size);

  Kelvox::TKelvox kernel(KeepMessages, false);
  const long long resident_before = ResidentBytes();
  const auto start = std::chrono::steady_clock::now();
  const int result = kernel.LoadVcd(path);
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
  std::printf("threads         %d\n", Kelvox::VcdLoadThreads());
  std::printf("load            %.3f s\n", seconds);
  std::printf("speed           %.1f MB/s\n", bytes / 1e6 / seconds);
  std::printf("changes         %.2f M/s\n", changes / 1e6 / seconds);
  std::printf("resident after  %.1f MB (%.2f of the file size)\n", resident_after / 1e6,
              resident_after / bytes);
  std::printf("held by load    %.1f MB, %.1f bytes per value change\n", held / 1e6,
              changes ? held / changes : 0);
  if (const Kelvox::TKxDumpControl* history = kernel.GetDumpControl()) {
    PrintHistoryLayouts(*history);
    PrintMemory(*history, reader, bytes, resident_after);
  }
  return 0;
}
