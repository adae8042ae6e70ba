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
  // A signal list, view or GTKWave save file applied once the dump is
  // loaded; alone (no dump), the dump the view names is opened.
  std::string view_file;
  std::string error;  // for kUsageError: what was wrong
  bool follow = false;  // --follow: read what a dump still being written adds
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

// The files told apart by their content: a first file that is a view or a
// GTKWave save file is the view file, and the dump the one it names; a
// second file that is none of the view kinds is a second dump, which is a
// usage error.
void SortFiles(TCommandLine& line);
// The text of --help.
const char* UsageText();

}  // namespace Kelvox
