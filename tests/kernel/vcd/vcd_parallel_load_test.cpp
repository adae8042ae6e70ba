// A load in parts on several threads against the load on one: the same
// design, every record of every history, the same final values, times,
// counts and messages (the very pieces written), with the parts cut small
// enough that cuts fall next to everything a dump holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/kx_output.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_progress.h"
#include "tests/kernel/vcd/vcd_reader_fixture.h"
#include "tests/support/vcd_dialect_dumps.h"
#include "tests/support/vcd_load_compare.h"
#include "tests/support/vcd_netlist_synth.h"
#include "tests/support/vcd_synth.h"

using namespace Kelvox;
using KelvoxTest::ExpectSameLoads;
using KelvoxTest::InTop;
using KelvoxTest::LoadWith;
using KelvoxTest::TLoaded;

namespace {

class VcdParallelLoadTest : public KelvoxTest::VcdReaderFixture {
 protected:
  void TearDown() override {
    VcdLoadOptions() = TKxVcdLoadOptions{};
    VcdLoadProgress().cancel = false;
    VcdReaderFixture::TearDown();
  }

  // Every thread count and part size against the load on one thread.
  void ExpectSameInParts(const std::string& path, const std::vector<uint64_t>& part_sizes,
                         std::size_t block = TKxVcdScanner::kDefaultBlockBytes) {
    const TLoaded one = LoadWith(path, 1, 0, block);
    for (int threads : {1, 2, 3, 8}) {
      for (uint64_t part_bytes : part_sizes) {
        const std::string context =
            path + ", " + std::to_string(threads) + " threads, parts of " + std::to_string(part_bytes);
        ExpectSameLoads(LoadWith(path, threads, part_bytes, block), one, context);
        if (HasFailure()) return;
      }
    }
  }
};

// Whatever a dump may hold next to a time mark: sections around and
// between them, marks inside a comment and a $dumpvars, events, strings,
// a parameter turning real, a bit for a real and a real for a vector,
// shared and differing codes, wide and strength values, an unknown code,
// time going back, line ends of both kinds and a last line without one.
const std::string kEverything =
    "$date today $end\n$version test $end\n$timescale 1ns $end\n"
    "$scope module top $end\n"
    "$var wire 1 ! clk $end\n$var reg 8 \" bus [7:0] $end\n$var reg 100 # wide [99:0] $end\n"
    "$var real 64 $ level $end\n$var event 1 % go $end\n$var parameter 8 & P $end\n"
    "$var integer 32 ' count $end\n$var tri 4 ( t [3:0] $end\n$var string 1 ) name $end\n"
    "$scope module sub $end\n$var wire 1 ! clk_port $end\n$var reg 1 ! clk_reg $end\n"
    "$var wire 4 \" low [3:0] $end\n$var event 1 * done $end\n$upscope $end\n"
    "$upscope $end\n$enddefinitions $end\n"
    "$comment\n#1 not a time\n#2 nor this\n$end\n"
    "#0\n$dumpvars\n0!\nb0 \"\nbx #\nr0 $\nb1010 &\nb0 '\nbz (\n#5\n1%\n$end\n"
    "#10\n1!\nb101 \"\n1%\nsHELLO )\nb1x0 (\n"
    "#20\n0!\n$comment a comment\n#30 inside it\n$end\n"
    "#30\nb1x #\nr2.5 $\n1?\n"
    "#31\n$dumpoff\nx!\nbx \"\nbx #\n1%\n$end\n"
    "#40\n$dumpon\n1!\nb1 \"\n$end\n"
    "#50\r\nr1.5 &\r\n1$\r\nsWORLD )\r\n1*\r\n0!\r\n"
    "#45\n0!\nb11111111 \"\n"
    "#4294967296\n$dumpall\n1!\nb10 \"\nb0 '\n$end\n"
    "#4294967300\nb11 '\nr-7 $\nb0 &\n"
    "#4294967301\n1%\n0!\nr1.5 \"\nb1 $\n#4294967302\n";

TEST_F(VcdParallelLoadTest, CutsAtEveryTimeMarkOfEveryKindOfSection) {
  const std::string path = KelvoxTest::WriteTempFile("everything.vcd", kEverything);
  // Parts of a byte: a cut at every time mark that starts a line.
  ExpectSameInParts(path, {1, 7, 60});
  const TLoaded loaded = LoadWith(path, 8, 1);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.errors, 1);  // the unknown code
  EXPECT_EQ(loaded.now, 4294967302u);
  // Cut inside its last line: every part count drops that line alike.
  const std::string cut = KelvoxTest::WriteTempFile("everything_cut.vcd", kEverything + "#4294967310\n1");
  ExpectSameInParts(cut, {1, 7, 60});
  EXPECT_EQ(LoadWith(cut, 8, 1).result, kLoadBrokenOff);
}

TEST_F(VcdParallelLoadTest, DumpsOfOtherProducersDialects) {
  for (const KelvoxTest::TDialectDump& dump : KelvoxTest::DialectDumps())
    ExpectSameInParts(KelvoxTest::WriteTempFile("dialect.vcd", dump.text), {1});
}

TEST_F(VcdParallelLoadTest, GeneratedDumpsOfEverySignalKind) {
  TKxSynthOptions options;
  options.seed = 5;
  options.target_bytes = 400 * 1024;
  options.first_time = 4294967000u;
  options.time_increment = 40;
  const std::string path = KelvoxTest::TempPath("synth.vcd");
  ASSERT_TRUE(TKxVcdSynth(options).GenerateFile(path.c_str()));
  // Blocks of the smallest size, which the parts' scanners must cut where
  // the scanner of the whole file does, and blocks of the usual size.
  ExpectSameInParts(path, {3000, 60000}, TKxVcdScanner::kMaxLineBytes);
  ExpectSameInParts(path, {150000});

  TKxNetlistOptions netlist;
  netlist.nets = 400;
  netlist.scopes = 20;
  netlist.levels = 2;
  netlist.copies = 3;
  netlist.changes = 4000;
  const std::string netlist_path = KelvoxTest::TempPath("netlist.vcd");
  ASSERT_TRUE(TKxNetlistSynth(netlist).GenerateFile(netlist_path.c_str()));
  ExpectSameInParts(netlist_path, {1, 3000}, TKxVcdScanner::kMaxLineBytes);
}

// A dump of about `size` bytes of changes, where line ends at `at` (its
// line feed is the byte before `at`) when at is not 0.
std::string FiveParts(std::size_t size, const std::string& line, std::size_t at, const std::string& after) {
  std::string text = InTop("$var wire 1 ! a $end\n$var reg 8 \" b [7:0] $end\n$var real 64 # r $end\n");
  const auto steps = [&text](std::size_t until, int& t) {
    while (text.size() + 40 < until) {
      text +=
          "#" + std::to_string(t) + "\n" + (t % 2 ? "1" : "0") + "!\nb" + std::to_string(t % 2) + "01 \"\n";
      ++t;
    }
  };
  int t = 0;
  if (at) {
    steps(at - line.size() - 40, t);
    // A vector of as many leading zeros as make the line end at `at`.
    const std::size_t pad = at - line.size() - text.size();
    text += "b" + std::string(pad - 4, '0') + " \"\n" + line;
  }
  text += after;
  steps(size, t);
  return text;
}

TEST_F(VcdParallelLoadTest, ErrorsInTheThirdOfFiveParts) {
  // A block of the smallest size ends at 102912: the first error's line
  // ends there, so that its context lines are those of a block's end.
  const std::size_t block_end = TKxVcdScanner::kMaxLineBytes;
  std::string many_errors;
  for (int i = 0; i < 150; ++i) many_errors += "1?" + std::to_string(i) + "\nb2 \"\nrx #\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"errors that reading survives, more than are shown",
       FiveParts(5 * 44000, "1?\n", block_end, "bq1 \"\n" + many_errors)},
      {"an unreadable line that ends the changes",
       FiveParts(5 * 44000, "1?\n", block_end, "bx1 \"\n@@@\n1!\n")},
  };
  for (const Case& c : cases) {
    const std::string path = KelvoxTest::WriteTempFile("errors.vcd", c.text);
    const uint64_t part = c.text.size() / 5;
    const TLoaded one = LoadWith(path, 1, 0, TKxVcdScanner::kMaxLineBytes);
    ASSERT_GT(one.errors, 1) << c.what;
    for (int threads : {2, 3, 8}) {
      ExpectSameLoads(LoadWith(path, threads, part, TKxVcdScanner::kMaxLineBytes), one,
                      std::string(c.what) + ", " + std::to_string(threads) + " threads");
    }
  }
}

// The sink sets the cancel request when a chosen message comes: in a load
// in parts, messages come as the parts are joined.
std::string gCancelAt;
void CancellingSink(const char* text) {
  KelvoxTest::CaptureSink(text);
  if (!gCancelAt.empty() && std::string(text).find(gCancelAt) != std::string::npos)
    VcdLoadProgress().cancel = true;
}

TEST_F(VcdParallelLoadTest, CancelInTheMiddleLeavesNoDesign) {
  // Blocks of the smallest size, and a comment at the end of each fifth.
  std::string text = InTop("$var wire 1 ! a $end\n");
  for (int t = 0; t < 60000; ++t) {
    text += "#" + std::to_string(t) + "\n" + (t % 2 ? "1" : "0") + "!\n";
    if (t % 12000 == 11999) text += "$comment part " + std::to_string(t / 12000) + " $end\n";
  }
  const std::string path = KelvoxTest::WriteTempFile("cancel.vcd", text);
  KxOutput().Configure(CancellingSink, false, 80);
  gCancelAt = "part 2";
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    VcdLoadProgress().cancel = false;
    TKxVcdLoadOptions& options = VcdLoadOptions();
    options.threads = threads;
    options.min_parallel_bytes = 0;
    options.part_bytes = text.size() / 5;
    // The load on one thread meets the request at its next block.
    TKxVcdParser parser(TKxVcdScanner::kMaxLineBytes);
    KelvoxTest::ClearCaptured();
    EXPECT_EQ(parser.Open(path.c_str()), kLoadCancelled);
    EXPECT_EQ(parser.ErrorCount(), 1);
    EXPECT_EQ(Var("top.a"), nullptr);
    const std::string out = Out();
    EXPECT_NE(out.find("VCD Parser: loading cancelled\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("loading cancelled"), out.rfind("loading cancelled")) << out;
    EXPECT_EQ(out.find("part 4"), std::string::npos) << out;
  }
  gCancelAt.clear();
  VcdLoadProgress().cancel = false;
  TKxVcdParser parser;
  ASSERT_EQ(parser.Open(path.c_str()), 0);
  EXPECT_EQ(Now(), 59999u);
}

TEST_F(VcdParallelLoadTest, ThreadCountsFromTheEnvironment) {
  struct Case {
    const char* text;
    int count;
  };
  const Case cases[] = {{"1", 1}, {"16", 16}, {"64", 64}, {"0", 0}, {"65", 0}, {"-2", 0}, {"4x", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(VcdParseThreadCount(c.text), c.count) << c.text;
  VcdLoadOptions().threads = 0;
  setenv("KELVOX_LOAD_THREADS", "3", 1);
  EXPECT_EQ(VcdLoadThreads(), 3);
  setenv("KELVOX_LOAD_THREADS", "many", 1);
  EXPECT_GE(VcdLoadThreads(), 1);
  EXPECT_LE(VcdLoadThreads(), kMaxDefaultThreads);
  unsetenv("KELVOX_LOAD_THREADS");
  VcdLoadOptions().threads = 5;
  EXPECT_EQ(VcdLoadThreads(), 5);
}

// By default a load takes a thread for every kBytesPerPart of its value
// section, at most the knee and the machine's threads, and fewer where the
// dump declares so many codes that each part costs more than it wins.
TEST_F(VcdParallelLoadTest, DefaultThreadsFromTheSectionAndItsCodes) {
  constexpr uint64_t kMB = uint64_t{1} << 20;
  struct Case {
    const char* what;
    uint64_t section;
    std::size_t codes;
    int most, threads;
  } cases[] = {
      {"smaller than a part", kBytesPerPart - 1, 100, 15, 1},
      {"two parts", 2 * kBytesPerPart, 100, 15, 2},
      {"large, few signals: the knee", 3000 * kMB, 200, 15, kKneeThreads},
      {"large, on fewer cores", 3000 * kMB, 200, 3, 3},
      {"10^6 nets in 37 MB", 30 * kMB, 1000000, 15, 1},
      {"20000 nets in 300 MB", 300 * kMB, 20000, 15, 5},
      {"no codes", 300 * kMB, 0, 15, kKneeThreads},
  };
  for (const Case& c : cases) EXPECT_EQ(VcdDefaultThreads(c.section, c.codes, c.most), c.threads) << c.what;
  // A count given by the options or the environment is taken as it is.
  unsetenv("KELVOX_LOAD_THREADS");
  VcdLoadOptions().threads = 0;
  EXPECT_FALSE(VcdThreadsChosen());
  setenv("KELVOX_LOAD_THREADS", "12", 1);
  EXPECT_TRUE(VcdThreadsChosen());
  unsetenv("KELVOX_LOAD_THREADS");
  VcdLoadOptions().threads = 12;
  EXPECT_TRUE(VcdThreadsChosen());
}

}  // namespace
