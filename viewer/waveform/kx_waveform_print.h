// Printing the waveform page: the grid's own painter draws onto the
// printer at its full resolution (text and lines stay sharp, not a screen
// grab), the header repeated on every page and the rows going on over as
// many pages as they need.
#pragma once

class QPrinter;
class QString;

namespace Kelvox {

class TKxWaveformGrid;
class TKxWaveformModel;
struct TKxDisplaySettings;

// The scaling is the print dialog's choice (0 fit, 1 proportional, 2
// none). False with the reason in `error` when nothing was printed.
bool PrintWaveformPage(TKxWaveformGrid& grid, TKxWaveformModel& model, const TKxDisplaySettings& settings,
                       QPrinter& printer, int scaling, double screen_dpi, QString& error);

}  // namespace Kelvox
