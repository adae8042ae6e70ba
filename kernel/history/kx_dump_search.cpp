#include "kernel/history/kx_dump_search.h"

#include <vector>

namespace Kelvox {

namespace {

// Records read per run: enough to amortise the run's set-up, few enough
// that the words of wide values stay in the cache.
constexpr std::size_t kRunRecords = 256;

// The record's A and B planes (the first 2 * words of its plane words)
// equal the pattern's under the mask (differ: they do not).
bool Matches(const uint32_t* record, const TKxValuePattern& p) {
  const std::size_t n = p.words;
  uint32_t differ = 0;
  for (std::size_t w = 0; w < n; ++w) {
    differ |= ((record[w] ^ p.a[w]) | (record[n + w] ^ p.b[w])) & p.mask[w];
  }
  return (differ == 0) != p.differ;
}

}  // namespace

bool FindValueChange(const TKxDumpBuffer& history, uint64_t from, uint64_t to, const TKxValuePattern& pattern,
                     bool last, uint64_t& time) {
  if (history.Nw() == kRealWords || history.Empty() || from > to) return false;
  if (pattern.words != static_cast<std::size_t>(history.Nw()) || !pattern.a || !pattern.b || !pattern.mask) {
    return false;
  }
  // From the record before `from`: it tells whether the value already was
  // the pattern there.
  TKxDumpBuffer::TPlace place;
  if (history.WalkStart(from, &place) == kNoRecord) return false;
  const std::size_t stride = history.Stride();
  std::vector<uint64_t> times(kRunRecords);
  std::vector<uint32_t> words(kRunRecords * stride);
  // A history whose times went back somewhere has in-range records after
  // later ones: it is read to its end.
  const bool ordered = history.Ordered();
  bool was = false;
  bool found = false;
  while (const std::size_t n = history.ReadRun(place, kRunRecords, times.data(), words.data())) {
    for (std::size_t j = 0; j < n; ++j) {
      const uint64_t t = times[j];
      if (ordered && t > to) return found;
      const bool is = Matches(words.data() + j * stride, pattern);
      if (is && !was && t >= from && t <= to) {
        time = t;
        found = true;
        if (!last) return true;
      }
      was = is;
    }
  }
  return found;
}

}  // namespace Kelvox
