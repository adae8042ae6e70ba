#include "app/console_front_end.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kelvox;

TEST(ConsoleFrontEnd, PrintsBannerAndStopsAtQuit) {
  std::istringstream input("first\n  quit \nnever\n");
  ::testing::internal::CaptureStdout();
  const int code = RunConsoleFrontEnd({}, input);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.rfind("Kelvox VCD Waveform Viewer (VCD Parser, version 0.4.275)\n", 0), 0u);
  const std::size_t second_line = out.find('\n') + 1;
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
    EXPECT_EQ(unread, terminal ? "next" : "quit");
  }
}
