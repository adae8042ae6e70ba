/*
 * Maps a key press to an action in one switch, without any state. The test of the modifiers
 * differs by key: F10 wants exactly Shift, while F3 and the letters look at single bits and ignore
 * the rest, so Ctrl+Shift+C still copies. A selection matters only to the arrows.
 */
#include "viewer/waveform/model/kx_grid_keys.h"

#include "viewer/waveform/model/kx_cursors.h"

namespace Kelvox {

TKxGridAction KeyCommand(TKxGridKey key, int modifiers, bool rows_selected) {
  using A = TKxGridAction;
  using K = TKxGridKey;
  const bool ctrl = (modifiers & kModCtrl) != 0;
  switch (key) {
    case K::Delete: return A::DeleteRows;
    case K::Escape: return A::Deselect;
    case K::F3: return (modifiers & kModShift) != 0 ? A::FindPrevious : A::FindNext;
    // Shift+F10 is the menu key of keyboards without one.
    case K::F10: return modifiers == kModShift ? A::OpenRowMenu : A::None;
    case K::A: return ctrl ? A::SelectAll : A::None;
    case K::C: return ctrl ? A::CopyRows : A::None;
    case K::V: return ctrl ? A::PasteRows : A::None;
    case K::X: return ctrl ? A::CutRows : A::None;
    case K::G: return ctrl ? A::GroupRows : A::None;
    case K::M: return ctrl ? A::AddMarker : A::None;
    case K::J: return ctrl ? A::MarkerList : A::None;
    // Ctrl+Z undoes and Ctrl+Shift+Z redoes, the same as Ctrl+Y.
    case K::Z: return !ctrl ? A::None : (modifiers & kModShift) != 0 ? A::Redo : A::Undo;
    case K::Y: return ctrl ? A::Redo : A::None;
    case K::BracketRight: return A::NextMarker;
    case K::BracketLeft: return A::PreviousMarker;
    // The one letter that also acts without Ctrl.
    case K::F: return ctrl ? A::FindValue : A::ZoomFull;
    case K::Plus:
    case K::Equal: return A::ZoomIn;  // + without Shift on most layouts
    case K::Minus: return A::ZoomOut;
    case K::Home: return A::ZoomFull;
    // With rows selected the arrows go from change to change of theirs.
    case K::Left: return rows_selected ? A::PreviousChange : A::Earlier;
    case K::Right: return rows_selected ? A::NextChange : A::Later;
    case K::Other: return A::None;
  }
  // Each listed key has returned by now; this answers a value outside the enumeration.
  return A::None;
}

}  // namespace Kelvox
