// Program start and end with the window: the host starts without a
// worker, opens the window and the kernel, and the two banner lines are
// the console's first.
#pragma once

#include <string>

#include "viewer/waveform/model/kx_view_choice.h"

namespace Kelvox {

class TFormKelvoxDLL;

// Starts the host with the window (a QApplication must exist) and prints
// the banner. Null when the host cannot start.
TFormKelvoxDLL* StartViewer();
// Closes the window, then the host, then the kernel.
void StopViewer();

// The whole program with its window: `dump` (may be empty) is opened at
// once, and the view file (a signal list, view or GTKWave save file; may
// be empty) and the range and cursors asked for applied after it; a view
// file alone opens the dump it names. The exit status.
int RunViewer(int argc, char** argv, const std::string& dump, const std::string& view_file = {},
              const TKxViewChoice& view = {});

}  // namespace Kelvox
