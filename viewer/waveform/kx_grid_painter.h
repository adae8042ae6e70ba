// The waveform grid's picture: its cells, the header first (the axis cell
// maps the ruler the rows draw with), then the grid lines. The window, the
// rendering to a file and printing draw the page through this one function.
#pragma once

#include <QRect>
#include <QRegion>

class QFont;
class QPainter;

namespace Kelvox {

class TKxTextFit;
class TKxWaveCellCache;
class TKxWaveWalk;
class TKxWaveformModel;
struct TKxDisplaySettings;

struct TKxGridPicture {
  TKxWaveformModel* model = nullptr;
  const TKxDisplaySettings* settings = nullptr;
  TKxTextFit* fit = nullptr;
  TKxWaveCellCache* cache = nullptr;  // none: every waveform cell from its history
  TKxWaveWalk* walk = nullptr;        // kept between paints (its memory), or none
  int textHeight = 0;
  int width = 0, height = 0;  // of the client area
  QRegion dirty;              // the part to paint
};

// The painter's font is the grid's.
void PaintGrid(QPainter& painter, const TKxGridPicture& picture);

// Makes the waveform cells' images that paints left to be made later (a
// cell repainted whole is drawn without one), as the cells are now: the
// window calls it when idle, so that a cursor placed later copies images
// instead of reading the histories again. `font` is the grid's, `ratio`
// the screen's device pixel ratio.
void MakeCellImages(const TKxGridPicture& picture, const QFont& font, qreal ratio);

// The part of a client area of `width` x `height` that PaintGrid covers
// whole, cells and grid lines: the header and the signal rows, from the
// left edge to the waveform column's right. Only the rest needs the
// window's base colour beneath it.
QRect PaintedWhole(const TKxWaveformModel& model, int width, int height);

// Where the cursor lines stood at a paint.
struct TKxCursorMarks {
  bool drawn[4] = {false, false, false, false};
  int x[4] = {0, 0, 0, 0};
};
TKxCursorMarks CursorMarks(const TKxWaveformModel& model);

// What a change of the cursors repaints: the header (the value column's
// cursor name), the value column, and the waveform column's pixel columns
// where a cursor line stood (`before`) or stands now. The waveform cells
// come from their images, so this is all a cursor costs.
QRegion CursorChangeRegion(const TKxWaveformModel& model, const TKxCursorMarks& before, int height);

}  // namespace Kelvox
