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
  // Groups and comments.
  ToggleGroup,  // a group's name: closed to one row, or opened again
  GroupRows,
  RenameGroup,
  Ungroup,
  AddComment,
  AddBlank,
  EditComment,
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
};

// The menu of a row's name and value cells: the signal's settings, the
// groups and comments, the clipboard.
std::vector<TKxMenuItem> RowMenu(const TKxWaveWire& row, bool clipboard_filled);
std::vector<TKxMenuItem> SignalMenu(const TKxWaveWire& row);
std::vector<TKxMenuItem> EditMenu(bool clipboard_filled);

}  // namespace Kelvox
