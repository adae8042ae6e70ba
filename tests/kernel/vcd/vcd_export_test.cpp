// Export of a loaded dump: an export of everything loads back as the same
// design with the same histories; an export of a window and a few signals
// loads back with the values in force at its start and the changes inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_export.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "tests/support/capture_sink.h"
#include "tests/support/load_options_guard.h"
#include "tests/support/unique_temp_path.h"
#include "tests/support/vcd_snapshot.h"
#include "tests/support/vcd_synth.h"

using namespace Kelvox;
using KelvoxTest::TSnapshot;

namespace {

// Scope kinds, ranges of every direction, an escaped name, reals with a
// last bit that "%.16g" loses, parameters, an event reset by $dumpoff and
// $dumpon, a signal that starts late, two records at one time and times
// past 2^32.
constexpr const char* kHandMade = R"($date today $end
$version by hand $end
$timescale 10ps $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " data [15:8] $end
$var reg 4 # asc [0:3] $end
$var event 1 $ go $end
$var real 64 % level $end
$var parameter 8 & WIDTH $end
$var real_parameter 64 ' RATIO $end
$var integer 32 ( count $end
$var time 64 ) stamp $end
$var wire 1 * late $end
$scope task check $end
$var reg 1 + busy $end
$upscope $end
$scope function f $end
$var reg 2 , r [1:0] $end
$upscope $end
$scope fork par $end
$var reg 1 - p $end
$upscope $end
$scope begin blk $end
$var wire 1 . \esc.name $end
$upscope $end
$scope interface bus_if $end
$var wire 3 / sel [2:0] $end
$upscope $end
$upscope $end
$scope module other $end
$var wire 1 0 unused $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
bx "
b1z0x #
r0 %
b00001000 &
r0.25 '
b101 (
b0 )
x+
b10 ,
0-
x.
b000 /
x0
$end
#10
1!
1$
b10100101 "
r0.30000000000000004 %
#20
0!
1!
$dumpoff
x!
bx "
$end
#4294967400
$dumpon
1!
b11110000 "
$end
1$
1*
#4294967500
b101 /
1+
)";

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = KelvoxTest::UniqueDumpPath("export_source_");
    copy_ = KelvoxTest::UniqueDumpPath("export_copy_");
  }
  void TearDown() override {
    kernel_.reset();
    std::remove(source_.c_str());
    std::remove(copy_.c_str());
  }

  void WriteSource(const std::string& text) { std::ofstream(source_, std::ios::binary) << text; }
  void Load(const std::string& path) {
    kernel_.reset();
    kernel_ = std::make_unique<TKelvox>(KelvoxTest::CaptureSink, false);
    KelvoxTest::ClearCaptured();
    ASSERT_EQ(kernel_->LoadVcd(path.c_str()), 0) << KelvoxTest::CapturedText();
    ASSERT_EQ(kernel_->QueryState(0x10001), 0) << KelvoxTest::CapturedText();
  }
  TKxVcdExportResult Export(const std::vector<std::string>& paths = {}, std::optional<uint64_t> from = {},
                            std::optional<uint64_t> to = {}) {
    TKxVcdExportRequest request;
    request.path = copy_;
    for (const std::string& path : paths)
      request.variables.push_back(gKxSim->top_module->FindVariable(path.c_str()));
    request.from = from;
    request.to = to;
    return ExportVcd(request);
  }
  std::string CopyText() {
    std::ostringstream text;
    text << std::ifstream(copy_, std::ios::binary).rdbuf();
    return text.str();
  }

  // Loads the source, exports everything, loads the export: both loads
  // hold the same.
  void ExpectWholeRoundTrip() {
    Load(source_);
    const TSnapshot before = KelvoxTest::TakeSnapshot();
    const TKxVcdExportResult result = Export();
    ASSERT_TRUE(result.ok) << result.message;
    Load(copy_);
    KelvoxTest::ExpectSameSnapshots(KelvoxTest::TakeSnapshot(), before, source_);
  }

  std::unique_ptr<TKelvox> kernel_;
  std::string source_;
  std::string copy_;
};

TEST_F(ExportTest, WholeHandMadeDumpLoadsBackTheSame) {
  WriteSource(kHandMade);
  ExpectWholeRoundTrip();
  const std::string text = CopyText();
  EXPECT_NE(text.find("$timescale 10 ps $end\n"), std::string::npos);
  EXPECT_NE(text.find("$scope fork par $end\n"), std::string::npos);
  EXPECT_NE(text.find("$var reg 8 \" data [15:8]  $end\n"), std::string::npos);
  EXPECT_NE(text.find("r0.30000000000000004 %\n"), std::string::npos);
  // The event is no value of $dumpvars; its resets come back as sections.
  EXPECT_EQ(text.find("$dumpvars\n0!\nbx \"\nb1z0x #\nr0 %\n"), text.find("$dumpvars\n"));
  // One signal's records of one time keep their order.
  const std::size_t at_20 = text.find("#20\n");
  ASSERT_NE(at_20, std::string::npos);
  const std::string step = text.substr(at_20, text.find('#', at_20 + 1) - at_20);
  EXPECT_NE(step.find("0!\n1!\nx!\n"), std::string::npos) << step;
  EXPECT_NE(step.find("$dumpall\n$end\n"), std::string::npos) << step;
}

TEST_F(ExportTest, WholeGeneratedDumpLoadsBackTheSame) {
  TKxSynthOptions options;
  options.seed = 7;
  options.target_bytes = 400 * 1024;
  options.first_time = 3;
  ASSERT_TRUE(TKxVcdSynth(options).GenerateFile(source_.c_str()));
  ExpectWholeRoundTrip();
  EXPECT_GT(gKxSim->dump_control.LastTime(), 0xFFFFFFFFull);
}

// A dump that ends on a time mark without a change: the export's window
// runs to that mark, and the copy ends there too.
TEST_F(ExportTest, DefaultWindowEndsAtTheDumpsLastTimeMark) {
  WriteSource("$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n$upscope $end\n"
              "$enddefinitions $end\n#0\n0!\n#10\n1!\n#25\n");
  Load(source_);
  const TKxVcdExportResult result = Export();
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.to, 25u);
  const std::string text = CopyText();
  EXPECT_NE(text.rfind("#25\n"), std::string::npos) << text;
}

TEST_F(ExportTest, WindowOfSomeSignalsHoldsTheValuesInForceAndTheChangesInside) {
  WriteSource(kHandMade);
  Load(source_);
  const std::vector<std::string> paths{"top.data", "top.level", "top.check.busy", "top.late", "top.go"};
  const TSnapshot before = KelvoxTest::TakeSnapshot(&paths);
  const uint64_t from = 15, to = 4294967450;
  const TKxVcdExportResult result = Export(paths, from, to);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.variables, paths.size());
  const std::string text = CopyText();
  EXPECT_EQ(text.find("other"), std::string::npos) << "a scope without chosen signals is left out";
  EXPECT_EQ(text.find("$scope function"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 12), "#4294967450\n") << "the window's end closes the file";

  Load(copy_);
  const TSnapshot after = KelvoxTest::TakeSnapshot(&paths);
  EXPECT_EQ(after.first, from);
  EXPECT_LE(after.last, to);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto& old_signal = before.signals[i];
    const auto& new_signal = after.signals[i];
    EXPECT_EQ(new_signal.declaration, old_signal.declaration) << paths[i];
    std::vector<uint64_t> times{from};
    for (const auto& record : old_signal.records)
      if (record.first > from && record.first <= to) times.push_back(record.first);
    for (const auto& record : new_signal.records) times.push_back(record.first);
    for (uint64_t t : times) {
      // An event has no value in force: only what happens in the window.
      if (paths[i] == "top.go" && t == from) continue;
      EXPECT_EQ(KelvoxTest::ValueAt(new_signal, t), KelvoxTest::ValueAt(old_signal, t))
          << paths[i] << " at " << t;
    }
  }
  // The late signal has nothing in force at 15: its first record is its
  // first change.
  ASSERT_FALSE(after.signals[3].records.empty());
  EXPECT_EQ(after.signals[3].records.front().first, 4294967400u);
}

// A 0.5 MB dump of a 102400-bit register changed 40000 times exported
// to 4.1 GB, and 0.2 MB of 5000 names of one code to 199 MB: values are written in
// their shortest exact form, and a history once, under one code that
// every name sharing it declares. The copy loads back the same.
TEST_F(ExportTest, WideValuesAndAliasesStayInProportion) {
  struct TCase {
    const char* what;
    std::string dump;
  };
  std::string wide =
      "$timescale 1ns $end\n$scope module top $end\n$var reg 102400 ! r $end\n"
      "$var reg 64 \" x $end\n$upscope $end\n$enddefinitions $end\n#0\nbx \"\n";
  // Fewer changes than that suffice: each was 100 KB.
  for (int t = 0; t < 400; ++t) wide += '#' + std::to_string(t) + "\nb" + std::to_string(t & 1) + " !\n";
  std::string aliases = "$timescale 1ns $end\n$scope module top $end\n";
  for (int i = 0; i < 500; ++i) aliases += "$var wire 1 ! w" + std::to_string(i) + " $end\n";
  aliases +=
      "$var wire 4 \" v [3:0] $end\n$scope module sub $end\n$var wire 4 \" u [3:0] $end\n$upscope $end\n";
  aliases += "$upscope $end\n$enddefinitions $end\n";
  for (int t = 0; t < 1000; ++t)
    aliases +=
        '#' + std::to_string(t) + '\n' + std::to_string(t & 1) + "!\nb" + std::to_string(t & 1) + "0 \"\n";
  const TCase cases[] = {{"wide register", wide}, {"aliases", aliases}};
  for (const TCase& c : cases) {
    WriteSource(c.dump);
    ExpectWholeRoundTrip();
    const std::string text = CopyText();
    // The header (a line per name) and then each change once, in a few
    // more bytes than the input's own lines.
    EXPECT_LT(text.size(), 2 * c.dump.size()) << c.what;
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), std::count(c.dump.begin(), c.dump.end(), '\n') + 20)
        << c.what;
  }
  // The aliases: every name with the one code.
  EXPECT_NE(CopyText().find("$var wire 1 ! w499  $end\n"), std::string::npos);
  EXPECT_NE(CopyText().find("$var wire 4 \" u [3:0]  $end\n"), std::string::npos);
}

// The shortest form of a value's digits, most significant first: what is
// dropped comes back by the reader's extension rule.
TEST(VcdShortestWidth, DropsWhatTheExtensionRuleGivesBack) {
  const struct {
    const char* digits;
    uint32_t width;
  } cases[] = {
      {"0", 1},  {"1", 1},    {"0000", 1}, {"0001", 1}, {"0010", 2}, {"1000", 4}, {"00x1", 3},
      {"0z", 2}, {"xxxx", 1}, {"xxx1", 2}, {"xx0x", 3}, {"zzz0", 2}, {"zx", 2},   {"1zzz", 4},
  };
  for (const auto& c : cases) {
    const std::string digits = c.digits;
    const uint32_t width = static_cast<uint32_t>(digits.size());
    uint32_t a = 0, b = 0;
    for (uint32_t i = 0; i < width; ++i) {
      const char d = digits[width - 1 - i];
      if (d == '1' || d == 'z') a |= 1u << i;
      if (d == 'x' || d == 'z') b |= 1u << i;
    }
    EXPECT_EQ(VcdShortestWidth(&a, &b, width), c.width) << digits;
  }
  // Across words: a 1 in the lowest bit of a 102400-bit zero, an x under a
  // run of 0s at a word's edge, and the value without a b plane.
  std::vector<uint32_t> a(3200, 0), b(3200, 0);
  a[0] = 1;
  EXPECT_EQ(VcdShortestWidth(a.data(), b.data(), 102400), 1u);
  EXPECT_EQ(VcdShortestWidth(a.data(), nullptr, 102400), 1u);
  a[0] = 0;
  b[1] = 1;  // bit 32 is x
  EXPECT_EQ(VcdShortestWidth(a.data(), b.data(), 102400), 34u);
  b.assign(3200, ~0u);  // every bit x but bit 63, which is z
  a[1] = 1u << 31;
  EXPECT_EQ(VcdShortestWidth(a.data(), b.data(), 102400), 65u);
}

TEST_F(ExportTest, FailuresLeaveNoFileBehind) {
  WriteSource(kHandMade);
  Load(source_);
  EXPECT_FALSE(Export({}, 30, 20).ok);
  const std::string real_copy = copy_;
  copy_ = ::testing::TempDir() + "no_such_folder/x.vcd";
  const TKxVcdExportResult result = Export();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("can't write"), std::string::npos) << result.message;
  copy_ = real_copy;
  EXPECT_FALSE(std::ifstream(copy_).good());
}

// Every kind of variable, and events as simulators write them: triggers at
// times where other signals change, in $dumpvars, $dumpall, $dumpon and
// $dumpoff sections (which Icarus writes as 1 there), two at one time, an
// event of one trigger, one whose triggers fall next to a $dumpall, with
// enough single bits that the load seals its histories.
std::string Binary(unsigned n) {
  std::string digits;
  do digits.insert(digits.begin(), static_cast<char>('0' + n % 2));
  while (n /= 2);
  return digits;
}

std::string EveryKind() {
  std::string text =
      "$timescale 1ps $end\n$scope module tb $end\n"
      "$var event 1 ! frame_done $end\n$var event 1 \" tick $end\n$var event 1 # once $end\n"
      "$var reg 1 $ clk $end\n$var reg 8 % count [7:0] $end\n$var reg 100 & wide [99:0] $end\n"
      "$var integer 32 ' n $end\n$var real 64 ( level $end\n$var time 64 ) stamp $end\n"
      "$var tri 4 * t [3:0] $end\n$var parameter 8 + P $end\n$var wire 1 , x_now_and_then $end\n"
      "$scope module sub $end\n$var event 1 ! frame_done_port $end\n$var wire 1 $ clk $end\n";
  for (int i = 0; i < 300; ++i) text += "$var wire 1 b" + std::to_string(i) + " bit" + std::to_string(i) + " $end\n";
  text += "$upscope $end\n$upscope $end\n$enddefinitions $end\n"
          "#0\n$dumpvars\n1!\n1\"\n0$\nb0 %\nbx &\nb0 '\nr0 (\nb0 )\nbz *\nb101 +\nx,\n";
  for (int i = 0; i < 300; ++i) text += "0b" + std::to_string(i) + "\n";
  text += "$end\n";
  for (int t = 1; t <= 3000; ++t) {
    text += "#" + std::to_string(t * 1000) + "\n" + std::to_string(t & 1) + "$\nb" + Binary(t % 7) + " %\n";
    if (t % 11 == 0) text += "1\"\n";
    if (t == 500 || t == 1500 || t == 2500) text += "1!\n";
    if (t == 1501) text += "1!\n1!\n";
    if (t == 1234) text += "1#\n";
    if (t % 5 == 0) text += "r" + std::to_string(t) + ".5 (\nb" + Binary(t) + " '\n";
    if (t % 97 == 0) text += "b1" + std::string(99, t % 2 ? '0' : 'x') + " &\nb" + Binary(t) + " )\n";
    if (t % 13 == 0) text += (t % 26 ? "x" : "1") + std::string(",\n");
    text += std::to_string((t / 3) & 1) + "b" + std::to_string(t % 300) + "\n";
    if (t == 1000) text += "$dumpoff\nx$\nbx %\n1!\n$end\n";
    if (t == 1100) text += "$dumpon\n1$\nb1 %\n1!\n1\"\n$end\n";
    if (t == 2500) text += "$dumpall\n1$\nb1 %\n1!\n$end\n";
    if (t == 2600) text += "b1z0x *\n$dumpall\n1!\n$end\n1!\n";
  }
  return text;
}

// The export of every kind, whole and in windows, on one thread and in
// parts, loads back with every history the same: the events' triggers too.
TEST_F(ExportTest, EveryKindAndEveryEventRoundTrips) {
  WriteSource(EveryKind());
  Load(source_);
  const TSnapshot whole = KelvoxTest::TakeSnapshot();
  struct Case {
    int threads;
    uint64_t part_bytes;
    std::optional<uint64_t> from, to;
  } cases[] = {
      {1, 0, {}, {}},           {4, 3000, {}, {}},          {8, 20000, {}, {}},
      {1, 0, 500000, 2500000},  {4, 3000, 1500000, 2600000}, {1, 0, 1000000, 1100000},
  };
  for (const Case& c : cases) {
    const std::string context = std::to_string(c.threads) + " threads, parts of " +
                                std::to_string(c.part_bytes) + ", from " + std::to_string(c.from.value_or(0)) +
                                " to " + std::to_string(c.to.value_or(0));
    {
      const KelvoxTest::TLoadOptionsGuard kept;
      VcdLoadOptions().threads = c.threads;
      VcdLoadOptions().min_parallel_bytes = 0;
      VcdLoadOptions().part_bytes = c.part_bytes;
      Load(source_);
    }
    ExpectSameSnapshots(KelvoxTest::TakeSnapshot(), whole, context + ", the load");
    const TKxVcdExportResult result = Export({}, c.from, c.to);
    ASSERT_TRUE(result.ok) << result.message << context;
    Load(copy_);
    const TSnapshot copy = KelvoxTest::TakeSnapshot();
    if (!c.from) {
      KelvoxTest::ExpectSameSnapshots(copy, whole, context);
      continue;
    }
    // A window: the values in force at its start, the records inside it.
    ASSERT_EQ(copy.signals.size(), whole.signals.size()) << context;
    for (std::size_t i = 0; i < whole.signals.size(); ++i) {
      std::vector<std::pair<uint64_t, std::string>> inside;
      for (const auto& record : whole.signals[i].records)
        if (record.first > *c.from && record.first <= *c.to) inside.push_back(record);
      std::vector<std::pair<uint64_t, std::string>> got;
      for (const auto& record : copy.signals[i].records)
        if (record.first > *c.from) got.push_back(record);
      EXPECT_EQ(got, inside) << whole.signals[i].path << ", " << context;
    }
  }
}

}  // namespace
