#include "kernel/history/kx_dump_search.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace Kelvox {

namespace {

// Records read per run: enough to amortise the run's set-up, few enough
// that the words of wide values stay in the cache.
constexpr std::size_t kRunRecords = 256;
// Runs a search for a bit's next change reads before it asks the bit's
// summaries.
constexpr std::size_t kNearRuns = 4;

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

// The plane bit of a pattern whose mask has one bit, else -1.
int SinglePatternBit(const TKxValuePattern& pattern) {
  int bit = -1;
  for (std::size_t w = 0; w < pattern.words; ++w) {
    const uint32_t m = pattern.mask[w];
    if (m == 0) continue;
    if (bit >= 0 || (m & (m - 1)) != 0) return -1;
    bit = static_cast<int>(w * 32) + std::countr_zero(m);
  }
  return bit;
}

// What a read of a history found.
enum class TScan { kFound, kNone, kStopped };

// Reads from the record before `from` on, at most `budget` runs of records
// (0: no limit); kStopped, with the time of the last record read in
// `reached`, when the budget ran out before the answer was known.
TScan Scan(const TKxDumpBuffer& history, uint64_t from, uint64_t to, const TKxValuePattern& pattern, bool last,
           uint64_t& time, std::size_t budget, uint64_t& reached) {
  // From the record before `from`: it tells whether the value already was
  // the pattern there.
  TKxDumpBuffer::TPlace place;
  if (history.WalkStart(from, &place) == kNoRecord) return TScan::kNone;
  const std::size_t stride = history.Stride();
  std::vector<uint64_t> times(kRunRecords);
  std::vector<uint32_t> words(kRunRecords * stride);
  // A history whose times went back somewhere has in-range records after
  // later ones: it is read to its end.
  const bool ordered = history.Ordered();
  bool was = false;
  bool found = false;
  for (std::size_t runs = 0;; ++runs) {
    if (budget > 0 && runs == budget) return TScan::kStopped;
    const std::size_t n = history.ReadRun(place, kRunRecords, times.data(), words.data());
    if (n == 0) break;
    for (std::size_t j = 0; j < n; ++j) {
      const uint64_t t = times[j];
      if (ordered && t > to) return found ? TScan::kFound : TScan::kNone;
      const bool is = Matches(words.data() + j * stride, pattern);
      if (is && !was && t >= from && t <= to) {
        time = t;
        found = true;
        if (!last) return TScan::kFound;
      }
      was = is;
    }
    reached = times[n - 1];
  }
  return found ? TScan::kFound : TScan::kNone;
}

}  // namespace

bool FindValueChange(const TKxDumpBuffer& history, uint64_t from, uint64_t to, const TKxValuePattern& pattern,
                     bool last, uint64_t& time, TKxDumpSweep* sweep) {
  if (history.Nw() == kRealWords || history.Empty() || from > to) return false;
  if (pattern.words != static_cast<std::size_t>(history.Nw()) || !pattern.a || !pattern.b || !pattern.mask) {
    return false;
  }
  uint64_t reached = 0;
  // Records that leave the pattern's one bit alone cannot become the
  // pattern when the record before was not: the first match and the last
  // lie among the records that change the bit. (A history of one bit
  // changes it at nearly every record: nothing to narrow there.) A few
  // records are read first: a busy bit has its next change there, found
  // without the summaries of the chunk.
  const int bit = sweep ? SinglePatternBit(pattern) : -1;
  if (bit >= 0 && (history.Nw() > 1 || history.TopMask() > 1) && history.Ordered()) {
    // (A last match is read for where the range holds few records.)
    const TScan near = Scan(history, from, to, pattern, last, time, kNearRuns, reached);
    if (near != TScan::kStopped) return near == TScan::kFound;
    if (!last) from = std::max(from, reached);
    uint64_t first = 0, last_change = 0;
    if (!sweep->BitChangeSpan(history, bit, from, to, first, last_change)) return false;
    from = first;
    to = last_change;
  }
  return Scan(history, from, to, pattern, last, time, 0, reached) == TScan::kFound;
}

}  // namespace Kelvox
