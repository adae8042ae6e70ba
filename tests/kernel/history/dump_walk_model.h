// Reference answers for the history lookups: the walks from the first
// record, written as plainly as possible, against which the bisecting
// lookups are checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/history/kx_dump_buffer.h"

namespace KelvoxTest {

// The shape of a history's values: words per plane (or kRealWords),
// strengths, the valid bits of the top word.
struct TShape {
  const char* name;
  int nw;
  bool strength;
  uint32_t top_mask;
};

inline std::size_t LinearRecordAt(const std::vector<uint64_t>& times, uint64_t t) {
  std::size_t candidate = Kelvox::kNoRecord;
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (times[i] == t) return i;
    if (times[i] > t) break;
    candidate = i;
  }
  return candidate;
}

inline uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

inline std::size_t LinearNearest(const std::vector<uint64_t>& times, uint64_t t) {
  if (times.empty()) return Kelvox::kNoRecord;
  if (times[0] == t) return 0;
  for (std::size_t i = 1; i < times.size(); ++i) {
    if (times[i] == t) return i;
    if (times[i] > t) return Distance(times[i], t) < Distance(times[i - 1], t) ? i : i - 1;
  }
  return times.size() - 1;
}

inline std::size_t LinearWalkStart(const std::vector<uint64_t>& times, uint64_t t) {
  if (times.empty()) return Kelvox::kNoRecord;
  std::size_t i = 0;
  while (i < times.size() && times[i] < t) ++i;
  return i == 0 ? 0 : i - 1;
}

}  // namespace KelvoxTest
