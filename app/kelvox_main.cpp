// Program start: the viewer window, or the terminal front-end with
// "--console" (and where no display is available, or the one named does
// not answer); "--export" and "--render" work without a window.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/console_front_end.h"
#include "app/kx_command_line.h"
#include "app/kx_display_check.h"
#include "app/kx_export_command.h"
#include "app/kx_render_command.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "viewer/kx_viewer_start.h"

namespace {

// The isatty answer decides what a failed load does: with a pipe or a file on standard input the
// session ends with exit code 1, at a terminal it goes on to read commands.
int RunConsole(const std::string& dump, bool follow) {
  Kelvox::TConsoleOptions options;
  options.vcd_path = dump;
  options.follow = follow;
  options.input_is_terminal = isatty(STDIN_FILENO) != 0;
  return Kelvox::RunConsoleFrontEnd(options, std::cin);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Taken out before anything looks at args[0], so "--threads 4 --export ..." still reaches the
  // export branch, and the export and render commands are not handed the option.
  const Kelvox::TThreadsOption threads = Kelvox::TakeThreadsOption(args);
  if (!threads.error.empty()) {
    std::fprintf(stderr, "kelvox: %s\n%s", threads.error.c_str(), Kelvox::UsageText());
    return 2;
  }
  // 0 means the option was not given; the load options are then left as they are.
  if (threads.threads > 0) Kelvox::VcdLoadOptions().threads = threads.threads;
  // The commands that need no window take their own arguments.
  if (!args.empty() && (args[0] == "--export" || args[0] == "--render")) {
    // Rebuilt from args, since argv still holds --threads. The pointers refer to strings in args,
    // so args must stay unchanged until the command returns; no null ends the array, only count
    // bounds it.
    std::vector<const char*> command{argv[0]};
    for (const std::string& arg : args) command.push_back(arg.c_str());
    const int count = static_cast<int>(command.size());
    return args[0] == "--export" ? Kelvox::ExportMain(count, command.data(), std::cerr)
                                 : Kelvox::RenderMain(count, command.data(), std::cerr);
  }
  Kelvox::TCommandLine line = Kelvox::ParseCommandLine(args);
  // Must run before the switch: it can turn the mode into kUsageError when the second file is no
  // view.
  Kelvox::SortFiles(line);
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
      return RunConsole(line.dump, line.follow);
    case Kelvox::TStartMode::kWindow:
      break;
  }
  const Kelvox::TDisplayEnvironment display = Kelvox::DisplayEnvironment();
  const Kelvox::TDisplayVerdict verdict = Kelvox::JudgeDisplay(display, Kelvox::XDisplayOpens);
  if (verdict != Kelvox::TDisplayVerdict::kWindow) {
    // The terminal front-end takes over with the dump and --follow only; the view file, range and
    // cursors are for the window.
    std::fprintf(stderr, "%s\n", Kelvox::DisplayMessage(verdict, display).c_str());
    return RunConsole(line.dump, line.follow);
  }
  return Kelvox::RunViewer(argc, argv, line.dump, line.view_file, line.view);
}
