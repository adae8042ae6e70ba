/*
 * Keeps the state of the cursors and turns it into chooser entries and label texts. Place and Off
 * also maintain the value cursor, and NextValueCursor moves it through the active ones. ChoiceText
 * parses the strings that ChooserItems builds, so the two have to agree on the form of an entry.
 */
#include "viewer/waveform/model/kx_cursors.h"

#include "viewer/model/kx_time_readout.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_time_math.h"

namespace Kelvox {

namespace {

// "C3" gives 3; anything else -1.
int CursorNumber(const std::string& text, std::size_t at) {
  if (text.size() < at + 2 || text[at] != 'C') return -1;
  const char digit = text[at + 1];
  return digit >= '0' && digit < '0' + kCursorCount ? digit - '0' : -1;
}

}  // namespace

int CursorOfModifiers(int modifiers) {
  switch (modifiers & (kModShift | kModAlt | kModCtrl)) {
    case kModAlt:
      return 1;
    case kModShift:
      return 2;
    case kModCtrl:
      return 3;
    default:
      return 0;
  }
}

int TKxCursors::ActiveCount() const {
  int n = 0;
  for (const TKxCursor& c : cursors_) n += c.active ? 1 : 0;
  return n;
}

void TKxCursors::Place(int c, const TKxUInt64& t) {
  if (c < 0 || c >= kCursorCount) return;
  // Only a missing value cursor is filled in: placing a second cursor leaves the Value column on
  // the first.
  if (valueCursor_ == -1) valueCursor_ = c;
  (*this)[c].time = Defined(t);
  (*this)[c].active = true;
}

void TKxCursors::Off(int c) {
  if (c < 0 || c >= kCursorCount) return;
  (*this)[c].active = false;
  (*this)[c].drawn = false;
  if (valueCursor_ == c) valueCursor_ = -1;
}

void TKxCursors::AllOff() {
  for (int c = 0; c < kCursorCount; ++c) Off(c);
}

void TKxCursors::NextValueCursor() {
  for (int step = 1; step <= kCursorCount; ++step) {
    // Without a value cursor the search starts at C0: -1 + 1 + 4 is 4, and 4 % 4 is 0. The last
    // step comes back to the current cursor, so a sole active one stays chosen.
    const int c = ((valueCursor_ < 0 ? -1 : valueCursor_) + step + kCursorCount) % kCursorCount;
    if ((*this)[c].active) {
      valueCursor_ = c;
      return;
    }
  }
  valueCursor_ = -1;
}

void TKxCursors::SetColours(const int32_t (&colours)[kCursorCount]) {
  for (int c = 0; c < kCursorCount; ++c) (*this)[c].colour = colours[c];
}

std::vector<std::string> TKxCursors::ChooserItems() const {
  std::vector<std::string> items{" "};
  for (int c = 0; c < kCursorCount; ++c) {
    if ((*this)[c].active) items.push_back("C" + std::to_string(c));
  }
  for (int j = 0; j < kCursorCount; ++j) {
    for (int k = j + 1; k < kCursorCount; ++k) {
      if ((*this)[j].active && (*this)[k].active) {
        items.push_back("C" + std::to_string(k) + "-C" + std::to_string(j));
      }
    }
  }
  return items;
}

std::string TKxCursors::ChoiceText(const std::string& choice, const TKxTimeSettings& time) const {
  const int k = CursorNumber(choice, 0);
  if (k < 0) return " ";
  if (choice.size() == 2) return choice + " = " + TimeReadout((*this)[k].time, time);
  // "C2-C0" has five characters and gives k = 2 from position 0 and j = 0 from position 3.
  const int j = choice.size() == 5 && choice[2] == '-' ? CursorNumber(choice, 3) : -1;
  if (j < 0) return " ";
  const TKxUInt64& tk = (*this)[k].time;
  const TKxUInt64& tj = (*this)[j].time;
  // The earlier time is taken from the later one and the sign is written as text.
  if (tk < tj) return choice + " = -" + TimeReadout(Minus(tj, tk), time);
  return choice + " = " + TimeReadout(Minus(tk, tj), time);
}

}  // namespace Kelvox
