// The horizontal scroll bar under the waveform grid: 10000 positions over
// the recorded span, a thumb as wide as the view, and the scroll events
// that move the view.
//
// Steps move the view in time, not in positions: a line step moves it by a
// fifth of its span and a page step by nine tenths, however long the dump.
// On a dump more than 10000 views long one position is more than a view,
// so a step rounded to whole positions would skip most of the dump. The
// thumb keeps its positions for dragging.
#pragma once

namespace Kelvox {

class TKxWaveView;

inline constexpr int kScrollPositions = 10000;

// Scroll codes of the scroll event.
enum TKxScrollCode {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
  kScrollEnd = 8,
};

struct TKxScrollBarState {
  int position = 0;
  int pageSize = kScrollPositions;
  int smallChange = 1;     // positions of a line step (a fifth of the view)
  int largeChange = 2000;  // positions of a page step (nine tenths of it)
};

// The bar for the view.
TKxScrollBarState SyncScrollBar(const TKxWaveView& view);

class TKxWaveScroll {
 public:
  // A scroll event: every code but the end of scrolling only records
  // itself; the end moves the view by the recorded code. Answers whether
  // the view changed.
  bool Scroll(TKxWaveView& view, int code, int position);
  int RecordedCode() const { return code_; }

 private:
  bool EndOfScroll(TKxWaveView& view, int position);

  int code_ = kScrollEnd;
};

}  // namespace Kelvox
