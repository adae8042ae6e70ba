// The program's command line: which front-end runs, and on what.
#pragma once

#include <string>
#include <vector>

#include "viewer/waveform/model/kx_view_choice.h"

namespace Kelvox {

enum class TStartMode { kWindow, kConsole, kHelp, kVersion, kUsageError };

struct TCommandLine {
  TStartMode mode = TStartMode::kWindow;
  std::string dump;   // the VCD file to open, or empty
  std::string signal_list;  // a signal list applied once the dump is loaded
  std::string error;  // for kUsageError: what was wrong
  int threads = 0;    // --threads N: threads a load uses (0: the default)
  // --from T, --to T, --cursor T...: the waveform page's range and cursors
  // once the dump is loaded.
  TKxViewChoice view;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// "--threads N" before any "--", taken out of the arguments, so that every
// command (the window, --console, --render and --export) loads on N threads.
struct TThreadsOption {
  int threads = 0;    // 0: not given
  std::string error;  // a bad count
};
TThreadsOption TakeThreadsOption(std::vector<std::string>& args);
// The text of --help.
const char* UsageText();

}  // namespace Kelvox
