/*
 * Tables of argument lists are run through the command line functions, and each row is compared
 * with the mode, files, thread count and view times it should give. ParseCommandLine goes by the
 * words alone and puts the first file in the dump field. SortFiles then looks into the files and
 * changes the same TCommandLine, so it has to run second. TakeThreadsOption works on the bare
 * argument list, apart from both. The checks are EXPECTs, so one failing row does not hide the
 * rows after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/kx_command_line.h"
#include "tests/support/unique_temp_path.h"

#include <optional>

using namespace Kelvox;

namespace {

TEST(CommandLineTest, ModesAndDumps) {
  struct Case {
    std::vector<std::string> args;
    TStartMode mode;
    const char* dump;
  };
  // Mode and file are independent: "a.vcd -h" asks for help and still keeps the dump. A window
  // takes up to two files, the console one. "--" ends the options without counting as a file, so
  // "-- --console" opens a file of that name in a window. A usage error leaves the dump empty,
  // even when good files came before the surplus one.
  const Case cases[] = {
      {{}, TStartMode::kWindow, ""},
      {{"a.vcd"}, TStartMode::kWindow, "a.vcd"},
      {{"--console"}, TStartMode::kConsole, ""},
      {{"--console", "a.vcd"}, TStartMode::kConsole, "a.vcd"},
      {{"a.vcd", "--console"}, TStartMode::kConsole, "a.vcd"},
      {{"--help"}, TStartMode::kHelp, ""},
      {{"a.vcd", "-h"}, TStartMode::kHelp, "a.vcd"},
      {{"--version"}, TStartMode::kVersion, ""},
      // The second file is told by its content (SortFiles, below).
      {{"a.vcd", "b.vcd"}, TStartMode::kWindow, "a.vcd"},
      {{"a.vcd", "rows.sig"}, TStartMode::kWindow, "a.vcd"},
      {{"a.vcd", "rows.sig", "more.sig"}, TStartMode::kUsageError, ""},
      {{"--console", "a.vcd", "rows.sig"}, TStartMode::kUsageError, ""},
      {{"--bogus"}, TStartMode::kUsageError, ""},
      {{"-"}, TStartMode::kWindow, "-"},  // a file named "-" is still a file
      {{"--", "--console"}, TStartMode::kWindow, "--console"},
      {{"--console", "--", "-odd.vcd"}, TStartMode::kConsole, "-odd.vcd"},
      {{"--"}, TStartMode::kWindow, ""},
      {{"--", "a", "b"}, TStartMode::kWindow, "a"},
      {{"--", "a", "b", "c"}, TStartMode::kUsageError, ""},
  };
  for (const Case& c : cases) {
    const TCommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << testing::PrintToString(c.args);
    EXPECT_EQ(line.dump, c.dump) << testing::PrintToString(c.args);
    // An error text has to be there exactly when the mode is a usage error, so a refusal is never
    // silent.
    EXPECT_EQ(line.error.empty(), c.mode != TStartMode::kUsageError);
  }
}

TEST(CommandLineTest, LoadThreads) {
  struct Case {
    std::vector<std::string> args;
    TStartMode mode;
    int threads;
    const char* dump;
  };
  // A count of 0 means the option was not given, which is why "--threads 0" is refused and not
  // read as the default. The word after --threads is always its value: in "--threads a.vcd" the
  // file name is a bad number, not a dump.
  const Case cases[] = {
      {{"a.vcd"}, TStartMode::kWindow, 0, "a.vcd"},
      {{"--threads", "4", "a.vcd"}, TStartMode::kWindow, 4, "a.vcd"},
      {{"--console", "a.vcd", "--threads", "1"}, TStartMode::kConsole, 1, "a.vcd"},
      {{"--threads", "0"}, TStartMode::kUsageError, 0, ""},
      {{"--threads", "65"}, TStartMode::kUsageError, 0, ""},
      {{"--threads", "a.vcd"}, TStartMode::kUsageError, 0, ""},
      {{"a.vcd", "--threads"}, TStartMode::kUsageError, 0, ""},
      {{"--", "--threads"}, TStartMode::kWindow, 0, "--threads"},
  };
  for (const Case& c : cases) {
    const TCommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << testing::PrintToString(c.args);
    // Compared for refused rows too: "a.vcd --threads" must come back with 0 threads and no dump.
    EXPECT_EQ(line.threads, c.threads) << testing::PrintToString(c.args);
    EXPECT_EQ(line.dump, c.dump) << testing::PrintToString(c.args);
  }
}

// --threads is a general option: taken out of the arguments before the
// command is chosen, so that --render and --export take it too.
TEST(CommandLineTest, ThreadsTakenBeforeEveryCommand) {
  struct Case {
    std::vector<std::string> args;
    int threads;
    std::vector<std::string> rest;
    bool error;
  };
  const Case cases[] = {
      {{"--render", "o.png", "a.vcd", "--threads", "4"}, 4, {"--render", "o.png", "a.vcd"}, false},
      {{"--threads", "2", "--export", "o.vcd", "a.vcd"}, 2, {"--export", "o.vcd", "a.vcd"}, false},
      {{"--export", "o.vcd", "a.vcd"}, 0, {"--export", "o.vcd", "a.vcd"}, false},
      {{"--export", "o.vcd", "a.vcd", "--threads"}, 0, {}, true},
      {{"--render", "--threads", "99"}, 0, {}, true},
      {{"--render", "o.png", "--", "--threads", "4"}, 0, {"--render", "o.png", "--", "--threads", "4"}, false},
  };
  for (const Case& c : cases) {
    // TakeThreadsOption removes the option and its value from the list it is given, so it gets a
    // copy; c.args stays whole for the messages.
    std::vector<std::string> args = c.args;
    const TThreadsOption option = TakeThreadsOption(args);
    EXPECT_EQ(!option.error.empty(), c.error) << testing::PrintToString(c.args);
    // The rest column of a refused row is only a filler; what remains in args after an error is
    // not checked.
    if (c.error) continue;
    EXPECT_EQ(option.threads, c.threads) << testing::PrintToString(c.args);
    EXPECT_EQ(args, c.rest) << testing::PrintToString(c.args);
  }
}

TEST(CommandLineTest, RangeAndCursorsForTheWindow) {
  struct Case {
    std::vector<std::string> args;
    TStartMode mode;
    // Optional, so that "--from 0" (a set value of 0) differs from no --from at all.
    std::optional<uint64_t> from, to;
    std::vector<uint64_t> cursors;
  };
  const Case cases[] = {
      {{"a.vcd", "rows.sig", "--from", "0", "--to", "200", "--cursor", "45", "--cursor", "95"},
       TStartMode::kWindow, 0, 200, {45, 95}},
      {{"--cursor", "7", "a.vcd"}, TStartMode::kWindow, {}, {}, {7}},
      {{"a.vcd", "--from", "1e3"}, TStartMode::kUsageError, {}, {}, {}},   // not a count of steps
      {{"a.vcd", "--to"}, TStartMode::kUsageError, {}, {}, {}},            // no time
      {{"--from", "10"}, TStartMode::kUsageError, {}, {}, {}},             // no dump to show
      {{"--console", "a.vcd", "--to", "5"}, TStartMode::kUsageError, {}, {}, {}},
      {{"a.vcd", "--cursor", "1", "--cursor", "2", "--cursor", "3", "--cursor", "4", "--cursor", "5"},
       TStartMode::kUsageError, {}, {}, {}},
      {{"--", "a.vcd", "--from"}, TStartMode::kWindow, {}, {}, {}},   // after "--" only files
  };
  for (const Case& c : cases) {
    const TCommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << testing::PrintToString(c.args);
    // Times read before the bad argument may remain in view, so a refused row is checked for its
    // mode only.
    if (c.mode == TStartMode::kUsageError) continue;
    EXPECT_EQ(line.view.from, c.from) << testing::PrintToString(c.args);
    EXPECT_EQ(line.view.to, c.to) << testing::PrintToString(c.args);
    EXPECT_EQ(line.view.cursors, c.cursors) << testing::PrintToString(c.args);
  }
}

// Files are told apart by their content, whatever their names end in.
TEST(CommandLineTest, FilesSortedByContent) {
  const std::string base = KelvoxTest::UniqueDumpPath("kelvox_line_");
  const std::string dump = base + ".vcd", view = base + ".view", save = base + ".sav", other = base + "2.vcd";
  // Each stream is a temporary that closes at the end of its statement, so the text is on disk
  // before SortFiles reads it.
  std::ofstream(dump) << "$timescale 1ns $end\n";
  std::ofstream(other) << "$timescale 1ns $end\n";
  std::ofstream(view) << "Kelvox view 1\ndump \"x.vcd\"\n";
  std::ofstream(save) << "[*]\n[dumpfile] \"x.vcd\"\n";
  // A lone view or save file moves from dump to view_file and leaves dump empty, while two dumps
  // are refused and both fields cleared. With --console the file stays in dump whatever it holds.
  struct Case {
    std::vector<std::string> args;
    TStartMode mode;
    std::string dump, view_file;
  } cases[] = {
      {{dump, view}, TStartMode::kWindow, dump, view},
      {{view}, TStartMode::kWindow, "", view},
      {{save}, TStartMode::kWindow, "", save},
      {{dump}, TStartMode::kWindow, dump, ""},
      {{dump, other}, TStartMode::kUsageError, "", ""},
      {{dump, base + ".missing"}, TStartMode::kWindow, dump, base + ".missing"},  // the window names it
      {{"--console", view}, TStartMode::kConsole, view, ""},
  };
  for (const Case& c : cases) {
    // Not const: SortFiles rewrites the files in place, and can turn the mode from window to usage
    // error.
    TCommandLine line = ParseCommandLine(c.args);
    SortFiles(line);
    EXPECT_EQ(line.mode, c.mode) << testing::PrintToString(c.args);
    EXPECT_EQ(line.dump, c.dump) << testing::PrintToString(c.args);
    EXPECT_EQ(line.view_file, c.view_file) << testing::PrintToString(c.args);
  }
  // Reached even when a row fails, since EXPECT does not leave the test; an ASSERT above would
  // leave the files behind. The ".missing" path is never created.
  for (const std::string& path : {dump, view, save, other}) std::remove(path.c_str());
}

}  // namespace
