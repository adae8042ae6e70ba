// Named markers beyond the four cursors: any number of times with a name
// each (A, B, ... by default), drawn as labelled lines through the rows
// and in the ruler, listed to jump to, renamed and deleted; the cursor
// choosers measure from a cursor to a marker.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kernel/text/kx_uint64.h"

namespace Kelvox {

class TKxAsker;
class TKxCursors;
struct TKxTimeSettings;

struct TKxMarker {
  std::string name;
  TKxUInt64 time = TKxUInt64(0);
};

// More markers than this are refused: the list, the ruler and the
// choosers stay usable.
inline constexpr std::size_t kMarkerLimit = 1000;

class TKxMarkers {
 public:
  // In time order (the list and the ruler show them so).
  const std::vector<TKxMarker>& All() const { return markers_; }
  std::size_t Count() const { return markers_.size(); }
  bool Empty() const { return markers_.empty(); }
  const TKxMarker& operator[](std::size_t i) const { return markers_[i]; }
  void Clear() { markers_.clear(); }

  // The first of A..Z, AA..AZ, BA... that no marker has.
  std::string NextDefaultName() const;
  // A marker at t with the next default name; its index, or none past the
  // limit.
  std::optional<std::size_t> Add(const TKxUInt64& t);
  // A marker named `name` (a name not allowed gets a default one); its
  // index, or none past the limit.
  std::optional<std::size_t> Add(const std::string& name, const TKxUInt64& t);
  // False, and no change, for a name not allowed or taken by another marker.
  bool Rename(std::size_t i, const std::string& name);
  void Remove(std::size_t i);
  std::optional<std::size_t> Find(const std::string& name) const;
  // The first marker after t (later), or the last one before it.
  std::optional<std::size_t> Next(const TKxUInt64& t, bool later) const;

  // A name a marker may have: not empty, at most 64 bytes, no control
  // bytes and no blank at either end, and not like a cursor's entry in
  // the choosers ("C0".."C3", "C1-...").
  static bool NameAllowed(const std::string& name);

 private:
  std::size_t Insert(TKxMarker marker);
  std::vector<TKxMarker> markers_;
};

// A marker as a waveform cell of `width` pixels shows it: the pixel column
// of its line, for the markers within the view, in time order.
struct TKxMarkerMark {
  int x = 0;
  std::size_t index = 0;
};
std::vector<TKxMarkerMark> VisibleMarkers(const TKxMarkers& markers, const class TKxWaveView& view, int width);

// "Rename Marker": asks for marker i's new name until one is allowed;
// false when cancelled.
bool AskMarkerName(TKxAsker& asker, TKxMarkers& markers, std::size_t i);

// The choosers' entries for the markers: each marker's name, then
// "C%d-NAME" for each active cursor and each marker.
std::vector<std::string> MarkerChooserItems(const TKxMarkers& markers, const TKxCursors& cursors);
// What a chooser's label shows for a marker's entry; none for an entry
// that names no marker.
std::optional<std::string> MarkerChoiceText(const std::string& choice, const TKxMarkers& markers,
                                            const TKxCursors& cursors, const TKxTimeSettings& time);

}  // namespace Kelvox
