// Searches of ascending times that guess: the times of a dump run about
// evenly, so a search that guesses where a time lies between the two ends
// it knows finds it in a few reads instead of the log of the stretch, and
// halving the stretch whenever a guess did not keeps it within twice the
// log however uneven the times are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Kelvox {

// The first i in lo .. hi whose time_at (i) is not before t, where
// time_at (lo) = t_lo < t <= t_hi = time_at (hi) and times never go down.
template <typename TimeAt>
std::size_t FirstNotBefore(std::size_t lo, uint64_t t_lo, std::size_t hi, uint64_t t_hi, uint64_t t,
                           TimeAt&& time_at) {
  bool guess = true;
  while (hi - lo > 1) {
    const std::size_t width = hi - lo;
    std::size_t probe = lo + width / 2;
    if (guess && t_hi > t_lo) {
      // 64 bits do while the product fits, as it nearly always does.
      const uint64_t along = t - t_lo, across = t_hi - t_lo;
      const std::size_t part =
          along < (uint64_t{1} << 32) && width < (std::size_t{1} << 31)
              ? static_cast<std::size_t>(along * (width - 1) / across)
              : static_cast<std::size_t>(static_cast<unsigned __int128>(along) * (width - 1) / across);
      probe = std::clamp<std::size_t>(lo + 1 + part, lo + 1, hi - 1);
    }
    const uint64_t at = time_at(probe);
    if (at < t) {
      lo = probe;
      t_lo = at;
    } else {
      hi = probe;
      t_hi = at;
    }
    guess = !guess || hi - lo <= width / 2;
  }
  return hi;
}

// The first i in first .. last - 1 whose time_at (i) is not before t, last
// when there is none; times never go down.
template <typename TimeAt>
std::size_t GuidedLowerBound(std::size_t first, std::size_t last, uint64_t t, TimeAt&& time_at) {
  if (first >= last) return last;
  const uint64_t t_first = time_at(first);
  if (t_first >= t) return first;
  const uint64_t t_last = time_at(last - 1);
  if (t_last < t) return last;
  return FirstNotBefore(first, t_first, last - 1, t_last, t, time_at);
}

}  // namespace Kelvox
