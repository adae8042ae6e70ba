// The painting of the waveform grid's cells, one routine per kind of cell:
// the header texts and the time axis, a row's type, name and value, and
// its waveform cell with the cursor lines over it.
#pragma once

#include <QFont>
#include <QRect>

class QPainter;

namespace Kelvox {

class TKxWaveformModel;
struct TKxDisplaySettings;
struct TKxWaveWire;

class TKxCellPainter {
 public:
  TKxCellPainter(QPainter& painter, TKxWaveformModel& model, const TKxDisplaySettings& settings, int text_height);

  // Cell (column, row) of the grid in `rect`. The axis cell must be
  // painted before the rows below it: it maps the ruler onto the column.
  void Paint(int column, int row, const QRect& rect);

 private:
  void PaintHeaderCell(int column, const QRect& rect);
  void PaintAxisCell(const QRect& rect);
  void PaintTypeCell(const TKxWaveWire& row, const QRect& rect);
  void PaintNameCell(TKxWaveWire& row, const QRect& rect);
  void PaintValueCell(const TKxWaveWire& row, const QRect& rect);
  void PaintWaveCell(const TKxWaveWire* row, const QRect& rect);
  // A row's waveform from its history.
  void DrawRow(const TKxWaveWire& row, const QRect& rect);
  void DrawCursorLines(const QRect& rect);
  // A text at the cell's left, centred in its height, clipped to it.
  void CellText(const std::string& text, const QRect& rect);
  // A header text centred when it fits, else at the top left.
  void HeaderText(const std::string& text, const QRect& rect);
  void FillFixed(const QRect& rect);
  void FillSignal(const QRect& rect);

  QPainter& p_;
  TKxWaveformModel& model_;
  const TKxDisplaySettings& settings_;
  int textHeight_;
};

}  // namespace Kelvox
