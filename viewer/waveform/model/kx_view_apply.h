// The waveform page and a view (kx_view.h) turned into each other: the
// page's view to be saved in any view format, and a view read from any of
// them put on the page of the loaded dump.
#pragma once

#include <string>
#include <vector>

#include "kernel/text/kx_uint64.h"
#include "viewer/model/kx_view.h"

namespace Kelvox {

class TKxWaveformModel;

// The page as a view: every row but an array's element rows (which the
// array makes anew), their heights, the range, the cursors; times in the
// dump's precision steps, which `timeExponent` names.
TKxView ViewOfPage(TKxWaveformModel& model);

// Replaces the page's rows with the view's, after the page's refresh set
// the loaded dump's span; the range and the cursors are clamped into that
// span, the markers too. What the page cannot show (a signal the dump
// lacks, a bit outside its vector, rows of kinds it has not) is left out
// with one message each, in order.
std::vector<std::string> ApplyView(TKxWaveformModel& model, const TKxView& view);

// The page's rows first..last (not including last) as a view's: signals
// with their settings and heights, comments and blank rows, each group
// begun and ended (a closed group with the members it keeps).
std::vector<TKxViewRow> ViewRowsOf(TKxWaveformModel& model, std::size_t first, std::size_t last);
// A view's rows made the page's at list position `position`, `depth`
// groups deep (a closed group keeps its members as they are); the number
// of page rows made, with what could not be shown in `messages`.
std::size_t InsertViewRows(TKxWaveformModel& model, std::size_t position, const std::vector<TKxViewRow>& rows, int depth,
                           std::vector<std::string>& messages);

}  // namespace Kelvox
