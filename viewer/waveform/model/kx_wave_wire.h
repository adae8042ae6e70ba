// TKxWaveWire: one row of the waveform page. Its flags are the signal's
// type word (kind, class, range, array dimensions) plus the row bits of
// the page; the rest are the row's display settings and the value texts
// at the four cursors.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "viewer/model/kx_view.h"

namespace Kelvox {

class TKxValueNames;
class TKxData;
class TKxVar;

// Bits of the type word.
inline constexpr uint32_t kTypeKindMask = 0x7E00;
inline constexpr uint32_t kTypeKindEvent = 0x1400;
inline constexpr uint32_t kTypeClassMask = 0xF0000000;
inline constexpr uint32_t kTypeClassLogic = 0x10000000;
inline constexpr uint32_t kTypeClassRealFirst = 0x20000000;
inline constexpr uint32_t kTypeRanged = 0x04000000;
inline constexpr uint32_t kTypeDimensionMask = 0x0F;

// Row bits of the page.
inline constexpr uint32_t kRowArrayBits = 0x2F;  // with the dimension count's nibble
inline constexpr uint32_t kRowArray = 0x20;
inline constexpr uint32_t kRowElement = 0x40;
inline constexpr uint32_t kRowVector = 0x80;
inline constexpr uint32_t kRowBit = 0x100;
// Rows without a signal: a text across the row (an empty one: a blank
// row), and a group's header, whose members follow it one level deeper,
// or are kept in it while it is closed. (Kept apart from the flags, whose
// bits are the signal's type word's.)
enum class TKxRowKind : uint8_t { kSignal, kComment, kGroup };
// What an element row drops of its array's type word.
inline constexpr uint32_t kRowElementDrops = 0x4F;

// Format flags of value texts.
inline constexpr int kFormatBinary = 386;
inline constexpr int kFormatOctal = 387;
inline constexpr int kFormatHex = 389;
inline constexpr int kFormatDecimal = 900;
inline constexpr int kFormatChars = 129;
inline constexpr int kFormatReal = 385;

// How a vector is drawn: boxes with value texts, or an analog trace of
// its numbers in steps or straight lines.
inline constexpr int kAnalogOff = 0;
inline constexpr int kAnalogSteps = 1;
inline constexpr int kAnalogLines = 2;

// Name modes.
inline constexpr int kNameShort = 0;
inline constexpr int kNameShortRange = 1;
inline constexpr int kNameFull = 2;
inline constexpr int kNameFullRange = 3;

// What a row's value at the view's left edge was made for: it is made
// again when the edge, the row's format or the histories change.
struct TKxEdgeKey {
  bool valid = false;
  uint64_t time = 0;
  int format = 0;
};

struct TKxWaveWire {
  uint32_t flags = 0;
  TKxVar* var = nullptr;
  TKxData* element = nullptr;
  bool selected = false;
  std::array<std::string, 4> cursorText;
  // The value at the view's left edge, shown while no cursor is placed.
  std::string edgeText;
  TKxEdgeKey edgeKey;
  std::string nameText;
  double realMax = 0.0;
  double realMin = 0.0;
  int nameMode = kNameShort;
  int typeMode = 0;
  int format = kFormatBinary;
  int digits = 5;
  int bitIndex = 0;
  int dimCount = 0;
  std::vector<std::pair<int, int>> ranges;
  std::vector<int> indices;
  // Names shown instead of the values they name (a translate file's, or
  // the dump's enum type); null for none.
  std::shared_ptr<const TKxValueNames> names;
  // The waveform's own colour (0x00BBGGRR), or -1 for the settings' ones.
  int32_t colour = -1;
  // A vector's analog trace, scaled between the smallest and largest of
  // its numbers over the whole dump (numberMin, numberMax, as read for
  // numberFormat) or over the view.
  int analog = kAnalogOff;
  bool analogView = false;
  double numberMin = 0.0, numberMax = 0.0;
  int numberFormat = -1;  // the format the numbers were read in; -1: none read
  TKxRowKind kind = TKxRowKind::kSignal;
  // The groups the row lies in (0: none).
  int depth = 0;
  // A group's header: closed, its members kept as a view's rows.
  bool collapsed = false;
  std::vector<TKxViewRow> members;

  bool IsArray() const { return flags & kRowArray; }
  bool IsElement() const { return flags & kRowElement; }
  bool IsBit() const { return flags & kRowBit; }
  bool IsVector() const { return flags & kTypeRanged; }
  bool IsEvent() const { return (flags & kTypeKindMask) == kTypeKindEvent; }
  bool IsLogic() const { return (flags & kTypeClassMask) == kTypeClassLogic; }
  bool IsReal() const { return (flags & kTypeClassMask) >= kTypeClassRealFirst; }
  bool IsComment() const { return kind == TKxRowKind::kComment; }
  bool IsGroup() const { return kind == TKxRowKind::kGroup; }
  // A row that shows a signal (not a comment, blank or group row).
  bool HasSignal() const { return !IsComment() && !IsGroup(); }
  // The rows AddSignals makes (not split off a vector, not an array's element).
  bool IsSignalRow() const { return !IsBit() && !IsElement() && !IsComment() && !IsGroup(); }
};

// The format a new row of this type word starts with.
int DefaultFormat(uint32_t type_word);

// The format of the row's value texts: its own with a base prefix, and
// with the real digits in force when it has any.
int CursorTextFormat(const TKxWaveWire& row);

// The next radix (a right click on the Value cell): false when the row has
// only one (events and logic scalars, which go back to binary).
bool CycleFormat(TKxWaveWire& row);
// Vectors step through four name modes, other rows between short and full.
void CycleNameMode(TKxWaveWire& row);
void ToggleTypeMode(TKxWaveWire& row);

// What the row shows for a value text of its format: the value's name
// when it has one, else the text.
const std::string& ShownText(const TKxWaveWire& row, const std::string& text);

// A clipboard copy: every setting and cursor text, digits back to 5.
TKxWaveWire CopyOfRow(const TKxWaveWire& row);
// A comment row with the text (empty: a blank row), and a group's header.
TKxWaveWire CommentRow(const std::string& text, int depth);
TKxWaveWire GroupRow(const std::string& name, int depth);

}  // namespace Kelvox
