/*
 * Holds the rules for a row's display settings: the format it starts with, the steps a click takes
 * it through, and the text finally shown for a value. The functions work on the row they are given
 * and keep no state of their own.
 */
#include "viewer/waveform/model/kx_wave_wire.h"

#include "viewer/model/kx_value_names.h"

namespace Kelvox {

namespace {

constexpr int kFormatRadixMask = 7;
constexpr int kFormatPresentationMask = 0xF0;
constexpr int kFormatBasePrefix = 0x90;
constexpr int kDigitsShift = 16;
constexpr int kDigitsBias = 16;

}  // namespace

int DefaultFormat(uint32_t type_word) {
  if ((type_word & kTypeKindMask) == kTypeKindEvent) return kFormatBinary;
  const uint32_t cls = type_word & kTypeClassMask;
  // Reals are tested before the other classes that are not logic, which would give them hex.
  if (cls >= kTypeClassRealFirst) return kFormatReal;
  if (cls != kTypeClassLogic || (type_word & kTypeRanged)) return kFormatHex;
  return kFormatBinary;
}

int CursorTextFormat(const TKxWaveWire& row) {
  // Hex, 0x185, becomes 0x195: the presentation bits are replaced and the radix stays. With 5
  // digits, 5 + 16 = 21 goes in from bit 16 up, giving 0x150195. The bias keeps 0 digits distinct
  // from no digits at all.
  int format = (row.format & ~kFormatPresentationMask) | kFormatBasePrefix;
  if (row.digits >= 0) format |= (row.digits + kDigitsBias) << kDigitsShift;
  return format;
}

bool CycleFormat(TKxWaveWire& row) {
  if (row.IsEvent() || (row.IsLogic() && !row.IsVector())) {
    row.format = kFormatBinary;
    return false;
  }
  // Goes from hex to binary, octal, decimal, characters and back to hex; reals skip decimal.
  switch (row.format & kFormatRadixMask) {
    case 5: row.format = kFormatBinary; break;
    case 2: row.format = kFormatOctal; break;
    case 3: row.format = row.IsLogic() ? kFormatDecimal : kFormatChars; break;
    case 4: row.format = kFormatChars; break;
    default: row.format = kFormatHex; break;
  }
  return true;
}

void CycleNameMode(TKxWaveWire& row) {
  if (row.IsVector()) {
    row.nameMode = (row.nameMode + 1) % 4;
  } else {
    row.nameMode = row.nameMode == kNameShort ? kNameFull : kNameShort;
  }
}

void ToggleTypeMode(TKxWaveWire& row) { row.typeMode = row.typeMode ? 0 : 1; }

// The result refers either to the caller's text or to a name held by row.names, so it must not
// outlive them.
const std::string& ShownText(const TKxWaveWire& row, const std::string& text) {
  if (!row.names || text == "?") return text;
  const std::string* name = row.names->Find(text, row.format & kFormatRadixMask);
  return name ? *name : text;
}

TKxWaveWire CopyOfRow(const TKxWaveWire& row) {
  TKxWaveWire copy = row;
  copy.digits = 5;
  return copy;
}

TKxWaveWire CommentRow(const std::string& text, int depth) {
  TKxWaveWire row;
  row.kind = TKxRowKind::kComment;
  row.nameText = text;
  row.depth = depth;
  return row;
}

TKxWaveWire GroupRow(const std::string& name, int depth) {
  TKxWaveWire row;
  row.kind = TKxRowKind::kGroup;
  row.nameText = name;
  row.depth = depth;
  return row;
}

}  // namespace Kelvox
