#include "viewer/waveform/model/kx_row_texts.h"

#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

namespace {

constexpr int kNameCode = 128;
constexpr int kFullNameCode = 130;
constexpr int kKindNameCode = 0x7E00;
constexpr int kClassNameCode = static_cast<int>(0xF0000000u);

std::string Text(TKxViewerHost& host, TKxVar* variable, int code, int arg) {
  std::string text;
  host.VarText(variable, code, arg, text);
  return text;
}

std::string Index(int i) { return "[" + std::to_string(i) + "]"; }

}  // namespace

std::string HeaderText(int column, bool type_column_wide) {
  switch (column) {
    case 0: return type_column_wide ? "Type" : "";
    case 1: return "Signal";
    case 2: return "Value";
    default: return "";
  }
}

std::string ValueHeaderSecondLine(int value_cursor) {
  if (value_cursor < 0 || value_cursor >= kCursorCount) return "at cursor";
  return "at C" + std::to_string(value_cursor);
}

std::string RowTypeText(TKxViewerHost& host, const TKxWaveWire& row) {
  if (!row.HasSignal()) return {};
  return Text(host, row.var, row.typeMode == 1 ? kClassNameCode : kKindNameCode, 0);
}

std::string RowNameText(TKxViewerHost& host, TKxWaveWire& row) {
  // A comment's text runs across the row; a group's name is its own.
  if (row.IsComment()) return {};
  if (row.IsGroup()) return row.nameText;
  if (row.IsElement()) {
    std::string name = Text(host, row.var, kNameCode, 0);
    for (int i : row.indices) name += Index(i);
    return name;
  }
  const bool full = row.nameMode == kNameFull || row.nameMode == kNameFullRange;
  const bool range = row.nameMode == kNameShortRange || row.nameMode == kNameFullRange;
  row.nameText = Text(host, row.var, full ? kFullNameCode : kNameCode, range ? 1 : 0);
  return row.IsBit() ? row.nameText + Index(row.bitIndex) : row.nameText;
}

std::string RowValueText(const TKxWaveWire& row, int value_cursor) {
  if (value_cursor < 0 || value_cursor >= kCursorCount || !row.HasSignal()) return {};
  return row.cursorText[static_cast<std::size_t>(value_cursor)];
}

}  // namespace Kelvox
