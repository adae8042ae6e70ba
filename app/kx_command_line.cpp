#include "app/kx_command_line.h"

#include <cstdlib>

#include "kernel/vcd/kx_vcd_load_threads.h"

namespace Kelvox {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The second file of a window's command line: a signal list for the dump.
bool TakeFile(TCommandLine& line, const std::string& arg) {
  if (line.dump.empty()) {
    line.dump = arg;
    return true;
  }
  if (line.signal_list.empty() && EndsWith(arg, ".sig")) {
    line.signal_list = arg;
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
  if (!line.signal_list.empty() && line.mode == TStartMode::kConsole) {
    return {TStartMode::kUsageError, {}, {}, "a signal list needs the window (not --console)"};
  }
  return line;
}

const char* UsageText() {
  return "usage: kelvox [DUMP [LIST.sig]]     open the viewer window (with the dump loaded and the\n"
         "                                    signal list's rows on the waveform page)\n"
         "       kelvox --console [DUMP]      the terminal front-end: console commands on standard input\n"
         "       kelvox --export OUT.vcd|OUT.fst DUMP [--signals NAME,NAME,...] [--from T] [--to T]\n"
         "                                    write chosen signals over a time window as a new dump\n"
         "                                    (FST for a name ending in .fst, else VCD)\n"
         "       kelvox --render OUT.png DUMP [--size WxH] [--signals NAME,NAME,...] [--from T] [--to T]\n"
         "              [--sig LIST.sig] [--cursor T]...\n"
         "                                    draw the waveform page into a PNG (a PDF for OUT.pdf) without a window\n"
         "       kelvox --help | --version\n"
         "       --threads N                  with the window or --console: load the dump on N threads\n"
         "                                    (default KELVOX_LOAD_THREADS, else one a core, at most 16)\n"
         "       DUMP is a VCD or an FST file, told by its content\n";
}

bool DisplayAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

}  // namespace Kelvox
