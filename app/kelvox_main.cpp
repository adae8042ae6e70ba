// Program start. "--console" (and, until the window exists, every start)
// runs the terminal front-end; a further argument names a VCD file to load.
#include <cstdio>
#include <cstring>
#include <iostream>

#include <unistd.h>

#include "app/console_front_end.h"
#include "app/kx_export_command.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--export") == 0) return Kelvox::ExportMain(argc, argv, std::cerr);
  Kelvox::TConsoleOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--console") == 0) continue;
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: kelvox [--console] [file.vcd]\n");
      return 0;
    }
    options.vcd_path = argv[i];
  }
  options.input_is_terminal = isatty(STDIN_FILENO) != 0;
  return Kelvox::RunConsoleFrontEnd(options, std::cin);
}
