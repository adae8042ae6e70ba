/*
 * Checks how a request to send signals to the waveform splits into signals to add and signals
 * already there, and how names survive being joined into text and split again. Each table case
 * gives the chosen signals, those on the page and those remembered from the request before, then
 * compares every part of the resulting plan. Repeating a remembered request adds its signals a
 * second time.
 */
#include <gtest/gtest.h>

#include "viewer/model/kx_send_signals.h"

using namespace Kelvox;

namespace {

// Distinct addresses stand for signals; nothing is read through them.
TKxVar* V(int i) {
  // Static, so the same index yields the same pointer in every call, which the vector comparisons
  // rely on; i must stay below 8.
  static char signals[8];
  return reinterpret_cast<TKxVar*>(&signals[i]);
}

TEST(SendSignalsTest, NewSignalsAddedAndTheStatusSaysHowMany) {
  struct Case {
    const char* name;
    std::vector<TKxVar*> chosen, on_page, before;
    std::vector<TKxVar*> add;
    std::size_t already;
    const char* text;
  };
  const Case cases[] = {
      {"three new", {V(0), V(1), V(2)}, {}, {}, {V(0), V(1), V(2)}, 0, "3 signals added to the waveform"},
      {"one new", {V(3)}, {V(0)}, {}, {V(3)}, 0, "1 signal added to the waveform"},
      {"one already there", {V(0), V(1)}, {V(1)}, {}, {V(0)}, 1,
       "1 signal added to the waveform; 1 is already there (send it again to add it twice)"},
      {"all already there", {V(0), V(1)}, {V(0), V(1)}, {}, {}, 2,
       "The signals are already on the waveform; send them again to add them twice"},
      {"asked again: added twice", {V(0), V(1)}, {V(0), V(1)}, {V(0), V(1)}, {V(0), V(1)}, 0,
       "2 signals added to the waveform"},
      {"another request is judged anew", {V(0)}, {V(0)}, {V(0), V(1)}, {}, 1,
       "The signal is already on the waveform; send it again to add it twice"},
      {"nothing chosen", {}, {V(0)}, {}, {}, 0, ""},
  };
  for (const Case& c : cases) {
    const TKxSendPlan plan = PlanSendToWaveform(c.chosen, c.on_page, c.before);
    EXPECT_EQ(plan.add, c.add) << c.name;
    EXPECT_EQ(plan.already, c.already) << c.name;
    EXPECT_EQ(plan.text, c.text) << c.name;
    // The whole choice is remembered, not just the duplicates: "one already there" keeps both V(0)
    // and V(1). After a repeat nothing is remembered.
    EXPECT_EQ(plan.remember, c.already ? c.chosen : std::vector<TKxVar*>{}) << c.name;
  }
}

TEST(SendSignalsTest, DraggedNamesOneALine) {
  const std::vector<std::string> names = {"Kelvox.top.clk", "Kelvox.top.core.data"};
  EXPECT_EQ(SplitSignalNames(JoinSignalNames(names)), names);
  // Neither the carriage return nor the empty line may end up in a name.
  EXPECT_EQ(SplitSignalNames("a\r\n\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitSignalNames("").empty());
}

}  // namespace
