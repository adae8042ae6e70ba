// A dump read in pieces while it is being written gives the design,
// histories, values, lookups and messages of one load of the whole file,
// wherever the pieces end: inside a time mark, a value, a code, a dump
// section, at a line's end; loaded first on one thread or on several.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kernel/kelvox.h"
#include "tests/support/vcd_dialect_dumps.h"
#include "tests/support/vcd_load_compare.h"
#include "tests/kernel/vcd/vcd_test_file.h"
#include "tests/support/vcd_synth.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

const std::string kDump =
    "$date today $end\n$timescale 1ns $end\n$scope module top $end\n"
    "$var wire 1 ! clk $end\n$var reg 8 \" bus [7:0] $end\n$var real 64 # level $end\n"
    "$var event 1 $ go $end\n$var wire 1 & rare $end\n$scope module sub $end\n$var wire 1 ! clk_in $end\n"
    "$upscope $end\n$upscope $end\n$enddefinitions $end\n"
    "#0\n$dumpvars\n0!\nb0 \"\nr0 #\n0&\n$end\n"
    "#10\n1!\nb101 \"\n1$\n#20\n0!\nr2.5 #\n$comment a note $end\n#30\n1!\n1&\n"
    "#40\n$dumpoff\nx!\nbx \"\n$end\n#50\n$dumpon\n1!\nb1 \"\n$end\n"
    "#60\n0!\n$dumpall\n0!\nb11 \"\n$end\n#70\n1!\nb11111111 \"\n0&\n#75\n0!\n#4294967296\n1!\nr-1 #\n";

// The messages that only reading in pieces says: each read's "Last dump
// at", and the cut of a first load that ended inside a line.
std::vector<std::string> Steady(const std::vector<std::string>& pieces, int& cuts) {
  std::vector<std::string> kept;
  for (const std::string& piece : pieces) {
    if (piece.find("has no line feed") != std::string::npos) {
      ++cuts;
      continue;
    }
    if (piece.find("Last dump at") != std::string::npos) continue;
    kept.push_back(piece);
  }
  return kept;
}

struct TPieces {
  TLoaded loaded;
  std::vector<int> answers;  // of each Append
  int cuts = 0;
};

// Writes the text up to each cut and reads on after each, as a simulator
// writing the file and the viewer following it.
TPieces LoadInPieces(const std::string& text, const std::vector<std::size_t>& cuts, int threads,
                     uint64_t part_bytes) {
  const TLoadOptionsGuard kept;
  VcdLoadOptions().threads = threads;
  VcdLoadOptions().min_parallel_bytes = 0;
  VcdLoadOptions().part_bytes = part_bytes;
  VcdLoadOptions().keep_for_append = true;
  // Sealed after most reads on, the records of some left for the next.
  VcdLoadOptions().seal_new_bytes = 20;
  VcdLoadOptions().seal_bytes_per_history = 0;
  const std::string path = TempPath("growing.vcd");
  KxOutput().Configure(CaptureSink, false, 80);
  ClearCaptured();
  TPieces out;
  {
    TKxVcdParser parser;
    std::size_t written = cuts.empty() ? text.size() : cuts[0];
    std::ofstream(path, std::ios::binary) << text.substr(0, written);
    out.loaded.result = parser.Open(path.c_str());
    for (std::size_t i = 1; i <= cuts.size(); ++i) {
      const std::size_t to = i < cuts.size() ? cuts[i] : text.size();
      std::ofstream(path, std::ios::binary | std::ios::app) << text.substr(written, to - written);
      written = to;
      out.answers.push_back(parser.Append());
    }
    out.loaded.errors = parser.ErrorCount();
    out.loaded.warnings = parser.WarningCount();
    out.loaded.now = gKxSim->Now();
    out.loaded.changes = parser.ValueChanges();
    out.loaded.pieces = Steady(CapturedPieces(), out.cuts);
    out.loaded.snapshot = TakeSnapshot();
    const std::vector<TKxVar*> variables = DesignVariables();
    for (std::size_t i = 0; i < variables.size(); ++i) {
      out.loaded.values.push_back(FinalValue(variables[i]));
      AddLookups(variables[i], out.loaded.snapshot.signals[i], out.loaded.snapshot.first,
                 out.loaded.snapshot.last, out.loaded.lookups);
    }
  }
  std::remove(path.c_str());
  return out;
}

TLoaded LoadWhole(const std::string& text) {
  const std::string path = TempPath("whole.vcd");
  std::ofstream(path, std::ios::binary) << text;
  TLoaded loaded = LoadWith(path, 1, 0);
  int cuts = 0;
  loaded.pieces = Steady(loaded.pieces, cuts);
  std::remove(path.c_str());
  return loaded;
}

void ExpectSameAsWhole(const TPieces& pieces, const TLoaded& whole, const std::string& context) {
  TLoaded loaded = pieces.loaded;
  // A first load cut inside a line counted the cut as its error.
  loaded.errors -= pieces.cuts;
  loaded.result = whole.result;
  ExpectSameLoads(loaded, whole, context);
  for (const int answer : pieces.answers) EXPECT_NE(answer, kAppendReload) << context;
}

class VcdAppendTest : public ::testing::Test {
 protected:
  void SetUp() override { kernel_ = std::make_unique<TKelvox>(CaptureSink, false); }
  void TearDown() override { kernel_.reset(); }
  std::unique_ptr<TKelvox> kernel_;
};

TEST_F(VcdAppendTest, TwoPiecesCutAtEveryByteOfTheChanges) {
  const TLoaded whole = LoadWhole(kDump);
  const std::size_t changes = kDump.find("#0\n");
  for (std::size_t cut = changes; cut < kDump.size(); ++cut)
    ExpectSameAsWhole(LoadInPieces(kDump, {cut}, 1, 0), whole, "cut at " + std::to_string(cut));
}

TEST_F(VcdAppendTest, ManyPiecesAndFirstLoadsOnSeveralThreads) {
  const TLoaded whole = LoadWhole(kDump);
  const std::size_t changes = kDump.find("#0\n");
  std::vector<std::size_t> cuts;
  for (std::size_t cut = changes + 3; cut < kDump.size(); cut += 7) cuts.push_back(cut);
  ExpectSameAsWhole(LoadInPieces(kDump, cuts, 1, 0), whole, "every 7 bytes");
  for (std::size_t first : {changes + 40, changes + (kDump.size() - changes) / 2, kDump.size() - 9})
    for (uint64_t part_bytes : {uint64_t{1}, uint64_t{30}})
      ExpectSameAsWhole(LoadInPieces(kDump, {first, std::min(first + 5, kDump.size()), kDump.size()}, 4, part_bytes), whole,
                        "threads, first cut at " + std::to_string(first) + " parts of " +
                            std::to_string(part_bytes));
}

// The dumps of the producers' dialects, each cut in many places after its
// first time mark (a dump without $enddefinitions has no definitions to
// show before it).
TEST_F(VcdAppendTest, DialectDumpsInPieces) {
  for (const TDialectDump& dump : DialectDumps()) {
    const TLoaded whole = LoadWhole(dump.text);
    const std::size_t changes = dump.text.find('\n', dump.text.find("\n#") + 1) + 1;
    for (std::size_t cut = changes; cut < dump.text.size(); cut += 3)
      ExpectSameAsWhole(LoadInPieces(dump.text, {cut}, 1, 0), whole, std::string(dump.what) + " cut at " +
                                                                          std::to_string(cut));
  }
}

// A gate-level dump: many single bits, each shown in three scopes, a few
// of which change in each piece (some only long after the first load,
// which kept them light; some in the long vector form, some in a form only
// the general path reads), a vector beside them.
std::string ManySignalDump() {
  constexpr int kNets = 400;
  const auto code = [](int i) {
    std::string text;
    do {
      text += static_cast<char>('!' + i % 94);
      i /= 94;
    } while (i > 0);
    return text;
  };
  std::string text = "$timescale 1ns $end\n$scope module top $end\n";
  for (int g = 0; g < 3; ++g) {
    text += "$scope module u" + std::to_string(g) + " $end\n";
    for (int i = 0; i < kNets; ++i) text += "$var wire 1 " + code(i) + " n" + std::to_string(i) + " $end\n";
    text += "$upscope $end\n";
  }
  text += "$var wire 4 " + code(kNets) + " nib $end\n$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
  std::vector<char> value(kNets, '0');
  for (int i = 0; i < kNets; ++i) text += "0" + code(i) + "\n";
  text += "b0 " + code(kNets) + "\n$end\n";
  for (int t = 1; t <= 300; ++t) {
    text += "#" + std::to_string(10 * t) + "\n";
    // Nets 0 to 199 change from the start; 200 and above only in the
    // second half, light until then.
    const int net = t < 150 ? (t * 37) % 200 : (t * 37) % kNets;
    value[net] = t % 17 == 0 ? 'x' : value[net] == '1' ? '0' : '1';
    text += std::string(1, value[net]) + code(net) + "\n";
    const int other = (t * 11) % kNets;
    if (t % 5 == 0 && (t >= 150 || other < 200)) {
      value[other] = value[other] == '1' ? '0' : '1';
      text += std::string(t % 10 == 0 ? "b" : "B") + value[other] + (t % 10 == 0 ? "  " : " ") + code(other) + "\n";
    }
    if (t % 3 == 0) text += "b" + std::to_string(t % 2) + "1" + std::to_string((t / 3) % 2) + " " + code(kNets) + "\n";
  }
  return text;
}

TEST_F(VcdAppendTest, ManySignalsFewChangingInEachPiece) {
  const std::string dump = ManySignalDump();
  const TLoaded whole = LoadWhole(dump);
  const std::size_t changes = dump.find("#1");
  for (const std::size_t step : {std::size_t{97}, std::size_t{1031}}) {
    std::vector<std::size_t> cuts;
    for (std::size_t cut = changes + 5; cut < dump.size(); cut += step) cuts.push_back(cut);
    ExpectSameAsWhole(LoadInPieces(dump, cuts, 1, 0), whole, "pieces of " + std::to_string(step));
    ExpectSameAsWhole(LoadInPieces(dump, cuts, 4, 200), whole, "threads, pieces of " + std::to_string(step));
  }
}

// What is not the same file grown longer is loaded whole instead; nothing
// new is nothing to do.
TEST_F(VcdAppendTest, RewrittenOrUnchangedFiles) {
  const TLoadOptionsGuard kept;
  VcdLoadOptions().keep_for_append = true;
  const std::string path = TempPath("rewritten.vcd");
  const std::size_t half = kDump.find("#40\n");
  struct Case {
    const char* what;
    std::string next;  // the file's text at the Append
    int answer;
  };
  std::string changed_header = kDump;
  changed_header.replace(changed_header.find("today"), 5, "later");
  std::string changed_before = kDump;
  changed_before.replace(half - 3, 1, "0");
  const Case cases[] = {
      {"unchanged", kDump.substr(0, half), kAppendNothingNew},
      {"a line without its line feed added", kDump.substr(0, half) + "#4", kAppendNothingNew},
      {"grown", kDump, kAppendRead},
      {"shorter", kDump.substr(0, half - 10), kAppendReload},
      {"a new header", changed_header, kAppendReload},
      {"changed before the end", changed_before, kAppendReload},
  };
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << kDump.substr(0, half);
    TKxVcdParser parser;
    ASSERT_EQ(parser.Open(path.c_str()), 0) << c.what;
    EXPECT_TRUE(parser.CanAppend());
    std::ofstream(path, std::ios::binary) << c.next;
    EXPECT_EQ(parser.Append(), c.answer) << c.what;
  }
  // Without the option, the tables go at the end of the load.
  VcdLoadOptions().keep_for_append = false;
  std::ofstream(path, std::ios::binary) << kDump.substr(0, half);
  TKxVcdParser parser;
  ASSERT_EQ(parser.Open(path.c_str()), 0);
  EXPECT_FALSE(parser.CanAppend());
  EXPECT_EQ(parser.Append(), kAppendReload);
  std::remove(path.c_str());
}

}  // namespace
