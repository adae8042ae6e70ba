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

// Each cursor's legend entry with its modifier key.
const std::array<std::string, 4>& CursorStripTexts();

// The mark's pixel column of a time in a strip `width` pixels wide.
int CursorStripX(const TKxUInt64& t, const TKxWaveView& view, int width);

}  // namespace Kelvox
