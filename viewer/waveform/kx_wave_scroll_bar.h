// ScrollBarWf: the horizontal scroll bar under the waveform grid, 10000
// positions over the recorded span. It reports scroll events as codes (line
// and page steps, thumb tracking, the ends) followed by the end of
// scrolling; the page moves the view and puts the thumb back where the
// view now is.
#pragma once

#include <QScrollBar>

namespace Kelvox {

struct TKxScrollBarState;

class TKxWaveScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit TKxWaveScrollBar(QWidget* parent = nullptr);

  // Thumb size and place for the view.
  void Sync(const TKxScrollBarState& state);

 signals:
  void Scrolled(int code, int position);

 private:
  void Action(int action);
  void Released();
};

}  // namespace Kelvox
