// What a click on the waveform grid does, by column, row and button, and
// the row menu that offers the same without knowing the click conventions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "viewer/waveform/model/kx_grid_action.h"

namespace Kelvox {

struct TKxWaveWire;

// Mouse buttons as the grid's events give them.
inline constexpr int kButtonLeft = 0;
inline constexpr int kButtonRight = 1;
inline constexpr int kButtonMiddle = 2;

// The action of a mouse-up in (column, grid row) with `button`; `row` is
// the list row for grid rows 1..n, else null.
TKxGridAction ClickAction(int column, int grid_row, int button, const TKxWaveWire* row);

// A right click on a row's name or value opens the row menu, as in every
// Linux viewer; with a modifier held (Ctrl) it keeps its quick action
// (the next name mode, the next format) instead.
bool OpensRowMenu(int column, int grid_row, int button, int modifiers, const TKxWaveWire* row);

// What a left click on the row's value cell asks for, by the row's kind.
TKxGridAction ValueClickAction(const TKxWaveWire& row);
// Find value works on logic values: not on arrays and reals.
bool CanFindValue(const TKxWaveWire& row);

struct TKxMenuItem {
  TKxGridAction action = TKxGridAction::None;  // None: a separator
  std::string text;
  std::string hint;  // the click or key that does the same
  bool enabled = true;
  // A choice of a group: shown with a check mark when it is in force.
  bool checkable = false;
  bool checked = false;
  int value = 0;  // SetFormat: the format; SetColour: the colour
  std::vector<TKxMenuItem> submenu;  // not empty: the item opens it
};

// The menu of a row's name and value cells: first the quick actions of
// a right click with Ctrl, then the signal's settings, the groups and
// comments, the clipboard.
std::vector<TKxMenuItem> RowMenu(const TKxWaveWire& row, bool clipboard_filled);
std::vector<TKxMenuItem> SignalMenu(const TKxWaveWire& row);
std::vector<TKxMenuItem> EditMenu(bool clipboard_filled);

}  // namespace Kelvox
