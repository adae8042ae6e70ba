#include "app/console_front_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "tests/support/fst_step_writer.h"
#include "tests/support/fst_tools.h"

using namespace Kelvox;

TEST(ConsoleFrontEnd, PrintsBannerAndStopsAtQuit) {
  // The blanks around "quit" must not hide the command. "never" has to stay in the stream, which
  // proves that nothing after quit was consumed.
  std::istringstream input("first\n  quit \nnever\n");
  ::testing::internal::CaptureStdout();
  const int code = RunConsoleFrontEnd({}, input);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.rfind("Kelvox VCD Waveform Viewer (VCD Parser, version 0.4.275)\n", 0), 0u);
  const std::size_t second_line = out.find('\n') + 1;
  // A match found at second_line itself means that the second line begins with the word; a later
  // match would give a larger index and fail.
  EXPECT_EQ(out.find("Copyright", second_line), second_line);
  std::string rest;
  std::getline(input, rest);
  EXPECT_EQ(rest, "never");
}

TEST(ConsoleFrontEnd, FailedLoadEndsAScriptWithAnError) {
  for (bool terminal : {false, true}) {
    TConsoleOptions options;
    options.vcd_path = "/nonexistent/dir/missing.vcd";
    options.input_is_terminal = terminal;
    std::istringstream input("quit\nnext\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = RunConsoleFrontEnd(options, input);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(code, 0) << terminal;
    EXPECT_NE(out.find("VCD Parser: can't open /nonexistent/dir/missing.vcd"), std::string::npos);
    EXPECT_NE(err.find("loading /nonexistent/dir/missing.vcd failed, errors: 1\n"), std::string::npos);
    // A script stops at once; a terminal session goes on reading.
    std::string unread;
    std::getline(input, unread);
    // The terminal session consumes "quit" and leaves "next", while the script leaves even "quit"
    // unread. The exit code is nonzero in both cases.
    EXPECT_EQ(unread, terminal ? "next" : "quit");
  }
}

namespace {

// Returns standard output alone and drops the exit code, so tests that care about the status call
// RunConsoleFrontEnd themselves.
std::string RunSession(const TConsoleOptions& options, const std::string& commands) {
  std::istringstream input(commands);
  ::testing::internal::CaptureStdout();
  RunConsoleFrontEnd(options, input);
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(ConsoleFrontEnd, ControlBytesFromADumpDoNotReachTheTerminal) {
  const std::string path = ::testing::TempDir() + "kelvox_front_end_controls.vcd";
  {
    // The inner block closes the stream, so the whole dump is on disk before the session opens it.
    std::ofstream dump(path);
    dump << "$comment \x1b]0;owned\x07 \x1b[2J $end\n$timescale 1ns $end\n$scope module top $end\n"
            "$var wire 1 ! a $end\n$upscope $end\n$enddefinitions $end\n#0\n0!\n";
  }
  TConsoleOptions options;
  options.vcd_path = path;
  const std::string out = RunSession(options, "quit\n");
  std::remove(path.c_str());
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  // The escape and bell bytes must come out as the visible text \x1b and \x07, so the comment
  // stays readable without acting on the terminal.
  EXPECT_NE(out.find("\\x1b]0;owned\\x07"), std::string::npos) << out;
}

TEST(ConsoleFrontEnd, AHugeLineIsNotKeptWhole) {
  // Ten megabytes without a line feed, then a command: the session reads
  // past the long line and still answers the next one.
  std::string commands(10u << 20, 'x');
  commands += "\nhelp_me_not\nquit\n";
  const std::string out = RunSession({}, commands);
  // 10u << 20 is 10485760 characters, over a hundred times this bound, which leaves room for the
  // banner and messages.
  EXPECT_LT(out.size(), 100000u);  // the long line was cut, not echoed whole
  EXPECT_NE(out.find("help_me_not"), std::string::npos) << out.substr(0, 2000);
}

TEST(ConsoleFrontEnd, AFailedHeaderSaysWhatFailed) {
  const std::string path = ::testing::TempDir() + "kelvox_front_end_bad_timescale.vcd";
  // The temporary stream is destroyed at the end of the statement, which closes the file before it
  // is loaded. "xs" is not a time unit, so the header fails although the rest is well formed.
  std::ofstream(path) << "$timescale 1 xs $end\n$scope module top $end\n$var wire 1 ! a $end\n$upscope $end\n"
                         "$enddefinitions $end\n#0\n0!\n";
  TConsoleOptions options;
  options.vcd_path = path;
  std::istringstream input("quit\n");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_NE(RunConsoleFrontEnd(options, input), 0);
  ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::remove(path.c_str());
  EXPECT_NE(err.find("kelvox: the header (the definitions before $enddefinitions) could not be read"),
            std::string::npos)
      << err;
}

// A dump that breaks off is loaded up to the break: a script's commands run
// on it, and the exit status says that the load reported errors.
TEST(ConsoleFrontEnd, ADumpThatBreaksOffAnswersUpToTheBreak) {
  const std::string path = ::testing::TempDir() + "kelvox_front_end_broken_off.vcd";
  std::ofstream(path)
      << "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a $end\n"
         "$var reg 4 \" v [3:0] $end\n$upscope $end\n$enddefinitions $end\n#0\n1!\n#1000\nb10\n";
  TConsoleOptions options;
  options.vcd_path = path;
  std::istringstream input("var top.a\ntime\nquit\n");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunConsoleFrontEnd(options, input), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::remove(path.c_str());
  EXPECT_NE(out.find("VCD Parser (error): missing identifier code\n"), std::string::npos) << out;
  EXPECT_NE(out.find("a(wire, ulogic)='h1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("00000000000003e8\n"), std::string::npos) << out;
  EXPECT_NE(err.find("kelvox: loading " + path +
                     " broke off, errors: 1; what was read before the break is loaded\n"),
            std::string::npos)
      << err;
}

namespace {

// Standard input of a script that polls a running simulation: before each
// command is read, the simulation writes more of its dump.
class TWritingInput : public std::streambuf {
 public:
  TWritingInput(std::string path, std::vector<std::pair<std::string, std::string>> steps)
      : path_(std::move(path)), steps_(std::move(steps)) {}

 protected:
  int_type underflow() override {
    if (next_ == steps_.size()) return traits_type::eof();
    std::ofstream(path_, std::ios::binary | std::ios::app) << steps_[next_].first;
    line_ = steps_[next_++].second + "\n";
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::string>> steps_;
  std::size_t next_ = 0;
  std::string line_;
};

}  // namespace

// --follow: each command sees what the simulation wrote before it, a mark
// still being written included once its line is complete.
TEST(ConsoleFrontEnd, FollowReadsWhatTheDumpGainsBeforeEachCommand) {
  const std::string path = ::testing::TempDir() + "kelvox_front_end_follow.vcd";
  std::ofstream(path) << "$timescale 1ns $end\n$scope module top $end\n$var reg 4 \" state [3:0] $end\n"
                         "$upscope $end\n$enddefinitions $end\n#0\nb1 \"\n";
  TWritingInput writer(path, {{"", "var top.state"},
                              {"#10\nb10 \"\n#2", "var top.state"},
                              {"0\nb11 \"\n", "var top.state"},
                              {"", "time"}});
  std::istream input(&writer);
  TConsoleOptions options;
  options.vcd_path = path;
  options.follow = true;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunConsoleFrontEnd(options, input), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  std::remove(path.c_str());
  const std::size_t first = out.find("state(3,0)(reg, ulogic)='h1\n");
  const std::size_t second = out.find("state(3,0)(reg, ulogic)='h2\n");
  const std::size_t third = out.find("state(3,0)(reg, ulogic)='h3\n");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_LT(first, second) << out;
  EXPECT_LT(second, third) << out;
  EXPECT_NE(out.find("0000000000000014\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("has no line feed"), std::string::npos) << out;
}

namespace {

// Standard input of a script that polls a simulation writing an FST dump:
// before each command is read, the writer takes its next step.
class TSteppingInput : public std::streambuf {
 public:
  using TStep = std::pair<std::function<void()>, std::string>;
  explicit TSteppingInput(std::vector<TStep> steps) : steps_(std::move(steps)) {}

 protected:
  int_type underflow() override {
    if (next_ == steps_.size()) return traits_type::eof();
    if (steps_[next_].first) steps_[next_].first();
    line_ = steps_[next_++].second + "\n";
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  std::vector<TStep> steps_;
  std::size_t next_ = 0;
  std::string line_;
};

}  // namespace

// An FST dump whose writer has flushed nothing yet: a script stops with
// the reason; followed, it is loaded once written, its later blocks read
// on as they come, and the exit code is that of the load that read it.
TEST(ConsoleFrontEnd, AnFstDumpStillBeingWrittenIsReadOnceWritten) {
  const std::string path = KelvoxTest::TestFilePath("kelvox_front_end_fst", ".fst");
  auto writer = std::make_unique<KelvoxTest::TFstStepWriter>(path, "run 1");
  const std::string not_yet =
      "FST Reader: " + path + " is still being written: it opens once its writer has flushed or closed it\n";
  {
    TConsoleOptions options;
    options.vcd_path = path;
    std::istringstream input("var top.count\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunConsoleFrontEnd(options, input), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // the reader's line says it all
    EXPECT_NE(out.find(not_yet), std::string::npos) << out;
  }
  uint64_t flushed = 0, last = 0;
  TSteppingInput steps({{nullptr, "var top.count"},
                        {[&] { flushed = writer->Flushed(40); }, "var top.count"},
                        {[&] { writer->Flushed(40); }, "var top.count"},
                        {[&] { last = writer->Close(); }, "var top.count"},
                        {nullptr, "var top.count"}});
  std::istream input(&steps);
  TConsoleOptions options;
  options.vcd_path = path;
  options.follow = true;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunConsoleFrontEnd(options, input), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  writer.reset();
  std::remove(path.c_str());
  const std::size_t waiting = out.find(not_yet);
  const std::size_t first =
      out.find("count(7,0)(reg, ulogic, output)=" + KelvoxTest::TFstStepWriter::CountAt(flushed) + "\n");
  const std::size_t closed =
      out.find("count(7,0)(reg, ulogic, output)=" + KelvoxTest::TFstStepWriter::CountAt(last) + "\n");
  ASSERT_NE(waiting, std::string::npos) << out;
  EXPECT_LT(waiting, first) << out;
  ASSERT_NE(closed, std::string::npos) << out;
  EXPECT_LT(first, closed) << out;
  // Loaded once, once written; then read on at each change of the file
  // (each read on ends with where the dump now ends), and not when the
  // file stayed as it was.
  EXPECT_EQ(out.find(not_yet, waiting + 1), std::string::npos) << out;
  const std::string loaded = "what its writer has flushed is shown";
  EXPECT_EQ(out.find(loaded, out.find(loaded) + 1), std::string::npos) << out;
  std::size_t reads = 0;
  for (std::size_t at = out.find("Last dump at "); at != std::string::npos;
       at = out.find("Last dump at ", at + 1))
    ++reads;
  EXPECT_EQ(reads, 3u) << out;
}
