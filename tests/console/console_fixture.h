// A kernel with a small dump loaded, for tests of the console commands.
//
// The design: Kelvox > top (clk, count[7:0]) > u1 (data[3:0], r) > sub
// (a task, with i), and top > u2 (x). The dump ends at time 250.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "console/kx_debugger.h"
#include "kernel/kelvox.h"
#include "kernel/kx_output.h"
#include "tests/support/capture_sink.h"
#include "tests/support/unique_temp_path.h"

namespace KelvoxTest {

inline constexpr const char* kConsoleDump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " count [7:0] $end
$scope module u1 $end
$var reg 4 # data [3:0] $end
$var real 64 $ r $end
$scope task sub $end
$var integer 32 % i $end
$upscope $end
$upscope $end
$scope module u2 $end
$var wire 1 & x $end
$upscope $end
$upscope $end
$enddefinitions $end
#0
0!
b00101010 "
b1x0z #
r1.5 $
b101 %
1&
#100
1!
#250
0!
b11 "
)";

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Kelvox::InstallConsoleInterpreter();
    path_ = UniqueDumpPath("kelvox_console_");
    std::ofstream(path_) << kConsoleDump;
    ASSERT_EQ(kernel_.LoadVcd(path_.c_str()), 0);
    ClearCaptured();
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // Runs one line; the result and everything printed.
  std::pair<int, std::string> Run(const char* line) {
    ClearCaptured();
    const int result = kernel_.ExecuteCommand(line);
    Kelvox::KxOutput().Flush();
    std::string out = CapturedText();
    ClearCaptured();
    return {result, out};
  }
  std::string Out(const char* line) { return Run(line).second; }
  int Reload() { return kernel_.LoadVcd(path_.c_str()); }

  Kelvox::TKelvox kernel_{CaptureSink, true};
  std::string path_;
};

}  // namespace KelvoxTest
