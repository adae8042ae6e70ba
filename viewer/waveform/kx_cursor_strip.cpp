#include "viewer/waveform/kx_cursor_strip.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

#include "viewer/kx_colour.h"
#include "viewer/waveform/model/kx_cursor_strip_layout.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

TKxCursorStrip::TKxCursorStrip(const TKxWaveformModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("PaintBoxWfScroll");
  auto* row = new QHBoxLayout(this);
  // The marks take the strip's top; the legend sits below them.
  row->setContentsMargins(0, kStripTextTop, 0, 0);
  row->setSpacing(1);
  const std::array<std::string, 4>& texts = CursorStripTexts();
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  for (int c = 0; c < kCursorCount; ++c) {
    auto* button = new QToolButton;
    button->setObjectName(QString("ButtonCursor%1").arg(c));
    button->setText(QString::fromStdString(texts[static_cast<std::size_t>(c)]));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QString("Cursor C%1: press it, and a click in the waveform without Alt, Shift or Ctrl places C%1").arg(c));
    group_->addButton(button, c);
    row->addWidget(button);
    buttons_[static_cast<std::size_t>(c)] = button;
  }
  row->addStretch(1);
  // The buttons hold the choice; the model follows them.
  buttons_[static_cast<std::size_t>(std::clamp(model_.plainCursor, 0, kCursorCount - 1))]->setChecked(true);
  connect(group_, &QButtonGroup::idClicked, this, [this](int c) { emit PlainCursorChosen(c); });
  SyncLegend();
}

void TKxCursorStrip::SyncLegend() {
  for (int c = 0; c < kCursorCount; ++c) {
    QToolButton* button = buttons_[static_cast<std::size_t>(c)];
    QPalette p = button->palette();
    const QColor colour = QtColour(model_.cursors[c].colour);
    if (p.color(QPalette::ButtonText) != colour) {
      p.setColor(QPalette::ButtonText, colour);
      button->setPalette(p);
    }
  }
}

void TKxCursorStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) updateGeometry();
}

QSize TKxCursorStrip::minimumSizeHint() const {
  const QSize legend = layout()->minimumSize();
  return QSize(legend.width() + 1, legend.height());
}

void TKxCursorStrip::paintEvent(QPaintEvent* /*event*/) {
  // The colours change in the model; the strip is repainted after every
  // such change. (A button's own repaint paints the strip under it at
  // once, so the choice is never set from here.)
  SyncLegend();
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (!model_.view.HasSpan()) return;
  for (int c = 0; c < kCursorCount; ++c) {
    const TKxCursor& cursor = model_.cursors[c];
    if (!cursor.active) continue;
    const int mark = CursorStripX(cursor.time, model_.view, width());
    painter.setPen(QtColour(cursor.colour));
    painter.drawLine(mark, 0, mark, kStripMarkHeight);
  }
}

}  // namespace Kelvox
