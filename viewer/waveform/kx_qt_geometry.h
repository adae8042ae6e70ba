// The waveform page's model speaks in plain rectangles and modifier bits;
// these turn Qt's into them and back.
#pragma once

#include <QRect>

#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_grid_layout.h"

namespace Kelvox {

inline QRect QtRect(const TKxGridRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Shift 1, Alt 2, Ctrl 4.
inline int ModifierBits(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? kModShift : 0) | (modifiers & Qt::AltModifier ? kModAlt : 0) |
         (modifiers & Qt::ControlModifier ? kModCtrl : 0);
}

}  // namespace Kelvox
