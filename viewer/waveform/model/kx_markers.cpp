/*
 * Keeps a list of named times in time order with no name used twice, and turns it into what
 * waveform cells and the choosers show. New markers pass through Insert, which places them by
 * bisection, and VisibleMarkers relies on that order to bisect in turn. An index is a position in
 * the list, so adding or removing a marker shifts those behind it. Chooser entries are plain text,
 * and MarkerChoiceText resolves them by name, which is why NameAllowed keeps marker names apart
 * from cursor entries.
 */
#include "viewer/waveform/model/kx_markers.h"

#include <algorithm>

#include "viewer/model/kx_time_readout.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_wave_prompts.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

namespace {

constexpr std::size_t kNameLimit = 64;

// A, B, ..., Z, AA, AB, ...: the spreadsheet's column names.
std::string DefaultName(std::size_t n) {
  std::string name;
  // Counts in base 26 without a zero digit, last letter first. For n = 27, the loop starts at 28:
  // 27 % 26 gives 'B' and leaves 1, then 0 gives 'A', so the name is "AB".
  for (++n; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

// As the cursors' choices read: "C1-A = -20 ns".
std::string Distance(const TKxUInt64& from, const TKxUInt64& to, const TKxTimeSettings& time) {
  // The smaller time is taken from the larger in both cases, and a negative result gets its sign
  // as text: from 10 to 30 reads as "-" and the readout of 20.
  if (from < to) return "-" + TimeReadout(Minus(to, from), time);
  return TimeReadout(Minus(from, to), time);
}

}  // namespace

bool TKxMarkers::NameAllowed(const std::string& name) {
  if (name.empty() || name.size() > kNameLimit || name.front() == ' ' || name.back() == ' ') return false;
  for (const char c : name) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // refused as control bytes.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  // "C0".."C3" and "C1-..." are the choosers' entries of the cursors.
  const bool cursor_like = name.size() >= 2 && name[0] == 'C' && name[1] >= '0' && name[1] <= '3' &&
                           (name.size() == 2 || name[2] == '-');
  // "C1" and "C1-A" are refused, while "C4" and "C10" pass.
  return !cursor_like;
}

std::string TKxMarkers::NextDefaultName() const {
  // The names differ for each n, so the search ends after at most Count() + 1 tries; a name freed
  // by a removal or a rename is given out again.
  for (std::size_t n = 0;; ++n) {
    std::string name = DefaultName(n);
    if (!Find(name)) return name;
  }
}

std::size_t TKxMarkers::Insert(TKxMarker marker) {
  // After those at the same time: a new marker goes last among equals.
  const auto at = std::upper_bound(markers_.begin(), markers_.end(), marker.time,
                                   [](const TKxUInt64& t, const TKxMarker& m) { return t < m.time; });
  return static_cast<std::size_t>(markers_.insert(at, std::move(marker)) - markers_.begin());
}

std::optional<std::size_t> TKxMarkers::Add(const TKxUInt64& t) { return Add(std::string(), t); }

std::optional<std::size_t> TKxMarkers::Add(const std::string& name, const TKxUInt64& t) {
  if (markers_.size() >= kMarkerLimit) return std::nullopt;
  // A name already taken is treated like one not allowed: the marker is still added, under a
  // default name.
  const bool usable = NameAllowed(name) && !Find(name);
  return Insert({usable ? name : NextDefaultName(), t});
}

bool TKxMarkers::Rename(std::size_t i, const std::string& name) {
  if (i >= markers_.size() || !NameAllowed(name)) return false;
  const std::optional<std::size_t> taken = Find(name);
  // Finding the marker itself is no clash, so confirming an unchanged name succeeds.
  if (taken && *taken != i) return false;
  markers_[i].name = name;
  return true;
}

void TKxMarkers::Remove(std::size_t i) {
  if (i < markers_.size()) markers_.erase(markers_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::optional<std::size_t> TKxMarkers::Find(const std::string& name) const {
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    if (markers_[i].name == name) return i;
  }
  return std::nullopt;
}

// Both comparisons are strict, so a marker at t itself is passed over and repeated jumps move on.
// With times 10, 20, 20, 30 and t = 20, later gives index 3 and earlier gives index 0.
std::optional<std::size_t> TKxMarkers::Next(const TKxUInt64& t, bool later) const {
  if (later) {
    for (std::size_t i = 0; i < markers_.size(); ++i) {
      if (t < markers_[i].time) return i;
    }
  } else {
    // The test comes before the decrement, so the unsigned index reaches 0 and the loop still
    // ends.
    for (std::size_t i = markers_.size(); i-- > 0;) {
      if (markers_[i].time < t) return i;
    }
  }
  return std::nullopt;
}

bool AskMarkerName(TKxAsker& asker, TKxMarkers& markers, std::size_t i) {
  if (i >= markers.Count()) return false;
  TKxPrompt prompt{"Rename Marker", "Name of the marker", markers[i].name};
  std::string answer;
  while (asker.Ask(prompt, answer)) {
    if (markers.Rename(i, answer)) return true;
    // Stored names have all passed NameAllowed, so a match here means that the name is taken, and
    // no match means that it is not allowed.
    asker.Tell(markers.Find(answer) ? "Another marker has the name " + answer
                                    : "A marker's name is 1 to 64 characters, not C0 to C3");
    prompt.text = answer;
  }
  return false;
}

std::vector<TKxMarkerMark> VisibleMarkers(const TKxMarkers& markers, const TKxWaveView& view, int width) {
  std::vector<TKxMarkerMark> marks;
  if (width <= 0 || !view.HasSpan()) return marks;
  // In time order: the first one inside the view is found by bisection, so
  // that many markers cost only those shown.
  const std::vector<TKxMarker>& all = markers.All();
  auto it = std::lower_bound(all.begin(), all.end(), view.ViewStart(),
                             [](const TKxMarker& m, const TKxUInt64& t) { return m.time < t; });
  // Both ends of the view count as inside: the bisection keeps a marker at the start, and this
  // test keeps one at the end.
  for (; it != all.end() && !(view.ViewEnd() < it->time); ++it) {
    // At the view's last time the last column inside the cell shows it.
    marks.push_back({std::min(view.CellX(it->time, width), width - 1), static_cast<std::size_t>(it - all.begin())});
  }
  return marks;
}

std::vector<std::string> MarkerChooserItems(const TKxMarkers& markers, const TKxCursors& cursors) {
  std::vector<std::string> items;
  for (const TKxMarker& m : markers.All()) items.push_back(m.name);
  for (int c = 0; c < kCursorCount; ++c) {
    if (!cursors[c].active) continue;
    for (const TKxMarker& m : markers.All()) items.push_back("C" + std::to_string(c) + "-" + m.name);
  }
  return items;
}

std::optional<std::string> MarkerChoiceText(const std::string& choice, const TKxMarkers& markers,
                                            const TKxCursors& cursors, const TKxTimeSettings& time) {
  // The whole text is tried as a marker's name before it is read as a cursor's entry.
  if (const std::optional<std::size_t> m = markers.Find(choice))
    return choice + " = " + TimeReadout(markers[*m].time, time);
  // Four characters are the shortest entry, such as "C1-A"; the length is tested before the
  // characters are read.
  if (choice.size() < 4 || choice[0] != 'C' || choice[1] < '0' || choice[1] > '3' || choice[2] != '-') return std::nullopt;
  // Everything after the first dash is the name, so "C1-A-B" finds the marker "A-B".
  const std::optional<std::size_t> m = markers.Find(choice.substr(3));
  const int c = choice[1] - '0';
  if (!m || !cursors[c].active) return std::nullopt;
  return choice + " = " + Distance(cursors[c].time, markers[*m].time, time);
}

}  // namespace Kelvox
