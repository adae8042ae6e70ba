#include "viewer/waveform/kx_cursor_strip.h"

#include <QPainter>

#include "viewer/kx_colour.h"
#include "viewer/waveform/model/kx_cursor_strip_layout.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

TKxCursorStrip::TKxCursorStrip(const TKxWaveformModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("PaintBoxWfScroll");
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
    painter.setPen(i == 0 ? QColor(Qt::black) : QtColour(model_.cursors[static_cast<int>(i) - 1].colour));
    const QString text = QString::fromStdString(texts[i]);
    painter.drawText(x, baseline, text);
    x += metrics.horizontalAdvance(text);
  }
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
