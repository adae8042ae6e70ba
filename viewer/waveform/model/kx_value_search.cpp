/*
 * Searches a time span piece by piece: Start sets the limits and the first position, and each Step
 * asks the host about one stretch and moves on until a match or the end of the span. The measured
 * duration of a stretch sets the length of the next.
 */
#include "viewer/waveform/model/kx_value_search.h"

#include <algorithm>
#include <chrono>

namespace Kelvox {

namespace {

// The first stretch: this part of the span, so that a match near the
// cursor is found at once.
constexpr uint64_t kFirstStretchDivisor = 1024;
constexpr uint64_t kMaxTime = ~uint64_t{0};

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > kMaxTime - b ? kMaxTime : a + b; }

}  // namespace

void TKxValueSearch::Start(TKxValueQuery query, uint64_t t, bool later, bool at, uint64_t first,
                           uint64_t last) {
  query_ = std::move(query);
  later_ = later;
  first_ = first;
  last_ = last;
  window_ = std::max<uint64_t>(1, (last - std::min(first, last)) / kFirstStretchDivisor);
  state_ = TKxSearchState::Running;
  if (later) {
    // Here t + 1 would wrap to 0 and restart at the beginning; NotFound keeps Step from searching.
    if (!at && t == kMaxTime) state_ = TKxSearchState::NotFound;
    next_ = std::max(at ? t : t + 1, first);
    if (next_ > last) state_ = TKxSearchState::NotFound;
  } else {
    if (!at && t == 0) state_ = TKxSearchState::NotFound;
    next_ = std::min(at ? t : t - 1, last);
    if (next_ < first) state_ = TKxSearchState::NotFound;
  }
}

void TKxValueSearch::Clear() {
  query_ = TKxValueQuery{};
  state_ = TKxSearchState::Idle;
}

void TKxValueSearch::Grow(double milliseconds) {
  // Under 2 ms the stretch grows fourfold, over 8 ms it is halved, and it stays at least 1 because
  // Step subtracts 1 from it.
  if (milliseconds < kSliceMilliseconds / 4) {
    window_ = window_ > kMaxTime / 4 ? kMaxTime : window_ * 4;
  } else if (milliseconds > kSliceMilliseconds) {
    window_ = std::max<uint64_t>(1, window_ / 2);
  }
}

TKxSearchState TKxValueSearch::Step(TKxViewerHost& host) {
  if (state_ != TKxSearchState::Running) return state_;
  // Both ends are included: back from 100 with a window of 30 covers 71..100, and the next stretch
  // ends at 70.
  const uint64_t lo = later_ ? next_ : (next_ - first_ < window_ ? first_ : next_ - (window_ - 1));
  const uint64_t hi = later_ ? std::min(SaturatingAdd(next_, window_ - 1), last_) : next_;
  const auto start = std::chrono::steady_clock::now();
  uint64_t t = 0;
  const bool found = host.FindValue(query_.var, query_.element, lo, hi, query_.pattern, !later_, t);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (found) {
    found_ = t;
    return state_ = TKxSearchState::Found;
  }
  // Tested before next_ moves, so neither hi + 1 nor lo - 1 can wrap.
  if (later_ ? hi >= last_ : lo <= first_) return state_ = TKxSearchState::NotFound;
  next_ = later_ ? hi + 1 : lo - 1;
  Grow(ms);
  return state_;
}

}  // namespace Kelvox
