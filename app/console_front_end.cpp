#include "app/console_front_end.h"

#include <cstdio>

#include "host/kx_host.h"
#include "kernel/kelvox.h"

namespace Kelvox {

namespace {

// The reader's error count (QueryState code).
inline constexpr int kQueryReaderErrors = 0x10001;

bool quit_requested = false;

void WriteToStdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void IgnoreStatus(unsigned /*flags*/) {}
void IgnoreAfterLoad(int /*with_config*/) {}

const TFormOps kTerminalOps = {IgnoreStatus, WriteToStdout, IgnoreAfterLoad};

THostWindow TerminalWindow() {
  THostWindow window;
  window.form_open = [](const THostOps*) { return &kTerminalOps; };
  window.terminate = [] { quit_requested = true; };
  return window;
}

void PrintBanner(TKelvox& kernel) {
  print_message("Kelvox VCD Waveform Viewer (VCD Parser, %s)\n", kernel.GetInfoText(kInfoTextVersion));
  kernel.Print(kernel.GetInfoText(kInfoTextNotice));
}

// Blanks and control characters around a line go, as in the window's
// input line.
std::string Trimmed(const std::string& line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && static_cast<unsigned char>(line[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  return line.substr(begin, end - begin);
}

// True when the load succeeded; otherwise the reader's error count is
// reported on standard error.
bool Load(TKelvox& kernel, const std::string& path) {
  THostRequest request;
  request.text = path.c_str();
  if (HostOps().Command(kCommandLoadVcd, &request) == 0) return true;
  KxOutput().Flush();
  std::fprintf(stderr, "kelvox: loading %s failed, errors: %d\n", path.c_str(),
               kernel.QueryState(kQueryReaderErrors));
  return false;
}

int Session(TKelvox& kernel, const TConsoleOptions& options, std::istream& input) {
  PrintBanner(kernel);
  int exit_code = 0;
  if (!options.vcd_path.empty() && !Load(kernel, options.vcd_path)) {
    if (!options.input_is_terminal) return 1;
    exit_code = 1;
  }
  THostRequest request;
  std::string line;
  while (!quit_requested && std::getline(input, line)) {
    const std::string command = Trimmed(line);
    if (command == "quit") {
      request.code = kRunControlExit;
      HostOps().Command(kCommandRunControl, &request);
      continue;
    }
    request.text = command.c_str();
    HostOps().Command(kCommandConsoleLine, &request);
  }
  return exit_code;
}

}  // namespace

int RunConsoleFrontEnd(const TConsoleOptions& options, std::istream& input) {
  quit_requested = false;
  TKelvoxThread* host = HostStart(false, TerminalWindow());
  if (!host) {
    std::fputs("failed to start host application\n", stderr);
    return 1;
  }
  const int exit_code = Session(*host->kernel, options, input);
  KxOutput().Flush();
  HostStop();
  return exit_code;
}

}  // namespace Kelvox
