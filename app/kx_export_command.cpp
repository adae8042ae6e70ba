/*
 * Runs an export from the command line without a window: the arguments become TExportOptions, the
 * dump is loaded into a kernel made for this run, the signal names are resolved to variables of
 * its design, and the writer chosen by the output's name saves them. The kernel's text goes to the
 * shared store of kx_load_messages, which is cleared before the load and read by DescribeLoad
 * after it. Messages of the export itself are gathered first and made printable before they reach
 * the caller's stream.
 */
#include "app/kx_export_command.h"

#include <cstring>
#include <sstream>

#include "app/kx_load_messages.h"
#include "app/kx_option_values.h"
#include "app/kx_write_signals.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/fst/kx_fst_export.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_visible_text.h"
#include "kernel/vcd/kx_vcd_export.h"

namespace Kelvox {

namespace {

constexpr const char* kUsage =
    "usage: kelvox --export OUT.vcd|OUT.fst DUMP [--signals NAME,NAME,...] [--from T] [--to T]";

// The variables a name stands for: the variable of that full name, else
// every variable below the scope of that name.
bool Resolve(const std::string& name, std::vector<TKxVar*>& out) {
  // Looks in the design of the load that went before; without one no name resolves.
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
  // An option that is neither --signals nor --from is read as --to, so an option added to the list
  // below needs a test of its own here.
  const auto read = [&options](const char* option, const char* value, std::string& problem) {
    if (std::strcmp(option, "--signals") == 0) return ReadNameList(option, value, options.signals, problem);
    return ReadTimeOption(option, value, std::strcmp(option, "--from") == 0 ? options.from : options.to,
                          problem);
  };
  return ReadCommandArguments(argc, argv, first, {"--signals", "--from", "--to"}, kUsage, read,
                              options.out_path, options.dump_path, error);
}

namespace {

int Export(const TExportOptions& options, std::ostream& messages) {
  if (options.from && options.to && *options.from > *options.to) {
    messages << "kelvox: --from " << *options.from << " lies after --to " << *options.to << "\n";
    return 1;
  }
  // The store outlives a single load: without this, a failure kept from an earlier one would be
  // reported as the reason for this one.
  ClearLoadMessages();
  TKelvox kernel(KeepLoadMessage, false);
  const int loaded = kernel.LoadVcd(options.dump_path.c_str());
  const TKxLoadOutcome load =
      DescribeLoad(options.dump_path, loaded, kernel.QueryState(kQueryStateReaderErrors));
  if (!load.line.empty()) messages << "kelvox: " << load.line << "\n";
  if (load.use == TKxLoadUse::kFailed) return 1;
  TKxVcdExportRequest request;
  request.path = options.out_path;
  request.from = options.from;
  request.to = options.to;
  // With no names the request's variable list stays empty. One unknown name ends the command
  // before a writer is called.
  for (const std::string& name : options.signals) {
    if (!Resolve(name, request.variables)) {
      messages << "kelvox: no signal or scope " << name << " in " << options.dump_path << "\n";
      return 1;
    }
  }
  // The name of the output picks its format; the input's content picks its reader.
  const TKxVcdExportResult result = IsFstPath(options.out_path) ? ExportFst(request) : ExportVcd(request);
  if (!result.ok) {
    messages << "kelvox: " << result.message << "\n";
    return 1;
  }
  messages << "Saved data in " << options.out_path << " (" << result.variables << " signals, "
           << result.changes << " changes, from " << result.from << " to " << result.to << ")\n";
  // A dump that loaded with errors or broke off is still exported, but the status is 1 so that a
  // script can tell.
  return load.use == TKxLoadUse::kClean ? 0 : 1;
}

}  // namespace

// Names and reasons quote bytes of the dump and of the signal list: their
// control bytes are shown, not sent to the terminal.
int RunExportCommand(const TExportOptions& options, std::ostream& messages) {
  std::ostringstream lines;
  const int status = Export(options, lines);
  messages << VisibleControlBytes(lines.str());
  return status;
}

int ExportMain(int argc, const char* const* argv, std::ostream& messages) {
  FailWritesInsteadOfSignals();
  TExportOptions options;
  std::string error;
  // argv[1] is "--export" itself, so reading starts at 1. A malformed line gives status 1 here,
  // while main's own usage errors give 2.
  if (!ParseExportArguments(argc, argv, 1, options, error)) {
    messages << "kelvox: " << error << "\n";
    return 1;
  }
  return RunExportCommand(options, messages);
}

}  // namespace Kelvox
