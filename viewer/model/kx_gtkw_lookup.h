// The names GTKWave's save files use for the signals of the loaded design:
// the path below the top without "Kelvox.", and a vector's range after it
// ("top.data[7:0]").
#pragma once

#include "viewer/model/kx_gtkw_file.h"

namespace Kelvox {

class TKxViewerHost;

// Lookups through the host; valid while the host and its design are.
TKxGtkwaveNames GtkwaveNamesOf(TKxViewerHost& host);

}  // namespace Kelvox
