// The time range of the waveform page: the recorded span fullStart..fullEnd
// and the visible part viewStart..viewEnd, with every way of changing the
// visible part (zoom in and out, full, around a cursor, between two
// cursors, centred on a cursor, around the time under the mouse, to a
// dragged range, sideways) and the mapping of times into a cell.
#pragma once

#include "kernel/text/kx_uint64.h"

namespace Kelvox {

class TKxCursors;

class TKxWaveView {
 public:
  const TKxUInt64& FullStart() const { return fullStart_; }
  const TKxUInt64& FullEnd() const { return fullEnd_; }
  const TKxUInt64& ViewStart() const { return viewStart_; }
  const TKxUInt64& ViewEnd() const { return viewEnd_; }
  TKxUInt64 Span() const;
  TKxUInt64 FullSpan() const;
  // Something was recorded: the full span is not empty.
  bool HasSpan() const { return fullStart_ != fullEnd_; }
  bool IsFull() const { return viewStart_ == fullStart_ && viewEnd_ == fullEnd_; }

  // Every time 0.
  void Clear();
  // The recorded span from the history's first and last times (none: 0);
  // the view shows all of it. The end is the dump's last time mark (`end`),
  // or one step after the last change where that lies later, so that what
  // a signal does after its last change, and the last change itself, show.
  void SetRecorded(bool has_first, const TKxUInt64& first, bool has_last, const TKxUInt64& last,
                   const TKxUInt64& end = TKxUInt64(0));
  // For tests and restored views: the span and view as given, kept in order.
  void Set(const TKxUInt64& fullStart, const TKxUInt64& fullEnd, const TKxUInt64& viewStart,
           const TKxUInt64& viewEnd);

  // The pixel offset of t in a waveform cell of the given width, -1 for an
  // empty view; negative for times before the view.
  int CellX(const TKxUInt64& t, int width) const;

  // Each answers whether the view changed.
  bool ZoomIn();
  bool ZoomOut();
  bool ZoomFull();
  bool CenterOnCursor(const TKxCursors& cursors, int c);
  bool ZoomAround(const TKxCursors& cursors, int c);
  // Between C0 and C1 (C2 with exactly Shift, C3 with exactly Ctrl).
  bool ZoomRange(const TKxCursors& cursors, int modifiers);
  // Halves (in) or doubles (out) the span with `anchor` kept at the same
  // fraction of the view: the time under the mouse stays under it.
  bool ZoomAt(const TKxUInt64& anchor, bool in);
  // Shows a..b (either order), at least one step, within the full span.
  bool ZoomTo(const TKxUInt64& a, const TKxUInt64& b);
  // Moves the view by `steps` precision steps later (or earlier), keeping
  // its span, stopping at the ends of the full span.
  bool MoveBy(const TKxUInt64& steps, bool later);
  // Moves the view so that it starts at s, keeping its span, within the
  // full span.
  bool MoveTo(const TKxUInt64& s);

 private:
  bool SetView(const TKxUInt64& s, const TKxUInt64& e);
  // A cursor's time brought into the full span.
  TKxUInt64 Clamped(const TKxUInt64& t) const;

  TKxUInt64 fullStart_ = TKxUInt64(0), fullEnd_ = TKxUInt64(0);
  TKxUInt64 viewStart_ = TKxUInt64(0), viewEnd_ = TKxUInt64(0);
};

// A fifth of the span (a line step or a wheel step sideways) and nine
// tenths of it (a page step), at least one precision step each.
TKxUInt64 LineStep(const TKxUInt64& span);
TKxUInt64 PageStep(const TKxUInt64& span);

}  // namespace Kelvox
