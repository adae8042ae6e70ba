/*
 * Maps mouse clicks to actions and builds the row menu, but carries nothing out: the answer is a
 * TKxGridAction, alone or inside a TKxMenuItem. ClickAction splits into a header and a row case,
 * and RowMenu joins SignalMenu, the group and comment entries and EditMenu. A left click on a
 * value and the menu entry for the same question both go through ValueClickAction, so they agree.
 */
#include "viewer/waveform/model/kx_grid_clicks.h"

#include "viewer/waveform/model/kx_grid_layout.h"
#include "viewer/waveform/model/kx_row_colours.h"
#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

namespace {

// Each of the three left columns has a left and a right action. The waveform column falls to the
// default, so a click on the header above it gives None.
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
      // The right button is settled here for both kinds of row, so it cannot reach the question
      // that the left button asks.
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

TKxMenuItem Item(TKxGridAction action, std::string text, std::string hint, bool enabled) {
  TKxMenuItem item;
  item.action = action;
  item.text = std::move(text);
  item.hint = std::move(hint);
  item.enabled = enabled;
  return item;
}

TKxMenuItem FormatMenu(const TKxWaveWire& row) {
  TKxMenuItem menu = Item(TKxGridAction::None, "Format", "", true);
  const std::vector<TKxFormatChoice> choices = FormatChoices(row);
  // The current choice is an index into this very list, so the loop below has to run over the same
  // vector in the same order.
  const int current = CurrentFormatChoice(row, choices);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    TKxMenuItem item = Item(choices[i].asks_fixed_point ? TKxGridAction::AskFixedPoint : TKxGridAction::SetFormat,
                            choices[i].name, "", true);
    item.checkable = true;
    item.checked = static_cast<int>(i) == current;
    // The format goes along with AskFixedPoint items too, not just with SetFormat.
    item.value = choices[i].format;
    menu.submenu.push_back(std::move(item));
  }
  // An item opens its submenu only when there is one, so a row without choices gets the entry
  // greyed.
  menu.enabled = !menu.submenu.empty();
  return menu;
}

TKxMenuItem ColourMenu(const TKxWaveWire& row) {
  // For an array the entry is greyed, but its submenu is still filled.
  TKxMenuItem menu = Item(TKxGridAction::None, "Colour", "", !row.IsArray());
  const std::vector<TKxNamedColour>& colours = RowColours();
  const int current = CurrentRowColour(row);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    TKxMenuItem item = Item(TKxGridAction::SetColour, colours[i].name, "", true);
    item.checkable = true;
    item.checked = static_cast<int>(i) == current;
    item.value = colours[i].colour;
    menu.submenu.push_back(std::move(item));
  }
  TKxMenuItem other = Item(TKxGridAction::AskColour, "Other...", "", true);
  other.checkable = true;
  // A negative index means that the row's colour is none of the named ones, and the check mark
  // then goes to this entry.
  other.checked = current < 0;
  menu.submenu.push_back(std::move(other));
  return menu;
}

// One entry of a group of choices. Entries of a group share their action, and the value tells
// which of them was picked.
TKxMenuItem Choice(TKxGridAction action, const char* text, int value, bool checked) {
  TKxMenuItem item = Item(action, text, "", true);
  item.checkable = true;
  item.checked = checked;
  item.value = value;
  return item;
}

TKxMenuItem AnalogMenu(const TKxWaveWire& row) {
  TKxMenuItem menu = Item(TKxGridAction::None, "Analog", "", CanShowNames(row));
  // A row that cannot show names keeps the greyed entry, with no submenu. The others get two
  // independent groups, the style and the scale, each with its own check mark.
  if (!menu.enabled) return menu;
  using A = TKxGridAction;
  menu.submenu = {
      Choice(A::SetAnalog, "Boxes", kAnalogOff, row.analog == kAnalogOff),
      Choice(A::SetAnalog, "Analog, steps", kAnalogSteps, row.analog == kAnalogSteps),
      Choice(A::SetAnalog, "Analog, lines", kAnalogLines, row.analog == kAnalogLines),
      TKxMenuItem{},
      Choice(A::SetAnalogScale, "Scaled over the whole dump", 0, !row.analogView),
      Choice(A::SetAnalogScale, "Scaled over the view", 1, row.analogView),
  };
  return menu;
}

}  // namespace

// Grid row 0 is settled before the row pointer is looked at, so a header click works with a null
// row. Below the header a null row gives None.
TKxGridAction ClickAction(int column, int grid_row, int button, const TKxWaveWire* row) {
  if (grid_row == 0) return HeaderAction(column, button);
  // A row without a signal has nothing to cycle or ask: its waveform
  // column still places cursors (a group opens and closes by its triangle).
  if (row && !row->HasSignal()) return column == kColWave ? RowAction(column, button, *row) : TKxGridAction::None;
  return row ? RowAction(column, button, *row) : TKxGridAction::None;
}

bool OpensRowMenu(int column, int grid_row, int button, int modifiers, const TKxWaveWire* row) {
  // ClickAction does not see the modifiers and answers the same right click with CycleNameMode or
  // CycleFormat. A caller therefore has to ask here first and leave out the quick action when this
  // is true.
  return button == kButtonRight && modifiers == 0 && grid_row >= 1 && row &&
         (column == kColSignal || column == kColValue);
}

// The first test that holds decides, so an array asks for its ranges whatever else it is. A vector
// that is an element of an array is passed over by the bit rows test.
TKxGridAction ValueClickAction(const TKxWaveWire& row) {
  if (row.IsArray()) return TKxGridAction::AskArrayRanges;
  if (row.IsVector() && !row.IsElement()) return TKxGridAction::AskBitRows;
  if (row.IsReal()) return TKxGridAction::AskDigits;
  return TKxGridAction::None;
}

bool CanFindValue(const TKxWaveWire& row) { return !row.IsArray() && !row.IsReal(); }

namespace {

// Without the enabled flag the item keeps its default and can be chosen.
TKxMenuItem Item(TKxGridAction action, const char* text, const char* hint) {
  TKxMenuItem item;
  item.action = action;
  item.text = text;
  item.hint = hint;
  return item;
}

}  // namespace

std::vector<TKxMenuItem> RowMenu(const TKxWaveWire& row, bool clipboard_filled) {
  using A = TKxGridAction;
  std::vector<TKxMenuItem> items = SignalMenu(row);
  items.push_back(TKxMenuItem{});
  items.push_back(Item(A::GroupRows, "Group rows...", "Ctrl+G"));
  if (row.IsGroup()) {
    // The text names what the click will do, not the present state: a collapsed group offers "Open
    // group".
    items.push_back(Item(A::ToggleGroup, row.collapsed ? "Open group" : "Close group", "Click the triangle"));
    items.push_back(Item(A::RenameGroup, "Rename group...", ""));
    items.push_back(Item(A::Ungroup, "Ungroup", ""));
  }
  items.push_back(Item(A::AddComment, "Add comment...", ""));
  items.push_back(Item(A::AddBlank, "Add blank row", ""));
  if (row.IsComment()) items.push_back(Item(A::EditComment, "Edit comment...", ""));
  // EditMenu begins with its own separator, so none is added before it.
  const std::vector<TKxMenuItem> edits = EditMenu(clipboard_filled);
  items.insert(items.end(), edits.begin(), edits.end());
  return items;
}

std::vector<TKxMenuItem> SignalMenu(const TKxWaveWire& row) {
  // The settings below all belong to a signal; a row without one gets an empty list, and RowMenu
  // goes on with the entries for groups and comments.
  if (!row.HasSignal()) return {};
  const TKxGridAction ask = ValueClickAction(row);
  // "Bit rows..." also serves when there is nothing to ask. The entry then stays in the menu
  // greyed, with AskBitRows as its action, because None would stand for a separator.
  const char* ask_text = ask == TKxGridAction::AskArrayRanges ? "Array ranges..."
                         : ask == TKxGridAction::AskDigits    ? "Significant digits..."
                                                              : "Bit rows...";
  // Entries that do not apply are greyed rather than left out, so each row with a signal shows the
  // same entries in the same order.
  return {
      Item(TKxGridAction::CycleNameMode, "Next name mode", "Ctrl+right-click the name", true),
      Item(TKxGridAction::CycleFormat, "Next format", "Ctrl+right-click the value", HasFormats(row)),
      FormatMenu(row),
      Item(TKxGridAction::AskTranslateFile, "Translate file...", "", CanShowNames(row)),
      Item(TKxGridAction::ClearNames, "No value names", "", row.names != nullptr),
      ColourMenu(row),
      AnalogMenu(row),
      Item(TKxGridAction::ToggleTypeMode, "Kind or value class", "Right-click the type", true),
      Item(ask == TKxGridAction::None ? TKxGridAction::AskBitRows : ask, ask_text, "Click the value",
           ask != TKxGridAction::None),
      Item(TKxGridAction::FindValue, "Find value...", "Ctrl+F", CanFindValue(row)),
  };
}

// Only Paste depends on the clipboard.
std::vector<TKxMenuItem> EditMenu(bool clipboard_filled) {
  return {
      TKxMenuItem{},
      Item(TKxGridAction::CutRows, "Cut", "Ctrl+X", true),
      Item(TKxGridAction::CopyRows, "Copy", "Ctrl+C", true),
      Item(TKxGridAction::PasteRows, "Paste", "Ctrl+V", clipboard_filled),
      Item(TKxGridAction::DeleteRows, "Delete", "Del", true),
      TKxMenuItem{},
      Item(TKxGridAction::SelectAll, "Select all", "Ctrl+A", true),
  };
}

}  // namespace Kelvox
