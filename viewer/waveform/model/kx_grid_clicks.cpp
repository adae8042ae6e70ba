#include "viewer/waveform/model/kx_grid_clicks.h"

#include "viewer/waveform/model/kx_grid_layout.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

namespace {

TKxGridAction HeaderAction(int column, int button) {
  const bool left = button == kButtonLeft, right = button == kButtonRight;
  switch (column) {
    case kColType:
      return left    ? TKxGridAction::ToggleTypeWidth
             : right ? TKxGridAction::ToggleAllTypeModes
                     : TKxGridAction::None;
    case kColSignal:
      return left    ? TKxGridAction::AskDefaultHeights
             : right ? TKxGridAction::CycleAllNameModes
                     : TKxGridAction::None;
    case kColValue:
      return left    ? TKxGridAction::NextValueCursor
             : right ? TKxGridAction::CycleAllFormats
                     : TKxGridAction::None;
    default:
      return TKxGridAction::None;
  }
}

TKxGridAction RowAction(int column, int button, const TKxWaveWire& row) {
  const bool left = button == kButtonLeft, right = button == kButtonRight;
  switch (column) {
    case kColType:
      return right ? TKxGridAction::ToggleTypeMode : TKxGridAction::None;
    case kColSignal:
      return right ? TKxGridAction::CycleNameMode : TKxGridAction::None;
    case kColValue:
      if (right) return row.IsArray() ? TKxGridAction::None : TKxGridAction::CycleFormat;
      return left ? ValueClickAction(row) : TKxGridAction::None;
    case kColWave:
      return left ? TKxGridAction::PlaceCursor : right ? TKxGridAction::ZoomRange : TKxGridAction::None;
    default:
      return TKxGridAction::None;
  }
}

// A row with more than one format: not an event, not a single logic bit.
bool HasFormats(const TKxWaveWire& row) {
  return !row.IsArray() && !row.IsEvent() && !(row.IsLogic() && !row.IsVector());
}

}  // namespace

TKxGridAction ClickAction(int column, int grid_row, int button, const TKxWaveWire* row) {
  if (grid_row == 0) return HeaderAction(column, button);
  // A row without a signal has nothing to cycle or ask: its waveform
  // column still places cursors (a group opens and closes by its triangle).
  if (row && !row->HasSignal()) return column == kColWave ? RowAction(column, button, *row) : TKxGridAction::None;
  return row ? RowAction(column, button, *row) : TKxGridAction::None;
}

TKxGridAction ValueClickAction(const TKxWaveWire& row) {
  if (row.IsArray()) return TKxGridAction::AskArrayRanges;
  if (row.IsVector() && !row.IsElement()) return TKxGridAction::AskBitRows;
  if (row.IsReal()) return TKxGridAction::AskDigits;
  return TKxGridAction::None;
}

bool CanFindValue(const TKxWaveWire& row) { return !row.IsArray() && !row.IsReal(); }

std::vector<TKxMenuItem> RowMenu(const TKxWaveWire& row, bool clipboard_filled) {
  std::vector<TKxMenuItem> items = SignalMenu(row);
  items.push_back({});
  items.push_back({TKxGridAction::GroupRows, "Group rows...", "Ctrl+G", true});
  if (row.IsGroup()) {
    items.push_back({TKxGridAction::ToggleGroup, row.collapsed ? "Open group" : "Close group", "Click the name", true});
    items.push_back({TKxGridAction::RenameGroup, "Rename group...", "", true});
    items.push_back({TKxGridAction::Ungroup, "Ungroup", "", true});
  }
  items.push_back({TKxGridAction::AddComment, "Add comment...", "", true});
  items.push_back({TKxGridAction::AddBlank, "Add blank row", "", true});
  if (row.IsComment()) items.push_back({TKxGridAction::EditComment, "Edit comment...", "", true});
  const std::vector<TKxMenuItem> edits = EditMenu(clipboard_filled);
  items.insert(items.end(), edits.begin(), edits.end());
  return items;
}

std::vector<TKxMenuItem> SignalMenu(const TKxWaveWire& row) {
  if (!row.HasSignal()) return {};
  const TKxGridAction ask = ValueClickAction(row);
  const char* ask_text = ask == TKxGridAction::AskArrayRanges ? "Array ranges..."
                         : ask == TKxGridAction::AskDigits    ? "Significant digits..."
                                                              : "Bit rows...";
  return {
      {TKxGridAction::CycleFormat, "Next format", "Right-click the value", HasFormats(row)},
      {TKxGridAction::CycleNameMode, "Next name mode", "Right-click the name", true},
      {TKxGridAction::ToggleTypeMode, "Kind or value class", "Right-click the type", true},
      {ask == TKxGridAction::None ? TKxGridAction::AskBitRows : ask, ask_text, "Click the value",
       ask != TKxGridAction::None},
      {TKxGridAction::FindValue, "Find value...", "Ctrl+F", CanFindValue(row)},
  };
}

std::vector<TKxMenuItem> EditMenu(bool clipboard_filled) {
  return {
      {},
      {TKxGridAction::CutRows, "Cut", "Ctrl+X", true},
      {TKxGridAction::CopyRows, "Copy", "Ctrl+C", true},
      {TKxGridAction::PasteRows, "Paste", "Ctrl+V", clipboard_filled},
      {TKxGridAction::DeleteRows, "Delete", "Del", true},
      {},
      {TKxGridAction::SelectAll, "Select all", "Ctrl+A", true},
  };
}

}  // namespace Kelvox
