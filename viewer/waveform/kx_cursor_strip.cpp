/*
 * Paints the legend's five texts from left to right and a short line for each active cursor, and
 * turns clicks on the legend into a cursor number. The strip holds no cursor state: each paint
 * reads the model, and a click just emits PlainCursorChosen, so the frame moves once the receiver
 * has changed the model's plainCursor.
 */
#include "viewer/waveform/kx_cursor_strip.h"

#include <QMouseEvent>
#include <QPainter>

#include "viewer/kx_colour.h"
#include "viewer/waveform/model/kx_cursor_strip_layout.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

TKxCursorStrip::TKxCursorStrip(const TKxWaveformModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("PaintBoxWfScroll");
  setToolTip("Click C0 to C3 to choose the cursor a click without Alt, Shift or Ctrl places");
}

std::array<int, 5> TKxCursorStrip::LegendWidths() const {
  const QFontMetrics metrics(font());
  std::array<int, 5> widths{};
  const std::array<std::string, 5>& texts = CursorStripTexts();
  for (std::size_t i = 0; i < texts.size(); ++i) widths[i] = metrics.horizontalAdvance(QString::fromStdString(texts[i]));
  return widths;
}

void TKxCursorStrip::mousePressEvent(QMouseEvent* event) {
  // The hit test takes the same text widths that paintEvent advances by, so the two must stay in
  // step. A negative entry means that no cursor was hit.
  const int c = CursorStripEntryAt(LegendWidths(), static_cast<int>(event->position().x()));
  if (c < 0 || event->button() != Qt::LeftButton) return;
  emit PlainCursorChosen(c);
  update();
}

QSize TKxCursorStrip::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  int width = 0;
  for (const std::string& text : CursorStripTexts()) width += metrics.horizontalAdvance(QString::fromStdString(text));
  return QSize(width + 4, kStripTextTop + metrics.height());
}

void TKxCursorStrip::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const QFontMetrics metrics(font());
  const std::array<std::string, 5>& texts = CursorStripTexts();
  int x = 0;
  const int baseline = kStripTextTop + metrics.ascent();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Entry 0 belongs to no cursor and is black; entry i stands for cursor i - 1, so entry 3 takes
    // the colour of cursors[2].
    painter.setPen(i == 0 ? QColor(Qt::black) : QtColour(model_.cursors[static_cast<int>(i) - 1].colour));
    const QString text = QString::fromStdString(texts[i]);
    painter.drawText(x, baseline, text);
    const int w = metrics.horizontalAdvance(text);
    if (static_cast<int>(i) - 1 == model_.plainCursor) {
      const QString name = text.left(2);
      painter.drawRect(x - 1, kStripTextTop - 1, metrics.horizontalAdvance(name) + 1, metrics.height());
    }
    x += w;
  }
  // Without a span a time has no place on the strip; the legend is already drawn by then and still
  // takes clicks.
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
