#include "app/console_front_end.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kelvox;

TEST(ConsoleFrontEnd, PrintsBannerAndStopsAtQuit) {
  std::istringstream input("first\nquit\nnever\n");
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
