/*
 * Checks how a grid is scaled for paper and how its rows are split into pages. The two steps are
 * tested apart: the page split is given its scale directly, not the result of the scale test.
 * Plain numbers go in, so no printer is needed.
 */
#include <gtest/gtest.h>

#include "viewer/waveform/model/kx_print_layout.h"

using namespace Kelvox;

namespace {

TEST(PrintLayoutTest, ThePainterScaleOfEachScaling) {
  // A grid 1000 pixels wide at 96 dpi, a page 4800 dots wide at 600 dpi.
  EXPECT_DOUBLE_EQ(PrintScaleOf(TKxPrintScaling::kFit, 1000, 96, 600, 4800), 4.8);
  // 600 / 96 = 6.25 ignores the page width: 1000 pixels become 6250 dots, more than the 4800
  // available.
  EXPECT_DOUBLE_EQ(PrintScaleOf(TKxPrintScaling::kProportional, 1000, 96, 600, 4800), 6.25);
  EXPECT_DOUBLE_EQ(PrintScaleOf(TKxPrintScaling::kNone, 1000, 96, 600, 4800), 1);
  // A zero width or resolution gives scale 1 instead of a division by zero.
  EXPECT_DOUBLE_EQ(PrintScaleOf(TKxPrintScaling::kFit, 0, 96, 600, 4800), 1);
  EXPECT_DOUBLE_EQ(PrintScaleOf(TKxPrintScaling::kProportional, 1000, 0, 600, 4800), 1);
}

TEST(PrintLayoutTest, RowsGoOnOverPagesUnderARepeatedHeader) {
  using P = TKxPrintPage;
  struct Case {
    const char* name;
    std::vector<int> heights;
    double scale, page_height;
    // First and last row of each page, counted from 1; {1, 0} is a page without rows.
    std::vector<P> want;
  };
  // Header 29 (+1 line): a page of 130 pixels holds 100 pixels of rows,
  // five rows of 19 (+1 line).
  const Case cases[] = {
      {"all on one page", {19, 19, 19}, 1, 130, {{1, 3}}},
      {"five fit, then the rest", {19, 19, 19, 19, 19, 19, 19}, 1, 130, {{1, 5}, {6, 7}}},
      {"exactly two pages", std::vector<int>(10, 19), 1, 130, {{1, 5}, {6, 10}}},
      {"scaled by two: half the rows a page", {19, 19, 19, 19, 19}, 2, 260, {{1, 5}}},
      {"scaled by two on a smaller page", {19, 19, 19, 19, 19}, 2, 200, {{1, 3}, {4, 5}}},
      {"a row taller than a page has one alone", {19, 300, 19}, 1, 130, {{1, 1}, {2, 2}, {3, 3}}},
      {"no rows: the header alone", {}, 1, 130, {{1, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintPagesOf(c.heights, 29, c.scale, c.page_height), c.want) << c.name;
}

}  // namespace
