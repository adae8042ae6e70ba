/*
 * Turns the program's arguments into a TCommandLine that says which front-end runs and on which
 * files. TakeThreadsOption goes first and removes its option from the list, ParseCommandLine then
 * reads the rest from left to right, and SortFiles last looks into the files to tell a view from a
 * dump. Errors travel as values: a bad argument gives a TCommandLine in mode kUsageError with the
 * reason in error, or a filled error in TThreadsOption, and the caller prints it and exits.
 */
#include "app/kx_command_line.h"

#include <cstdlib>
#include <fstream>

#include "app/kx_option_values.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "viewer/model/kx_view_file_kind.h"

namespace Kelvox {

namespace {

// The second file of a window's command line: a signal list, view or
// GTKWave save file for the dump, told apart by its content later.
bool TakeFile(TCommandLine& line, const std::string& arg) {
  // Files fill the slots in order: the first is the dump, the second the view file, and a third
  // gives false, which the caller reports. SortFiles may still move a lone first file to the view
  // slot.
  if (line.dump.empty()) {
    line.dump = arg;
    return true;
  }
  if (line.view_file.empty()) {
    line.view_file = arg;
    return true;
  }
  return false;
}

// Starts from a fresh TCommandLine, so nothing read before the error is kept.
TCommandLine UsageError(const std::string& error) {
  TCommandLine line;
  line.mode = TStartMode::kUsageError;
  line.error = error;
  return line;
}

bool IsViewOption(const std::string& arg) { return arg == "--from" || arg == "--to" || arg == "--cursor"; }

// One of --from, --to, --cursor and its time.
bool ReadViewOption(const std::string& arg, const std::string* value, TKxViewChoice& view, std::string& error) {
  if (!value) {
    error = arg + " needs a time";
    return false;
  }
  if (arg == "--from") return ReadTimeOption(arg.c_str(), value->c_str(), view.from, error);
  if (arg == "--to") return ReadTimeOption(arg.c_str(), value->c_str(), view.to, error);
  std::optional<uint64_t> cursor;
  if (!ReadTimeOption(arg.c_str(), value->c_str(), cursor, error)) return false;
  // Tested after the time was read, so a fifth cursor with a bad time is reported for its time.
  if (view.cursors.size() == 4) {
    error = "at most 4 cursors (C0 to C3)";
    return false;
  }
  view.cursors.push_back(*cursor);
  return true;
}


}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_end && arg == "--threads") {
      line.threads = i + 1 < args.size() ? VcdParseThreadCount(args[i + 1].c_str()) : 0;
      if (line.threads == 0)
        return UsageError("--threads takes 1 to " + std::to_string(kMaxLoadThreads));
      ++i;
    } else if (!options_end && IsViewOption(arg)) {
      std::string error;
      // A null value tells ReadViewOption that the option was the last argument. Otherwise the
      // next argument is its value whatever it looks like, and the step of i below keeps it from
      // being taken for a file.
      if (!ReadViewOption(arg, i + 1 < args.size() ? &args[i + 1] : nullptr, line.view, error)) return UsageError(error);
      ++i;
    } else if (!options_end && arg == "--") {
      options_end = true;  // what follows is a file name, even "-x"
    } else if (options_end) {
      if (!TakeFile(line, arg)) return UsageError("only one dump can be opened (also given: '" + arg + "')");
    } else if (arg == "--console") {
      if (line.mode == TStartMode::kWindow) line.mode = TStartMode::kConsole;
    } else if (arg == "--follow") {
      line.follow = true;
    } else if (arg == "--help" || arg == "-h") {
      // Returns at once, so later arguments are not checked: "--help --bogus" shows the help,
      // while "--bogus --help" is a usage error.
      line.mode = TStartMode::kHelp;
      return line;
    } else if (arg == "--version") {
      line.mode = TStartMode::kVersion;
      return line;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and counts as a file name.
      return UsageError("unknown option '" + arg + "'");
    } else if (!TakeFile(line, arg)) {
      return UsageError("only one dump can be opened (also given: '" + arg + "')");
    }
  }
  // Checked after the loop because --console may stand before or after the files.
  if (!line.view_file.empty() && line.mode == TStartMode::kConsole) {
    return UsageError("a signal list or view needs the window (not --console)");
  }
  if (!line.view.Empty() && (line.mode == TStartMode::kConsole || (line.dump.empty() && line.view_file.empty()))) {
    return UsageError("--from, --to and --cursor need the window and a dump");
  }
  return line;
}

void SortFiles(TCommandLine& line) {
  if (line.mode != TStartMode::kWindow || line.dump.empty()) return;
  if (!line.view_file.empty()) {
    // A file that cannot be read is named by the window when it tries.
    std::ifstream in(line.view_file);
    // The message is built from line.view_file before the assignment replaces line.
    if (in && ViewFileKindOf(line.view_file) == TKxViewFileKind::kUnknown)
      line = UsageError("only one dump can be opened (also given: '" + line.view_file + "')");
    return;
  }
  const TKxViewFileKind kind = ViewFileKindOf(line.dump);
  // Only these two kinds move to the view slot; a lone file of any other kind stays in dump.
  if (kind != TKxViewFileKind::kView && kind != TKxViewFileKind::kGtkwave) return;
  line.view_file = std::move(line.dump);
  // A moved-from string has no guaranteed content, and the empty dump is what marks a view opened
  // alone.
  line.dump.clear();
}

TThreadsOption TakeThreadsOption(std::vector<std::string>& args) {
  TThreadsOption option;
  // The index moves on only past an argument that stays, since erasing a pair shifts the next one
  // to i: in {a.vcd, --threads, 4, b.kvw} the erase at i = 1 leaves b.kvw at 1. If the option is
  // repeated, the last count holds.
  for (std::size_t i = 0; i < args.size() && args[i] != "--";) {
    if (args[i] != "--threads") {
      ++i;
      continue;
    }
    option.threads = i + 1 < args.size() ? VcdParseThreadCount(args[i + 1].c_str()) : 0;
    if (option.threads == 0) {
      option.error = "--threads takes 1 to " + std::to_string(kMaxLoadThreads);
      return option;
    }
    // Both elements exist: a count other than 0 can only have been read from args[i + 1].
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + 2));
  }
  return option;
}

const char* UsageText() {
  return "usage: kelvox [DUMP [VIEW]] [--from T] [--to T] [--cursor T]...\n"
         "                                    open the viewer window (with the dump loaded and the view's\n"
         "                                    rows, range and cursors; VIEW is a signal list .sig, a view\n"
         "                                    .kvw or a GTKWave save file .gtkw/.sav, told by its content)\n"
         "       kelvox VIEW.kvw | VIEW.gtkw  open the dump the view names, with the view\n"
         "       kelvox --console [--follow] [DUMP]\n"
         "                                    the terminal front-end: console commands on standard input\n"
         "                                    (--follow: what a dump still being written adds is read\n"
         "                                    before each command)\n"
         "       kelvox --export OUT.vcd|OUT.fst DUMP [--signals NAME,NAME,...] [--from T] [--to T]\n"
         "                                    write chosen signals over a time window as a new dump\n"
         "                                    (FST for a name ending in .fst, else VCD)\n"
         "       kelvox --render OUT.png DUMP [--size WxH|W] [--signals NAME,NAME,...] [--from T] [--to T]\n"
         "              [--view VIEW] [--cursor T]... [--format NAME=FORMAT]... [--analog NAME=STYLE]...\n"
         "                                    (--sig is the same as --view)\n"
         "                                    draw the waveform page into a PNG (a PDF for OUT.pdf) without a window;\n"
         "                                    OUT may be - (standard output), a pipe or a device;\n"
         "                                    FORMAT: binary octal hex decimal unsigned signed ascii fixedN sfixedN\n"
         "                                    float16 float32 float64 (vectors), text points line steps (reals);\n"
         "                                    STYLE: steps lines, scaled over the dump, steps-view lines-view\n"
         "       kelvox --help | --version\n"
         "       --threads N                  with any of the above: load the dump on N threads\n"
         "                                    (default KELVOX_LOAD_THREADS, else one per 16 MB of changes,\n"
         "                                    at most 8 and the cores, fewer for dumps of many signals)\n"
         "       DUMP is a VCD or an FST file, told by its content\n";
}


}  // namespace Kelvox
