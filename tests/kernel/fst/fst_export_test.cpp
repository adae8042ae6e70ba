// The FST export: read back, it equals what the VCD export of the same
// request reads back to; the FST library's own decoder reads it; a failed
// export leaves no file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "kernel/fst/kx_fst_export.h"
#include "kernel/kelvox.h"
#include "tests/support/fst_tools.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

const char* const kEvents = R"($timescale 1ps $end
$scope module top $end
$var event 1 ! tick $end
$var wire 1 " a $end
$var real 64 # r $end
$var wire 3 $ v [2:0] $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0"
r0.5 #
b1 $
$end
#10
1!
1"
#20
$dumpall
1"
$end
1!
#30
$dumpoff
x"
bx $
$end
#40
$dumpon
0"
b10 $
$end
#45
r-1e-300 #
)";

struct TWindow {
  std::optional<uint64_t> from, to;
};

// The dump loaded, exported by the writer the name picks, loaded back.
TSnapshot ExportAndLoad(const std::string& dump, const std::string& out, const TWindow& window,
                        std::string* message = nullptr) {
  {
    ClearCaptured();
    TKelvox kernel(CaptureSink, false);
    EXPECT_EQ(kernel.LoadVcd(dump.c_str()), 0) << CapturedText();
    TKxVcdExportRequest request;
    request.path = out;
    request.from = window.from;
    request.to = window.to;
    const TKxVcdExportResult result = IsFstPath(out) ? ExportFst(request) : ExportVcd(request);
    if (message) *message = result.message;
    if (!result.ok) return {};
  }
  const TFstLoad back = LoadDump(out);
  EXPECT_EQ(back.result, 0) << back.messages;
  return back.snapshot;
}

TEST(FstExportTest, ReadsBackAsTheVcdExportDoes) {
  const std::string events = TestFilePath("fst_export_events", ".vcd");
  WriteText(events, kEvents);
  const std::string sources[] = {KELVOX_TEST_DATA "/../../examples/example.vcd", events};
  const TWindow windows[] = {{}, {uint64_t{5}, uint64_t{1200}}, {uint64_t{19}, uint64_t{20}}};
  for (const std::string& source : sources) {
    for (const TWindow& window : windows) {
      const std::string context = source + " " + std::to_string(window.from.value_or(0));
      const TSnapshot vcd = ExportAndLoad(source, TestFilePath("fst_export", ".vcd"), window);
      const TSnapshot fst = ExportAndLoad(source, TestFilePath("fst_export", ".fst"), window);
      ASSERT_GT(vcd.signals.size(), 3u) << context;
      ExpectSameSnapshots(fst, vcd, context);
    }
  }
}

// The whole dump exported as FST reads back to the loaded dump itself.
TEST(FstExportTest, WholeDumpRoundTrips) {
  const std::string source = KELVOX_TEST_DATA "/../../examples/example.vcd";
  const TFstLoad original = LoadDump(source);
  const TSnapshot back = ExportAndLoad(source, TestFilePath("fst_round", ".fst"), {});
  ExpectSameSnapshots(back, original.snapshot, "round trip");
}

TEST(FstExportTest, LibraryDecodesIt) {
  if (!HaveFstTools()) GTEST_SKIP() << "fst2vcd (gtkwave) is not installed";
  const std::string fst = TestFilePath("fst_export_lib", ".fst");
  const TSnapshot exported = ExportAndLoad(KELVOX_TEST_DATA "/../../examples/example.vcd", fst, {});
  const std::string decoded = TestFilePath("fst_export_lib", "_decoded.vcd");
  ASSERT_TRUE(FstToVcd(fst, decoded));
  const TFstLoad library = LoadDump(decoded);
  ASSERT_EQ(library.result, 0) << library.messages;
  ASSERT_EQ(library.snapshot.signals.size(), exported.signals.size());
  for (std::size_t i = 0; i < exported.signals.size(); ++i) {
    // The library writes an event's reset as a change of its own, which a
    // VCD reader takes for the event happening.
    if (exported.signals[i].declaration.find("event") != std::string::npos) continue;
    EXPECT_EQ(library.snapshot.signals[i].records, exported.signals[i].records) << exported.signals[i].path;
  }
}

TEST(FstExportTest, FailedExportLeavesNoFile) {
  const std::string out = "/nonexistent-folder/out.fst";
  std::string message;
  ExportAndLoad(KELVOX_TEST_DATA "/../../examples/example.vcd", out, {}, &message);
  EXPECT_NE(message.find("can't write /nonexistent-folder/out.fst"), std::string::npos) << message;
  EXPECT_FALSE(std::ifstream(out));
}

TEST(FstExportTest, FstPaths) {
  EXPECT_TRUE(IsFstPath("a.fst"));
  EXPECT_TRUE(IsFstPath("dir.x/A.FST"));
  EXPECT_FALSE(IsFstPath("a.vcd"));
  EXPECT_FALSE(IsFstPath("fst"));
  EXPECT_FALSE(IsFstPath("a.fst.vcd"));
}

}  // namespace
