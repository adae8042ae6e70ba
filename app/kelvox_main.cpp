// Program start: the viewer window, or the terminal front-end with
// "--console" (and where no display is available); "--export" and
// "--render" work without a window.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/console_front_end.h"
#include "app/kx_command_line.h"
#include "app/kx_export_command.h"
#include "app/kx_render_command.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "viewer/kx_viewer_start.h"

namespace {

int RunConsole(const std::string& dump) {
  Kelvox::TConsoleOptions options;
  options.vcd_path = dump;
  options.input_is_terminal = isatty(STDIN_FILENO) != 0;
  return Kelvox::RunConsoleFrontEnd(options, std::cin);
}

}  // namespace

int main(int argc, char** argv) {
  // The commands that need no window take their own arguments.
  if (argc > 1 && std::strcmp(argv[1], "--export") == 0) return Kelvox::ExportMain(argc, argv, std::cerr);
  if (argc > 1 && std::strcmp(argv[1], "--render") == 0) return Kelvox::RenderMain(argc, argv, std::cerr);
  const std::vector<std::string> args(argv + 1, argv + argc);
  Kelvox::TCommandLine line = Kelvox::ParseCommandLine(args);
  Kelvox::SortFiles(line);
  if (line.threads > 0) Kelvox::VcdLoadOptions().threads = line.threads;
  switch (line.mode) {
    case Kelvox::TStartMode::kHelp:
      std::fputs(Kelvox::UsageText(), stdout);
      return 0;
    case Kelvox::TStartMode::kVersion:
      std::printf("kelvox %s (simulation kernel %s)\n", KELVOX_VERSION,
                  Kelvox::VersionNumberText(Kelvox::kKelvoxVersion).c_str());
      return 0;
    case Kelvox::TStartMode::kUsageError:
      std::fprintf(stderr, "kelvox: %s\n%s", line.error.c_str(), Kelvox::UsageText());
      return 2;
    case Kelvox::TStartMode::kConsole:
      return RunConsole(line.dump);
    case Kelvox::TStartMode::kWindow:
      break;
  }
  if (!Kelvox::DisplayAvailable()) {
    std::fprintf(stderr, "kelvox: no display available (DISPLAY is not set); starting the terminal front-end\n");
    return RunConsole(line.dump);
  }
  return Kelvox::RunViewer(argc, argv, line.dump, line.view_file);
}
