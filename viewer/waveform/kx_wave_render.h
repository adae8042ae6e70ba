// The waveform page rendered to a file without a window: the named signals
// as rows, a range of the dump, cursors, painted as the window paints the
// page (kx_grid_painter.h) into a PNG or, for a name ending in ".pdf", a
// vector PDF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "viewer/model/kx_view.h"

class QFont;

namespace Kelvox {

class TKxViewerHost;
struct TKxDisplaySettings;

// The largest side of a picture (larger ones would take gigabytes), and
// the height that asks for a picture as high as its rows.
inline constexpr int kRenderLargestSide = 16384;
inline constexpr int kRenderFitHeight = 0;

struct TKxRenderRequest {
  std::string out_path;
  int width = 1280;
  int height = 720;  // kRenderFitHeight: the header and the rows, no more
  // Full names as FindVar takes them; none: the signals of the first module
  // below the top (of the first module in the tree's order that has any).
  std::vector<std::string> signal_names;
  // Row heights in the order of the names (a signal list's); rows without
  // one take the default height.
  std::vector<int> row_heights;
  // The range shown, in precision steps; by default the recorded span.
  std::optional<uint64_t> from, to;
  // C0, C1, ... at these times.
  std::vector<uint64_t> cursors;
  // The dump's file, whose enum types name the values of their signals
  // (none: no names).
  std::string dump_path;
  // Formats by full name and format name (FormatNamed, kx_row_formats.h).
  std::vector<std::pair<std::string, std::string>> formats;
  // A view's rows, range and cursors, in place of the names and heights;
  // the range and cursors above still win where given.
  std::optional<TKxView> view;
  // What the view could not show, as console lines.
  std::vector<std::string>* view_messages = nullptr;
  // Analog traces by full name and style: "steps" or "lines", scaled over
  // the whole dump, or "steps-view" and "lines-view" over the view.
  std::vector<std::pair<std::string, std::string>> analog;
};

// The font files are drawn with, the same on every machine that has the
// DejaVu fonts.
QFont RenderFont();

// Renders the page of the design the host holds. Empty on success, else
// the one line that says what is wrong; the file is only written whole.
std::string RenderWaveformPage(TKxViewerHost& host, const TKxRenderRequest& request,
                               const TKxDisplaySettings& settings);

}  // namespace Kelvox
