#include "kernel/vcd/kx_vcd_export.h"

#include <algorithm>
#include <cstdio>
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
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
  return variables;
}

TKxVcdExportResult ExportVcd(const TKxVcdExportRequest& request) {
  TKxVcdExportResult result;
  if (!gKxSim || !gKxSim->top_module) {
    result.message = "no design is loaded";
    return result;
  }
  TKxDumpControl& history = gKxSim->dump_control;
  const std::vector<TKxVar*> variables =
      request.variables.empty() ? DesignVariables() : WithoutRepeats(request.variables);
  if (variables.empty()) {
    result.message = "there are no signals to export";
    return result;
  }
  // The recorded span; a dump whose time went backwards ends before its
  // first time, and its span is then from the earlier to the later.
  const uint64_t first = std::min(history.FirstTime(), history.LastTime());
  const uint64_t last = std::max(history.FirstTime(), history.LastTime());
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
    return result;
  }
  TKxTargetFile target(request.path);
  if (!target.Open(result.message)) return result;
  std::FILE* stream = target.ReleaseStream(result.message);
  if (!stream) return result;

  TKxVcdDump writer;
  writer.SetDefinitions(TKxVcdDefinitions::kLoadedDump);
  writer.Attach(stream);
  writer.active = true;
  uint64_t clock = result.from;
  writer.SetClock(&clock);
  TKxVcdExportWalk walk(writer, history, clock);
  for (std::size_t i = 0; i < variables.size(); ++i) {
    std::string code = VcdIdentifierCode(i);
    walk.Add(variables[i], code);
    writer.codes.emplace(variables[i], std::move(code));
  }
  writer.WriteHeader();
  walk.WriteDumpvars(result.from);
  result.changes = walk.WriteChanges(result.to);
  writer.CloseFile();
  if (writer.Failed()) {
    result.message = target.Failure(writer.FailureErrno());
    return result;
  }
  if (!target.CommitReleased(result.message)) return result;
  result.variables = variables.size();
  result.ok = true;
  return result;
}

}  // namespace Kelvox
