/*
 * Translates between the view's time range and the scroll bar's positions. SyncScrollBar derives
 * the bar from the view; Scroll stores each code until the end event, and only then is the view
 * moved. Line and page codes move it by time steps, and any other code places it by the thumb's
 * position.
 */
#include "viewer/waveform/model/kx_wave_scroll.h"

#include <algorithm>

#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

namespace {

const TKxUInt64 kPositions = TKxUInt64(static_cast<uint32_t>(kScrollPositions));

int Positions(const TKxUInt64& part, int scale, const TKxUInt64& full) {
  return ScalePixels(part, scale, full);
}

}  // namespace

TKxScrollBarState SyncScrollBar(const TKxWaveView& view) {
  TKxScrollBarState bar;
  if (!view.HasSpan()) return bar;
  const TKxUInt64 full = view.FullSpan();
  const TKxUInt64 span = view.Span();
  // With a full span of 1000 and a view of 100 the page step is 900 positions, the line step 200
  // and the thumb 1000. The lower bound of 1 matters for tiny views, which would scale to 0.
  bar.largeChange = std::max(1, Positions(span, 9000, full));
  bar.smallChange = std::max(1, Positions(span, 2000, full));
  bar.position = std::min(Positions(Minus(view.ViewStart(), view.FullStart()), kScrollPositions, full),
                          kScrollPositions);
  bar.pageSize = std::clamp(Positions(span, kScrollPositions, full), 1, kScrollPositions);
  return bar;
}

bool TKxWaveScroll::Scroll(TKxWaveView& view, int code, int position) {
  if (code != kScrollEnd) {
    code_ = code;
    return false;
  }
  return EndOfScroll(view, position);
}

bool TKxWaveScroll::EndOfScroll(TKxWaveView& view, int position) {
  const TKxUInt64 span = view.Span();
  const TKxUInt64 full = view.FullSpan();
  if (span == 0u || full == 0u) return false;
  switch (code_) {
    case kScrollLineUp: return view.MoveBy(LineStep(span), false);
    case kScrollLineDown: return view.MoveBy(LineStep(span), true);
    case kScrollPageUp: return view.MoveBy(PageStep(span), false);
    case kScrollPageDown: return view.MoveBy(PageStep(span), true);
    default: break;
  }
  if (position <= 0 && view.ViewStart() == view.FullStart()) return false;
  // The thumb's own width limits its travel: at a page size of 1000 the last position is 9000.
  const int last = kScrollPositions - SyncScrollBar(view).pageSize;
  if (position > last) {
    position = last;
    if (view.ViewEnd() == view.FullEnd()) return false;
  }
  // On a full span of 1000, position 3000 gives an offset of 300 from the start of the recording.
  const TKxUInt64 offset = MulDiv(full, Time(static_cast<uint64_t>(std::max(position, 0))), kPositions);
  return view.MoveTo(Plus(offset, view.FullStart()));
}

}  // namespace Kelvox
