// The dumps of real simulators cut short at a hundred places each, as a
// simulator that is still writing or was killed leaves them. A cut inside
// the definitions loads nothing; a cut in the value changes loads the whole
// design and every change before the cut, and the current time is the
// last time mark read (a mark that the end of the file ends is complete).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "tests/support/unique_temp_path.h"
#include "tests/support/vcd_snapshot.h"

using namespace Kelvox;

namespace {

void Quiet(const char*) {}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The last time mark of the text before `cut` that a line feed ends: a
// last line without its line feed is a cut and is not read. The producers
// write each mark on a line of its own.
uint64_t LastMarkBefore(const std::string& text, std::size_t start, std::size_t cut) {
  uint64_t last = 0;
  for (std::size_t line = start; line < cut;) {
    const std::size_t end = text.find('\n', line);
    if (end == std::string::npos || end >= cut) break;
    if (text[line] == '#' && end > line + 1) last = std::stoull(text.substr(line + 1, end - line - 1));
    line = end + 1;
  }
  return last;
}

// Records before time t.
std::vector<std::pair<uint64_t, std::string>> Before(const KelvoxTest::TSnapshotSignal& signal, uint64_t t) {
  std::vector<std::pair<uint64_t, std::string>> records;
  for (const auto& record : signal.records)
    if (record.first < t) records.push_back(record);
  return records;
}

class VcdProducerCutTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VcdProducerCutTest, EachCutLoadsWhatStandsBeforeIt) {
  const std::string dump = std::string(KELVOX_PRODUCER_OUT) + "/" + GetParam() + ".vcd";
  if (!std::ifstream(dump)) GTEST_SKIP() << GetParam() << " is not installed";
  const std::string text = ReadWhole(dump);
  const std::string keyword = "$enddefinitions";
  const std::size_t definitions_end = text.find("$end", text.find(keyword) + keyword.size()) + 5;
  ASSERT_LT(definitions_end, text.size());

  KelvoxTest::TSnapshot whole;
  {
    TKelvox kernel(Quiet, false);
    ASSERT_EQ(kernel.LoadVcd(dump.c_str()), 0);
    whole = KelvoxTest::TakeSnapshot();
  }
  const std::string path = KelvoxTest::UniqueDumpPath("producer_cut_");
  constexpr int kCuts = 100;
  for (int i = 0; i < kCuts; ++i) {
    // Ten cuts in the definitions, ninety over the value changes, each
    // moved by a few bytes so that they fall inside words and between them.
    const bool in_definitions = i < kCuts / 10;
    const std::size_t from = in_definitions ? 0 : definitions_end;
    const std::size_t span = (in_definitions ? definitions_end - 5 : text.size()) - from;
    const std::size_t slot = in_definitions ? i : i - kCuts / 10;
    const std::size_t slots = in_definitions ? kCuts / 10 : kCuts - kCuts / 10;
    const std::size_t cut = from + span * slot / slots + (slot * 7919) % 13;
    SCOPED_TRACE(std::string(GetParam()) + " cut at " + std::to_string(cut));
    std::ofstream(path, std::ios::binary) << text.substr(0, cut);

    TKelvox kernel(Quiet, false);
    const int result = kernel.LoadVcd(path.c_str());
    if (cut < definitions_end - 1) {
      EXPECT_LT(result, 0);
      continue;
    }
    EXPECT_TRUE(result == 0 || result == kLoadBrokenOff) << result;
    EXPECT_LE(kernel.QueryState(kQueryStateReaderErrors), 1);
    const uint64_t mark = LastMarkBefore(text, definitions_end, cut);
    if (text[cut - 1] != '\n') {
      EXPECT_EQ(result, kLoadBrokenOff);
    }
    EXPECT_EQ(gKxSim->Now(), mark);
    const KelvoxTest::TSnapshot loaded = KelvoxTest::TakeSnapshot();
    ASSERT_EQ(loaded.signals.size(), whole.signals.size());
    for (std::size_t s = 0; s < whole.signals.size(); ++s) {
      EXPECT_EQ(loaded.signals[s].path, whole.signals[s].path);
      EXPECT_EQ(Before(loaded.signals[s], mark), Before(whole.signals[s], mark))
          << whole.signals[s].path;
    }
  }
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Producers, VcdProducerCutTest, ::testing::Values("icarus", "verilator", "ghdl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
