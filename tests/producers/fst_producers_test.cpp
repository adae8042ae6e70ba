// The FST dumps of real simulators (Icarus Verilog's vvp -fst, Verilator's
// --trace-fst, GHDL's --fst), made by run_producers.sh in the same runs as
// their VCD dumps: each loads without error to the VCD's design and
// histories.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "tests/support/fst_tools.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// Where a producer's FST says something else than its VCD of the same
// run, the FST library's own decoding (fst2vcd) is the reference.
struct TProducerDifference {
  const char* producer;
  const char* path;  // of the VCD
};
constexpr TProducerDifference kDifferences[] = {
    // Verilator's FST tracer marks the event at every cycle after the first.
    {"verilator", "Kelvox.TOP.top.done"},
    // GHDL's FST writer declares an integer as one bit and keeps its lowest,
    {"ghdl", "Kelvox.top.count"},
    // and writes no value of a real.
    {"ghdl", "Kelvox.top.level"},
};

bool Differs(const std::string& producer, const std::string& path) {
  for (const TProducerDifference& d : kDifferences)
    if (producer == d.producer && path == d.path) return true;
  return false;
}

// The path of a VCD's variable in the FST: GHDL leaves the design's top
// out of its FST hierarchy.
std::string FstPath(const std::string& producer, const std::string& path) {
  const std::string top = "Kelvox.top.";
  if (producer == "ghdl" && path.compare(0, top.size(), top) == 0) return "Kelvox." + path.substr(top.size());
  return path;
}

class FstProducerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FstProducerTest, HistoriesEqualTheVcdOfTheSameRun) {
  const std::string producer = GetParam();
  const std::string base = std::string(KELVOX_PRODUCER_OUT) + "/" + producer;
  if (!std::ifstream(base + ".fst") || !std::ifstream(base + ".vcd"))
    GTEST_SKIP() << producer << " is not installed";
  const TFstLoad vcd = LoadDump(base + ".vcd");
  ASSERT_EQ(vcd.result, 0) << vcd.messages;
  const TFstLoad fst = LoadDump(base + ".fst");
  ASSERT_EQ(fst.result, 0) << fst.messages;
  EXPECT_EQ(fst.errors, 0) << fst.messages;
  EXPECT_EQ(fst.now, vcd.now) << producer;
  EXPECT_EQ(fst.snapshot.first, vcd.snapshot.first);
  EXPECT_EQ(fst.snapshot.last, vcd.snapshot.last);

  const std::string decoded = TestFilePath(producer, "_decoded.vcd");
  const bool have_decoder = HaveFstTools() && FstToVcd(base + ".fst", decoded);
  const TFstLoad library = have_decoder ? LoadDump(decoded) : TFstLoad{};

  const auto index = [](const TSnapshot& snapshot) {
    std::map<std::string, const TSnapshotSignal*> by_path;
    for (const TSnapshotSignal& signal : snapshot.signals) by_path[signal.path] = &signal;
    return by_path;
  };
  const auto by_path = index(fst.snapshot);
  const auto by_library = index(library.snapshot);
  EXPECT_EQ(fst.snapshot.signals.size(), vcd.snapshot.signals.size()) << producer;
  int compared = 0;
  for (const TSnapshotSignal& signal : vcd.snapshot.signals) {
    const std::string path = FstPath(producer, signal.path);
    const auto found = by_path.find(path);
    if (found == by_path.end()) {
      ADD_FAILURE() << producer << ": the FST has no " << path;
      continue;
    }
    if (Differs(producer, signal.path)) {
      if (!have_decoder) continue;
      const auto reference = by_library.find(path);
      ASSERT_NE(reference, by_library.end()) << path;
      EXPECT_EQ(found->second->records, reference->second->records) << producer << ": " << path;
    } else {
      EXPECT_EQ(found->second->records, signal.records) << producer << ": " << path;
    }
    ++compared;
  }
  EXPECT_GT(compared, 10) << producer;
}

INSTANTIATE_TEST_SUITE_P(Producers, FstProducerTest, ::testing::Values("icarus", "verilator", "ghdl"));

}  // namespace
