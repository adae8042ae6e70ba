// Finding signals anywhere in the design: the three kinds of pattern, a
// search on its own thread over an index of many slices that finds every
// match once and in order, a stop midway, and the index of a real design.
#include <thread>

#include "tests/viewer/model/viewer_host_fixture.h"
#include "viewer/model/kx_signal_index.h"
#include "viewer/model/kx_signal_search.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

TEST(SignalSearchTest, PatternsOfEachKind) {
  using M = TKxSignalSearchMode;
  // Contains and regex ignore case and may match anywhere in the name, while a wildcard must cover
  // all of it: "core*" fails on "top.core0.pc" because of the leading "top.". An empty contains
  // pattern matches nothing rather than everything.
  struct Case {
    M mode;
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {M::kContains, "core", "top.CORE0.pc", true},   {M::kContains, "pc", "top.core0.pc", true},
      {M::kContains, "top.x", "top.core0.pc", false}, {M::kContains, "", "top.core0.pc", false},
      {M::kWildcard, "*core?.pc", "top.core0.pc", true}, {M::kWildcard, "*core?.pc", "top.core10.pc", false},
      {M::kWildcard, "top.*", "top.core0.pc", true},  {M::kWildcard, "core*", "top.core0.pc", false},
      {M::kRegex, "core[0-9]+\\.pc$", "top.core12.pc", true}, {M::kRegex, "^core", "top.core12.pc", false},
      {M::kRegex, "PC", "top.core12.pc", true},
  };
  for (const Case& c : cases) {
    TKxSignalMatcher matcher;
    std::string error;
    ASSERT_TRUE(matcher.Set(c.mode, c.pattern, error)) << c.pattern;
    EXPECT_EQ(matcher.Matches(c.name), c.match) << c.pattern << " " << c.name;
  }
  TKxSignalMatcher bad;
  std::string error;
  EXPECT_FALSE(bad.Set(M::kRegex, "core[", error));
  // rfind from position 0 tests for a prefix, so the wording after it is left open.
  EXPECT_EQ(error.rfind("Not a regular expression", 0), 0u);
}

// Entry i is named after i % 100 and i, so entry 250 is "top.u50.sig250". The pointer is i + 1
// because 0 would give the first entry a null variable.
std::shared_ptr<TKxSignalIndex> Index(std::size_t n) {
  auto index = std::make_shared<TKxSignalIndex>();
  for (std::size_t i = 0; i < n; ++i)
    index->Add("top.u" + std::to_string(i % 100) + ".sig" + std::to_string(i), reinterpret_cast<TKxVar*>(i + 1));
  return index;
}

// Drains a running search by polling, joining the batches in the order they are handed over.
std::vector<std::size_t> All(TKxSignalSearch& search) {
  std::vector<std::size_t> found;
  while (true) {
    // Finished is read before Take: in the other order, matches found between the two calls would
    // be lost when the loop ends.
    const bool done = search.Finished();
    const std::vector<std::size_t> got = search.Take();
    found.insert(found.end(), got.begin(), got.end());
    if (done) break;
    std::this_thread::yield();
  }
  return found;
}

TEST(SignalSearchTest, EveryMatchOnceInOrderAcrossSlices) {
  const std::shared_ptr<TKxSignalIndex> index = Index(20000);
  TKxSignalSearch search;
  std::string error;
  // The dot after u7 keeps u70 to u79 out, leaving entries 7, 107, 207 and so on: 20000 / 100 =
  // 200 matches.
  ASSERT_TRUE(search.Start(index, TKxSignalSearchMode::kWildcard, "top.u7.*", error));
  const std::vector<std::size_t> found = All(search);
  ASSERT_EQ(found.size(), 200u);
  for (std::size_t k = 0; k < found.size(); ++k) EXPECT_EQ(found[k], 7 + 100 * k);
  EXPECT_FALSE(search.Truncated());
  // A new search replaces the one before; a bad one starts nothing.
  ASSERT_TRUE(search.Start(index, TKxSignalSearchMode::kContains, "SIG1999", error));
  EXPECT_EQ(All(search).size(), 11u);  // sig1999, sig19990 ... sig19999
  EXPECT_FALSE(search.Start(index, TKxSignalSearchMode::kRegex, "(", error));
  // Stopped midway, it hands over no more than it found.
  ASSERT_TRUE(search.Start(index, TKxSignalSearchMode::kContains, "top", error));
  search.Stop();
  EXPECT_TRUE(search.Finished());
  // How far the search got before Stop depends on thread timing, so only an upper bound can be
  // checked.
  EXPECT_LE(search.Take().size(), index->Count());
}

TEST(SignalSearchTest, StopsAtTheLimit) {
  // Every name contains "top", so there are 5000 more matches than the limit and the search has to
  // cut them off.
  const std::shared_ptr<TKxSignalIndex> index = Index(kSignalSearchLimit + 5000);
  TKxSignalSearch search;
  std::string error;
  ASSERT_TRUE(search.Start(index, TKxSignalSearchMode::kContains, "top", error));
  EXPECT_EQ(All(search).size(), kSignalSearchLimit);
  EXPECT_TRUE(search.Truncated());
}

class SignalIndexTest : public ViewerHostFixture {};

TEST_F(SignalIndexTest, FullNamesOfEveryModule) {
  // The alu scope sits inside cpu, and two upscopes lead back to top before mem opens, so a prefix
  // not dropped on leaving a scope would show up in the name of "we".
  ASSERT_EQ(Load("$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n"
                 "$scope module cpu $end\n$var wire 8 \" pc $end\n$scope module alu $end\n$var wire 1 # z $end\n"
                 "$upscope $end\n$upscope $end\n$scope module mem $end\n$var wire 1 $ we $end\n$upscope $end\n"
                 "$upscope $end\n$enddefinitions $end\n#0\n0!\n"),
            0);
  const TKxSignalIndex index = BuildSignalIndex(host_);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < index.Count(); ++i) {
    names.emplace_back(index.Name(i));
    // Index names leave out the "Kelvox." root that FindVar is given, so it is put back here to
    // check that each name is paired with its own variable.
    EXPECT_EQ(index.Var(i), host_.FindVar("Kelvox." + names.back())) << names.back();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"top.clk", "top.cpu.pc", "top.cpu.alu.z", "top.mem.we"}));
}

}  // namespace
}  // namespace KelvoxTest
