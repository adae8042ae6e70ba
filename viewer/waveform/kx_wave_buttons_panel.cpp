/*
 * Builds the ten buttons from one table, draws their pictures in code and turns a click into one
 * Clicked signal with the button's index and the modifier keys. A mouse release first stores its
 * modifiers in the button; the click that Qt raises from that release then sends them on through
 * ReleasedWith to the panel. The panel decides nothing itself: Apply and ShowSnap put states given
 * from outside on the buttons, and LayoutFromTextHeight must run to give them their places and the
 * panel its fixed size.
 */
#include "viewer/waveform/kx_wave_buttons_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "viewer/waveform/kx_qt_geometry.h"
#include "viewer/waveform/model/kx_wave_buttons.h"

namespace Kelvox {

namespace {

constexpr const char* kSnapOff = "Snap Mode OFF: Click to turn it on";
constexpr const char* kSnapOn = "Snap Mode ON: Click to turn it off";
constexpr int kIconSize = 16;
constexpr int kChangeIconSize = 12;
constexpr int kChangeNarrower = 8;

// The head is a filled triangle whose base lies 3.5 behind the tip: direction 1 points right and
// -1 left. It takes the colour of the painter's pen, so the pen must be set before the call.
void Arrow(QPainter& p, QPointF tip, qreal direction) {
  QPainterPath head;
  head.moveTo(tip);
  head.lineTo(tip.x() - 3.5 * direction, tip.y() - 3);
  head.lineTo(tip.x() - 3.5 * direction, tip.y() + 3);
  head.closeSubpath();
  p.fillPath(head, p.pen().color());
}

// A picture drawn by `draw` in navy lines on a clear square.
template <typename Draw>
QIcon DrawnIcon(Draw draw) {
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 128), 1.5));
  draw(p);
  return QIcon(pixmap);
}

// Two bounds with arrows pointing at them (a range) or a cursor with
// arrows leaving it (the view around it).
QIcon RangeIcon(bool around) {
  return DrawnIcon([around](QPainter& p) {
    const qreal mid = kIconSize / 2.0;
    if (around) {
      p.drawLine(QPointF(mid, 2), QPointF(mid, kIconSize - 2));
      p.drawLine(QPointF(mid + 2, mid), QPointF(kIconSize - 3, mid));
      p.drawLine(QPointF(3, mid), QPointF(mid - 2, mid));
      Arrow(p, QPointF(kIconSize - 1, mid), 1);
      Arrow(p, QPointF(1, mid), -1);
    } else {
      p.drawLine(QPointF(1.5, 2), QPointF(1.5, kIconSize - 2));
      p.drawLine(QPointF(kIconSize - 1.5, 2), QPointF(kIconSize - 1.5, kIconSize - 2));
      p.drawLine(QPointF(4, mid), QPointF(kIconSize - 4, mid));
      Arrow(p, QPointF(kIconSize - 3, mid), 1);
      Arrow(p, QPointF(3, mid), -1);
    }
  });
}

// A magnifier with a plus or a minus.
QIcon ZoomIcon(bool in) {
  return DrawnIcon([in](QPainter& p) {
    p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
    // The handle needs a thicker pen with round ends; the thin pen comes back for the sign. The
    // lens spans 1.5 to 11.5, so its centre, where the strokes of the plus cross, is 6.5.
    p.setPen(QPen(QColor(0, 0, 128), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (in) p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
  });
}

// An edge with an arrow going to it: the next change (right) or the
// previous one.
QIcon ChangeIcon(bool next) {
  return DrawnIcon([next](QPainter& p) {
    const qreal mid = kIconSize / 2.0;
    // For the next change the edge is at 13.5, the tip at 11.5 and the shaft starts at 1; for the
    // previous one they are at 2.5, 4.5 and 15.
    const qreal edge = next ? kIconSize - 2.5 : 2.5;
    p.drawLine(QPointF(edge, 2), QPointF(edge, kIconSize - 2));
    const qreal tip = next ? edge - 2 : edge + 2;
    p.drawLine(QPointF(next ? 1 : kIconSize - 1, mid), QPointF(tip, mid));
    Arrow(p, QPointF(tip, mid), next ? 1 : -1);
  });
}

struct ButtonLook {
  const char* name;
  const char* caption;
  const char* hint;
};

// The rows are looked up by the values of the enum Button, so they must stay in its order. A null
// caption marks a button that shows a picture in place of text.
const ButtonLook kLooks[TKxWaveButtonsPanel::Count] = {
    {"SpeedButtonGo", "Go",
     "Move a cursor to a time (Alt: C1, Shift: C2, Ctrl: C3; no key: the legend's choice)"},
    {"SpeedButtonCrsrOff", "Off",
     "Remove a cursor (Alt: C1, Shift: C2, Ctrl: C3; no key: the legend's choice)"},
    {"SpeedButtonZoomFull", "Full", "Display the full time range"},
    {"SpeedButtonSnap", "Snap", kSnapOff},
    {"SpeedButtonZoomRange", nullptr,
     "Display a range bounded by two cursors (C0 and C1; Shift: C2, Ctrl: C3)"},
    {"SpeedButtonZoomAround", nullptr,
     "Display around a cursor (Alt: C1, Shift: C2, Ctrl: C3; no key: the legend's choice)"},
    {"SpeedButtonZoomIn", nullptr, "Zoom in"},
    {"SpeedButtonZoomOut", nullptr, "Zoom out"},
    {"SpeedButtonPrevChange", nullptr, "Previous change of the selected rows (Left)"},
    {"SpeedButtonNextChange", nullptr, "Next change of the selected rows (Right)"},
};

}  // namespace

TKxModifierButton::TKxModifierButton(QWidget* parent) : QToolButton(parent) {
  connect(this, &QToolButton::clicked, this, [this] {
    // The modifiers are taken and cleared before the signal goes out, so a later click that no
    // mouse release preceded reports 0.
    const int modifiers = modifiers_;
    modifiers_ = 0;
    emit ReleasedWith(modifiers);
  });
}

void TKxModifierButton::mouseReleaseEvent(QMouseEvent* event) {
  // The base class raises clicked from inside its own release handler, so the modifiers must be
  // stored before that call; stored after it, they would reach the next click instead.
  modifiers_ = ModifierBits(event->modifiers());
  QToolButton::mouseReleaseEvent(event);
}

TKxWaveButtonsPanel::TKxWaveButtonsPanel(QWidget* parent) : QWidget(parent) {
  for (int i = 0; i < Count; ++i) {
    auto* button = new TKxModifierButton(this);
    button->setObjectName(kLooks[i].name);
    button->setToolTip(kLooks[i].hint);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, so keys go on reaching the widget that had
    // it.
    button->setFocusPolicy(Qt::NoFocus);
    if (kLooks[i].caption) button->setText(kLooks[i].caption);
    connect(button, &TKxModifierButton::ReleasedWith, this,
            [this, i](int modifiers) { emit Clicked(i, modifiers); });
    buttons_[i] = button;
  }
  buttons_[Range]->setIcon(RangeIcon(false));
  buttons_[Around]->setIcon(RangeIcon(true));
  buttons_[ZoomIn]->setIcon(ZoomIcon(true));
  buttons_[ZoomOut]->setIcon(ZoomIcon(false));
  buttons_[PreviousChange]->setIcon(ChangeIcon(false));
  buttons_[NextChange]->setIcon(ChangeIcon(true));
  buttons_[PreviousChange]->setIconSize(QSize(kChangeIconSize, kChangeIconSize));
  buttons_[NextChange]->setIconSize(QSize(kChangeIconSize, kChangeIconSize));
  // A checkable button flips its own state on a click. ShowSnap sets it to the mode really in
  // force, and since setChecked raises toggled but not clicked, doing so sends no Clicked signal.
  buttons_[Snap]->setCheckable(true);
}

void TKxWaveButtonsPanel::Apply(const TKxWaveButtons& states) {
  buttons_[Go]->setEnabled(states.go);
  buttons_[Off]->setEnabled(states.off);
  buttons_[Full]->setEnabled(states.full);
  buttons_[Snap]->setEnabled(states.snap);
  buttons_[Range]->setEnabled(states.range);
  buttons_[Around]->setEnabled(states.around);
  buttons_[ZoomIn]->setEnabled(states.zoomIn);
  buttons_[ZoomOut]->setEnabled(states.zoomOut);
  buttons_[PreviousChange]->setEnabled(states.changes);
  buttons_[NextChange]->setEnabled(states.changes);
}

void TKxWaveButtonsPanel::ShowSnap(bool on) {
  buttons_[Snap]->setChecked(on);
  buttons_[Snap]->setToolTip(on ? kSnapOn : kSnapOff);
}

// Each column holds two buttons of height b, and the text columns are as wide as the wider of
// their two captions. With h = 14, go = 30 and full = 40, b is 20 and c is 12: the columns start
// at 0, 12, 42, 82 and 102, and the panel is 122 by 40. The font must be set before the call, as
// the widths come from it.
void TKxWaveButtonsPanel::LayoutFromTextHeight(int h) {
  const QFontMetrics metrics(font());
  const int b = h + 6;
  const int go = std::max(metrics.horizontalAdvance(" Go "), metrics.horizontalAdvance(" Off ")) + 4;
  const int full = std::max(metrics.horizontalAdvance(" Full "), metrics.horizontalAdvance(" Snap ")) + 4;
  // Columns left to right: previous/next change, Go/Off, Full/Snap,
  // Range/Around, Zoom out/in. The change buttons have smaller pictures:
  // the panel stays narrow enough for the narrowest window.
  const int c = b - kChangeNarrower;
  const int lefts[5] = {0, c, c + go, c + go + full, c + go + full + b};
  const int widths[5] = {c, go, full, b, b};
  const Button top[5] = {PreviousChange, Go, Full, Range, ZoomOut};
  const Button bottom[5] = {NextChange, Off, Snap, Around, ZoomIn};
  // This c counts columns and hides the column width c until the loop ends; the size below uses
  // the width again.
  for (int c = 0; c < 5; ++c) {
    buttons_[top[c]]->setGeometry(lefts[c], 0, widths[c], b);
    buttons_[bottom[c]]->setGeometry(lefts[c], b, widths[c], b);
  }
  setFixedSize(c + go + full + 2 * b, 2 * b);
}

}  // namespace Kelvox
