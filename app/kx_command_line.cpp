#include "app/kx_command_line.h"

#include <cstdlib>

namespace Kelvox {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  bool options_end = false;
  for (const std::string& arg : args) {
    if (!options_end && arg == "--") {
      options_end = true;  // what follows is a file name, even "-x"
    } else if (options_end) {
      if (!line.dump.empty()) return {TStartMode::kUsageError, {}, "only one dump can be opened (also given: '" + arg + "')"};
      line.dump = arg;
    } else if (arg == "--console") {
      if (line.mode == TStartMode::kWindow) line.mode = TStartMode::kConsole;
    } else if (arg == "--help" || arg == "-h") {
      line.mode = TStartMode::kHelp;
      return line;
    } else if (arg == "--version") {
      line.mode = TStartMode::kVersion;
      return line;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return {TStartMode::kUsageError, {}, "unknown option '" + arg + "'"};
    } else if (line.dump.empty()) {
      line.dump = arg;
    } else {
      return {TStartMode::kUsageError, {}, "only one dump can be opened (also given: '" + arg + "')"};
    }
  }
  return line;
}

const char* UsageText() {
  return "usage: kelvox [DUMP.vcd]            open the viewer window (with the dump loaded)\n"
         "       kelvox --console [DUMP.vcd]  the terminal front-end: console commands on standard input\n"
         "       kelvox --export OUT.vcd DUMP.vcd [--signals NAME,NAME,...] [--from T] [--to T]\n"
         "                                    write chosen signals over a time window as a new dump\n"
         "       kelvox --render OUT.png DUMP.vcd [--size WxH] [--signals NAME,NAME,...] [--from T] [--to T]\n"
         "              [--cursor T]...       draw the waveform page into a PNG (a PDF for OUT.pdf) without a window\n"
         "       kelvox --help | --version\n";
}

bool DisplayAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

}  // namespace Kelvox
