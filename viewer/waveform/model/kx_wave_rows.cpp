/*
 * Makes the page's rows from signals, bits and array elements, and fills the value texts they
 * show. AddSignals and AddBitRows give new rows their cursor texts before inserting them;
 * RebuildRows does not, so its new element rows stay without them until UpdateCursorTexts or
 * UpdateAllCursorTexts runs. Cursor texts and left edge texts both come from ValueTextAt, which
 * picks the host call by the kind of row. The rows live in one vector, so a reference to a row
 * must not be kept across an insertion or a rebuild.
 */
#include "viewer/waveform/model/kx_wave_rows.h"

#include <algorithm>

#include "kernel/history/kx_dump.h"
#include "kernel/text/kx_lists.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_cursors.h"

namespace Kelvox {

namespace {

// Property codes of variables.
constexpr int kTypeWordCode = 0x10000000;
constexpr int kMsbCode = 0x202;
constexpr int kLsbCode = 0x204;
constexpr int kRangeLeftCode = 0x401;
constexpr int kRangeRightCode = 0x402;
constexpr int kBitCode = 0x110;
constexpr int kValueTextCode = 32;
// The elements of an array that have a history.
constexpr int kElementsWithHistory = 17;

uint32_t TypeWord(TKxViewerHost& host, TKxVar* variable) {
  return static_cast<uint32_t>(host.VarValue(variable, kTypeWordCode));
}

void ReadRealLimits(TKxViewerHost& host, TKxWaveWire& row) {
  row.realMax = host.RealLimit(row.var, kRealLimitMax);
  row.realMin = host.RealLimit(row.var, kRealLimitMin);
}

std::string BitText(int code) {
  switch (code) {
    case 0: return "0";
    case 1: return "1";
    case 2: return "x";
    case 3: return "z";
    default: return "?";
  }
}

// An event shows 1 only at the time it fired.
std::string EventText(TKxViewerHost& host, TKxVar* variable, uint64_t t, bool found, const std::string& text) {
  // With changes only at 50, t = 50 can give "1" but t = 60 gives "0", since the nearest change is
  // not at t. The length is tested before the third character is read.
  if (!found || text == "?") return "?";
  uint64_t change = 0;
  const bool fired = host.NearestChange(variable, t, change) && change == t;
  return fired && text.size() > 2 && text[2] == '1' ? "1" : "0";
}

// The row's value text at t ("?" where there is none).
std::string ValueTextAt(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, int format) {
  // Element and bit rows are tested before the plain signal, because they carry the same variable
  // but need their own host calls. Names are applied last, to the finished text.
  std::string text;
  if (row.IsElement()) {
    if (!host.ElementValueAtText(row.var, row.element, t, format, text)) text = "?";
  } else if (row.IsBit()) {
    text = BitText(host.ValueAtNumber(row.var, t, kBitCode, row.bitIndex));
  } else {
    const bool found = host.ValueAtText(row.var, t, kValueTextCode, format, text);
    if (row.IsEvent()) {
      text = EventText(host, row.var, t, found, text);
    } else if (!found) {
      text = "?";
    }
  }
  return row.names ? ShownText(row, text) : text;
}

}  // namespace

// Makes the row for a whole signal. The flags come first, since the format, the name mode and the
// tests below are derived from them.
TKxWaveWire TKxWaveRows::MakeSignalRow(TKxViewerHost& host, TKxVar* variable) {
  TKxWaveWire row;
  row.var = variable;
  row.flags = TypeWord(host, variable);
  row.format = DefaultFormat(row.flags);
  // A vector shows its range from the start: "data[7:0]".
  if (row.IsVector()) row.nameMode = kNameShortRange;
  if (row.IsReal()) ReadRealLimits(host, row);
  row.bitIndex = host.VarValue(variable, kLsbCode);
  if (const auto it = dump_names_.find(variable); it != dump_names_.end() && row.IsVector()) row.names = it->second;
  const int dimensions = static_cast<int>(row.flags & kTypeDimensionMask);
  if (dimensions != 0) {
    // Dimensions count from 1, and each adds one pair to ranges. An array returns from this
    // branch, so it gets neither the vector flags nor the Watch call below.
    row.flags |= kRowArrayBits;
    row.dimCount = dimensions;
    for (int d = 1; d <= dimensions; ++d) {
      row.ranges.emplace_back(host.VarValue(variable, kRangeLeftCode, d), host.VarValue(variable, kRangeRightCode, d));
    }
    host.SetArrayRanges(variable, "");
    return row;
  }
  if (row.IsVector()) row.flags |= kTypeRanged | kRowVector;
  host.Watch(variable);
  return row;
}

std::size_t TKxWaveRows::AddSignals(TKxViewerHost& host, const std::vector<TKxVar*>& variables,
                                    std::size_t position, const TKxCursors& cursors) {
  // The position advances with each insertion, which keeps the order of the variables: two signals
  // added at 2 land at 2 and 3. Null variables are passed over and not counted.
  std::size_t at = Clamp(position);
  std::size_t added = 0;
  for (TKxVar* variable : variables) {
    if (!variable) continue;
    TKxWaveWire row = MakeSignalRow(host, variable);
    UpdateCursorTexts(host, row, cursors);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at++), std::move(row));
    ++added;
  }
  return added;
}

bool TKxWaveRows::AddBitRows(TKxViewerHost& host, const std::string& text, TKxVar* variable, std::size_t position,
                             const TKxCursors& cursors) {
  std::vector<int> starts, ends;
  // ParseBitList answers true when the text does not parse.
  if (!variable || ParseBitList(text, starts, ends)) return false;
  // A bit outside the vector has no value to show, and asking the kernel
  // for one is an indexing fault; the bounds also keep a typo such as
  // "(0,2000000000)" from making rows without end.
  const int msb = host.VarValue(variable, kMsbCode);
  // A range may be declared in either direction, so the bounds are sorted: [0:7] and [7:0] both
  // give 0 to 7. The whole list is checked before the first row is inserted, which is why a
  // refusal leaves the rows untouched.
  const int lsb = host.VarValue(variable, kLsbCode);
  const int low = std::min(msb, lsb), high = std::max(msb, lsb);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (std::min(starts[i], ends[i]) < low || std::max(starts[i], ends[i]) > high) return false;
  }
  const uint32_t type = (TypeWord(host, variable) & ~kTypeRanged) | kRowBit;
  std::size_t at = Clamp(position);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // Bits go in rising order whichever way the pair was typed: "(2,0)" adds 0, 1, 2. Repeated
    // bits are not filtered out here.
    for (int bit = std::min(starts[i], ends[i]); bit <= std::max(starts[i], ends[i]); ++bit) {
      TKxWaveWire row;
      row.var = variable;
      row.flags = type;
      row.format = DefaultFormat(type);
      row.bitIndex = bit;
      UpdateCursorTexts(host, row, cursors);
      rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at++), std::move(row));
    }
  }
  return true;
}

// Appends to `out` and not to rows_, which RebuildRows is still walking when it calls this.
void TKxWaveRows::AddElementRows(TKxViewerHost& host, TKxVar* array, std::vector<TKxWaveWire>& out) {
  const std::vector<TKxData*> elements = host.ArrayElements(array, kElementsWithHistory);
  // Every element shares the array's type word with the kRowElementDrops bits cleared and
  // kRowElement set, and the format is chosen from that changed word.
  const uint32_t type = (TypeWord(host, array) & ~kRowElementDrops) | kRowElement;
  const int bit_index = host.VarValue(array, kLsbCode);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    TKxWaveWire row;
    row.var = array;
    row.element = elements[i];
    row.flags = type;
    row.format = DefaultFormat(type);
    row.bitIndex = bit_index;
    // The array keeps each element's indices under the element's place in
    // its list (a pointer does not fit the key of the host's table).
    row.indices = host.ArrayIndexList(array, static_cast<int>(i));
    out.push_back(std::move(row));
  }
}

void TKxWaveRows::RebuildRows(TKxViewerHost& host) {
  // The new list is built aside and swapped in at the end. A list of comment, array, two old
  // elements, bit row, signal becomes comment, array, fresh elements, signal.
  std::vector<TKxWaveWire> kept;
  kept.reserve(rows_.size());
  for (TKxWaveWire& row : rows_) {
    // Comments and groups stay where they are.
    if (row.IsComment() || row.IsGroup()) {
      kept.push_back(std::move(row));
      continue;
    }
    // Bit and element rows end here. Elements are made again after their array; bit rows are not.
    if (!row.IsSignalRow()) continue;
    if (row.IsReal()) ReadRealLimits(host, row);
    // Read before the row is moved into `kept`, because the row must not be relied on afterwards.
    const bool array = row.IsArray();
    TKxVar* variable = row.var;
    kept.push_back(std::move(row));
    if (array) AddElementRows(host, variable, kept);
  }
  rows_ = std::move(kept);
}

void TKxWaveRows::RefreshRealLimits(TKxViewerHost& host) {
  for (TKxWaveWire& row : rows_)
    if (row.IsSignalRow() && row.IsReal()) ReadRealLimits(host, row);
}

void TKxWaveRows::UpdateCursorTexts(TKxViewerHost& host, TKxWaveWire& row, const TKxCursors& cursors) {
  // An array has no single value to show, and comments and groups have no signal to ask about.
  if (row.IsArray() || !row.HasSignal()) return;
  const int format = CursorTextFormat(row);
  for (int c = 0; c < kCursorCount; ++c) {
    // An inactive cursor's old text is left in place; ClearCursorTexts is what empties it.
    if (!cursors[c].active) continue;
    row.cursorText[static_cast<std::size_t>(c)] = ValueTextAt(host, row, cursors[c].time.Value(), format);
  }
}

// Asking twice for time 100 in one format reaches the host once; time 120 or another format reads
// again. The result refers to the row's own string, so a later call for that row can change it.
const std::string& TKxWaveRows::EdgeText(TKxViewerHost& host, TKxWaveWire& row, uint64_t t) {
  const int format = CursorTextFormat(row);
  TKxEdgeKey& key = row.edgeKey;
  if (row.IsArray()) {
    row.edgeText.clear();
  } else if (!key.valid || key.time != t || key.format != format) {
    row.edgeText = ValueTextAt(host, row, t, format);
    key = {true, t, format};
  }
  return row.edgeText;
}

void TKxWaveRows::ForgetEdgeTexts() {
  // The key holds time and format but not the state of the histories, so without this an edge text
  // made before new data came would be shown again.
  for (TKxWaveWire& row : rows_) row.edgeKey.valid = false;
}

void TKxWaveRows::UpdateAllCursorTexts(TKxViewerHost& host, const TKxCursors& cursors) {
  for (TKxWaveWire& row : rows_) UpdateCursorTexts(host, row, cursors);
}

void TKxWaveRows::ClearCursorTexts() {
  for (TKxWaveWire& row : rows_) {
    for (std::string& text : row.cursorText) text.clear();
  }
}

std::vector<TKxVar*> TKxWaveRows::SignalVariables() const {
  std::vector<TKxVar*> variables;
  for (const TKxWaveWire& row : rows_) {
    // Bit and element rows are left out because they derive from these signals. A signal shown in
    // two rows is listed twice.
    if (row.IsSignalRow() && row.var) variables.push_back(row.var);
  }
  return variables;
}

}  // namespace Kelvox
