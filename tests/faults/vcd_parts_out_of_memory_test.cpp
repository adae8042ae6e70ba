// A load in parts whose runs apart cannot get the memory of their
// histories: each such part is read again in place, the parts not begun
// then after it, and the load is the one a load on one thread makes, with
// no message of memory running out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "tests/kernel/vcd/vcd_test_file.h"
#include "tests/support/capture_sink.h"
#include "tests/support/load_options_guard.h"
#include "tests/support/vcd_load_compare.h"
#include "tests/support/vcd_synth.h"

namespace {

using namespace Kelvox;
using namespace KelvoxTest;

class VcdPartsOutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearExceptionCounts();
    kernel_ = std::make_unique<TKelvox>(CaptureSink, false);
  }
  void TearDown() override {
    kernel_.reset();
    ClearExceptionCounts();
  }

  std::unique_ptr<TKelvox> kernel_;
};

TEST_F(VcdPartsOutOfMemory, APartThatCannotGetItsMemoryIsReadInPlace) {
  TKxSynthOptions options;
  options.seed = 31;
  options.target_bytes = 600 * 1024;
  const std::string path = TempPath("parts_oom.vcd");
  ASSERT_TRUE(TKxVcdSynth(options).GenerateFile(path.c_str()));
  const TLoaded one = LoadWith(path, 1, 0);
  ASSERT_EQ(one.result, 0);
  // No chunk at all past those kept in the history objects, and chunks up
  // to the middle of a run.
  for (const uint64_t limit : {uint64_t{1}, uint64_t{1} << 20}) {
    for (const int threads : {2, 4, 8}) {
      for (const uint64_t part_bytes : {uint64_t{20000}, uint64_t{150000}}) {
        const TLoadOptionsGuard kept;
        VcdLoadOptions().part_map_limit = limit;
        const std::string context = std::to_string(threads) + " threads, parts of " +
                                    std::to_string(part_bytes) + ", at most " + std::to_string(limit) +
                                    " bytes a part";
        ExpectSameLoads(LoadWith(path, threads, part_bytes), one, context);
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
