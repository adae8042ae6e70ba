// DrawGridWaveform: the owner-drawn grid of the waveform page. It paints
// cell by cell from the page's model (only the cells a change concerns),
// lets the user drag column widths and row heights, scrolls its rows, and
// turns clicks, drags, the wheel and keys into requests to the page.
#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QTimer>

#include "viewer/waveform/kx_grid_painter.h"
#include "viewer/waveform/kx_text_fit.h"
#include "viewer/waveform/kx_wave_cell_cache.h"
#include "viewer/waveform/model/kx_grid_action.h"
#include "viewer/waveform/model/kx_wave_walk.h"

class QMimeData;

namespace Kelvox {

class TKxWaveformModel;
struct TKxDisplaySettings;

class TKxWaveformGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  TKxWaveformGrid(TKxWaveformModel& model, const TKxDisplaySettings& settings, QWidget* parent = nullptr);

  // Lays the grid out for the model's rows in the client area and maps
  // the ruler onto the waveform column.
  void LayoutGrid();
  // Repaints one cell, a column (its header too) or everything.
  void PaintCell(int column, int row);
  void RepaintColumn(int column);
  void RepaintGrid();
  // Repaints what a change of the cursors changes: the cursor lines where
  // they were and are, the value column and the header.
  void RepaintCursors();
  // The text height of the grid's font ("WpMgjq" plus 2).
  int TextHeight() const;
  // The waveform font: the signal and value columns change their widths as
  // a text does in the new font, at the layout the font change brings.
  void SetWaveformFont(const QFont& font);
  // The waveform cells' images are out of date (colours, histories).
  void InvalidateCells();
  const TKxWaveCellCache& CellImages() const { return cache_; }
  // While held, the grid paints the picture it showed when the hold began
  // and reads nothing (another thread reads into the kernel).
  void SetHeld(bool held);
  bool Held() const { return held_; }
  // The cell's rectangle in the viewport; empty when it is out of view.
  QRect CellRect(int column, int row) const;
  int ClientWidth() const;
  int ClientHeight() const;
  // Signals dragged from the hierarchy page, let go at viewport height y;
  // false when the data holds none.
  bool DropSignals(const QMimeData* data, int y);

 signals:
  // A mouse-up in a cell that no row selection took: grid column and row,
  // button (0 left, 1 right, 2 middle), modifiers, viewport column x.
  void Clicked(int column, int row, int button, int modifiers, int x);
  // The row menu for grid row `row` (1..n), at a global position.
  void MenuAsked(int row, const QPoint& global);
  // Rows were selected, unselected or moved by the mouse.
  void RowsRearranged(bool moved);
  // A drag with the left button along the time axis, from x0 to x1.
  void AxisDragged(int x0, int x1);
  // Ctrl with the wheel: zoom around the time at viewport column x.
  void WheelZoom(int x, bool in);
  // What a key or the wheel with Shift asks of the page.
  void Command(Kelvox::TKxGridAction action);
  // Signals dragged from the hierarchy page were dropped above list
  // position `gap`.
  void SignalsDropped(const QStringList& names, int gap);
  // A press on a group's triangle (grid row `row`).
  void GroupToggleAsked(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The row's name as its hint.
  bool viewportEvent(QEvent* event) override;
  // The menu key opens the row menu of the first selected row.
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // A new font: new row heights and header, laid out again.
  void changeEvent(QEvent* event) override;

 private:
  enum class Drag { None, Column, Row, Axis };
  void SyncRowScrollBar();
  void PaintFocus(QPainter& painter);
  QRect FocusRect() const;
  void SelectCell(int column, int row);
  void FinishDrag(QMouseEvent* event);
  void UpdateBorderShape(const QPoint& at);
  QRect AxisBand() const;
  // Where the rows being dragged would go.
  void PaintDropLine(QPainter& painter);
  void DragRows(const QPoint& at);
  void ReleaseRows(const QPoint& at);
  // The grid row under the point, when it is a row of the list; else -1.
  int ListRowAt(const QPoint& at) const;
  // What PaintGrid draws now, onto the whole client area or `dirty`.
  TKxGridPicture Picture(const QRegion& dirty);
  // The images of the cells last painted without one, once the view has
  // rested a moment (while it scrolls or zooms, none would be used).
  void MakeCellImagesWhenIdle();

  TKxWaveformModel& model_;
  const TKxDisplaySettings& settings_;
  Drag drag_ = Drag::None;
  int dropGap_ = -1;      // where dragged signals would go, while they hover
  int dragIndex_ = -1;    // the column or row whose border is dragged
  int dragOrigin_ = 0;    // its width or height when the drag began
  QPoint dragStart_;
  int dragX_ = 0;         // the axis drag's current end
  int scaleFrom_ = 0;     // the scaling text's width in the font before a new one
  TKxTextFit fit_;
  TKxWaveCellCache cache_;
  bool held_ = false;
  bool painted_while_held_ = false;
  QPixmap held_picture_;
  TKxWaveWalk walk_;
  TKxCursorMarks painted_;  // the cursor lines of the last paint
  QTimer idle_;             // makes the images left for later
};

}  // namespace Kelvox
