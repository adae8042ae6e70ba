#include "viewer/waveform/kx_cell_painter.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "viewer/kx_colour.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/kx_qt_geometry.h"
#include "viewer/waveform/kx_text_fit.h"
#include "viewer/waveform/kx_wave_cell_cache.h"
#include "viewer/waveform/kx_wave_painter.h"
#include "viewer/waveform/model/kx_axis_layout.h"
#include "viewer/waveform/model/kx_row_groups.h"
#include "viewer/waveform/model/kx_row_texts.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

TKxGridRect GridRect(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

const QColor kTickColour = Qt::blue;
// Room left and right of a cell's text.
constexpr int kCellTextLeft = 2;
constexpr int kCellTextRight = 2;
const QColor kSelectedFill = QColor(0, 0, 128);  // navy
// Named markers: apart from the four cursors' colours and the waveforms'.
const QColor kMarkerColour = QColor(204, 102, 0);

}  // namespace

TKxCellPainter::TKxCellPainter(QPainter& painter, TKxWaveformModel& model, const TKxDisplaySettings& settings,
                               int text_height, TKxTextFit& fit, TKxWaveCellCache* cache,
                               const QRegion& dirty, TKxWaveWalk* walk)
    : p_(painter),
      model_(model),
      settings_(settings),
      textHeight_(text_height),
      fit_(fit),
      cache_(cache),
      dirty_(dirty),
      walk_(walk ? *walk : own_walk_) {
  fit_.SetFont(painter.font());
}

void TKxCellPainter::Paint(int column, int row, const QRect& rect) {
  p_.save();
  p_.setClipRect(rect);
  gridRow_ = row;
  const std::size_t index = static_cast<std::size_t>(row - 1);
  // A row's waveform cell is covered whole by its opaque image.
  const bool covered = column == kColWave && row >= 1 && index < model_.rows.Count() &&
                       model_.rows[index].HasSignal() && model_.view.HasSpan();
  if (row == 0) {
    PaintHeaderCell(column, rect);
  } else if (column == kColType && index < model_.rows.Count()) {
    FillFixed(rect);
  } else if (!covered) {
    FillSignal(rect);
  }
  if (row >= 1 && index < model_.rows.Count()) {
    TKxWaveWire& wire = model_.rows[index];
    switch (column) {
      case kColType:
        PaintTypeCell(wire, rect);
        break;
      case kColSignal:
        PaintNameCell(wire, rect);
        break;
      case kColValue:
        PaintValueCell(wire, rect);
        break;
      case kColWave:
        PaintWaveCell(index, &wire, rect);
        break;
      default:
        break;
    }
  } else if (row >= 1 && column == kColWave) {
    PaintWaveCell(index, nullptr, rect);
  }
  p_.restore();
}

void TKxCellPainter::FillFixed(const QRect& rect) {
  p_.fillRect(rect, QApplication::palette().color(QPalette::Button));
  p_.setPen(Qt::black);
}

void TKxCellPainter::FillSignal(const QRect& rect) {
  p_.fillRect(rect, QtColour(settings_.background));
  p_.setPen(QtColour(settings_.text_color));
}

void TKxCellPainter::CellText(const std::string& text, const QRect& rect) {
  if (text.empty()) return;
  // The text's line centred in the cell, the text centred in its line; a
  // text too long for the cell ends in "…" (the cell's hint has all of it).
  const int line = rect.top() + (rect.height() - textHeight_) / 2;
  const int top = line + (textHeight_ - fit_.Metrics().height()) / 2;
  const QString& shown = fit_.Fit(text, rect.width() - kCellTextLeft - kCellTextRight);
  if (shown.isEmpty()) return;
  p_.drawStaticText(QPoint(rect.left() + kCellTextLeft, top), fit_.Static(shown));
}

void TKxCellPainter::HeaderText(const std::string& text, const QRect& rect) {
  const QString shown = Q(text);
  const bool fits = p_.fontMetrics().horizontalAdvance(shown) <= rect.width();
  p_.drawText(rect, (fits ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine, shown);
}

void TKxCellPainter::PaintHeaderCell(int column, const QRect& rect) {
  FillFixed(rect);
  switch (column) {
    case kColType:
    case kColSignal:
      HeaderText(Kelvox::HeaderText(column, rect.width() > kTypeColumnNarrow), rect);
      break;
    case kColValue: {
      const int half = rect.height() / 2;
      HeaderText(Kelvox::HeaderText(column, false), QRect(rect.left(), rect.top(), rect.width(), half));
      const QFontMetrics metrics = p_.fontMetrics();
      HeaderText(model_.ValueHeader(rect.width(),
                                    [&metrics](const std::string& text) {
                                      return metrics.horizontalAdvance(QString::fromStdString(text));
                                    }),
                 QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half));
      break;
    }
    case kColWave:
      PaintAxisCell(rect);
      break;
    default:
      break;
  }
}

void TKxCellPainter::PaintAxisCell(const QRect& rect) {
  const QFontMetrics metrics = p_.fontMetrics();
  std::vector<TKxAxisCursor> cursors;
  for (int c = 0; c < kCursorCount; ++c) {
    if (model_.cursors[c].active) cursors.push_back({c, model_.cursors[c].time});
  }
  // The labels are measured again at every paint of the axis, a cursor's
  // too: their widths come from those kept.
  TKxTextFit& fit = fit_;
  const TKxAxisLayout axis =
      LayoutAxis(GridRect(rect), model_.view, model_.TimeSettings(), model_.ruler, metrics.height(),
                 [&fit](const std::string& text) { return fit.Width(text); }, cursors);
  p_.setPen(kTickColour);
  for (int x : axis.tickX) p_.drawLine(x, axis.tickTop, x, axis.tickBottom);
  for (const TKxAxisText& text : axis.texts) {
    p_.setPen(text.cursor >= 0 ? QtColour(model_.cursors[text.cursor].colour) : QColor(Qt::black));
    p_.drawText(text.x, text.y + metrics.ascent(), Q(text.text));
  }
  DrawMarkerLines(rect, true);
}

void TKxCellPainter::PaintTypeCell(const TKxWaveWire& row, const QRect& rect) {
  if (rect.width() <= kTypeColumnNarrow) return;
  CellText(RowTypeText(model_.Host(), row), rect);
}

void TKxCellPainter::PaintNameCell(TKxWaveWire& row, const QRect& rect) {
  if (row.selected) {
    p_.fillRect(rect, kSelectedFill);
    p_.setPen(Qt::white);
  }
  if (row.IsComment()) return CommentText(row, rect);
  const int indent = NameIndent(row);
  if (row.IsGroup()) GroupTriangle(row, rect);
  CellText(RowNameText(model_.Host(), row), rect.adjusted(indent, 0, 0, 0));
}

// A comment runs from the name cell across the value and waveform cells:
// each paints the part of it that lies in the cell.
void TKxCellPainter::CommentText(const TKxWaveWire& row, const QRect& rect) {
  if (row.nameText.empty()) return;
  const TKxGridRect name = model_.grid.CellRect(kColSignal, gridRow_);
  const int left = (name.Empty() ? rect.left() : name.left) + NameIndent(row);
  QFont italic = p_.font();
  italic.setItalic(true);
  p_.save();
  p_.setFont(italic);
  if (!row.selected || rect.left() > name.left) p_.setPen(QtColour(settings_.text_color));
  const QFontMetrics metrics(italic);
  const int baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
  p_.drawText(left + 2, baseline, Q(row.nameText));
  p_.restore();
}

// A group's triangle: pointing right while it is closed, down while open.
void TKxCellPainter::GroupTriangle(const TKxWaveWire& row, const QRect& rect) {
  const int size = std::max(4, std::min(kGroupIndent - 4, rect.height() - 4));
  const int x = rect.left() + row.depth * kGroupIndent + 2, y = rect.top() + (rect.height() - size) / 2;
  QPolygon shape;
  if (row.collapsed) {
    shape << QPoint(x, y) << QPoint(x + size / 2 + 1, y + size / 2) << QPoint(x, y + size);
  } else {
    shape << QPoint(x, y + size / 4) << QPoint(x + size, y + size / 4) << QPoint(x + size / 2, y + size * 3 / 4 + 1);
  }
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing, true);
  p_.setBrush(p_.pen().color());
  p_.drawPolygon(shape);
  p_.restore();
}

void TKxCellPainter::PaintValueCell(TKxWaveWire& row, const QRect& rect) {
  if (row.IsComment()) return CommentText(row, rect);
  if (!model_.view.HasSpan() || row.IsGroup()) return;
  CellText(model_.ShownValue(row), rect);
  if (row.IsReal()) TKxWavePainter(p_, settings_, fit_, textHeight_).DrawRealLimits(row, GridRect(rect));
}

void TKxCellPainter::PaintWaveCell(std::size_t index, const TKxWaveWire* row, const QRect& rect) {
  if (row && row->IsComment()) CommentText(*row, rect);
  if (row && row->HasSignal() && model_.view.HasSpan()) DrawRow(index, *row, rect);
  DrawMarkerLines(rect, false);
  DrawCursorLines(rect);
}

void TKxCellPainter::DrawRowOnto(QPainter& painter, const TKxWaveWire& row, const TKxGridRect& cell) {
  if (!walkReady_) {
    walk_.SetView(model_.ruler);
    walkReady_ = true;
  }
  TKxWavePainter wave(painter, settings_, fit_, textHeight_);
  const TKxRowTrace& trace = walk_.Swept(model_.Host(), row, wave.TextGap());
  // Without a history the cell stays filled with the background.
  if (!trace.has_history) painter.fillRect(QtRect(cell), QtColour(settings_.background));
  wave.DrawRow(row, trace, model_.ruler, cell);
}

void TKxCellPainter::DrawRow(std::size_t index, const TKxWaveWire& row, const QRect& rect) {
  if (!cache_) {
    DrawRowOnto(p_, row, GridRect(rect));
    return;
  }
  const QPaintDevice* device = p_.device();
  const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
  // Only the part of the cell on the screen is kept: a row taller than the
  // window costs no more than the window.
  const QRect shown = device ? rect.intersected(QRect(0, 0, device->width(), device->height())) : rect;
  if (shown.isEmpty()) return;
  if (const QImage* image = cache_->Find(index, CellKey(row, rect, shown, ratio))) {
    Blit(*image, shown);
    return;
  }
  // Repainted whole (a new view, a scroll): drawn now through the scratch
  // canvas, the image made when the window is idle. A part of a cell (a
  // cursor's strip) makes the image now, for the next cursor to copy.
  if ((QRegion(shown) - dirty_).isEmpty()) {
    QImage& scratch = cache_->Scratch((QSizeF(shown.size()) * ratio).toSize(), ratio);
    if (!scratch.isNull()) {
      DrawRowInto(scratch, row, rect, shown);
      Blit(scratch, shown);
      cache_->Defer(index);
      return;
    }
  } else if (const QImage* image = MakeImage(index, row, rect, shown, ratio)) {
    Blit(*image, shown);
    return;
  }
  DrawRowOnto(p_, row, GridRect(rect));  // no memory for a picture
}

TKxWaveCellKey TKxCellPainter::CellKey(const TKxWaveWire& row, const QRect& rect, const QRect& shown,
                                       qreal ratio) const {
  TKxWaveCellKey key =
      WaveCellKey(row, model_.ruler, rect.width(), rect.height(), ratio, cache_->Generation());
  key.shownTop = shown.top() - rect.top();
  key.shownHeight = shown.height();
  key.shownLeft = shown.left() - rect.left();
  key.shownWidth = shown.width();
  return key;
}

void TKxCellPainter::DrawRowInto(QImage& image, const TKxWaveWire& row, const QRect& rect,
                                 const QRect& shown) {
  QPainter painter(&image);
  painter.setFont(p_.font());
  painter.translate(-shown.left(), -shown.top());
  painter.setClipRect(shown);
  DrawRowOnto(painter, row, GridRect(rect));
}

const QImage* TKxCellPainter::MakeImage(std::size_t index, const TKxWaveWire& row, const QRect& rect,
                                        const QRect& shown, qreal ratio) {
  const TKxWaveCellKey key = CellKey(row, rect, shown, ratio);
  if (const QImage* image = cache_->Find(index, key)) return image;
  QImage image = cache_->Canvas(index, (QSizeF(shown.size()) * ratio).toSize(), ratio);
  if (image.isNull()) return nullptr;
  DrawRowInto(image, row, rect, shown);
  cache_->Store(index, key, std::move(image));
  return cache_->Find(index, key);
}

void TKxCellPainter::MakeDeferredImages(const QRect& screen, qreal ratio) {
  if (!cache_ || !model_.view.HasSpan()) return;
  for (std::size_t index : cache_->TakeDeferred()) {
    if (index >= model_.rows.Count() || !model_.rows[index].HasSignal()) continue;
    const TKxGridRect cell = model_.grid.CellRect(kColWave, static_cast<int>(index) + 1);
    const QRect rect = cell.Empty() ? QRect() : QtRect(cell);
    const QRect shown = rect.intersected(screen);
    if (!shown.isEmpty()) MakeImage(index, model_.rows[index], rect, shown, ratio);
  }
}

// A cursor's repaint is a few pixel columns of every cell: only those are
// copied. `shown` is the part of the screen the image covers.
void TKxCellPainter::Blit(const QImage& image, const QRect& shown) {
  const qreal ratio = image.devicePixelRatio();
  for (const QRect& part : dirty_.intersected(shown)) {
    const QRectF from(QPointF(part.topLeft() - shown.topLeft()) * ratio, QSizeF(part.size()) * ratio);
    p_.drawImage(QRectF(part), image, from);
  }
}

void TKxCellPainter::DrawCursorLines(const QRect& rect) {
  const TKxWaveView& view = model_.view;
  for (int c = 0; c < kCursorCount; ++c) {
    TKxCursor& cursor = model_.cursors[c];
    cursor.drawn = cursor.active && view.ViewStart() <= cursor.time && cursor.time <= view.ViewEnd();
    if (!cursor.drawn) continue;
    cursor.x = view.CellX(cursor.time, rect.width());
    // Wide enough to tell from the grid lines at a glance; at the view's
    // last time the columns inside the cell show it.
    const int x = rect.left() + CursorLineLeft(cursor.x, rect.width());
    p_.fillRect(QRect(x, rect.top(), kCursorLineWidth, rect.height()), QtColour(cursor.colour));
  }
}

void TKxCellPainter::DrawMarkerLines(const QRect& rect, bool labels) {
  if (model_.markers.Empty()) return;
  const QFontMetrics metrics = p_.fontMetrics();
  QPen pen(kMarkerColour, 1, Qt::DashLine);
  for (const TKxMarkerMark& mark : VisibleMarkers(model_.markers, model_.view, rect.width())) {
    const int x = rect.left() + mark.x;
    p_.setPen(pen);
    if (!labels) {
      p_.drawLine(x, rect.top(), x, rect.bottom());
      continue;
    }
    // In the ruler: the name in a flag at the top, the line below it.
    const QString name = Q(model_.markers[mark.index].name);
    const int w = metrics.horizontalAdvance(name) + 4;
    // Right of its line, or left of it where the ruler ends.
    const QRect flag(x + w > rect.right() ? x - w + 1 : x, rect.top() + 1, w, metrics.height());
    p_.drawLine(x, flag.bottom(), x, rect.bottom());
    p_.fillRect(flag, kMarkerColour);
    p_.setPen(Qt::white);
    p_.drawText(flag.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
  }
}

}  // namespace Kelvox
