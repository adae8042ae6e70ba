// The strip under the scroll bar: a legend of the four cursors with their
// modifier keys, and a mark for every active cursor at its place in the
// whole recorded span.
#pragma once

#include <array>
#include <string>

#include "kernel/text/kx_uint64.h"

namespace Kelvox {

class TKxWaveView;

inline constexpr int kStripMarkHeight = 5;
inline constexpr int kStripTextTop = 6;

// "Cursors: " and then each cursor's own entry, written one after another.
const std::array<std::string, 5>& CursorStripTexts();

// The cursor whose legend entry lies under pixel column x, given each
// text's width in order; -1 for none (the "Cursors: " caption among them).
int CursorStripEntryAt(const std::array<int, 5>& widths, int x);

// The mark's pixel column of a time in a strip `width` pixels wide.
int CursorStripX(const TKxUInt64& t, const TKxWaveView& view, int width);

}  // namespace Kelvox
