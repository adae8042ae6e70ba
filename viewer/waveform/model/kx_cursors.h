// The four time cursors C0..C3 of the waveform page, the cursor whose
// values the Value column shows, the two cursor choosers under the grid
// and the times and distances their labels show.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/text/kx_uint64.h"

namespace Kelvox {

struct TKxTimeSettings;

// The modifier bits of mouse and key events.
inline constexpr int kModShift = 1;
inline constexpr int kModAlt = 2;
inline constexpr int kModCtrl = 4;

inline constexpr int kCursorCount = 4;
// A cursor's line in the waveform cells: this many pixel columns from
// CursorLineLeft, so that it stands out from the one-pixel grid lines.
inline constexpr int kCursorLineWidth = 2;
// The first column of the line of a cursor at offset x of a cell `width`
// wide, the whole line inside the cell.
inline int CursorLineLeft(int x, int width) {
  return x + kCursorLineWidth > width ? width - kCursorLineWidth : x < 0 ? 0 : x;
}

struct TKxCursor {
  bool active = false;
  bool drawn = false;  // its line lay in the visible range at the last paint
  int x = 0;           // the pixel column of that line within the waveform cell
  int32_t colour = 0;  // 0x00BBGGRR
  TKxUInt64 time = TKxUInt64(0);
};

// Exactly Alt selects C1, exactly Shift C2, exactly Ctrl C3; no key, or two
// or more, C0.
int CursorOfModifiers(int modifiers);

class TKxCursors {
 public:
  TKxCursor& operator[](int i) { return cursors_[static_cast<std::size_t>(i)]; }
  const TKxCursor& operator[](int i) const { return cursors_[static_cast<std::size_t>(i)]; }

  int ValueCursor() const { return valueCursor_; }
  void SetValueCursor(int c) { valueCursor_ = c >= 0 && c < kCursorCount ? c : -1; }
  int ActiveCount() const;
  bool AnyActive() const { return ActiveCount() > 0; }

  // Puts cursor c at t and makes it active; the first cursor placed shows
  // its values in the Value column.
  void Place(int c, const TKxUInt64& t);
  // Cursor c becomes inactive; the Value column shows none when it was c.
  void Off(int c);
  void AllOff();
  // The next active cursor after the value cursor (wrapping), or -1.
  void NextValueCursor();
  void SetColours(const int32_t (&colours)[kCursorCount]);

  // The chooser entries: " ", then "C%d" for each active cursor, then
  // "C%d-C%d" (k, j) for each active pair j < k.
  std::vector<std::string> ChooserItems() const;
  // What a chooser's label shows for its entry, named and with its unit:
  // a cursor's time ("C0 = 250 ns"), the distance of a pair ("C1-C0 =
  // 40 ns", "-" before the number when the first cursor is earlier), or " ".
  std::string ChoiceText(const std::string& choice, const TKxTimeSettings& time) const;

 private:
  std::array<TKxCursor, kCursorCount> cursors_;
  int valueCursor_ = -1;
};

}  // namespace Kelvox
