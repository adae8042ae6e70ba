/*
 * Finds legend entries by summing text widths, and scales times to mark columns.
 */
#include "viewer/waveform/model/kx_cursor_strip_layout.h"

#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

namespace {

constexpr int kStripMargin = 16;

}  // namespace

const std::array<std::string, 5>& CursorStripTexts() {
  static const std::array<std::string, 5> texts = {"Cursors: ", "C0  ", "C1 (Alt) ", "C2 (Shft) ", "C3 (Ctrl)"};
  return texts;
}

int CursorStripEntryAt(const std::array<int, 5>& widths, int x) {
  int left = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // Text 0 is the caption, so its index less 1 gives the same -1 as a miss.
    if (x >= left && x < left + widths[i]) return static_cast<int>(i) - 1;
    left += widths[i];
  }
  return -1;
}

int CursorStripX(const TKxUInt64& t, const TKxWaveView& view, int width) {
  // A time past the recorded end is marked as the end. A strip 200 wide leaves 168 pixels between
  // its margins.
  const TKxUInt64 along = Minus(Earlier(t, view.FullEnd()), view.FullStart());
  return ScalePixels(along, width - 2 * kStripMargin, view.FullSpan()) + kStripMargin;
}

}  // namespace Kelvox
