/*
 * Builds the grid's cell texts and the name cell's hint, mostly from what the viewer host answers
 * about a row's variable when asked by numeric code. No state is kept here, but RowNameText also
 * writes the row's nameText, so calling it does more than return a text. Values are not worked out
 * here: RowValueText hands on cursorText, which has to be filled beforehand. The value header is
 * fitted to its width with a measuring function the caller supplies.
 */
#include "viewer/waveform/model/kx_row_texts.h"

#include "viewer/model/kx_time_readout.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

namespace {

constexpr int kNameCode = 128;
constexpr int kFullNameCode = 130;
constexpr int kWidthCode = 0x201;
constexpr int kMsbCode = 0x202;
constexpr int kLsbCode = 0x204;
constexpr int kKindNameCode = 0x7E00;
// The literal is larger than a 32-bit int can hold, so the cast makes it the negative int with the
// same bits.
constexpr int kClassNameCode = static_cast<int>(0xF0000000u);

std::string Text(TKxViewerHost& host, TKxVar* variable, int code, int arg) {
  std::string text;
  host.VarText(variable, code, arg, text);
  return text;
}

std::string Index(int i) { return "[" + std::to_string(i) + "]"; }

// The declared range as the source writes it: "[7:0]".
std::string Range(TKxViewerHost& host, TKxVar* variable) {
  return "[" + std::to_string(host.VarValue(variable, kMsbCode)) + ":" +
         std::to_string(host.VarValue(variable, kLsbCode)) + "]";
}

}  // namespace

std::string HeaderText(int column, bool type_column_wide) {
  switch (column) {
    case 0: return type_column_wide ? "Type" : "";
    case 1: return "Signal";
    case 2: return "Value";
    default: return "";
  }
}

std::string ValueHeaderSecondLine(int value_cursor, const std::string& edge_time) {
  if (value_cursor < 0 || value_cursor >= kCursorCount) return "at " + edge_time;
  return "at C" + std::to_string(value_cursor);
}

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";
constexpr int kLargestGroup = 12;  // Ts: no unit above it

// The longest start of `text` that with "…" fits in `width`, on whole
// UTF-8 characters; empty if not even "…" fits.
std::string Elide(const std::string& text, int width, const TKxTextWidth& measure) {
  // `n` is the first byte left out. If that is a UTF-8 continuation byte (10xxxxxx) the cut would
  // split a character, so n goes back to the character's first byte. At n == text.size() the
  // string's closing null is read, which is no such byte.
  std::size_t n = text.size();
  while (n > 0) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::string cut = text.substr(0, n);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    // Trailing spaces are already gone, so "at 1 400" cut after the 1 reads "at 1…".
    if (measure(cut + kEllipsis) <= width) return cut + kEllipsis;
    --n;
  }
  return measure(kEllipsis) <= width ? kEllipsis : "";
}

}  // namespace

std::string FitValueHeader(int value_cursor, const TKxUInt64& edge, const TKxTimeSettings& time, int width,
                           const TKxTextWidth& measure) {
  std::string best = ValueHeaderSecondLine(value_cursor, TimeReadout(edge, time));
  if (measure(best) <= width) return best;
  // Only a time can be put in other units; a cursor's text that is too wide goes straight to
  // Elide.
  if (value_cursor < 0 || value_cursor >= kCursorCount) {
    // Larger units, each exact to the precision, so nothing is rounded away.
    for (int group = UnitGroup(time.unit) + 3; group <= kLargestGroup; group += 3) {
      const std::string text =
          "at " + GroupDigits(TimeInGroup(edge, time.precision, group)) + " " + GroupUnitText(group);
      if (measure(text) <= width) return text;
      // Kept for the case that no unit fits. On equal widths the smaller unit stays, as the
      // comparison is strict.
      if (measure(text) < measure(best)) best = text;
    }
  }
  return Elide(best, width, measure);
}

std::string RowTypeText(TKxViewerHost& host, const TKxWaveWire& row) {
  // Rows without a signal leave here, before the host is asked about row.var.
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
  row.nameText = Text(host, row.var, full ? kFullNameCode : kNameCode, 0);
  // A bit row leaves before the range is added, and its index is not stored: nameText holds "data"
  // while the result is "data[3]".
  if (row.IsBit()) return row.nameText + Index(row.bitIndex);
  // Here the range does become part of nameText, unlike a bit's index.
  if (range && row.IsVector()) row.nameText += Range(host, row.var);
  return row.nameText;
}

std::string RowHint(TKxViewerHost& host, const TKxWaveWire& row) {
  std::string hint = Text(host, row.var, kFullNameCode, 0);
  if (row.IsElement()) {
    for (int i : row.indices) hint += Index(i);
  } else if (row.IsBit()) {
    hint += Index(row.bitIndex);
  }
  const std::string kind = Text(host, row.var, kKindNameCode, 0);
  // The host gives the width of the whole variable, so a bit row is set to 1 and, below, shows no
  // declared range.
  const int width = row.IsBit() ? 1 : host.VarValue(row.var, kWidthCode);
  hint += "\n" + kind + ", " + std::to_string(width) + (width == 1 ? " bit" : " bits");
  if (row.IsVector() && !row.IsBit()) hint += " " + Range(host, row.var);
  return hint;
}

std::string RowValueText(const TKxWaveWire& row, int value_cursor) {
  // The index is tested before the cast: -1 as std::size_t would be a huge index into cursorText.
  if (value_cursor < 0 || value_cursor >= kCursorCount || !row.HasSignal()) return {};
  return row.cursorText[static_cast<std::size_t>(value_cursor)];
}

}  // namespace Kelvox
