// Export of a loaded dump: chosen signals over a time window written as a
// new VCD file through the kernel's VCD writer, so that an engineer can
// cut a large dump down to what matters, to share a failing case or to feed
// another tool.
//
// The file holds the loaded dump's time scale, the scopes that hold the
// chosen signals, a $dumpvars section at the window's start with each
// signal's value in force there, then every recorded change up to the
// window's end in time order. Each history is walked once; the walks are
// merged by time. Output goes to the target as it is made (kx_target_file.h:
// a regular file under a part name that becomes the file's name only when
// everything was written, so a failed export leaves no half-written file
// behind; a device, a pipe or "-" written in place).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace Kelvox {

class TKxVar;
class TKxModule;

struct TKxVcdExportRequest {
  std::string path;
  // The signals in this order; empty: every variable of the design.
  std::vector<TKxVar*> variables;
  // The window in time-precision steps; by default the recorded span.
  std::optional<uint64_t> from;
  std::optional<uint64_t> to;
};

struct TKxVcdExportResult {
  bool ok = false;
  std::string message;  // what went wrong, when not ok
  std::size_t variables = 0;
  uint64_t changes = 0;  // value changes written after $dumpvars
  uint64_t from = 0;
  uint64_t to = 0;
};

TKxVcdExportResult ExportVcd(const TKxVcdExportRequest& request);
// The same VCD text into stream, which it closes (request.path only names
// the target in messages): for a writer of another format that reads it
// as it comes (kernel/fst/kx_fst_export).
TKxVcdExportResult ExportVcdToStream(const TKxVcdExportRequest& request, std::FILE* stream);

// The variables of the module and every module below it, in the order of
// the tree: a module's own variables in the order of their declaration,
// then its submodules'. Without a module: the whole design.
std::vector<TKxVar*> DesignVariables(const TKxModule* module = nullptr);

}  // namespace Kelvox
