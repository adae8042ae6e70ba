// Find value: the search for the next (or previous) time at which a row's
// value becomes the one looked for. The history searches its own records;
// this goes through the recorded span in stretches of time sized to take
// a few milliseconds each, so that the window can keep answering between
// them however long the history is.
#pragma once

#include <cstdint>

#include "kernel/text/kx_uint64.h"
#include "viewer/waveform/model/kx_value_query.h"

namespace Kelvox {

enum class TKxSearchState { Idle, Running, Found, NotFound };

class TKxValueSearch {
 public:
  // Looks from t on (later) or back from t: at t itself when `at`, else
  // strictly after or before it, within first..last.
  void Start(TKxValueQuery query, uint64_t t, bool later, bool at, uint64_t first, uint64_t last);
  // Searches the next stretch; Running until the answer is known.
  TKxSearchState Step(TKxViewerHost& host);
  // The search ends without an answer; the query stays for the next one.
  void Stop() { state_ = TKxSearchState::Idle; }
  // Forgets the query too (a new design: its signals are gone).
  void Clear();

  TKxSearchState State() const { return state_; }
  bool Running() const { return state_ == TKxSearchState::Running; }
  uint64_t FoundTime() const { return found_; }
  bool HasQuery() const { return query_.var != nullptr; }
  const TKxValueQuery& Query() const { return query_; }
  bool Later() const { return later_; }

  // How long a stretch should take; a stretch is made longer or shorter
  // after each by how long it took.
  static constexpr double kSliceMilliseconds = 8.0;

 private:
  void Grow(double milliseconds);

  TKxValueQuery query_;
  TKxSearchState state_ = TKxSearchState::Idle;
  bool later_ = true;
  uint64_t next_ = 0;  // where the next stretch starts (later) or ends
  uint64_t first_ = 0, last_ = 0;
  uint64_t window_ = 1;
  uint64_t found_ = 0;
};

}  // namespace Kelvox
