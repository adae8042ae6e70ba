// What the waveform page can be asked to do. A click, a key, the wheel and
// the row menu all end in one of these, so that the page answers each in
// one place, whichever way it was asked.
#pragma once

namespace Kelvox {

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
  // The row menu's, and the keys' on rows.
  FindValue,
  CutRows,
  CopyRows,
  PasteRows,
  DeleteRows,
  SelectAll,
  // The keys' and the wheel's own.
  ZoomIn,
  ZoomOut,
  ZoomFull,
  Earlier,  // the view a line earlier or later
  Later,
  PreviousChange,  // the moving cursor to the selected rows' change before or after it
  NextChange,
  Deselect,  // no row selected, a find stopped
  FindPrevious,
  FindNext,
  OpenRowMenu,  // the row menu of the first selected row, or of the chosen one
  // Groups and comments.
  ToggleGroup,  // a group's name: closed to one row, or opened again
  GroupRows,
  RenameGroup,
  Ungroup,
  AddComment,
  AddBlank,
  EditComment,
  // Named markers.
  AddMarker,       // a new marker at the moving cursor (or the view's middle)
  MarkerList,      // the list to jump to, rename and delete markers
  NextMarker,      // the view to the next marker after its centre, or before
  PreviousMarker,
  // The view before the last change, or again.
  Undo,
  Redo,
  // The row menu's choices for the selected rows.
  SetFormat,         // the item's format
  AskFixedPoint,     // the fixed-point dialog, then its format
  AskTranslateFile,  // names from a translate file (vectors)
  ClearNames,        // the numbers again (vectors)
  SetColour,         // the item's colour
  AskColour,         // the colour dialog, then its colour
  SetAnalog,         // the item's analog style (vectors)
  SetAnalogScale,    // scaled over the view (value 1) or the whole dump (vectors)
};

}  // namespace Kelvox
