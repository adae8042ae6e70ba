#include "app/console_front_end.h"

#include <cstdio>

#include "kernel/kelvox.h"

namespace Kelvox {

namespace {

void WriteToStdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void PrintBanner(TKelvox& kernel) {
  print_message("Kelvox VCD Waveform Viewer (VCD Parser, %s)\n", kernel.GetInfoText(2));
  kernel.Print(kernel.GetInfoText(1));
}

}  // namespace

int RunConsoleFrontEnd(const TConsoleOptions& options, std::istream& input) {
  TKelvox kernel(WriteToStdout, true);
  PrintBanner(kernel);
  int exit_code = 0;
  if (!options.vcd_path.empty() && kernel.LoadVcd(options.vcd_path.c_str()) != 0) exit_code = 1;

  std::string line;
  while (std::getline(input, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "quit") break;
    kernel.ExecuteCommand(line.c_str());
  }
  KxOutput().Flush();
  return exit_code;
}

}  // namespace Kelvox
