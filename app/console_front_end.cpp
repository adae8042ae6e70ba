#include "app/console_front_end.h"

#include <cstdio>

#include "console/kx_debugger.h"
#include "host/kx_host.h"
#include "kernel/kelvox.h"
#include "kernel/text/kx_visible_text.h"
#include "kernel/vcd/kx_vcd_load_result.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "viewer/model/kx_console_lines.h"

namespace Kelvox {

namespace {

// The reader's error count (QueryState code).
inline constexpr int kQueryReaderErrors = 0x10001;

bool quit_requested = false;

// Kernel text echoes bytes of the dump: its control bytes are shown, not
// sent to the terminal.
void WriteToStdout(const char* text) {
  if (!text) return;
  std::fputs(VisibleControlBytes(text).c_str(), stdout);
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

// Keeps this much of an input line: enough for the interpreter's longest
// line behind any blanks; a longer line is read to its end but not kept,
// so a line of a gigabyte costs no memory.
constexpr std::size_t kKeptInputBytes = 4 * kConsoleLineLimit;

// The next input line without its line feed; false at the end of input.
bool ReadLine(std::istream& input, std::string& line) {
  line.clear();
  std::streambuf* buffer = input.rdbuf();
  if (!buffer) return false;
  bool any = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      input.setstate(std::ios::eofbit);
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (line.size() < kKeptInputBytes) line += static_cast<char>(c);
  }
}

const char* LoadFailure(int result) {
  if (result == kLoadBrokenOff) return "the value changes could not be read to the end";
  if (result == kLoadCancelled) return "the load was cancelled";
  if (result == kLoadOutOfMemory) return "memory ran out; nothing of the dump is loaded";
  return "the header (the definitions before $enddefinitions) could not be read";
}

enum class TLoad {
  kClean,       // loaded, no error reported
  kWithErrors,  // loaded, or loaded up to a break in the value changes, with errors reported
  kFailed,      // no design: the definitions could not be read
  kNotYet,      // no design yet: an FST dump its writer has not flushed yet
};

// Loads the file; what failed goes to standard error. A dump whose value
// changes break off is loaded up to the break: the commands then run on
// what was read.
TLoad Load(TKelvox& kernel, const std::string& path) {
  THostRequest request;
  request.text = path.c_str();
  const int result = HostOps().Command(kCommandLoadVcd, &request);
  const int errors = kernel.QueryState(kQueryReaderErrors);
  if (result == 0 && errors == 0) return TLoad::kClean;
  KxOutput().Flush();
  // The reader's line says it all: the dump is still being written.
  if (result == kLoadNotWrittenYet) return TLoad::kNotYet;
  if (result == 0) {
    std::fprintf(stderr, "kelvox: loading %s reported errors: %d\n", path.c_str(), errors);
    return TLoad::kWithErrors;
  }
  if (result == kLoadBrokenOff) {
    std::fprintf(stderr, "kelvox: loading %s broke off, errors: %d; what was read before the break is loaded\n",
                 path.c_str(), errors);
  } else {
    std::fprintf(stderr, "kelvox: loading %s failed, errors: %d\n", path.c_str(), errors);
  }
  // Some failures are reported without being counted: then the line above
  // says 0, and this one says what failed. Memory running out is said
  // always: the reader's count alone would pass for a damaged file.
  if (errors == 0 || result == kLoadOutOfMemory) std::fprintf(stderr, "kelvox: %s\n", LoadFailure(result));
  return result == kLoadBrokenOff ? TLoad::kWithErrors : TLoad::kFailed;
}

int Session(TKelvox& kernel, const TConsoleOptions& options, std::istream& input) {
  PrintBanner(kernel);
  int exit_code = 0;
  // The dump was still being written, and none of it could be read yet:
  // the load that reads it decides the exit code.
  bool waiting = false;
  if (options.follow) VcdLoadOptions().keep_for_append = true;
  if (!options.vcd_path.empty()) {
    const TLoad load = Load(kernel, options.vcd_path);
    // Followed, a dump still being written is loaded once it is written.
    const bool failed = load == TLoad::kFailed || (load == TLoad::kNotYet && !options.follow);
    if (failed && !options.input_is_terminal) return 1;
    if (load != TLoad::kClean) exit_code = 1;
    waiting = load == TLoad::kNotYet;
  }
  THostRequest request;
  std::string line;
  while (!quit_requested && ReadLine(input, line)) {
    const std::string command = ConsoleCommandOf(Trimmed(line));
    if (options.follow && !options.vcd_path.empty() && HostOps().Command(kCommandAppendVcd, &request) == kAppendReload) {
      const TLoad load = Load(kernel, options.vcd_path);
      if (waiting && load != TLoad::kNotYet) exit_code = load == TLoad::kClean ? 0 : 1;
      waiting = waiting && load == TLoad::kNotYet;
    }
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
