// Dumps of real simulators (Icarus Verilog, Verilator, GHDL) run on our own
// testbenches by tests/data/producers/run_producers.sh: each dump must load
// without error, and every final value the testbench printed must be the
// value the loaded variable holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"

using namespace Kelvox;

namespace {

std::string messages;
void Keep(const char* text) { messages += text; }

std::string OutputFolder() { return KELVOX_PRODUCER_OUT; }

// The printed text of a value as the loaded variable should show it: std_logic
// states written as the kernel's four (H and L are 1 and 0, U, W and - x).
std::string FourState(std::string text) {
  for (char& c : text) {
    switch (c) {
      case 'H': case 'h': c = '1'; break;
      case 'L': case 'l': c = '0'; break;
      case 'U': case 'u': case 'W': case 'w': case '-': case 'X': c = 'x'; break;
      case 'Z': c = 'z'; break;
      default: break;
    }
  }
  return text;
}

class VcdProducerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VcdProducerTest, FinalValuesMatchThePrintedOnes) {
  const std::string producer = GetParam();
  const std::string dump = OutputFolder() + "/" + producer + ".vcd";
  std::ifstream values(OutputFolder() + "/" + producer + ".values");
  if (!values || !std::ifstream(dump)) GTEST_SKIP() << producer << " is not installed";

  messages.clear();
  TKelvox kernel(Keep, false);
  ASSERT_EQ(kernel.LoadVcd(dump.c_str()), 0) << messages;
  EXPECT_EQ(kernel.QueryState(kQueryStateReaderErrors), 0) << messages;

  int compared = 0;
  std::string line;
  while (std::getline(values, line)) {
    const std::size_t equals = line.find('=');
    ASSERT_NE(equals, std::string::npos) << line;
    const std::string path = line.substr(0, equals), printed = line.substr(equals + 1);
    TKxVar* v = gKxSim->top_module->FindVariable(path.c_str());
    ASSERT_NE(v, nullptr) << producer << ": no variable " << path;
    if (v->data && v->data->IsReal()) {
      EXPECT_NEAR(v->GetReal(), std::strtod(printed.c_str(), nullptr), 1e-6) << producer << ": " << path;
    } else if (std::isdigit(static_cast<unsigned char>(printed[0])) && printed.size() < v->width &&
               printed.find_first_not_of("0123456789") == std::string::npos && v->width == 32) {
      // An integer printed in decimal (VHDL's integer'image).
      EXPECT_STREQ(v->GetString(kVarValueText, kFmtDecimal | kFmtDigitsOnly | kFmtSuppressZeros), printed.c_str())
          << producer << ": " << path;
    } else {
      EXPECT_EQ(v->GetString(kVarValueText, kFmtBinary | kFmtDigitsOnly), FourState(printed))
          << producer << ": " << path;
    }
    ++compared;
  }
  EXPECT_GT(compared, 10);
  // Every dump ends past 2^32 time steps.
  EXPECT_GT(gKxSim->Now(), 0xFFFFFFFFull) << producer;
}

INSTANTIATE_TEST_SUITE_P(Producers, VcdProducerTest, ::testing::Values("icarus", "verilator", "ghdl"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
