// A range and cursors asked for from outside the page (the command line of
// the window or of --render), checked against the recorded span and then
// made the page's view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kelvox {

class TKxWaveformModel;

struct TKxViewChoice {
  // The range shown, in precision steps; the recorded span where unset.
  std::optional<uint64_t> from, to;
  // C0, C1, ... at these times.
  std::vector<uint64_t> cursors;
  bool Empty() const { return !from && !to && cursors.empty(); }
};

// Shows the range and places the cursors. Empty on success, else the one
// line that says what is wrong (and the view stays as it was).
std::string PlaceView(TKxWaveformModel& model, const TKxViewChoice& choice);

}  // namespace Kelvox
