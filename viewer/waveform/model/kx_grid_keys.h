// What a key on the waveform grid does, by the key, its modifier bits
// (kModShift, kModAlt, kModCtrl) and whether rows are selected.
#pragma once

#include "viewer/waveform/model/kx_grid_action.h"

namespace Kelvox {

// The keys the grid answers; the widget turns its toolkit's key codes into
// these, anything else into Other.
enum class TKxGridKey {
  Other, Delete, Escape, F3, F10, Plus, Equal, Minus, Home, Left, Right, A, C, F, V, X, G, J, M, Y, Z, BracketLeft, BracketRight
};

// None for a key the grid leaves to its scroll area.
TKxGridAction KeyCommand(TKxGridKey key, int modifiers, bool rows_selected);

}  // namespace Kelvox
