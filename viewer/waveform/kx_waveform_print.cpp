#include "viewer/waveform/kx_waveform_print.h"

#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include <cmath>
#include <vector>

#include "viewer/waveform/kx_grid_painter.h"
#include "viewer/waveform/kx_text_fit.h"
#include "viewer/waveform/kx_waveform_grid.h"
#include "viewer/waveform/model/kx_print_layout.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

// The grid's font at its size in grid pixels, which the painter's scale
// then takes to the printer (a size in points would be taken to the
// printer's resolution a second time).
QFont PixelFont(const QFont& font) {
  QFont f = font;
  f.setPixelSize(QFontInfo(font).pixelSize());
  return f;
}

}  // namespace

bool PrintWaveformPage(TKxWaveformGrid& grid, TKxWaveformModel& model, const TKxDisplaySettings& settings,
                       QPrinter& printer, int scaling, double screen_dpi, QString& error) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    error = printer.outputFileName().isEmpty()
                ? "No printer is available. Choose \"Print to File (PDF)\" in the print dialog to save the waveforms as a PDF file."
                : "Can't write " + printer.outputFileName();
    return false;
  }
  TKxGridGeometry& geometry = model.grid;
  const int width = grid.ClientWidth();
  const QRect page = painter.viewport();
  const double scale = PrintScaleOf(PrintScalingOf(scaling), width, screen_dpi, printer.resolution(), page.width());
  std::vector<int> heights;
  for (std::size_t r = 1; r <= model.rows.Count(); ++r) {
    const int row = static_cast<int>(r);
    heights.push_back(row < geometry.RowCount() ? geometry.Height(row) : geometry.DefaultRowHeight());
  }
  const std::vector<TKxPrintPage> pages = PrintPagesOf(heights, geometry.Height(0), scale, page.height());
  const int top_before = geometry.TopRow();
  const int page_height = static_cast<int>(std::floor(page.height() / scale));
  TKxTextFit fit;
  const QFont font = PixelFont(grid.font());
  fit.SetFont(font);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) printer.newPage();
    // The page's rows are laid out as the grid scrolled to them would be.
    geometry.SetTopRow(pages[i].first_row);
    geometry.Layout(model.rows.Count(), width, page_height, grid.TextHeight());
    const TKxGridRect wave = geometry.CellRect(kColWave, 0);
    model.SyncRuler(wave.left, wave.right);
    // The rows of the next page are left out of this one.
    int shown = geometry.Height(0) + 1;
    for (int row = pages[i].first_row; row <= pages[i].last_row; ++row) shown += geometry.Height(row) + 1;
    const int height = std::min(page_height, shown);
    painter.save();
    painter.scale(scale, scale);
    painter.setClipRect(QRect(0, 0, width + 1, height));
    painter.setFont(font);
    TKxGridPicture picture;
    picture.model = &model;
    picture.settings = &settings;
    picture.fit = &fit;
    picture.textHeight = grid.TextHeight();
    picture.width = width;
    picture.height = height;
    picture.dirty = QRect(0, 0, width + 1, height);
    PaintGrid(painter, picture);
    painter.restore();
  }
  painter.end();
  // The screen's grid as it was.
  geometry.SetTopRow(top_before);
  grid.LayoutGrid();
  return true;
}

}  // namespace Kelvox
