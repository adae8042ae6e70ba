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
  result.from = request.from.value_or(history.FirstTime());
  // The window ends at the dump's last time mark, where the kernel's time
  // stands after the load, also when no change happened there.
  result.to = request.to.value_or(std::max(history.LastTime(), gKxSim->Now()));
  if (result.from > result.to) {
    result.message = "the window starts after its end";
    return result;
  }
  TPartFile part(request.path);
  if (!part.Open(result.message)) return result;

  TKxVcdDump writer;
  writer.SetDefinitions(TKxVcdDefinitions::kLoadedDump);
  writer.Attach(part.Release());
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
    result.message = "can't write " + request.path + ": " + std::strerror(writer.FailureErrno());
    return result;
  }
  if (!part.Commit(result.message)) return result;
  result.variables = variables.size();
  result.ok = true;
  return result;
}

}  // namespace Kelvox
