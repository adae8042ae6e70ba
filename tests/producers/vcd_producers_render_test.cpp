// The dumps of real simulators rendered by the program, as a report or a
// CI job would: exit status 0 and a PNG of the asked size, for the first
// module's signals and for a range with cursors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/unique_temp_path.h"

namespace {

int RunCommand(const std::string& command) {
  const int status = std::system((command + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The width and height of a PNG from its header; 0, 0 for no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string head(std::istreambuf_iterator<char>(file), {});
  if (head.size() < 24 || head.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto word = [&head](std::size_t at) {
    uint32_t w = 0;
    for (std::size_t i = 0; i < 4; ++i) w = w << 8 | static_cast<unsigned char>(head[at + i]);
    return w;
  };
  return {word(16), word(20)};
}

class VcdProducerRenderTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VcdProducerRenderTest, RendersThePage) {
  const std::string dump = std::string(KELVOX_PRODUCER_OUT) + "/" + GetParam() + ".vcd";
  if (!std::ifstream(dump)) GTEST_SKIP() << GetParam() << " is not installed";
  const std::string out = KelvoxTest::UniqueDumpPath("producer_render_") + ".png";
  const std::string program = std::string(KELVOX_BINARY) + " --render " + out + " " + dump;
  ASSERT_EQ(RunCommand(program + " --size 800x400"), 0);
  EXPECT_EQ(PngSize(out), std::make_pair(800u, 400u));
  ASSERT_EQ(RunCommand(program + " --size 640x240 --from 1 --to 200 --cursor 5 --cursor 150"), 0);
  EXPECT_EQ(PngSize(out), std::make_pair(640u, 240u));
  std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Producers, VcdProducerRenderTest, ::testing::Values("icarus", "verilator", "ghdl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
