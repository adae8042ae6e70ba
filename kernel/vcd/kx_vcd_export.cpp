#include "kernel/vcd/kx_vcd_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_dump.h"
#include "kernel/vcd/kx_vcd_export_walk.h"

namespace Kelvox {

namespace {

// The file under a name of its own beside the target until it is complete.
class TPartFile {
 public:
  explicit TPartFile(const std::string& path) : path_(path) {}
  ~TPartFile() {
    if (stream_) std::fclose(stream_);
    if (!part_.empty()) std::remove(part_.c_str());
  }
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;

  // False, with errno's reason, when no file can be made beside the target.
  bool Open(std::string& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      part_ = path_ + ".part-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      const int fd = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        stream_ = fdopen(fd, "wb");
        if (stream_) return true;
        ::close(fd);
        break;
      }
      if (errno != EEXIST) break;
    }
    error = "can't write " + path_ + ": " + std::strerror(errno);
    part_.clear();
    return false;
  }
  // Hands the stream over (to the writer, which closes it).
  std::FILE* Release() { return std::exchange(stream_, nullptr); }
  // Gives the complete file its name.
  bool Commit(std::string& error) {
    if (std::rename(part_.c_str(), path_.c_str()) != 0) {
      error = "can't write " + path_ + ": " + std::strerror(errno);
      return false;
    }
    part_.clear();
    return true;
  }

 private:
  std::string path_;
  std::string part_;
  std::FILE* stream_ = nullptr;
};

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
  result.from = request.from.value_or(history.FirstTime());
  result.to = request.to.value_or(history.LastTime());
  if (result.from > result.to) {
    result.message = "the window starts after its end";
    return false;
  }
  return true;
}

// The VCD text of the checked export into stream, which it closes; false
// when writing failed (the reason in result).
bool WriteExport(const std::vector<TKxVar*>& variables, const std::string& name, std::FILE* stream,
                 TKxVcdExportResult& result) {
  TKxDumpControl& history = gKxSim->dump_control;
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
    result.message = "can't write " + name + ": " + std::strerror(writer.FailureErrno());
    return false;
  }
  return true;
}

}  // namespace

TKxVcdExportResult ExportVcd(const TKxVcdExportRequest& request) {
  TKxVcdExportResult result;
  std::vector<TKxVar*> variables;
  if (!PrepareExport(request, result, variables)) return result;
  TPartFile part(request.path);
  if (!part.Open(result.message)) return result;
  if (!WriteExport(variables, request.path, part.Release(), result)) return result;
  if (!part.Commit(result.message)) return result;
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
  if (!WriteExport(variables, request.path, stream, result)) return result;
  result.variables = variables.size();
  result.ok = true;
  return result;
}

}  // namespace Kelvox
