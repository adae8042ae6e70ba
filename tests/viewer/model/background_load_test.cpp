// A load on its own thread: progress, cancel in the middle, and a good
// load after it.
#include <algorithm>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>

#include "kernel/history/kx_dump.h"
#include "kernel/vcd/kx_vcd_load_result.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "tests/support/load_options_guard.h"
#include "tests/support/no_new_threads.h"
#include "tests/viewer/model/viewer_host_fixture.h"
#include "viewer/model/kx_background_load.h"
#include "viewer/model/kx_module_tree.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// One 16-bit variable, top.d, that changes at every step: the digit "01"[t & 1] is repeated
// sixteen times, so even times write all zeros and odd times all ones. Step 3, for example, adds
// "#3" and then "b1111111111111111 !".
std::string LargeDump(int steps) {
  std::string text = "$timescale 1ps $end\n$scope module top $end\n$var wire 16 ! d $end\n$upscope $end\n"
                     "$enddefinitions $end\n";
  for (int t = 0; t < steps; ++t) text += "#" + std::to_string(t) + "\nb" + std::string(16, "01"[t & 1]) + " !\n";
  return text;
}

bool WaitJoined(TKxBackgroundLoad& load) {
  for (int i = 0; i < 60000; ++i) {
    if (load.JoinIfDone()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class BackgroundLoadTest : public ViewerHostFixture {};

TEST_F(BackgroundLoadTest, LoadsAndReportsProgress) {
  const std::string text = LargeDump(1000);
  const std::string path = WriteDump(text);
  TKxBackgroundLoad load;
  ASSERT_TRUE(load.Start(&HostOps(), path));
  EXPECT_FALSE(load.Start(&HostOps(), path));  // one at a time
  ASSERT_TRUE(WaitJoined(load));
  EXPECT_EQ(load.Result(), 0);
  EXPECT_EQ(load.BytesRead(), text.size());
  EXPECT_EQ(load.TotalBytes(), text.size());
  EXPECT_FALSE(load.Running());
  EXPECT_FALSE(load.JoinIfDone());  // true only once
  EXPECT_NE(host_.FindVar("top.d"), nullptr);
}

// Reading on runs on the thread as a load does: nothing to read on
// without a load that kept what it needs, then the lines appended.
TEST_F(BackgroundLoadTest, ReadsOnInAGrowingDump) {
  const TLoadOptionsGuard kept;
  TKxBackgroundLoad load;
  ASSERT_TRUE(load.StartAppend(&HostOps()));
  EXPECT_TRUE(load.IsAppend());
  ASSERT_TRUE(WaitJoined(load));
  EXPECT_EQ(load.Result(), kAppendReload);

  VcdLoadOptions().keep_for_append = true;
  const std::string path = WriteDump(LargeDump(10));
  ASSERT_TRUE(load.Start(&HostOps(), path));
  EXPECT_FALSE(load.IsAppend());
  ASSERT_TRUE(WaitJoined(load));
  ASSERT_EQ(load.Result(), 0);
  ASSERT_TRUE(load.StartAppend(&HostOps()));
  ASSERT_TRUE(WaitJoined(load));
  EXPECT_EQ(load.Result(), kAppendNothingNew);
  std::ofstream(path, std::ios::binary | std::ios::app) << "#10\nb" + std::string(16, '1') + " !\n#11\n";
  ASSERT_TRUE(load.StartAppend(&HostOps()));
  ASSERT_TRUE(WaitJoined(load));
  EXPECT_EQ(load.Result(), kAppendRead);
  uint64_t last = 0;
  ASSERT_TRUE(host_.HistoryTime(kTimeLast, last));
  EXPECT_EQ(last, 10u);
}

// The parts' threads count what they read into one progress, which never
// passes the file's size and reaches it at the end.
TEST_F(BackgroundLoadTest, ProgressOfALoadOnSeveralThreads) {
  const TLoadOptionsGuard kept;
  VcdLoadOptions().threads = 4;
  VcdLoadOptions().min_parallel_bytes = 0;
  VcdLoadOptions().part_bytes = 100000;  // parts smaller than a block
  const std::string text = LargeDump(200000);
  TKxBackgroundLoad load;
  ASSERT_TRUE(load.Start(&HostOps(), WriteDump(text)));
  uint64_t seen = 0;
  while (!load.JoinIfDone()) {
    const uint64_t read = load.BytesRead();
    EXPECT_LE(read, text.size());
    seen = std::max(seen, read);
    std::this_thread::yield();
  }
  EXPECT_EQ(load.Result(), 0);
  EXPECT_EQ(load.BytesRead(), text.size());
  EXPECT_NE(host_.FindVar("top.d"), nullptr);
}

TEST_F(BackgroundLoadTest, CancelInTheMiddleThenAGoodLoad) {
  const std::string big = WriteDump(LargeDump(600000));  // about 14 MB
  TKxBackgroundLoad load;
  ASSERT_TRUE(load.Start(&HostOps(), big));
  while (load.BytesRead() == 0 && !load.JoinIfDone()) std::this_thread::yield();
  load.Cancel();
  ASSERT_TRUE(WaitJoined(load));
  EXPECT_NE(load.Result(), 0);
  EXPECT_LT(load.BytesRead(), load.TotalBytes());
  EXPECT_NE(ConsoleText().find("loading cancelled"), std::string::npos);
  TKxModuleTree tree(host_);
  EXPECT_EQ(tree.Build(), 1);  // only the kernel's own root is left
  EXPECT_EQ(host_.FindVar("top.d"), nullptr);

  ASSERT_TRUE(load.Start(&HostOps(), WriteDump(LargeDump(10))));
  ASSERT_TRUE(WaitJoined(load));
  EXPECT_EQ(load.Result(), 0);
  EXPECT_NE(host_.FindVar("top.d"), nullptr);
}

TEST_F(BackgroundLoadTest, DestroyingARunningLoadCancelsAndWaits) {
  const std::string big = WriteDump(LargeDump(600000));
  {
    TKxBackgroundLoad load;
    ASSERT_TRUE(load.Start(&HostOps(), big));
  }
  // The load may or may not end before the destructor's cancel reaches it, so either outcome
  // passes, as long as both signs agree: top.d is missing exactly when the console tells of a
  // cancel.
  EXPECT_EQ(host_.FindVar("top.d") == nullptr, ConsoleText().find("loading cancelled") != std::string::npos);
}

// A process at its limit of threads: the load does not begin, says why,
// and the next start with threads to be had loads.
TEST_F(BackgroundLoadTest, AThreadThatCannotStartIsAMessage) {
  const std::string path = WriteDump(LargeDump(10));
  TKxBackgroundLoad load;
  {
    const TNoNewThreads no_threads;
    EXPECT_FALSE(load.Start(&HostOps(), path));
  }
  EXPECT_FALSE(load.Running());
  EXPECT_FALSE(load.JoinIfDone());
  EXPECT_EQ(load.StartError().rfind("Can't start loading " + path + ": no thread for the load (", 0), 0u)
      << load.StartError();
  ASSERT_TRUE(load.Start(&HostOps(), path));
  EXPECT_EQ(load.StartError(), "");
  ASSERT_TRUE(WaitJoined(load));
  EXPECT_EQ(load.Result(), 0);
  EXPECT_NE(host_.FindVar("top.d"), nullptr);
}

TEST_F(BackgroundLoadTest, MissingFileFails) {
  TKxBackgroundLoad load;
  ASSERT_TRUE(load.Start(&HostOps(), "/nonexistent/dump.vcd"));
  ASSERT_TRUE(WaitJoined(load));
  EXPECT_EQ(load.Result(), -1);
  EXPECT_NE(ConsoleText().find("VCD Parser: can't open /nonexistent/dump.vcd"), std::string::npos);
}

}  // namespace
}  // namespace KelvoxTest
