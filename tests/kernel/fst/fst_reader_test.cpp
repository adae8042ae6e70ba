// FST dumps against the VCD they were made from (vcd2fst) and against the
// FST library's own decoding of them (fst2vcd): the same design, the same
// histories, the reader's messages; damaged files end with an error and
// keep what could be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "fstapi.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/fst/kx_fst_file.h"
#include "kernel/fst/kx_fst_reader.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_progress.h"
#include "tests/support/fst_tools.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// Aliases (one code in two scopes), vectors with and without a range, a
// real, an event, an integer, x and z, scopes of several kinds.
const char* const kKinds = R"($timescale 10ps $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " data [7:0] $end
$var real 64 # level $end
$var event 1 $ done $end
$var integer 32 % count $end
$scope task t $end
$var reg 4 & nib [3:0] $end
$upscope $end
$scope begin blk $end
$var wire 1 ! clk_alias $end
$upscope $end
$upscope $end
$scope module other $end
$var wire 8 " data_alias [7:0] $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
bx "
r0 #
b0 %
bz &
$end
#5
1!
b10100101 "
r-2.5e-3 #
#10
0!
1$
b1010 &
b11111111111111111111111111111111 %
#4294967300
1!
r1e100 #
b0 "
)";

// A dump that stops dumping for a while: the blackout table.
const char* const kBlackout = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! a $end
$var wire 4 " v $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
b0000 "
$end
#10
1!
b0101 "
#20
$dumpoff
x!
bx "
$end
#40
$dumpon
0!
b1111 "
$end
#50
1!
)";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FstReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFstTools()) GTEST_SKIP() << "vcd2fst and fst2vcd (gtkwave) are not installed";
  }
  // The VCD text as an FST file.
  std::string MakeFst(const std::string& text, const std::string& tag) {
    const std::string vcd = TestFilePath(tag, ".vcd"), fst = TestFilePath(tag, ".fst");
    WriteText(vcd, text);
    EXPECT_TRUE(VcdToFst(vcd, fst));
    return fst;
  }
};

// Every dump decoded by the library and loaded as VCD gives what the FST
// loads to: the design with each kind and range, every history record.
TEST_F(FstReaderTest, LoadsAsTheLibraryDecodesIt) {
  const std::string sources[] = {kKinds, ReadAll(KELVOX_TEST_DATA "/../../examples/example.vcd")};
  int n = 0;
  for (const std::string& source : sources) {
    const std::string tag = "fst_ref" + std::to_string(n++);
    const std::string fst = MakeFst(source, tag);
    const std::string decoded = TestFilePath(tag, "_decoded.vcd");
    ASSERT_TRUE(FstToVcd(fst, decoded));
    const TFstLoad reference = LoadDump(decoded);
    ASSERT_EQ(reference.result, 0) << reference.messages;
    const TFstLoad load = LoadDump(fst);
    ASSERT_EQ(load.result, 0) << load.messages;
    EXPECT_EQ(load.errors, 0) << load.messages;
    EXPECT_EQ(load.now, reference.now);
    ASSERT_GT(load.snapshot.signals.size(), 4u);
    ExpectSameSnapshots(load.snapshot, reference.snapshot, tag);
  }
}

// Against the VCD itself: aliases share their history, reals and times
// past 2^32 come through exactly, the blackout shows as the VCD's $dumpoff.
TEST_F(FstReaderTest, HistoriesEqualTheSourceVcd) {
  for (const char* source : {kKinds, kBlackout}) {
    const std::string vcd = TestFilePath("fst_src", ".vcd");
    WriteText(vcd, source);
    const TFstLoad reference = LoadDump(vcd);
    ASSERT_EQ(reference.result, 0) << reference.messages;
    const TFstLoad load = LoadDump(MakeFst(source, "fst_src"));
    ASSERT_EQ(load.result, 0) << load.messages;
    ASSERT_EQ(load.snapshot.signals.size(), reference.snapshot.signals.size());
    for (std::size_t i = 0; i < load.snapshot.signals.size(); ++i) {
      EXPECT_EQ(load.snapshot.signals[i].path, reference.snapshot.signals[i].path);
      EXPECT_EQ(load.snapshot.signals[i].records, reference.snapshot.signals[i].records)
          << reference.snapshot.signals[i].path;
    }
    EXPECT_EQ(load.now, reference.now);
  }
  const TFstLoad blackout = LoadDump(MakeFst(kBlackout, "fst_blackout"));
  EXPECT_NE(blackout.messages.find("at 20: $dumpoff\n"), std::string::npos) << blackout.messages;
  EXPECT_NE(blackout.messages.find("at 40: $dumpon\n"), std::string::npos) << blackout.messages;
}

// A time zero moves the times when they stay at 0 or above; one that would
// take them below 0 is said, and the times stay as the file counts them.
TEST_F(FstReaderTest, TimeZero) {
  struct Case {
    const char* zero;
    uint64_t first_change;
    const char* message;
  } cases[] = {
      {"100", 110, "FST Reader: time zero is 100; the times are shown from it\n"},
      {"-10", 10, "FST Reader (warning): time zero is -10, which would take times below 0"},
      {"-10", 15, "FST Reader: time zero is -10; the times are shown from it\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The third case's dump starts at time 10, so that -10 keeps it at 0.
    const std::string start = n == 2 ? "#10\n0!\n#25\n1!\n" : "#0\n0!\n#10\n1!\n";
    const std::string text = std::string("$timescale 1ns $end\n$timezero ") + c.zero +
                             " $end\n$scope module top $end\n$var wire 1 ! a $end\n$upscope $end\n"
                             "$enddefinitions $end\n" +
                             start;
    const TFstLoad load = LoadDump(MakeFst(text, "fst_zero" + std::to_string(n++)));
    ASSERT_EQ(load.result, 0) << load.messages;
    EXPECT_NE(load.messages.find(c.message), std::string::npos) << load.messages;
    ASSERT_EQ(load.snapshot.signals.size(), 1u);
    ASSERT_EQ(load.snapshot.signals[0].records.size(), 2u);
    EXPECT_EQ(load.snapshot.signals[0].records[1].first, c.first_change) << c.zero;
  }
}

// The content decides, not the name.
TEST_F(FstReaderTest, ContentDecidesTheReader) {
  const std::string fst = MakeFst(kKinds, "fst_named");
  const std::string fst_named_vcd = TestFilePath("fst_named", "_really_fst.vcd");
  WriteText(fst_named_vcd, ReadAll(fst));
  const std::string vcd_named_fst = TestFilePath("fst_named", "_really_vcd.fst");
  WriteText(vcd_named_fst, kKinds);
  EXPECT_TRUE(IsFstFile(fst_named_vcd.c_str()));
  EXPECT_FALSE(IsFstFile(vcd_named_fst.c_str()));
  const TFstLoad as_fst = LoadDump(fst_named_vcd);
  const TFstLoad as_vcd = LoadDump(vcd_named_fst);
  EXPECT_EQ(as_fst.result, 0) << as_fst.messages;
  EXPECT_EQ(as_vcd.result, 0) << as_vcd.messages;
  for (std::size_t i = 0; i < as_vcd.snapshot.signals.size() && i < as_fst.snapshot.signals.size(); ++i)
    EXPECT_EQ(as_fst.snapshot.signals[i].records, as_vcd.snapshot.signals[i].records);
}

TEST(FstFileTest, FirstBytes) {
  struct Case {
    std::string bytes;
    bool fst;
  } cases[] = {
      {std::string("\0\0\0\0\0\0\0\x01\x49", 9), true},   // the header block
      {std::string("\xfe\0\0\0\0\0\0\0\0", 9), true},     // a gzip-wrapped file
      {std::string("\0\0\0\0\0\0\0\x01\x48", 9), false},  // another length
      {std::string("\0\0\0\0\0\0\0\x01", 8), false},      // too short
      {"$date\n\tMon\n$end\n", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LooksLikeFst(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.fst)
        << c.bytes.size();
}

// A cut file (the hierarchy is written last) and a file with a damaged
// block: an error, never a crash, what could be read kept, and the next
// load as good as ever.
TEST_F(FstReaderTest, DamagedFiles) {
  // A damaged block may send the library round in circles.
  SetFstStallSeconds(1);
  const std::string fst = MakeFst(ReadAll(KELVOX_TEST_DATA "/../../examples/example.vcd"), "fst_damaged");
  const std::string bytes = ReadAll(fst);
  ASSERT_GT(bytes.size(), 2000u);
  const std::string damaged = TestFilePath("fst_damaged", "_bad.fst");
  for (std::size_t cut : {std::size_t{9}, std::size_t{400}, bytes.size() / 2, bytes.size() - 1}) {
    WriteText(damaged, bytes.substr(0, cut));
    const TFstLoad load = LoadDump(damaged);
    EXPECT_NE(load.result, 0) << cut;
    EXPECT_GT(load.errors, 0) << cut;
    EXPECT_NE(load.messages.find("FST Reader (error): "), std::string::npos) << load.messages;
  }
  // Every byte of the first value-change block flipped: the library reads
  // garbage, or gives up, or crashes; the load says so or loads what it got.
  for (std::size_t from : {std::size_t{330}, std::size_t{1000}, std::size_t{1500}}) {
    std::string bad = bytes;
    for (std::size_t i = from; i < from + 300 && i < bad.size(); ++i)
      bad[i] = static_cast<char>(bad[i] ^ 0x5a);
    WriteText(damaged, bad);
    const TFstLoad load = LoadDump(damaged);
    if (load.result != 0) {
      EXPECT_GT(load.errors, 0) << load.messages;
    }
  }
  SetFstStallSeconds(0);
  const TFstLoad good = LoadDump(fst);
  EXPECT_EQ(good.result, 0) << good.messages;
  EXPECT_EQ(good.errors, 0);
}

}  // namespace

namespace {

// A file the library's writer makes, with what VCD text cannot say:
// directions, a VHDL scope, a string, an alias declared as one.
TEST(FstWrittenTest, DirectionsKindsAliasesStrings) {
  const std::string path = TestFilePath("fst_written", ".fst");
  void* w = fstWriterCreate(path.c_str(), 1);
  ASSERT_NE(w, nullptr);
  fstWriterSetTimescale(w, -9);
  fstWriterSetScope(w, FST_ST_VCD_MODULE, "top", nullptr);
  const fstHandle clk = fstWriterCreateVar(w, FST_VT_VCD_WIRE, FST_VD_INPUT, 1, "clk", 0);
  const fstHandle q = fstWriterCreateVar(w, FST_VT_VCD_REG, FST_VD_OUTPUT, 4, "q[3:0]", 0);
  const fstHandle bus = fstWriterCreateVar(w, FST_VT_VCD_WIRE, FST_VD_INOUT, 8, "bus [7:0]", 0);
  fstWriterSetScope(w, FST_ST_VHDL_ARCHITECTURE, "arch", nullptr);
  fstWriterCreateVar(w, FST_VT_VCD_REG, FST_VD_IMPLICIT, 4, "q_seen[3:0]", q);
  const fstHandle s = fstWriterCreateVar(w, FST_VT_GEN_STRING, FST_VD_IMPLICIT, 0, "state", 0);
  const fstHandle r = fstWriterCreateVar(w, FST_VT_VCD_REAL, FST_VD_IMPLICIT, 8, "level", 0);
  fstWriterSetUpscope(w);
  fstWriterSetUpscope(w);
  const double levels[] = {0.25, -1.5};
  for (uint64_t t = 0; t < 2; ++t) {
    fstWriterEmitTimeChange(w, t * 10);
    fstWriterEmitValueChange(w, clk, t ? "1" : "0");
    fstWriterEmitValueChange(w, q, t ? "1010" : "xxxx");
    fstWriterEmitValueChange(w, bus, t ? "zzzz0001" : "00000000");
    fstWriterEmitVariableLengthValueChange(w, s, t ? "RUN" : "IDLE", t ? 3 : 4);
    fstWriterEmitValueChange(w, r, &levels[t]);
  }
  fstWriterEmitTimeChange(w, 30);
  fstWriterClose(w);

  ClearCaptured();
  TKelvox kernel(CaptureSink, false);
  ASSERT_EQ(kernel.LoadVcd(path.c_str()), 0) << CapturedText();
  EXPECT_NE(CapturedText().find("string values are not kept: state"), std::string::npos) << CapturedText();
  EXPECT_EQ(gKxSim->Now(), 30u);
  struct Case {
    const char* path;
    uint32_t direction;
    const char* last;
  } cases[] = {
      {"top.clk", kVarInput, "1"},
      {"top.q", kVarOutput, "1010"},
      {"top.bus", kVarInout, "zzzz0001"},
      {"top.arch.q_seen", 0, "1010"},
  };
  for (const Case& c : cases) {
    TKxVar* v = kernel.FindVar(c.path);
    ASSERT_NE(v, nullptr) << c.path;
    EXPECT_EQ(v->flags & kVarDirectionMask, c.direction) << c.path;
    EXPECT_STREQ(v->GetString(kVarValueText, kFmtBinary | kFmtDigitsOnly), c.last) << c.path;
  }
  // The alias is the same signal: one history.
  TKxDumpControl& history = gKxSim->dump_control;
  EXPECT_EQ(history.History(kernel.FindVar("top.q")->data),
            history.History(kernel.FindVar("top.arch.q_seen")->data));
  TKxVar* level = kernel.FindVar("top.arch.level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetReal(), -1.5);
  const TKxModule* arch = kernel.FindModule("top.arch");
  ASSERT_NE(arch, nullptr);
  EXPECT_STREQ(arch->GetString(kModuleKind), "vhdl_architecture");
}

}  // namespace

namespace {

// The progress is the decoder's place in the FST file, whole at the end;
// a cancel leaves no design, as it does for a VCD.
TEST_F(FstReaderTest, ProgressAndCancel) {
  std::string text =
      "$timescale 1ns $end\n$scope module top $end\n$var wire 8 ! d $end\n$upscope $end\n"
      "$enddefinitions $end\n";
  for (int t = 0; t < 200000; ++t)
    text += "#" + std::to_string(t) + "\nb" + std::to_string(t % 2) + "0101 !\n";
  const std::string fst = MakeFst(text, "fst_progress");
  TKxLoadProgress& progress = VcdLoadProgress();
  const TFstLoad load = LoadDump(fst);
  ASSERT_EQ(load.result, 0) << load.messages;
  std::ifstream in(fst, std::ios::binary | std::ios::ate);
  EXPECT_EQ(progress.total_bytes.load(), static_cast<uint64_t>(in.tellg()));
  EXPECT_EQ(progress.bytes_read.load(), progress.total_bytes.load());
  EXPECT_FALSE(progress.running.load());

  progress.cancel = true;
  const TFstLoad cancelled = LoadDump(fst);
  progress.cancel = false;
  EXPECT_EQ(cancelled.result, kLoadCancelled);
  EXPECT_NE(cancelled.messages.find("loading cancelled"), std::string::npos) << cancelled.messages;
  EXPECT_TRUE(cancelled.snapshot.signals.empty());
  EXPECT_EQ(LoadDump(fst).result, 0);
}

}  // namespace

namespace {

// Telling an FST by its first bytes must not take them from a pipe: a VCD
// read from one loads whole.
TEST(FstFileTest, PipeIsNotSniffed) {
  const std::string fifo = TestFilePath("fst_fifo", ".vcd");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string vcd = TestFilePath("fst_fifo_plain", ".vcd");
  WriteText(vcd, kKinds);
  const TFstLoad plain = LoadDump(vcd);
  std::thread writer([&] { WriteText(fifo, kKinds); });
  const TFstLoad piped = LoadDump(fifo);
  writer.join();
  std::remove(fifo.c_str());
  EXPECT_EQ(piped.result, 0) << piped.messages;
  ExpectSameSnapshots(piped.snapshot, plain.snapshot, "pipe");
}

}  // namespace
