// What a reload keeps of the waveform page: the rows by their signals'
// full names, with every display setting and height, the view and the
// cursors. The kept page comes back after the next successful load:
// rows whose signals are gone are named once and left out, the view and
// the cursors are clamped into the new span.
#pragma once

#include <string>
#include <vector>

#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_markers.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

class TKxWaveformModel;

struct TKxKeptRow {
  std::string full_name;
  TKxWaveWire row;  // var and element cleared
  int height = 0;
};

struct TKxKeptPage {
  bool valid = false;
  std::vector<TKxKeptRow> rows;
  bool had_span = false;
  bool was_full = true;  // the view showed the whole span
  TKxUInt64 view_start = TKxUInt64(0), view_end = TKxUInt64(0);
  TKxCursors cursors;
  // The entries the two cursor choosers showed ("C1", "C1-C0", " ").
  std::string choices[2] = {" ", " "};
  TKxMarkers markers;
};

// The page as it stands (element rows, which belong to arrays, are left
// out: no dump declares arrays).
TKxKeptPage KeepPage(TKxWaveformModel& model);

// Puts the kept rows back on the freshly loaded page, after its refresh
// set the new span: the names not found, once each, in row order.
std::vector<std::string> RestorePage(TKxWaveformModel& model, const TKxKeptPage& kept);

}  // namespace Kelvox
