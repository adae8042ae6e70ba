#include "app/kx_render_command.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "app/kx_headless.h"
#include "app/kx_load_messages.h"
#include "app/kx_option_values.h"
#include "app/kx_write_signals.h"
#include "host/kx_host.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/text/kx_visible_text.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_signal_list_file.h"
#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

namespace {

constexpr const char* kUsage =
    "usage: kelvox --render OUT.png DUMP.vcd [--size WxH] [--signals NAME,NAME,...] [--sig LIST.sig] [--from T] "
    "[--to T] [--cursor T]... [--format NAME=FORMAT]... [--analog NAME=STYLE]...";
// Larger pages would take gigabytes.
constexpr int kLargestSide = 16384;

bool ReadSize(const char* text, TKxRenderRequest& request, std::string& error) {
  char* end = nullptr;
  const long width = std::strtol(text, &end, 10);
  long height = 0;
  bool ok = end != text && (*end == 'x' || *end == 'X');
  if (ok) {
    const char* rest = end + 1;
    height = std::strtol(rest, &end, 10);
    ok = end != rest && *end == 0;
  }
  if (!ok || width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
    error = std::string("--size needs WIDTHxHEIGHT in pixels, each 1 to ") + std::to_string(kLargestSide) +
            ", not '" + text + "'";
    return false;
  }
  request.width = static_cast<int>(width);
  request.height = static_cast<int>(height);
  return true;
}

bool ReadOption(const char* arg, const char* value, TKxRenderRequest& request, std::string& signal_list,
                std::string& error) {
  if (std::strcmp(arg, "--size") == 0) return ReadSize(value, request, error);
  if (std::strcmp(arg, "--signals") == 0) return ReadNameList(arg, value, request.signal_names, error);
  if (std::strcmp(arg, "--sig") == 0) {
    signal_list = value;
    return true;
  }
  if (std::strcmp(arg, "--from") == 0) return ReadTimeOption(arg, value, request.from, error);
  if (std::strcmp(arg, "--to") == 0) return ReadTimeOption(arg, value, request.to, error);
  if (std::strcmp(arg, "--format") == 0 || std::strcmp(arg, "--analog") == 0) {
    const bool format = std::strcmp(arg, "--format") == 0;
    const char* equals = std::strrchr(value, '=');
    if (!equals || equals == value || !equals[1]) {
      error = std::string(arg) + (format ? " needs NAME=FORMAT" : " needs NAME=STYLE") + ", not '" + value + "'";
      return false;
    }
    (format ? request.formats : request.analog).emplace_back(std::string(value, equals), std::string(equals + 1));
    return true;
  }
  std::optional<uint64_t> cursor;
  if (!ReadTimeOption(arg, value, cursor, error)) return false;
  request.cursors.push_back(*cursor);
  return true;
}

// The rows and heights of a signal list ("Save Signals..."), its messages
// on the command's output as the window would print them on its console.
std::string RowsFromSignalList(TKxViewerHost& host, const std::string& path, TKxRenderRequest& request,
                               std::ostream& messages) {
  const TKxSignalFileRead read =
      ReadSignalListFile(path, [&host](const std::string& name) { return host.FindVar(name); });
  for (const std::string& line : read.messages) messages << line << "\n";
  if (read.status != TKxSignalFileStatus::kLoaded) return "can't take the rows of " + path;
  request.signal_names.clear();
  request.row_heights.clear();
  for (const TKxSignalListEntry& entry : read.found) {
    std::string name;
    host.VarText(entry.variable, static_cast<int>(kVarFullName), 0, name);
    request.signal_names.push_back(name);
    request.row_heights.push_back(entry.height);
  }
  if (request.signal_names.empty()) return path + " names no signal of the dump";
  return {};
}

}  // namespace

bool ParseRenderArguments(int argc, const char* const* argv, int first, TRenderOptions& options,
                          std::string& error) {
  const auto read = [&options](const char* option, const char* value, std::string& problem) {
    return ReadOption(option, value, options.request, options.signal_list, problem);
  };
  return ReadCommandArguments(argc, argv, first,
                              {"--size", "--signals", "--sig", "--from", "--to", "--cursor", "--format", "--analog"}, kUsage, read,
                              options.request.out_path, options.dump_path, error);
}

namespace {

int Render(const TRenderOptions& options, std::ostream& messages) {
  std::string error;
  TKxLoadOutcome load;
  {
    const TKxHeadless headless;
    if (!headless.Started()) {
      messages << "kelvox: can't start the kernel\n";
      return 1;
    }
    TKxViewerHost host(&HostOps());
    const int loaded = host.LoadVcd(options.dump_path);
    load = DescribeLoad(options.dump_path, loaded, Host()->kernel->QueryState(kQueryStateReaderErrors));
    if (!load.line.empty()) messages << "kelvox: " << load.line << "\n";
    if (load.use != TKxLoadUse::kFailed) {
      TKxRenderRequest request = options.request;
      request.dump_path = options.dump_path;
      if (!options.signal_list.empty())
        error = RowsFromSignalList(host, options.signal_list, request, messages);
      if (error.empty()) error = RenderWaveformPage(host, request, TKxDisplaySettings{});
    }
  }
  if (!error.empty()) {
    messages << "kelvox: " << error << "\n";
    return 1;
  }
  return load.use == TKxLoadUse::kClean ? 0 : 1;
}

}  // namespace

// Names and reasons quote bytes of the dump and of the signal list: their
// control bytes are shown, not sent to the terminal.
int RunRenderCommand(const TRenderOptions& options, std::ostream& messages) {
  std::ostringstream lines;
  const int status = Render(options, lines);
  messages << VisibleControlBytes(lines.str());
  return status;
}

int RenderMain(int argc, const char* const* argv, std::ostream& messages) {
  FailWritesInsteadOfSignals();
  TRenderOptions options;
  std::string error;
  if (!ParseRenderArguments(argc, argv, 1, options, error)) {
    messages << "kelvox: " << error << "\n";
    return 1;
  }
  return RunRenderCommand(options, messages);
}

}  // namespace Kelvox
