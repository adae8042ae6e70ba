// What a click on the waveform grid does, by column, row and button, and
// the row menu that offers the same without knowing the click conventions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Kelvox {

struct TKxWaveWire;

// Mouse buttons as the grid's events give them.
inline constexpr int kButtonLeft = 0;
inline constexpr int kButtonRight = 1;
inline constexpr int kButtonMiddle = 2;

enum class TKxGridAction {
  None,
  ToggleTypeWidth,     // the type column narrow or wide
  ToggleAllTypeModes,  // every row's type cell: kind or value class
  ToggleTypeMode,
  AskDefaultHeights,  // every row back to the default height, if confirmed
  CycleAllNameModes,
  CycleNameMode,
  NextValueCursor,  // the Value column shows the next active cursor
  CycleAllFormats,
  CycleFormat,
  AskArrayRanges,
  AskBitRows,
  AskDigits,
  PlaceCursor,
  ZoomRange,
  // The row menu's own.
  FindValue,
  CutRows,
  CopyRows,
  PasteRows,
  DeleteRows,
  SelectAll,
  SetFormat,      // the item's format to the selected rows
  AskFixedPoint,  // the fixed-point dialog, then its format to the selected rows
  AskTranslateFile,  // names from a translate file for the selected vectors
  ClearNames,        // the selected vectors show their numbers again
  SetColour,         // the item's colour to the selected rows
  AskColour,         // the colour dialog, then its colour to the selected rows
};

// The action of a mouse-up in (column, grid row) with `button`; `row` is
// the list row for grid rows 1..n, else null.
TKxGridAction ClickAction(int column, int grid_row, int button, const TKxWaveWire* row);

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

// The menu of a row's name and value cells.
std::vector<TKxMenuItem> RowMenu(const TKxWaveWire& row, bool clipboard_filled);

}  // namespace Kelvox
