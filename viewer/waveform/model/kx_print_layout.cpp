/*
 * Works out the scale from screen pixels to printer dots and divides the grid rows among pages, by
 * arithmetic on its arguments alone.
 */
#include "viewer/waveform/model/kx_print_layout.h"

#include <algorithm>

namespace Kelvox {

TKxPrintRect PrintRectOf(TKxPrintScaling scaling, double image_width, double image_height, double screen_dpi,
                         double printer_dpi, double page_width, double page_height) {
  double scale = 1;
  // This also keeps the divisions for the fit below away from zero.
  if (image_width <= 0 || image_height <= 0) return {};
  switch (scaling) {
    case TKxPrintScaling::kNone:
      scale = 1;
      break;
    case TKxPrintScaling::kProportional:
      scale = screen_dpi > 0 ? printer_dpi / screen_dpi : 1;
      break;
    case TKxPrintScaling::kFit:
      // The smaller ratio keeps both sides on the page: 1000 x 500 on 2000 x 2000 gives min(2, 4)
      // = 2, so 2000 x 1000.
      scale = std::min(page_width / image_width, page_height / image_height);
      break;
  }
  return {0, 0, image_width * scale, image_height * scale};
}

double PrintScaleOf(TKxPrintScaling scaling, double grid_width, double screen_dpi, double printer_dpi,
                    double page_width) {
  switch (scaling) {
    case TKxPrintScaling::kNone:
      return 1;
    case TKxPrintScaling::kProportional:
      return screen_dpi > 0 ? printer_dpi / screen_dpi : 1;
    case TKxPrintScaling::kFit:
      return grid_width > 0 ? page_width / grid_width : 1;
  }
  return 1;
}

std::vector<TKxPrintPage> PrintPagesOf(const std::vector<int>& row_heights, int header_height, double scale,
                                       double page_height) {
  std::vector<TKxPrintPage> pages;
  if (scale <= 0) return pages;
  // A grid line (one pixel) under every row, as on the screen.
  const double room = page_height / scale - (header_height + 1);
  TKxPrintPage page;
  double used = 0;
  for (std::size_t i = 0; i < row_heights.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const double h = row_heights[i] + 1;
    // An empty page has last_row below first_row and takes its first row whatever its height, so
    // no page is left without rows. With room for 80 and three rows of 39, each using 40, the
    // pages are 1..2 and 3..3.
    if (page.last_row >= page.first_row && used + h > room) {
      pages.push_back(page);
      page = TKxPrintPage{row, row - 1};
      used = 0;
    }
    page.last_row = row;
    used += h;
  }
  // No rows: one page with the header alone.
  pages.push_back(page);
  return pages;
}

}  // namespace Kelvox
