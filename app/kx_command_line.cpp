#include "app/kx_command_line.h"

#include <cstdlib>
#include <fstream>

#include "kernel/vcd/kx_vcd_load_threads.h"
#include "viewer/model/kx_view_file_kind.h"

namespace Kelvox {

namespace {

// The second file of a window's command line: a signal list, view or
// GTKWave save file for the dump, told apart by its content later.
bool TakeFile(TCommandLine& line, const std::string& arg) {
  if (line.dump.empty()) {
    line.dump = arg;
    return true;
  }
  if (line.view_file.empty()) {
    line.view_file = arg;
    return true;
  }
  return false;
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_end && arg == "--threads") {
      line.threads = i + 1 < args.size() ? VcdParseThreadCount(args[i + 1].c_str()) : 0;
      if (line.threads == 0)
        return {TStartMode::kUsageError, {}, {}, "--threads takes 1 to " + std::to_string(kMaxLoadThreads)};
      ++i;
    } else if (!options_end && arg == "--") {
      options_end = true;  // what follows is a file name, even "-x"
    } else if (options_end) {
      if (!TakeFile(line, arg)) return {TStartMode::kUsageError, {}, {}, "only one dump can be opened (also given: '" + arg + "')"};
    } else if (arg == "--console") {
      if (line.mode == TStartMode::kWindow) line.mode = TStartMode::kConsole;
    } else if (arg == "--help" || arg == "-h") {
      line.mode = TStartMode::kHelp;
      return line;
    } else if (arg == "--version") {
      line.mode = TStartMode::kVersion;
      return line;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return {TStartMode::kUsageError, {}, {}, "unknown option '" + arg + "'"};
    } else if (!TakeFile(line, arg)) {
      return {TStartMode::kUsageError, {}, {}, "only one dump can be opened (also given: '" + arg + "')"};
    }
  }
  if (!line.view_file.empty() && line.mode == TStartMode::kConsole) {
    return {TStartMode::kUsageError, {}, {}, "a signal list or view needs the window (not --console)"};
  }
  return line;
}

void SortFiles(TCommandLine& line) {
  if (line.mode != TStartMode::kWindow || line.dump.empty()) return;
  if (!line.view_file.empty()) {
    // A file that cannot be read is named by the window when it tries.
    std::ifstream in(line.view_file);
    if (in && ViewFileKindOf(line.view_file) == TKxViewFileKind::kUnknown)
      line = {TStartMode::kUsageError, {}, {}, "only one dump can be opened (also given: '" + line.view_file + "')"};
    return;
  }
  const TKxViewFileKind kind = ViewFileKindOf(line.dump);
  if (kind != TKxViewFileKind::kView && kind != TKxViewFileKind::kGtkwave) return;
  line.view_file = std::move(line.dump);
  line.dump.clear();
}

const char* UsageText() {
  return "usage: kelvox [DUMP.vcd [VIEW]]     open the viewer window (with the dump loaded and the view's\n"
         "                                    rows, range and cursors; VIEW is a signal list .sig, a view\n"
         "                                    .kvw or a GTKWave save file .gtkw/.sav, told by its content)\n"
         "       kelvox VIEW.kvw | VIEW.gtkw  open the dump the view names, with the view\n"
         "       kelvox --console [DUMP.vcd]  the terminal front-end: console commands on standard input\n"
         "       kelvox --export OUT.vcd DUMP.vcd [--signals NAME,NAME,...] [--from T] [--to T]\n"
         "                                    write chosen signals over a time window as a new dump\n"
         "       kelvox --render OUT.png DUMP.vcd [--size WxH] [--signals NAME,NAME,...] [--from T] [--to T]\n"
         "              [--view VIEW] [--cursor T]...  (--sig is the same as --view)\n"
         "                                    draw the waveform page into a PNG (a PDF for OUT.pdf) without a window\n"
         "       kelvox --help | --version\n"
         "       --threads N                  with the window or --console: load the dump on N threads\n"
         "                                    (default KELVOX_LOAD_THREADS, else one a core, at most 16)\n";
}

bool DisplayAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

}  // namespace Kelvox
