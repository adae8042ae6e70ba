/*
 * Reduces each print scaling to one factor applied to both sides, so the image keeps its
 * proportions.
 */
#include "viewer/waveform/model/kx_print_layout.h"

#include <algorithm>

namespace Kelvox {

TKxPrintRect PrintRectOf(TKxPrintScaling scaling, double image_width, double image_height, double screen_dpi,
                         double printer_dpi, double page_width, double page_height) {
  double scale = 1;
  if (image_width <= 0 || image_height <= 0) return {};
  switch (scaling) {
    case TKxPrintScaling::kNone:
      scale = 1;
      break;
    case TKxPrintScaling::kProportional:
      scale = screen_dpi > 0 ? printer_dpi / screen_dpi : 1;
      break;
    case TKxPrintScaling::kFit:
      // The smaller ratio keeps both sides on the page: 800 x 600 on 4000 x 6000 gives min(5, 10)
      // = 5, so 4000 x 3000.
      scale = std::min(page_width / image_width, page_height / image_height);
      break;
  }
  return {0, 0, image_width * scale, image_height * scale};
}

}  // namespace Kelvox
