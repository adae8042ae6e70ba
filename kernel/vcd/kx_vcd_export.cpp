#include "kernel/vcd/kx_vcd_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kx_target_file.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_dump.h"
#include "kernel/vcd/kx_vcd_export_walk.h"

namespace Kelvox {

namespace {

// Drops nulls and keeps first occurrences: {b, a, b} gives {b, a}. A repeat would get a second
// code that codes.emplace ignores, so its changes would have no declaration.
std::vector<TKxVar*> WithoutRepeats(const std::vector<TKxVar*>& variables) {
  std::vector<TKxVar*> unique;
  std::unordered_set<TKxVar*> seen;
  for (TKxVar* v : variables)
    if (v && seen.insert(v).second) unique.push_back(v);
  return unique;
}

void AppendOwnVariables(const TKxModule* module, std::vector<TKxVar*>& out) {
  const std::size_t first = out.size();
  for (TKxVar* v = module->variable_list; v; v = v->next)
    if (v->data) out.push_back(v);
  // Modules list their variables last declared first.
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

}  // namespace

std::vector<TKxVar*> DesignVariables(const TKxModule* module) {
  std::vector<TKxVar*> variables;
  if (!module) module = gKxSim ? gKxSim->top_module : nullptr;
  if (!module) return variables;
  // Depth first with a list of pending modules: a loaded tree may be deep.
  std::vector<const TKxModule*> pending{module};
  while (!pending.empty()) {
    const TKxModule* m = pending.back();
    pending.pop_back();
    AppendOwnVariables(m, variables);
    const std::size_t first = pending.size();
    for (const TKxModule* child = m->first_child; child; child = child->next_sibling)
      pending.push_back(child);
    // The last entry is popped first, so children A, B are stored as B, A and A's whole subtree
    // comes before B.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
  return variables;
}

namespace {

// The signals and the window of a request, checked: false, with the
// reason in result, when there is nothing to export.
bool PrepareExport(const TKxVcdExportRequest& request, TKxVcdExportResult& result,
                   std::vector<TKxVar*>& variables) {
  if (!gKxSim || !gKxSim->top_module) {
    result.message = "no design is loaded";
    return false;
  }
  TKxDumpControl& history = gKxSim->dump_control;
  variables = request.variables.empty() ? DesignVariables() : WithoutRepeats(request.variables);
  if (variables.empty()) {
    result.message = "there are no signals to export";
    return false;
  }
  // The recorded span; a dump whose time went backwards ends before its
  // first time, and its span is then from the earlier to the later. The
  // window ends at the dump's last time mark, where the kernel's time
  // stands after the load, also when no change happened there.
  const uint64_t first = std::min(history.FirstTime(), history.LastTime());
  const uint64_t last = std::max({history.FirstTime(), history.LastTime(), gKxSim->Now()});
  result.from = request.from.value_or(first);
  result.to = request.to.value_or(last);
  if (result.from > result.to) {
    if (request.from && request.to)
      result.message = "the window starts after its end";
    else if (request.from)
      result.message = "the window starts at " + std::to_string(result.from) +
                       ", after the dump's last time " + std::to_string(last);
    else
      result.message = "the window ends at " + std::to_string(result.to) + ", before the dump's first time " +
                       std::to_string(first);
    return false;
  }
  return true;
}

// The VCD text of the checked export into stream, which it closes; false
// when writing failed (the reason in result, its errno in failure).
bool WriteExport(const std::vector<TKxVar*>& variables, const std::string& name, std::FILE* stream,
                 TKxVcdExportResult& result, int& failure) {
  TKxDumpControl& history = gKxSim->dump_control;
  TKxVcdDump writer;
  writer.SetDefinitions(TKxVcdDefinitions::kLoadedDump);
  writer.SetShortestValues(true);
  writer.Attach(stream);
  writer.active = true;
  uint64_t clock = result.from;
  writer.SetClock(&clock);
  TKxVcdExportWalk walk(writer, history, clock);
  for (TKxVar* variable : variables) writer.codes.emplace(variable, walk.Add(variable));
  writer.WriteHeader();
  walk.WriteDumpvars(result.from);
  result.changes = walk.WriteChanges(result.to);
  writer.CloseFile();
  if (writer.Failed()) {
    failure = writer.FailureErrno();
    result.message = "can't write " + name + ": " + std::strerror(failure);
    return false;
  }
  return true;
}

}  // namespace

TKxVcdExportResult ExportVcd(const TKxVcdExportRequest& request) {
  TKxVcdExportResult result;
  std::vector<TKxVar*> variables;
  if (!PrepareExport(request, result, variables)) return result;
  TKxTargetFile target(request.path);
  if (!target.Open(result.message)) return result;
  std::FILE* stream = target.ReleaseStream(result.message);
  if (!stream) return result;
  int failure = 0;
  if (!WriteExport(variables, request.path, stream, result, failure)) {
    result.message = target.Failure(failure);
    return result;
  }
  if (!target.CommitReleased(result.message)) return result;
  result.variables = variables.size();
  result.ok = true;
  return result;
}

TKxVcdExportResult ExportVcdToStream(const TKxVcdExportRequest& request, std::FILE* stream) {
  TKxVcdExportResult result;
  std::vector<TKxVar*> variables;
  if (!PrepareExport(request, result, variables)) {
    std::fclose(stream);
    return result;
  }
  int failure = 0;
  if (!WriteExport(variables, request.path, stream, result, failure)) return result;
  result.variables = variables.size();
  result.ok = true;
  return result;
}

}  // namespace Kelvox
