#include "app/kx_export_command.h"

#include <cstring>
#include <string_view>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_export.h"
#include "kernel/vcd/kx_vcd_time_text.h"

namespace Kelvox {

namespace {

constexpr const char* kUsage =
    "usage: kelvox --export OUT.vcd DUMP.vcd [--signals NAME,NAME,...] [--from T] [--to T]";

// The kernel's text while the dump loads; the reader's first complaint
// explains a failed load.
std::string gLoadMessages;
void KeepLoadMessage(const char* text) {
  if (gLoadMessages.size() < 65536) gLoadMessages += text;
}

std::string FirstReaderLine() {
  const std::size_t at = gLoadMessages.find("VCD Parser");
  if (at == std::string::npos) return "the file is not a complete VCD dump";
  const std::size_t end = gLoadMessages.find('\n', at);
  return gLoadMessages.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool ReadTime(const char* option, const char* text, std::optional<uint64_t>& out, std::string& error) {
  uint64_t time = 0;
  if (!ParseVcdTime(text, time)) {
    error = std::string(option) + " needs a time in steps of the dump's time scale, not '" + text + "'";
    return false;
  }
  out = time;
  return true;
}

// The comma that ends the name starting at `start`: a comma inside an
// escaped name (from its backslash to its closing blank) is part of it.
std::size_t NameEnd(std::string_view list, std::size_t start) {
  bool component_start = true;
  for (std::size_t i = start; i < list.size(); ++i) {
    const char c = list[i];
    if (component_start && c == '\\') {
      while (i < list.size() && list[i] != ' ') ++i;
      if (i == list.size()) break;
    } else if (c == ',') {
      return i;
    }
    component_start = c == '.';
  }
  return std::string_view::npos;
}

bool ReadSignals(std::string_view list, std::vector<std::string>& out, std::string& error) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = NameEnd(list, start);
    const std::string_view name = list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (name.empty()) {
      error = "--signals has an empty name in '" + std::string(list) + "'";
      return false;
    }
    out.emplace_back(name);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// The variables a name stands for: the variable of that full name, else
// every variable below the scope of that name.
bool Resolve(const std::string& name, std::vector<TKxVar*>& out) {
  TKelvoxModule* top = gKxSim ? gKxSim->top_module : nullptr;
  if (!top) return false;
  if (TKxVar* v = top->FindVariable(name.c_str())) {
    out.push_back(v);
    return true;
  }
  const TKxModule* scope = top->FindModule(name.c_str());
  if (!scope) return false;
  const std::vector<TKxVar*> below = DesignVariables(scope);
  out.insert(out.end(), below.begin(), below.end());
  return true;
}

}  // namespace

bool ParseExportArguments(int argc, const char* const* argv, int first, TExportOptions& options,
                          std::string& error) {
  std::vector<const char*> files;
  for (int i = first + 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool takes_value = std::strcmp(arg, "--signals") == 0 || std::strcmp(arg, "--from") == 0 ||
                             std::strcmp(arg, "--to") == 0;
    if (takes_value && i + 1 >= argc) {
      error = std::string(arg) + " needs a value; " + kUsage;
      return false;
    }
    if (std::strcmp(arg, "--signals") == 0) {
      if (!ReadSignals(argv[++i], options.signals, error)) return false;
    } else if (std::strcmp(arg, "--from") == 0) {
      if (!ReadTime(arg, argv[++i], options.from, error)) return false;
    } else if (std::strcmp(arg, "--to") == 0) {
      if (!ReadTime(arg, argv[++i], options.to, error)) return false;
    } else if (arg[0] == '-' && arg[1] == '-') {
      error = std::string("unknown option ") + arg + "; " + kUsage;
      return false;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    error = kUsage;
    return false;
  }
  options.out_path = files[0];
  options.dump_path = files[1];
  return true;
}

int RunExportCommand(const TExportOptions& options, std::ostream& messages) {
  if (options.from && options.to && *options.from > *options.to) {
    messages << "kelvox: --from " << *options.from << " lies after --to " << *options.to << "\n";
    return 1;
  }
  gLoadMessages.clear();
  TKelvox kernel(KeepLoadMessage, false);
  if (kernel.LoadVcd(options.dump_path.c_str()) != 0) {
    messages << "kelvox: can't load " << options.dump_path << ": " << FirstReaderLine() << "\n";
    return 1;
  }
  TKxVcdExportRequest request;
  request.path = options.out_path;
  request.from = options.from;
  request.to = options.to;
  for (const std::string& name : options.signals) {
    if (!Resolve(name, request.variables)) {
      messages << "kelvox: no signal or scope " << name << " in " << options.dump_path << "\n";
      return 1;
    }
  }
  const TKxVcdExportResult result = ExportVcd(request);
  if (!result.ok) {
    messages << "kelvox: " << result.message << "\n";
    return 1;
  }
  messages << "Saved data in " << options.out_path << " (" << result.variables << " signals, "
           << result.changes << " changes, from " << result.from << " to " << result.to << ")\n";
  return 0;
}

int ExportMain(int argc, const char* const* argv, std::ostream& messages) {
  TExportOptions options;
  std::string error;
  if (!ParseExportArguments(argc, argv, 1, options, error)) {
    messages << "kelvox: " << error << "\n";
    return 1;
  }
  return RunExportCommand(options, messages);
}

}  // namespace Kelvox
