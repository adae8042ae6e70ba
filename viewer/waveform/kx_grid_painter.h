// The waveform grid's picture: its cells, the header first (the axis cell
// maps the ruler the rows draw with), then the grid lines. The window, the
// rendering to a file and printing draw the page through this one function.
#pragma once

#include <QRect>

class QPainter;

namespace Kelvox {

class TKxTextFit;
class TKxWaveCellCache;
class TKxWaveformModel;
struct TKxDisplaySettings;

struct TKxGridPicture {
  TKxWaveformModel* model = nullptr;
  const TKxDisplaySettings* settings = nullptr;
  TKxTextFit* fit = nullptr;
  TKxWaveCellCache* cache = nullptr;  // none: every waveform cell from its history
  int textHeight = 0;
  int width = 0, height = 0;  // of the client area
  QRect dirty;                // the part to paint
};

// The painter's font is the grid's.
void PaintGrid(QPainter& painter, const TKxGridPicture& picture);

}  // namespace Kelvox
