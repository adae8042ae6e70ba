/*
 * Scales a time's distance from the span's start to pixels, inside a margin at each side of the
 * strip.
 */
#include "viewer/waveform/model/kx_cursor_strip_layout.h"

#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

namespace {

constexpr int kStripMargin = 16;

}  // namespace

const std::array<std::string, 4>& CursorStripTexts() {
  static const std::array<std::string, 4> texts = {"C0", "C1 (Alt)", "C2 (Shft)", "C3 (Ctrl)"};
  return texts;
}

int CursorStripX(const TKxUInt64& t, const TKxWaveView& view, int width) {
  // A time past the end counts as the end, so its mark stops at width - 16.
  const TKxUInt64 along = Minus(Earlier(t, view.FullEnd()), view.FullStart());
  return ScalePixels(along, width - 2 * kStripMargin, view.FullSpan()) + kStripMargin;
}

}  // namespace Kelvox
