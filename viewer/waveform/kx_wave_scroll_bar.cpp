#include "viewer/waveform/kx_wave_scroll_bar.h"

#include "viewer/waveform/model/kx_wave_scroll.h"

namespace Kelvox {

TKxWaveScrollBar::TKxWaveScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  setObjectName("ScrollBarWf");
  setFocusPolicy(Qt::NoFocus);
  // The view moves when the thumb is let go, not while it is dragged.
  setTracking(false);
  Sync(TKxScrollBarState{});
  connect(this, &QAbstractSlider::actionTriggered, this, &TKxWaveScrollBar::Action);
  connect(this, &QAbstractSlider::sliderReleased, this, &TKxWaveScrollBar::Released);
}

void TKxWaveScrollBar::Sync(const TKxScrollBarState& state) {
  const QSignalBlocker block(this);
  // Qt counts the thumb outside the range: positions 0..10000 - page.
  setRange(0, kScrollPositions - state.pageSize);
  setPageStep(state.pageSize);
  setSingleStep(state.smallChange);
  setValue(state.position);
  setSliderPosition(state.position);
}

void TKxWaveScrollBar::Action(int action) {
  int code = -1;
  switch (action) {
    case SliderSingleStepSub: code = kScrollLineUp; break;
    case SliderSingleStepAdd: code = kScrollLineDown; break;
    case SliderPageStepSub: code = kScrollPageUp; break;
    case SliderPageStepAdd: code = kScrollPageDown; break;
    case SliderToMinimum: code = kScrollTop; break;
    case SliderToMaximum: code = kScrollBottom; break;
    case SliderMove: code = isSliderDown() ? kScrollThumbTrack : kScrollThumbPosition; break;
    default: return;
  }
  emit Scrolled(code, sliderPosition());
  // A drag ends when the thumb is let go; everything else ends at once.
  if (code != kScrollThumbTrack) emit Scrolled(kScrollEnd, sliderPosition());
}

void TKxWaveScrollBar::Released() { emit Scrolled(kScrollEnd, sliderPosition()); }

}  // namespace Kelvox
