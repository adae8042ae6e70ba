#include "app/kx_render_command.h"

#include "kernel/design/kx_var.h"
#include "viewer/model/kx_gtkw_lookup.h"
#include "viewer/model/kx_signal_list_file.h"
#include "viewer/model/kx_text_file.h"
#include "viewer/model/kx_view_file.h"
#include "viewer/model/kx_view_file_kind.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "app/kx_headless.h"
#include "app/kx_load_messages.h"
#include "app/kx_option_values.h"
#include "host/kx_host.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

namespace {

constexpr const char* kUsage =
    "usage: kelvox --render OUT.png DUMP.vcd [--size WxH] [--signals NAME,NAME,...] [--view FILE] [--from T] "
    "[--to T] [--cursor T]...";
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

bool ReadOption(const char* arg, const char* value, TKxRenderRequest& request, std::string& view_file,
                std::string& error) {
  if (std::strcmp(arg, "--size") == 0) return ReadSize(value, request, error);
  if (std::strcmp(arg, "--signals") == 0) return ReadNameList(arg, value, request.signal_names, error);
  if (std::strcmp(arg, "--sig") == 0 || std::strcmp(arg, "--view") == 0) {
    view_file = value;
    return true;
  }
  if (std::strcmp(arg, "--from") == 0) return ReadTimeOption(arg, value, request.from, error);
  if (std::strcmp(arg, "--to") == 0) return ReadTimeOption(arg, value, request.to, error);
  std::optional<uint64_t> cursor;
  if (!ReadTimeOption(arg, value, cursor, error)) return false;
  request.cursors.push_back(*cursor);
  return true;
}

// The rows and heights of a signal list ("Save Signals..."), its messages
// on the command's output as the window would print them on its console.
std::string RowsFromSignalList(TKxViewerHost& host, const std::string& path, TKxRenderRequest& request,
                               std::ostream& messages) {
  const TKxSignalFileRead read = ReadSignalListFile(path, [&host](const std::string& name) { return host.FindVar(name); });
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

// The rows, range and cursors of a view or a GTKWave save file.
std::string RowsFromView(TKxViewerHost& host, const std::string& path, TKxViewFileKind kind, TKxRenderRequest& request,
                         std::ostream& messages) {
  const TKxGtkwaveNames names = GtkwaveNamesOf(host);
  const TKxViewRead read = kind == TKxViewFileKind::kView ? ReadViewFile(path) : ReadGtkwaveFile(path, &names);
  for (const std::string& line : read.messages) messages << line << "\n";
  if (!read.ours) return "can't take the rows of " + path;
  request.view = read.view;
  return {};
}

std::string RowsFromViewFile(TKxViewerHost& host, const std::string& path, TKxRenderRequest& request,
                             std::ostream& messages) {
  switch (const TKxViewFileKind kind = ViewFileKindOf(path)) {
    case TKxViewFileKind::kSignalList: return RowsFromSignalList(host, path, request, messages);
    case TKxViewFileKind::kView:
    case TKxViewFileKind::kGtkwave: return RowsFromView(host, path, kind, request, messages);
    case TKxViewFileKind::kUnknown: break;
  }
  std::ifstream in;
  return OpenForRead(path, in) ? UnknownViewFileMessage(path) : "can't open " + path + " for read";
}

}  // namespace

bool ParseRenderArguments(int argc, const char* const* argv, int first, TRenderOptions& options, std::string& error) {
  const auto read = [&options](const char* option, const char* value, std::string& problem) {
    return ReadOption(option, value, options.request, options.view_file, problem);
  };
  return ReadCommandArguments(argc, argv, first,
                              {"--size", "--signals", "--sig", "--view", "--from", "--to", "--cursor"}, kUsage, read,
                              options.request.out_path, options.dump_path, error);
}

int RunRenderCommand(const TRenderOptions& options, std::ostream& messages) {
  std::string error;
  {
    const TKxHeadless headless;
    if (!headless.Started()) {
      messages << "kelvox: can't start the kernel\n";
      return 1;
    }
    TKxViewerHost host(&HostOps());
    if (host.LoadVcd(options.dump_path) != 0) {
      error = "can't load " + options.dump_path + ": " + FirstReaderLine();
    } else {
      TKxRenderRequest request = options.request;
      std::vector<std::string> view_messages;
      request.view_messages = &view_messages;
      if (!options.view_file.empty()) error = RowsFromViewFile(host, options.view_file, request, messages);
      if (error.empty()) error = RenderWaveformPage(host, request, TKxDisplaySettings{});
      for (const std::string& line : view_messages) messages << line << "\n";
    }
  }
  if (!error.empty()) {
    messages << "kelvox: " << error << "\n";
    return 1;
  }
  return 0;
}

int RenderMain(int argc, const char* const* argv, std::ostream& messages) {
  TRenderOptions options;
  std::string error;
  if (!ParseRenderArguments(argc, argv, 1, options, error)) {
    messages << "kelvox: " << error << "\n";
    return 1;
  }
  return RunRenderCommand(options, messages);
}

}  // namespace Kelvox
