/*
 * Turns the --render arguments into a TRenderOptions, loads the dump without a window and has the
 * page drawn from a render request. Parsing fills the request first; after the load, a view file
 * may replace or add to it, because its names are looked up in the loaded dump. The helpers that
 * can fail while rendering return an error text, empty for success, and Render turns that and the
 * load's outcome into the exit status. What Render says is collected and made printable before it
 * reaches the caller's stream.
 */
#include "app/kx_render_command.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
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
#include "viewer/model/kx_gtkw_lookup.h"
#include "viewer/model/kx_signal_list_file.h"
#include "viewer/model/kx_text_file.h"
#include "viewer/model/kx_view_file.h"
#include "viewer/model/kx_view_file_kind.h"
#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

namespace {

constexpr const char* kUsage =
    "usage: kelvox --render OUT.png DUMP [--size WxH|W] [--signals NAME,NAME,...] [--view FILE] "
    "[--from T] "
    "[--to T] [--cursor T]... [--format NAME=FORMAT]... [--analog NAME=STYLE]...";
constexpr int kLargestSide = kRenderLargestSide;

// WIDTHxHEIGHT, or WIDTH alone for a picture as high as its rows.
bool ReadSize(const char* text, TKxRenderRequest& request, std::string& error) {
  // strtol leaves end at the first character it did not take. For "800x600" that is the 'x', so
  // the second call reads 600; for "800" it is the terminator and the height stays
  // kRenderFitHeight. "800x" fails because the second call takes no digits.
  char* end = nullptr;
  const long width = std::strtol(text, &end, 10);
  long height = kRenderFitHeight;
  bool ok = end != text && (*end == 0 || *end == 'x' || *end == 'X');
  if (ok && *end != 0) {
    const char* rest = end + 1;
    height = std::strtol(rest, &end, 10);
    // Only a typed height is held to at least 1 here, so kRenderFitHeight does not have to pass
    // that test.
    ok = end != rest && *end == 0 && height >= 1;
  }
  // A number too big for long comes back from strtol as its limit, which this range refuses too,
  // so the casts to int below lose nothing.
  if (!ok || width < 1 || width > kLargestSide || height > kLargestSide) {
    error = std::string("--size needs WIDTHxHEIGHT or WIDTH in pixels, each 1 to ") +
            std::to_string(kLargestSide) + ", not '" + text + "'";
    return false;
  }
  request.width = static_cast<int>(width);
  request.height = static_cast<int>(height);
  return true;
}

// Has no branch for an unknown option: whatever is not matched above the end is read as a cursor
// time. That holds because ReadCommandArguments passes on only the options listed in
// ParseRenderArguments; a new one needs an entry there and a branch here.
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
  if (std::strcmp(arg, "--format") == 0 || std::strcmp(arg, "--analog") == 0) {
    const bool format = std::strcmp(arg, "--format") == 0;
    // The last '=' divides the value, so a name may hold one itself: "a=b=hex" gives the name
    // "a=b" and the format "hex". An empty name or an empty right side is refused; whether the
    // format or style exists is not checked here.
    const char* equals = std::strrchr(value, '=');
    if (!equals || equals == value || !equals[1]) {
      error = std::string(arg) + (format ? " needs NAME=FORMAT" : " needs NAME=STYLE") + ", not '" + value + "'";
      return false;
    }
    (format ? request.formats : request.analog).emplace_back(std::string(value, equals), std::string(equals + 1));
    return true;
  }
  // Each --cursor is read into a fresh optional and appended, so repeated ones add up in the order
  // given.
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
  // The file's rows take the place of those from --signals. Names and heights are filled in step,
  // so that the same index means the same row in both.
  request.signal_names.clear();
  request.row_heights.clear();
  for (const TKxSignalListEntry& entry : read.found) {
    std::string name;
    host.VarText(entry.variable, static_cast<int>(kVarFullName), 0, name);
    request.signal_names.push_back(name);
    request.row_heights.push_back(entry.height);
  }
  // Reached when the list was read but no entry of it was found in the dump; it is an error, not a
  // page without rows.
  if (request.signal_names.empty()) return path + " names no signal of the dump";
  return {};
}

// The rows, range and cursors of a view or a GTKWave save file.
std::string RowsFromView(TKxViewerHost& host, const std::string& path, TKxViewFileKind kind, TKxRenderRequest& request,
                         std::ostream& messages) {
  // The names come from the loaded dump and only the GTKWave reader uses them. They must live
  // until it returns, as it gets a pointer.
  const TKxGtkwaveNames names = GtkwaveNamesOf(host);
  const TKxViewRead read = kind == TKxViewFileKind::kView ? ReadViewFile(path) : ReadGtkwaveFile(path, &names);
  for (const std::string& line : read.messages) messages << line << "\n";
  if (!read.ours) return "can't take the rows of " + path;
  request.view = read.view;
  return {};
}

// Returns an empty string when the request was filled, otherwise the error that stops the
// rendering.
std::string RowsFromViewFile(TKxViewerHost& host, const std::string& path, TKxRenderRequest& request,
                             std::ostream& messages) {
  switch (const TKxViewFileKind kind = ViewFileKindOf(path)) {
    case TKxViewFileKind::kSignalList: return RowsFromSignalList(host, path, request, messages);
    case TKxViewFileKind::kView:
    case TKxViewFileKind::kGtkwave: return RowsFromView(host, path, kind, request, messages);
    case TKxViewFileKind::kUnknown: break;
  }
  // The file is opened only to choose the message: one that opens has content of no known kind,
  // one that does not gets the reason why.
  std::ifstream in;
  const TKxReadOpen opened = OpenForRead(path, in);
  if (opened == TKxReadOpen::kOpened) return UnknownViewFileMessage(path);
  // A pipe or a device is refused before it is read: it might never end.
  for (const std::string& line : CannotReadMessages(path, opened)) messages << line << "\n";
  return "can't take the rows of " + path;
}

}  // namespace

bool ParseRenderArguments(int argc, const char* const* argv, int first, TRenderOptions& options,
                          std::string& error) {
  // ReadCommandArguments knows nothing of the request, so this passes each option and its value on
  // to ReadOption.
  const auto read = [&options](const char* option, const char* value, std::string& problem) {
    return ReadOption(option, value, options.request, options.view_file, problem);
  };
  return ReadCommandArguments(argc, argv, first,
                              {"--size", "--signals", "--sig", "--view", "--from", "--to", "--cursor", "--format",
                               "--analog"},
                              kUsage, read,
                              options.request.out_path, options.dump_path, error);
}

namespace {

// The inner block ends the host first and the kernel's headless run after it, both before the
// final error is written. The error and the load outcome are declared outside because they are
// needed after that.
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
      // The options are const, so the view file's rows go into a copy. The request holds a pointer
      // to view_messages, which therefore has to outlive the call that renders the page.
      TKxRenderRequest request = options.request;
      request.dump_path = options.dump_path;
      std::vector<std::string> view_messages;
      request.view_messages = &view_messages;
      if (!options.view_file.empty()) error = RowsFromViewFile(host, options.view_file, request, messages);
      // Skipped when the view file failed, so no page is drawn with rows other than those asked
      // for.
      if (error.empty()) error = RenderWaveformPage(host, request, TKxDisplaySettings{});
      for (const std::string& line : view_messages) messages << line << "\n";
    }
  }
  if (!error.empty()) {
    messages << "kelvox: " << error << "\n";
    return 1;
  }
  // A page drawn from a dump with errors still ends with 1, as does a failed load, whose line was
  // already written above.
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
  // Comes before any output, since the setting only helps writes that follow it.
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
