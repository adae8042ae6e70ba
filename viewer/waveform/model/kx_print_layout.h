// Printing the window's image: the three scalings and where the image
// lands on the page, as plain geometry.
#pragma once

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

}  // namespace Kelvox
