// Generated dumps against an independent model: the generator's own list of
// the changes it wrote gives every signal's final value and its history.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "kernel/history/kx_dump_control.h"
#include "kernel/values/kx_data.h"
#include "tests/kernel/vcd/vcd_reader_fixture.h"
#include "tests/support/vcd_synth.h"

using namespace Kelvox;

namespace {

// A change's digits at the signal's width, as a VCD file means them.
std::string AtWidth(const std::string& digits, int width) {
  if (static_cast<int>(digits.size()) >= width) return digits.substr(digits.size() - width);
  const char lead = digits[0] == 'x' || digits[0] == 'z' ? digits[0] : '0';
  return std::string(width - digits.size(), lead) + digits;
}

class VcdRandomDumpTest : public KelvoxTest::VcdReaderFixture {
 protected:
  static std::string Expected(const TKxSynthSignal& signal, const TKxSynthChange& change) {
    return AtWidth(change.value, signal.width);
  }

  void Check(TKxVcdParser& reader, uint64_t seed) {
    TKxSynthOptions options;
    options.seed = seed;
    options.target_bytes = 1500 * 1024;
    options.first_time = 4294967000u;  // the marks pass 2^32 early on
    options.time_increment = 40;
    options.keep_model = true;
    TKxSynthDump model;
    const std::string path = KelvoxTest::TempPath("random.vcd");
    ASSERT_TRUE(TKxVcdSynth(options).GenerateFile(path.c_str(), &model));
    KelvoxTest::ClearCaptured();
    ASSERT_EQ(reader.Open(path.c_str()), 0) << Out();
    EXPECT_EQ(reader.ErrorCount(), 0);
    EXPECT_EQ(Now(), model.last_time);
    EXPECT_EQ(reader.ValueChanges(), model.value_changes);

    std::map<int, std::vector<const TKxSynthChange*>> by_signal;
    for (const TKxSynthChange& change : model.changes) by_signal[change.signal].push_back(&change);
    TKxDumpControl* history = kernel_->GetDumpControl();
    for (int i = 0; i < static_cast<int>(model.signals.size()); ++i) {
      const TKxSynthSignal& signal = model.signals[i];
      SCOPED_TRACE(signal.path);
      TKxVar* v = Var(signal.path);
      ASSERT_NE(v, nullptr);
      const auto& changes = by_signal[i];
      if (changes.empty()) continue;
      const TKxSynthChange& last = *changes.back();
      if (signal.kind == TKxSynthKind::kReal) {
        EXPECT_DOUBLE_EQ(v->GetReal(), std::strtod(last.value.c_str(), nullptr));
      } else {
        EXPECT_EQ(Bits(signal.path), Expected(signal, last));
      }
      if (!history || signal.kind == TKxSynthKind::kReal) continue;
      // The history holds every change, in order, at its time.
      ASSERT_FALSE(history->Select(v));
      for (const TKxSynthChange* change : changes) {
        const uint32_t* time = history->TimePointer(kTimeCursor);
        ASSERT_NE(time, nullptr);
        ASSERT_EQ(static_cast<uint64_t>(time[1]) << 32 | time[0], change->time);
        ASSERT_EQ(std::string(history->Fetch(true)->GetString(kVarValueText, kFmtBinary | kFmtDigitsOnly)),
                  Expected(signal, *change));
      }
      EXPECT_EQ(history->TimePointer(kTimeCursor), nullptr);
    }
    // The alias on the first signal's code follows it.
    EXPECT_EQ(Bits("top.cpu.s0_alias"), Bits(model.signals[0].path));
  }
};

TEST_F(VcdRandomDumpTest, FinalValuesAndHistoriesMatchTheModel) {
  TKxVcdParser reader;
  Check(reader, 3);
  // Blocks of the smallest size: hundreds of block boundaries, same result.
  TKxVcdParser small_blocks(TKxVcdScanner::kMaxLineBytes);
  Check(small_blocks, 4);
}

}  // namespace
