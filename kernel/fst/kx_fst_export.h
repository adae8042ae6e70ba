// ExportFst: the export of a loaded dump (kx_vcd_export.h) written as an
// FST file through the FST library's writer, which compresses on a thread
// of its own. The export's VCD text is made on a thread of its own too and
// read from a pipe as it comes, so the file holds exactly what the VCD
// export holds: the scopes of the chosen signals, the values at the
// window's start, every change up to its end, $dumpoff stretches as the
// blackout table. The file gets its name only when it is complete.
#pragma once

#include "kernel/vcd/kx_vcd_export.h"

namespace Kelvox {

TKxVcdExportResult ExportFst(const TKxVcdExportRequest& request);

// True when the path names an FST file (it ends in .fst, in any case).
bool IsFstPath(const std::string& path);

}  // namespace Kelvox
