/*
 * Table-driven and direct checks of four free functions used around opening a window: its first
 * geometry, its title, the width a dialog needs for its title, and the page to show after a load.
 * Each gets plain values and returns a plain value, so no window or screen is created here.
 */
#include <gtest/gtest.h>

#include "viewer/model/kx_window_start.h"

using namespace Kelvox;

namespace {

TEST(WindowStartTest, FirstGeometryIsThreeQuartersCentredAndAtLeastTheMinimum) {
  struct Case {
    const char* name;
    TKxScreenRect available;
    TKxScreenRect want;
  };
  // Rectangles are left, top, width, height. With the panel, 3/4 of 1856 is 1392, and half the
  // remaining 464 plus the left edge 64 gives 296. At 640 wide, 480 is raised to 575 and the half
  // pixel of 32.5 is dropped.
  const Case cases[] = {
      {"large screen", {0, 0, 1600, 1000}, {200, 125, 1200, 750}},
      {"screen with a panel on the left", {64, 0, 1856, 1080}, {296, 135, 1392, 810}},
      {"second screen to the right", {1920, 0, 2560, 1440}, {2240, 180, 1920, 1080}},
      {"small screen: the minimum", {0, 0, 640, 360}, {32, 30, 575, 300}},
      {"smaller than the minimum: the corner stays on it", {0, 0, 500, 250}, {0, 0, 575, 300}},
      {"no screen size known", {0, 0, 0, 0}, {0, 0, 575, 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstWindowGeometry(c.available, 575, 300), c.want) << c.name;
}

// The title takes what follows the last slash; a path ending in one leaves nothing and gets the
// general title, as an empty path does.
TEST(WindowStartTest, TitleNamesTheDumpFile) {
  EXPECT_EQ(WindowTitle("/home/me/sim/example.vcd"), "example.vcd \u2014 Kelvox");
  EXPECT_EQ(WindowTitle("example.vcd"), "example.vcd \u2014 Kelvox");
  EXPECT_EQ(WindowTitle(""), "Kelvox Waveform Viewer");
  EXPECT_EQ(WindowTitle("/tmp/"), "Kelvox Waveform Viewer");
}

TEST(WindowStartTest, ADialogIsWideEnoughForItsTitle) {
  EXPECT_EQ(TitleFitWidth(100), 240);
  EXPECT_EQ(TitleFitWidth(0), kTitleBarButtons);
  EXPECT_EQ(TitleFitWidth(-5), kTitleBarButtons);
}

TEST(WindowStartTest, PageAfterLoad) {
  struct Case {
    const char* name;
    TKxLoadOutcome outcome;
    TKxPage want;
  };
  // The fifth outcome value, left out in most rows, marks a dump still being written. It changes
  // the result of a failed reload, which then stays on the current page, but not of a failed first
  // load.
  const Case cases[] = {
      {"failed load: the console with its message", {false, false, 0, TKxPage::kWaveform}, TKxPage::kConsole},
      {"failed reload: the console too", {false, true, 3, TKxPage::kWaveform}, TKxPage::kConsole},
      {"a dump not written yet: its message", {false, false, 0, TKxPage::kWaveform, true}, TKxPage::kConsole},
      {"a reload that waits for the writer keeps the page",
       {false, true, 3, TKxPage::kWaveform, true},
       TKxPage::kWaveform},
      {"dump alone: the hierarchy", {true, false, 0, TKxPage::kConsole}, TKxPage::kHierarchy},
      {"dump and list: the waveform", {true, false, 12, TKxPage::kConsole}, TKxPage::kWaveform},
      {"reload keeps the user's page", {true, true, 12, TKxPage::kHierarchy}, TKxPage::kHierarchy},
      {"reload from the help page", {true, true, 0, TKxPage::kHelp}, TKxPage::kHelp},
  };
  for (const Case& c : cases) EXPECT_EQ(PageAfterLoad(c.outcome), c.want) << c.name;
}

}  // namespace
