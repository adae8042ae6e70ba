/*
 * Builds a new view from the old one and the recorded span, and leaves the view it was given
 * unchanged. Both functions place a view at the end through EndingAt.
 */
#include "viewer/waveform/model/kx_follow_end.h"

#include "viewer/waveform/model/kx_time_math.h"

namespace Kelvox {

namespace {

TKxWaveView Made(const TKxUInt64& fs, const TKxUInt64& fe, const TKxUInt64& vs, const TKxUInt64& ve) {
  TKxWaveView view;
  view.Set(fs, fe, vs, ve);
  return view;
}

// Ends at fe, `width` wide, not before fs.
TKxWaveView EndingAt(const TKxUInt64& fs, const TKxUInt64& fe, const TKxUInt64& width) {
  return Made(fs, fe, Later(Minus(fe, width), fs), fe);
}

}  // namespace

TKxWaveView FollowEnd(const TKxWaveView& before, const TKxUInt64& full_start, const TKxUInt64& full_end,
                      bool follow) {
  // Nothing was shown yet: the first changes are shown whole.
  if (!before.HasSpan()) return Made(full_start, full_end, full_start, full_end);
  // This has to come before the next test: a full view also ends at the span's end, and would
  // there keep its old width instead of growing with the span.
  if (follow && before.IsFull()) return Made(full_start, full_end, full_start, full_end);
  if (follow && before.ViewEnd() == before.FullEnd()) return EndingAt(full_start, full_end, before.Span());
  return Made(full_start, full_end, before.ViewStart(), before.ViewEnd());
}

TKxWaveView ViewAtEnd(const TKxWaveView& view) {
  if (!view.HasSpan()) return view;
  return EndingAt(view.FullStart(), view.FullEnd(), view.Span());
}

}  // namespace Kelvox
