// FST dumps that their writer has not closed yet: before its first flush
// nothing can be read and the load says the dump is still being written;
// after a flush the blocks written so far load, as the start of the whole
// dump, and the load says so rather than calling the file damaged. A
// followed FST dump is loaded again once it changed, and only then.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kernel/fst/kx_fst_writing.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_load_result.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "tests/support/fst_step_writer.h"
#include "tests/support/fst_tools.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// The records of snapshot up to time `last`.
TSnapshot Until(TSnapshot snapshot, uint64_t last) {
  for (TSnapshotSignal& signal : snapshot.signals)
    std::erase_if(signal.records, [&](const auto& record) { return record.first > last; });
  snapshot.last = last;
  return snapshot;
}

bool SameRecords(const TSnapshot& a, const TSnapshot& b) {
  if (a.signals.size() != b.signals.size()) return false;
  for (std::size_t i = 0; i < a.signals.size(); ++i)
    if (a.signals[i].path != b.signals[i].path || a.signals[i].records != b.signals[i].records) return false;
  return true;
}

constexpr const char* kNotYet = "is still being written: it opens once its writer has flushed or closed it\n";
constexpr const char* kFlushedSoFar =
    "is still being written: what its writer has flushed is shown, up to time ";

TEST(FstBeingWritten, LoadsWhatItsWriterFlushedAndSaysSo) {
  const std::string path = TestFilePath("kelvox_fst_writing", ".fst");
  TFstStepWriter writer(path, "run 1");
  ASSERT_TRUE(writer.Made());

  // Only the header so far: nothing to read, and no design.
  EXPECT_EQ(FstWriteState(path.c_str()).writing, TKxFstWriting::kNothingYet);
  TFstLoad load = LoadDump(path);
  EXPECT_EQ(load.result, kLoadNotWrittenYet);
  EXPECT_EQ(load.errors, 0);
  EXPECT_NE(load.messages.find("FST Reader: " + path + " " + kNotYet), std::string::npos) << load.messages;
  EXPECT_TRUE(load.snapshot.signals.empty());

  // Each flush adds a block that can be read.
  std::vector<TFstLoad> partial;
  std::vector<uint64_t> flushed;
  for (int step = 1; step <= 2; ++step) {
    flushed.push_back(writer.Flushed(50));
    const TKxFstWriteState state = FstWriteState(path.c_str());
    EXPECT_EQ(state.writing, TKxFstWriting::kFlushed);
    EXPECT_EQ(state.blocks, static_cast<uint64_t>(step));
    partial.push_back(LoadDump(path));
    const TFstLoad& now = partial.back();
    EXPECT_EQ(now.result, 0) << now.messages;
    EXPECT_EQ(now.errors, 0) << now.messages;
    EXPECT_EQ(now.now, flushed.back());
    EXPECT_NE(now.messages.find("FST Reader: " + path + " " + kFlushedSoFar + std::to_string(flushed.back()) +
                                "\n"),
              std::string::npos)
        << now.messages;
    EXPECT_EQ(now.messages.find("damaged"), std::string::npos) << now.messages;
  }

  const uint64_t last = writer.Close();
  EXPECT_EQ(FstWriteState(path.c_str()).writing, TKxFstWriting::kClosed);
  const TFstLoad whole = LoadDump(path);
  EXPECT_EQ(whole.result, 0);
  EXPECT_EQ(whole.errors, 0);
  EXPECT_EQ(whole.now, last);
  EXPECT_EQ(whole.messages.find("being written"), std::string::npos) << whole.messages;
  ASSERT_EQ(whole.snapshot.signals.size(), 2u);
  // What was flushed is the start of the whole dump, to the record.
  for (std::size_t i = 0; i < partial.size(); ++i)
    EXPECT_TRUE(SameRecords(partial[i].snapshot, Until(whole.snapshot, flushed[i]))) << "flush " << i;
  std::remove(path.c_str());
}

// Files that are not a running writer's stay what the reader makes of
// them; those that are one's say so.
TEST(FstBeingWritten, TheStateOfTheFile) {
  const std::string path = TestFilePath("kelvox_fst_state", ".fst");
  const std::string cut = TestFilePath("kelvox_fst_state_cut", ".fst");
  {
    TFstStepWriter writer(path, "run 1");
    writer.Flushed(20);
    writer.Flushed(20);
    // A copy without the hierarchy beside it cannot be read yet.
    std::ifstream in(path, std::ios::binary);
    const std::string running((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteText(cut, running);
    EXPECT_EQ(FstWriteState(cut.c_str()).writing, TKxFstWriting::kNothingYet);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string closed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const struct {
    const char* what;
    std::string bytes;
    TKxFstWriting writing;
  } cases[] = {
      {"closed", closed, TKxFstWriting::kClosed},
      // Its header counts its blocks: damaged, not being written.
      {"closed, cut before its hierarchy", closed.substr(0, closed.size() - 60), TKxFstWriting::kClosed},
      {"gzipped as a whole, still being packed", std::string("\xfe") + std::string(16, '\0'),
       TKxFstWriting::kNothingYet},
      {"gzipped as a whole", std::string("\xfe\0\0\0\0\0\0\0\x20", 9) + std::string(40, '\0'),
       TKxFstWriting::kClosed},
      {"a VCD", "$timescale 1ns $end\n", TKxFstWriting::kClosed},
      {"empty", "", TKxFstWriting::kClosed},
  };
  for (const auto& c : cases) {
    WriteText(cut, c.bytes);
    EXPECT_EQ(FstWriteState(cut.c_str()).writing, c.writing) << c.what;
  }
  EXPECT_EQ(FstWriteState((path + ".missing").c_str()).writing, TKxFstWriting::kClosed);
  std::remove(path.c_str());
  std::remove(cut.c_str());
}

// Reading on in a followed FST dump: nothing while it is as it was read;
// each flush's block read on, to the same histories as one load of the
// closed file, times moved by a time zero too; a reload once it was
// created anew, or when its closing tells what the blocks could not
// (dumping stopped for a while).
TEST(FstBeingWritten, FollowedItsNewBlocksAreReadOn) {
  const std::string path = TestFilePath("kelvox_fst_follow", ".fst");
  VcdLoadOptions().keep_for_append = true;
  enum { kPlain, kBlackout, kTimeZero };
  for (const int kind : {kPlain, kBlackout, kTimeZero}) {
    const bool blackout = kind == kBlackout;
    // A time zero of 100: the file's 0 is shown as 100.
    const uint64_t zero = kind == kTimeZero ? 100 : 0;
    auto writer = std::make_unique<TFstStepWriter>(path, "run 1");
    if (kind == kTimeZero) writer->TimeZero(100);
    TSnapshot followed;
    {
      ClearCaptured();
      TKelvox kernel(CaptureSink, false);
      EXPECT_EQ(kernel.LoadVcd(path.c_str()), kLoadNotWrittenYet);
      EXPECT_EQ(kernel.AppendVcd(), kAppendNothingNew);
      writer->Flushed(30);
      EXPECT_EQ(kernel.AppendVcd(), kAppendReload);  // nothing was read to read on from
      EXPECT_EQ(kernel.LoadVcd(path.c_str()), 0);
      for (int step = 0; step < 3; ++step) {
        if (blackout && step == 1) writer->DumpActive(false);
        if (blackout && step == 2) writer->DumpActive(true);
        const uint64_t flushed = writer->Flushed(25 + step);
        EXPECT_EQ(kernel.AppendVcd(), kAppendRead) << step;
        EXPECT_EQ(gKxSim->Now(), flushed + zero) << step;
        EXPECT_EQ(kernel.AppendVcd(), kAppendNothingNew) << step;
      }
      const uint64_t last = writer->Close();
      if (blackout) {
        EXPECT_EQ(kernel.AppendVcd(), kAppendReload);
        EXPECT_EQ(kernel.LoadVcd(path.c_str()), 0);
      } else {
        EXPECT_EQ(kernel.AppendVcd(), kAppendRead);
      }
      EXPECT_EQ(gKxSim->Now(), last + zero);
      EXPECT_EQ(kernel.AppendVcd(), kAppendNothingNew);
      EXPECT_EQ(kernel.QueryState(kQueryStateReaderErrors), 0) << CapturedText();
      followed = TakeSnapshot();
      // A new run creates the file anew.
      writer = std::make_unique<TFstStepWriter>(path, "run 2");
      EXPECT_EQ(kernel.AppendVcd(), kAppendReload);
      writer.reset();
    }
    writer = std::make_unique<TFstStepWriter>(path, "run 1");
    if (kind == kTimeZero) writer->TimeZero(100);
    writer->Flushed(30);
    if (blackout) writer->DumpActive(false);
    writer->Flushed(25);
    if (blackout) writer->DumpActive(true);
    writer->Flushed(26);
    writer->Flushed(27);
    writer->Close();
    const TFstLoad whole = LoadDump(path);
    EXPECT_EQ(followed.last, whole.snapshot.last) << kind;
    EXPECT_TRUE(SameRecords(followed, whole.snapshot)) << kind;
    ASSERT_EQ(whole.snapshot.signals.size(), 2u);
  }
  // A VCD loaded after it is followed as a VCD.
  const std::string vcd = TestFilePath("kelvox_fst_follow", ".vcd");
  WriteText(vcd,
            "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a $end\n$upscope $end\n"
            "$enddefinitions $end\n#0\n0!\n");
  {
    TKelvox kernel(CaptureSink, false);
    EXPECT_EQ(kernel.LoadVcd(path.c_str()), 0);
    EXPECT_EQ(kernel.LoadVcd(vcd.c_str()), 0);
    EXPECT_EQ(kernel.AppendVcd(), kAppendNothingNew);
    std::ofstream(vcd, std::ios::app) << "#5\n1!\n";
    EXPECT_EQ(kernel.AppendVcd(), kAppendRead);
  }
  VcdLoadOptions().keep_for_append = false;
  std::remove(path.c_str());
  std::remove(vcd.c_str());
}

}  // namespace
