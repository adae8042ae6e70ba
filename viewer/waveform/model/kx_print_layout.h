// Printing the window's image: the three scalings and where the image
// lands on the page, as plain geometry.
#pragma once

#include <vector>

namespace Kelvox {

// The window's print scaling, and the print dialog's choice (the scaling's
// number, or kPrintCancelled).
enum class TKxPrintScaling { kFit = 0, kProportional = 1, kNone = 2 };
inline constexpr int kPrintCancelled = 4;

inline int PrintChoiceOf(TKxPrintScaling scaling) { return static_cast<int>(scaling); }
// The dialog's radio items: 2 "No scaling", 1 "WYSIWYG", anything else fit.
inline TKxPrintScaling PrintScalingOf(int choice) {
  return choice == 2 ? TKxPrintScaling::kNone : choice == 1 ? TKxPrintScaling::kProportional : TKxPrintScaling::kFit;
}

struct TKxPrintRect {
  double x = 0, y = 0, width = 0, height = 0;
};

// The image of `image_width` x `image_height` screen pixels on a page of
// `page_width` x `page_height` printer dots: none puts one dot per pixel,
// proportional keeps the image's size on the screen (dots per inch of the
// printer over those of the screen), fit fills the page keeping the
// image's proportions. The image starts at the page's top-left corner.
TKxPrintRect PrintRectOf(TKxPrintScaling scaling, double image_width, double image_height, double screen_dpi,
                         double printer_dpi, double page_width, double page_height);

// The waveform page printed by the painter itself, at the printer's full
// resolution: printer dots per grid pixel for a grid `grid_width` pixels
// wide. Fit fills the page's width, proportional keeps the size on the
// screen, none puts one dot per pixel.
double PrintScaleOf(TKxPrintScaling scaling, double grid_width, double screen_dpi, double printer_dpi,
                    double page_width);

// The grid rows (1..n) of each printed page: every page repeats the header
// (the time axis) and takes the whole rows that fit under it, so a long
// list goes on over several pages; a row taller than a page gets a page
// of its own. `row_heights` are the rows' heights in grid pixels.
struct TKxPrintPage {
  int first_row = 1, last_row = 0;
  bool operator==(const TKxPrintPage&) const = default;
};
std::vector<TKxPrintPage> PrintPagesOf(const std::vector<int>& row_heights, int header_height, double scale,
                                       double page_height);

}  // namespace Kelvox
