// The load's progress counts and its cancel request.
#include <atomic>
#include <string>
#include <thread>

#include "kernel/history/kx_dump_control.h"
#include "kernel/vcd/kx_vcd_progress.h"
#include "tests/kernel/vcd/vcd_reader_fixture.h"

namespace KelvoxTest {
namespace {

// A dump of several reader blocks: one 8-bit signal changing at every step.
std::string LongDump(int steps) {
  std::string text = InTop("$var wire 8 ! d $end\n");
  text.reserve(text.size() + static_cast<std::size_t>(steps) * 24);
  for (int t = 0; t < steps; ++t) {
    // Even steps write eight 0s and odd steps eight 1s, so each step differs from the one before:
    // step 3 gives "#3" and "b11111111 !".
    text += "#" + std::to_string(t) + "\nb" + std::string(8, t % 2 ? '1' : '0') + " !\n";
  }
  return text;
}

class VcdLoadProgressTest : public VcdReaderFixture {
 protected:
  // The progress object outlives a test, and a cancel request left set would stop the next test's
  // load. Clearing it here also covers a test that an ASSERT ends early.
  void TearDown() override {
    Kelvox::VcdLoadProgress().cancel = false;
    VcdReaderFixture::TearDown();
  }
};

TEST_F(VcdLoadProgressTest, CountsTheWholeFileAndClearsRunning) {
  const std::string text = LongDump(50000);
  ASSERT_EQ(Load(text), 0);
  Kelvox::TKxLoadProgress& progress = Kelvox::VcdLoadProgress();
  EXPECT_EQ(progress.total_bytes.load(), text.size());
  EXPECT_EQ(progress.bytes_read.load(), text.size());
  EXPECT_FALSE(progress.running.load());
}

TEST_F(VcdLoadProgressTest, CancelBeforeTheFirstBlockLeavesNoDesign) {
  // The request is made before the load starts, so this holds only if the load does not clear the
  // flag on entry.
  Kelvox::VcdLoadProgress().cancel = true;
  EXPECT_EQ(Load(LongDump(10)), Kelvox::kLoadCancelled);
  EXPECT_NE(Out().find("VCD Parser: loading cancelled"), std::string::npos);
  EXPECT_EQ(Var("top.d"), nullptr);
  EXPECT_EQ(Errors(), 1);
}

TEST_F(VcdLoadProgressTest, CancelInTheMiddleThenALoadThatWorks) {
  const std::string text = LongDump(400000);  // about 6 MB, a dozen blocks
  const std::string path = WriteTempFile("long.vcd", text);
  Kelvox::TKxLoadProgress& progress = Kelvox::VcdLoadProgress();
  std::atomic<bool> done{false};
  // The thread waits for the first bytes to be counted, so that the cancel lands inside the load.
  // Without done, a load that returned with no bytes read would leave it spinning and the join
  // would hang.
  std::thread canceller([&] {
    while (!done && progress.bytes_read.load() == 0) std::this_thread::yield();
    progress.cancel = true;
  });
  const int result = kernel_->LoadVcd(path.c_str());
  done = true;
  // The join must come before the flag is cleared below: a late store of true would cancel the
  // second load.
  canceller.join();
  // The load may have ended before the cancel came, on a fast machine.
  if (result == Kelvox::kLoadCancelled) {
    EXPECT_LT(progress.bytes_read.load(), text.size());
    EXPECT_EQ(Var("top.d"), nullptr);
    // No end of a dump that is not kept.
    EXPECT_EQ(Out().find("Last dump at"), std::string::npos) << Out();
  }
  progress.cancel = false;
  ASSERT_EQ(kernel_->LoadVcd(path.c_str()), 0);
  ASSERT_NE(Var("top.d"), nullptr);
  // Steps count from 0, so the last of 400000 is at time 399999.
  EXPECT_EQ(Now(), 399999u);
}

}  // namespace
}  // namespace KelvoxTest

namespace KelvoxTest {
namespace {

class VcdOpenFailureTest : public VcdReaderFixture {};

TEST_F(VcdOpenFailureTest, SaysWhyAFileCannotBeRead) {
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {"/nonexistent/file.vcd", "VCD Parser: No such file or directory\n"},
      {::testing::TempDir(), "VCD Parser: Is a directory\n"},
  };
  for (const Case& c : cases) {
    ClearCaptured();
    EXPECT_EQ(kernel_->LoadVcd(c.path.c_str()), -1) << c.path;
    // The reason must follow directly on the line that names the path.
    EXPECT_NE(Out().find("VCD Parser: can't open " + c.path + "\n" + c.reason), std::string::npos) << Out();
    EXPECT_EQ(Errors(), 1);
  }
}

}  // namespace
}  // namespace KelvoxTest
