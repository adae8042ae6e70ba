// TKxCellPainter: the painting of the waveform grid's cells, one routine
// per kind of cell: the header texts and the time axis, a row's type, name
// and value, and its waveform cell with the cursor lines over it.
#pragma once

#include <QFont>
#include <QRect>
#include <QRegion>
#include <string>

#include "viewer/waveform/kx_wave_cell_cache.h"
#include "viewer/waveform/model/kx_grid_layout.h"
#include "viewer/waveform/model/kx_wave_walk.h"

class QPainter;

namespace Kelvox {

class TKxTextFit;
class TKxWaveformModel;
struct TKxDisplaySettings;
struct TKxWaveWire;

class TKxCellPainter {
 public:
  // Without a cache every waveform cell is drawn from its history.
  // `dirty` is the part of the grid being painted.
  TKxCellPainter(QPainter& painter, TKxWaveformModel& model, const TKxDisplaySettings& settings,
                 int text_height, TKxTextFit& fit, TKxWaveCellCache* cache, const QRegion& dirty,
                 TKxWaveWalk* walk = nullptr);

  // Cell (column, row) of the grid in `rect`. The axis cell must be
  // painted before the rows below it: it maps the ruler onto the column.
  void Paint(int column, int row, const QRect& rect);
  // The images of the cells painted without one since the last call, as
  // they are now, for the part of each in `screen` (the client area).
  void MakeDeferredImages(const QRect& screen, qreal ratio);

 private:
  void PaintHeaderCell(int column, const QRect& rect);
  void PaintAxisCell(const QRect& rect);
  void PaintTypeCell(const TKxWaveWire& row, const QRect& rect);
  void PaintNameCell(TKxWaveWire& row, const QRect& rect);
  void CommentText(const TKxWaveWire& row, const QRect& rect);
  void GroupTriangle(const TKxWaveWire& row, const QRect& rect);
  void PaintValueCell(TKxWaveWire& row, const QRect& rect);
  void PaintWaveCell(std::size_t index, const TKxWaveWire* row, const QRect& rect);
  // A row's waveform: from its image when it has one, else from its
  // history, kept as an image when there is a cache.
  void DrawRow(std::size_t index, const TKxWaveWire& row, const QRect& rect);
  void DrawRowOnto(QPainter& painter, const TKxWaveWire& row, const TKxGridRect& cell);
  // The `shown` part of the cell in `rect` drawn into an image of it.
  void DrawRowInto(QImage& image, const TKxWaveWire& row, const QRect& rect, const QRect& shown);
  // The cell's image, made now unless it is up to date; null without memory.
  const QImage* MakeImage(std::size_t index, const TKxWaveWire& row, const QRect& rect, const QRect& shown,
                          qreal ratio);
  TKxWaveCellKey CellKey(const TKxWaveWire& row, const QRect& rect, const QRect& shown, qreal ratio) const;
  // The parts of a cell's image that are being painted.
  void Blit(const QImage& image, const QRect& shown);
  void DrawCursorLines(const QRect& rect);
  // The named markers' lines over a cell; in the axis cell with their names.
  void DrawMarkerLines(const QRect& rect, bool labels);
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
  TKxTextFit& fit_;
  TKxWaveCellCache* cache_;
  const QRegion& dirty_;
  // The walks of this paint, over the ruler as the axis cell mapped it;
  // kept from paint to paint where the owner gives one, so that their
  // memory is.
  TKxWaveWalk own_walk_;
  TKxWaveWalk& walk_;
  bool walkReady_ = false;
  int gridRow_ = 0;  // the row of the cell being painted
};

}  // namespace Kelvox
