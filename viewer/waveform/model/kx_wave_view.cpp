/*
 * Keeps the recorded span and the part of it in view, and works out the new view for each zoom,
 * centring and scroll step. SetRecorded or Set lays down the spans; the other operations derive a
 * start and an end from them and pass both to SetView, which answers whether anything changed.
 * SetView does not clamp, so each caller must bring its bounds inside the recorded span first.
 * Times are unsigned, and Minus and Plus stop at the ends of the number range instead of wrapping.
 */
#include "viewer/waveform/model/kx_wave_view.h"

#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_time_math.h"

namespace Kelvox {

namespace {

const TKxUInt64 kOne = TKxUInt64(1);
const TKxUInt64 kTwo = TKxUInt64(2);

TKxUInt64 AtLeastOne(const TKxUInt64& t) { return t == 0u ? kOne : t; }

}  // namespace

// A view of 50 moves by 10. For a view of 2 a fifth is no whole step, so AtLeastOne makes it 1;
// with 0 the view could not be scrolled.
TKxUInt64 LineStep(const TKxUInt64& span) { return AtLeastOne(Divide(span, Time(5))); }

TKxUInt64 PageStep(const TKxUInt64& span) { return AtLeastOne(MulDiv(span, Time(9), Time(10))); }

TKxUInt64 TKxWaveView::Span() const { return Minus(viewEnd_, viewStart_); }

TKxUInt64 TKxWaveView::FullSpan() const { return Minus(fullEnd_, fullStart_); }

void TKxWaveView::Clear() { fullStart_ = fullEnd_ = viewStart_ = viewEnd_ = Time(0); }

void TKxWaveView::SetRecorded(bool has_first, const TKxUInt64& first, bool has_last, const TKxUInt64& last,
                              const TKxUInt64& end) {
  // The end is the later of last + 1 and `end`: a last change at 99 with end 80 gives 100, with
  // end 150 gives 150.
  fullStart_ = has_first ? Defined(first) : Time(0);
  // A last change at 2^64 - 1 has no step after it: the span ends on it.
  fullEnd_ = has_last ? Later(Plus(last, kOne), Defined(end)) : Time(0);
  // Every mapping relies on the span being in order.
  if (fullEnd_ < fullStart_) fullStart_ = Time(0);
  // The view is reset to the whole span, so an earlier zoom does not survive.
  viewStart_ = fullStart_;
  viewEnd_ = fullEnd_;
}

void TKxWaveView::Set(const TKxUInt64& fullStart, const TKxUInt64& fullEnd, const TKxUInt64& viewStart,
                      const TKxUInt64& viewEnd) {
  // Each bound is limited by the ones set before it, so the order matters. In a span of 100 to
  // 200, a view of 50 to 300 becomes 100 to 200, and a reversed one of 180 to 120 becomes empty at
  // 180.
  fullStart_ = Defined(fullStart);
  fullEnd_ = Later(fullStart_, Defined(fullEnd));
  viewStart_ = Later(fullStart_, Earlier(Defined(viewStart), fullEnd_));
  viewEnd_ = Later(viewStart_, Earlier(Defined(viewEnd), fullEnd_));
}

bool TKxWaveView::SetView(const TKxUInt64& s, const TKxUInt64& e) {
  if (s == viewStart_ && e == viewEnd_) return false;
  viewStart_ = Defined(s);
  viewEnd_ = Defined(e);
  return true;
}

TKxUInt64 TKxWaveView::Clamped(const TKxUInt64& t) const { return Later(fullStart_, Earlier(t, fullEnd_)); }

int TKxWaveView::CellX(const TKxUInt64& t, int width) const {
  // An empty view has no scale, and its span would be a zero divisor.
  if (viewStart_ == viewEnd_) return -1;
  // Minus cannot go below 0, so an earlier time is measured the other way round and negated: in a
  // view from 100, time 80 is scaled as a distance of 20 to the left.
  if (t < viewStart_) return -ScalePixels(Minus(viewStart_, t), width, Span());
  return ScalePixels(Minus(t, viewStart_), width, Span());
}

bool TKxWaveView::ZoomIn() {
  const TKxUInt64 span = Span();
  if (span <= 1u) return false;
  // A quarter of 3 or 2 is no whole step, so these spans are narrowed by hand: 0 to 3 becomes 1 to
  // 2, and 0 to 2 becomes 0 to 1. Wider views lose a quarter on each side, 0 to 8 becoming 2 to 6.
  if (span == 3u) return SetView(Plus(viewStart_, kOne), Minus(viewEnd_, kOne));
  if (span == 2u) return SetView(viewStart_, Minus(viewEnd_, kOne));
  const TKxUInt64 d = Divide(span, Time(4));
  return SetView(Plus(viewStart_, d), Minus(viewEnd_, d));
}

bool TKxWaveView::ZoomOut() {
  if (IsFull()) return false;
  const TKxUInt64 span = Span();
  // Half the span on each side doubles the view: 40 to 60 becomes 30 to 70. A span of 0 or 1 grows
  // by 1, as its half would be 0.
  const TKxUInt64 d = span <= 1u ? kOne : Divide(span, kTwo);
  // Minus and Plus stop at 0 and 2^64 - 1, before the full span's ends.
  return SetView(Later(Minus(viewStart_, d), fullStart_), Earlier(Plus(viewEnd_, d), fullEnd_));
}

bool TKxWaveView::ZoomFull() { return SetView(fullStart_, fullEnd_); }

bool TKxWaveView::CenterOnCursor(const TKxCursors& cursors, int c) {
  if (c < 0 || c >= kCursorCount || !cursors[c].active || !HasSpan()) return false;
  const TKxUInt64 t = Clamped(cursors[c].time);
  // Near an end the view is cut, not shifted: in 0 to 100, a view 20 wide centred on 5 becomes 0
  // to 15.
  const TKxUInt64 h = Divide(Span(), kTwo);
  return SetView(Later(Minus(t, h), fullStart_), Earlier(Plus(t, h), fullEnd_));
}

bool TKxWaveView::ZoomAround(const TKxCursors& cursors, int c) {
  if (c < 0 || c >= kCursorCount || !cursors[c].active || !HasSpan()) return false;
  const TKxUInt64 t = Clamped(cursors[c].time);
  TKxUInt64 h = Divide(Span(), kTwo);
  // Unlike CenterOnCursor, this cuts both halves to the nearer end, so the cursor stays in the
  // middle: a view 20 wide around 5 becomes 0 to 10.
  h = Earlier(h, Earlier(Minus(t, fullStart_), Minus(fullEnd_, t)));
  TKxUInt64 s = t > h ? Minus(t, h) : Time(0);
  TKxUInt64 e = Earlier(Plus(t, h), fullEnd_);
  // With no half left, one step is shown: 99 to 100 for a cursor on the end 100, otherwise the
  // step starting at the cursor.
  if (h == 0u) {
    if (e == fullEnd_) {
      s = Minus(e, kOne);
    } else {
      e = Plus(s, kOne);
    }
  }
  return SetView(s, e);
}

bool TKxWaveView::ZoomRange(const TKxCursors& cursors, int modifiers) {
  const int masked = modifiers & (kModShift | kModAlt | kModCtrl);
  // Shift alone picks cursor 2 and Ctrl alone cursor 3; Alt, no key or a combination picks cursor
  // 1.
  const int second = masked == kModShift ? 2 : masked == kModCtrl ? 3 : 1;
  if (!cursors[0].active || !cursors[second].active || !HasSpan()) return false;
  const TKxUInt64 a = Clamped(cursors[0].time);
  const TKxUInt64 b = Clamped(cursors[second].time);
  const TKxUInt64 lo = Earlier(a, b);
  const TKxUInt64 hi = Later(a, b);
  const TKxUInt64 d = Minus(hi, lo);
  if (d == 0u) return ZoomAround(cursors, CursorOfModifiers(modifiers));
  // The margin is a tenth of the distance, at least 1, and equal on both sides even when one has
  // less room. In 0 to 100, cursors at 20 and 70 show 15 to 75, while 2 and 52 show 0 to 54.
  TKxUInt64 m = d <= 10u ? kOne : Divide(d, Time(10));
  m = Earlier(m, Earlier(Minus(lo, fullStart_), Minus(fullEnd_, hi)));
  return SetView(Minus(lo, m), Plus(hi, m));
}

bool TKxWaveView::ZoomAt(const TKxUInt64& anchor, bool in) {
  const TKxUInt64 span = Span();
  if (!HasSpan() || (in && span <= 1u) || (!in && IsFull())) return false;
  const TKxUInt64 wanted = in ? Divide(span, kTwo) : Earlier(MulDiv(span, kTwo, kOne), FullSpan());
  const TKxUInt64 next = AtLeastOne(wanted);
  // An anchor outside the view counts as its nearer edge. Zooming 0 to 100 in at 20 gives a width
  // of 50 with 10 left of the anchor, so 10 to 60.
  const TKxUInt64 at = Later(viewStart_, Earlier(anchor, viewEnd_));
  // The anchor keeps its fraction of the view: (at - s') / next = (at - s) / span.
  const TKxUInt64 left = span == 0u ? Time(0) : MulDiv(Minus(at, viewStart_), next, span);
  TKxUInt64 s = Minus(at, left);
  if (s < fullStart_) s = fullStart_;
  TKxUInt64 e = Plus(s, next);
  // Past the end the window slides back and keeps its width: in 0 to 100, zooming 70 to 90 out at
  // 70 gives 70 to 110, then 60 to 100.
  if (e > fullEnd_) {
    e = fullEnd_;
    s = Later(Minus(e, next), fullStart_);
  }
  return SetView(s, e);
}

bool TKxWaveView::ZoomTo(const TKxUInt64& a, const TKxUInt64& b) {
  if (!HasSpan()) return false;
  TKxUInt64 lo = Clamped(Earlier(a, b));
  TKxUInt64 hi = Clamped(Later(a, b));
  // Two equal times still show one step: 40 and 40 give 40 to 41, and at the end 100 they give 99
  // to 100.
  if (lo == hi) {
    if (hi < fullEnd_) {
      hi = Plus(hi, kOne);
    } else {
      lo = Minus(lo, kOne);
    }
  }
  return SetView(lo, hi);
}

bool TKxWaveView::MoveBy(const TKxUInt64& steps, bool later) {
  const TKxUInt64 span = Span();
  if (later) {
    // The room left is compared with the step, because a sum near 2^64 - 1 would stop there. The
    // width is kept: in 0 to 100, moving 70 to 90 later by 30 gives 80 to 100.
    if (Minus(fullEnd_, viewEnd_) < steps) return SetView(Minus(fullEnd_, span), fullEnd_);
    return SetView(Plus(viewStart_, steps), Plus(viewEnd_, steps));
  }
  if (Minus(viewStart_, fullStart_) < steps) return SetView(fullStart_, Plus(fullStart_, span));
  return SetView(Minus(viewStart_, steps), Minus(viewEnd_, steps));
}

bool TKxWaveView::MoveTo(const TKxUInt64& start) {
  const TKxUInt64 span = Span();
  TKxUInt64 s = Later(start, fullStart_);
  // A start too late for the width is pulled back: in 0 to 100, a view 20 wide sent to 95 starts
  // at 80.
  if (Minus(fullEnd_, s) < span) s = Minus(fullEnd_, span);
  return SetView(s, Plus(s, span));
}

}  // namespace Kelvox
