/*
 * Sums up one history for a row of time columns: how many changes a column holds, where the last
 * one is, and whether its values include unknowns and how far they range. Run picks the way: a
 * history in time order is sought through chunk summaries, change bits and sampled times, one
 * whose times went back is walked record by record. In the seeking sweep a column is tried in turn
 * from the samples, from a run of records read ahead, and by an exact seek, and the place p moves
 * on past what was answered. The same summaries tell BitChangeSpan the first and last change of a
 * bit in a range.
 */
#include "kernel/history/kx_dump_sweep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "kernel/history/kx_dump_sweep_impl.h"
#include "kernel/history/kx_guided_search.h"

namespace Kelvox {

using namespace SweepDetail;

namespace {

// A column of at least this many records takes the blocks at its ends
// whole: its range may then take in values of less than a block on either
// side, an eighth of the column at most, and the column reads no record.
constexpr std::size_t kCoverRecords = 8 * kBlock;
// Calls fn with the words of bits i .. j - 1, each shifted down to its
// first bit and cut to the bits of the stretch, until fn answers true.
template <typename Fn>
bool EachWord(const std::vector<uint64_t>& bits, std::size_t i, std::size_t j, Fn&& fn) {
  // For i = 60 and j = 70 the first round hands out bits 60 to 63 as a word of four bits, the
  // second bits 64 to 69 as a word of six.
  while (i < j) {
    const std::size_t from = i % 64;
    const std::size_t to = std::min<std::size_t>(64, from + (j - i));
    uint64_t w = bits[i / 64] >> from;
    // A stretch of all 64 bits skips the mask, as a shift by 64 is undefined.
    if (to - from < 64) w &= (uint64_t{1} << (to - from)) - 1;
    if (fn(w)) return true;
    i += to - from;
  }
  return false;
}

bool AnyBits(const std::vector<uint64_t>& bits, std::size_t i, std::size_t j) {
  return EachWord(bits, i, j, [](uint64_t w) { return w != 0; });
}

// The last set bit among bits i .. j - 1; j when there is none.
std::size_t LastBit(const std::vector<uint64_t>& bits, std::size_t i, std::size_t j) {
  // Goes back word by word, b being the exclusive end of what is left. For i = 60 and j = 70 it
  // looks at bits 64 to 69 first, then at 60 to 63.
  for (std::size_t b = j; b > i;) {
    const std::size_t word = (b - 1) / 64;
    const std::size_t low = std::max(i, word * 64);
    uint64_t w = bits[word];
    const std::size_t top = b - word * 64;  // bits below this one count
    // top runs from 1 to 64; at 64 the whole word counts and the shift would be undefined.
    if (top < 64) w &= (uint64_t{1} << top) - 1;
    w &= ~uint64_t{0} << (low - word * 64);
    if (w) return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(w));
    b = low;
  }
  // j lies outside the stretch, so callers can test the answer with found < j.
  return j;
}

// The first mark from `from` on whose time is not before t, where the
// marks before `from` lie before t: the stretch is found by doubling
// steps, then bisected, so that ascending times cost the log of their
// distance.
uint64_t MarkNotBefore(const TKxDumpMarks& marks, uint64_t from, uint64_t t) {
  const uint64_t count = marks.Count();
  uint64_t lo = from;
  // From mark 10 the probes are 10, 12 and 16: every failed probe moves lo behind it and doubles
  // the step. The bisection then covers just the last step.
  for (uint64_t step = 1;; step *= 2) {
    const uint64_t probe = lo + step - 1;
    if (probe >= count) return marks.LowerBoundIn(t, lo, count);
    // The probe itself may be the answer, hence the end at probe + 1.
    if (marks.Time(probe) >= t) return marks.LowerBoundIn(t, lo, probe + 1);
    lo = probe + 1;
  }
}

}  // namespace

inline void TKxDumpSweep::TSweeper::Run() {
  // Cleared before the test for an empty history, so that a result used again does not keep the
  // entries of an earlier ask.
  result_.Clear();
  if (history_.Empty()) return;
  if (history_.Ordered()) {
    Seeking();
    return;
  }
  // Seeking by time needs ascending times, which this history does not have.
  Walking();
  // As the seeking sweep: what only a column of several records needs.
  for (TKxSweepEntry& entry : result_.entries) {
    // Extend fills the range and the unknown flag from the first record on, while AddEntry leaves
    // both alone for a single one; resetting them makes the two ways agree.
    if (entry.records > 1) continue;
    entry.unknown = false;
    entry.low = entry.high = 0.0;
  }
}

// Narrows from..to to the first and last change within it. first may be written even when the
// answer is false, so callers must not use it then.
inline bool TKxDumpSweep::TSweeper::ChangeSpan(uint64_t from, uint64_t to, uint64_t& first, uint64_t& last) {
  if (history_.Empty() || from > to) return false;
  TPlace p;
  history_.WalkStart(from, &p);
  // WalkStart gives the record before from when there is one, and that record is outside the
  // range. The index may now be one past the chunk's end, which NextChange takes as a step to the
  // next chunk.
  std::size_t i = p.index + (history_.Time(p) < from ? 1 : 0);
  if (!NextChange(p.chunk, i, to) || (first = TimeOf(history_.PlaceIn(p.chunk, i))) > to) return false;
  const std::size_t k0 = p.chunk, i0 = i;
  // The last record at or before to.
  if (to == UINT64_MAX) {
    // to + 1 would wrap to 0 here, so the last record of the history is taken directly.
    p = LastOf(history_.Chunks() - 1);
  } else {
    // The record before to + 1 is the last one at or before to, also when several records share
    // the time to.
    history_.WalkStart(to + 1, &p);
  }
  // The search back may stop at the chunk of the first change; the test after it refuses a change
  // that lies before the first one.
  std::size_t j = p.index;
  // The first change is at or before to, so a change at or before p is.
  if (!PreviousChange(p.chunk, j, k0) || p.chunk < k0 || (p.chunk == k0 && j < i0)) return false;
  last = TimeOf(history_.PlaceIn(p.chunk, j));
  return true;
}

// Moves k and i to the first change at or after them. Later chunks are entered at record 0, where
// their first time is checked against to before their summary is asked for. The change found may
// still lie after to, so the caller compares its time.
inline bool TKxDumpSweep::TSweeper::NextChange(std::size_t& k, std::size_t& i, uint64_t to) {
  for (; k < history_.Chunks(); ++k, i = 0) {
    if (i == 0 && history_.ChunkFirstTime(k) > to) return false;
    const std::size_t n = Records(k);
    if (i >= n || Chunk(k).changes == 0) continue;
    const std::vector<uint64_t>& bits = Detail(k).change_bits;
    for (std::size_t w = i / 64; w < bits.size(); ++w) {
      uint64_t word = bits[w];
      // Clears the bits of records before i, in the word the search starts in.
      if (w == i / 64) word &= ~uint64_t{0} << (i % 64);
      if (word == 0) continue;
      i = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
      if (i < n) return true;
      // Bits further on stand for still later records, so the rest of the chunk cannot hold an
      // answer either.
      break;
    }
  }
  return false;
}

// Moves k and j back to the last change at or before them, j itself included, without going below
// chunk least. Within that chunk it may return a record before the caller's range.
inline bool TKxDumpSweep::TSweeper::PreviousChange(std::size_t& k, std::size_t& j, std::size_t least) {
  // j is set from chunk k - 1 before k itself is lowered; the other order would take the record
  // count of the wrong chunk.
  for (;; j = Records(k - 1) - 1, --k) {
    if (Chunk(k).changes > 0) {
      const std::vector<uint64_t>& bits = Detail(k).change_bits;
      for (std::size_t w = j / 64 + 1; w-- > 0;) {
        uint64_t word = bits[w];
        // Keeps bits 0 to j of the word: for j = 5 the mask is (2 << 5) - 1 = 63, the six lowest
        // bits.
        if (w == j / 64 && j % 64 != 63) word &= (uint64_t{2} << (j % 64)) - 1;
        if (word == 0) continue;
        j = w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(word));
        return true;
      }
    }
    // Also keeps k from going below 0, since least is at least 0.
    if (k <= least) return false;
  }
}

// Column c runs from starts[c - 1] up to but without starts[c]; column 0 lies before the first
// start and column n from the last start on. With starts 10, 20, 30 the time 20 belongs to column
// 2. from is a column the answer is not before, usually the current one, so the next eight are
// tried before bisecting.
inline std::size_t TKxDumpSweep::TSweeper::ColumnOf(uint64_t t, std::size_t from) const {
  const uint64_t* starts = ask_.column_starts;
  const std::size_t n = ask_.column_count;
  for (std::size_t c = from, near = std::min(n, from + 8); c < near; ++c) {
    if (t < starts[c]) return c;
  }
  from = std::min(n, from + 8);
  return static_cast<std::size_t>(std::upper_bound(starts + from, starts + n, t) - starts);
}

// The bounds hold one mark more than there are column starts: the last is the first mark at or
// after the end. Comparing marks therefore answers the same question without looking up the
// record's time.
inline bool TKxDumpSweep::TSweeper::AtOrAfterEnd(const TPlace& p) {
  if (column_marks_) return history_.Mark(p) >= (*column_marks_)[ask_.column_count];
  return TimeOf(p) >= ask_.end;
}

// As ColumnOf, but on marks: bounds[c] is the first mark not before starts[c], so mark < bounds[c]
// says the same as time < starts[c]. The bound of the end is left out of the search, which keeps
// the answer at n or less.
inline std::size_t TKxDumpSweep::TSweeper::ColumnOfPlace(const TPlace& p, std::size_t from) {
  if (!column_marks_) return ColumnOf(TimeOf(p), from);
  const uint64_t mark = history_.Mark(p);
  const uint64_t* bounds = column_marks_->data();
  const std::size_t n = ask_.column_count;
  for (std::size_t c = from, near = std::min(n, from + 8); c < near; ++c) {
    if (mark < bounds[c]) return c;
  }
  from = std::min(n, from + 8);
  return static_cast<std::size_t>(std::upper_bound(bounds + from, bounds + n, mark) - bounds);
}

// The end is exclusive, and the last column has no start after it, so it ends with the ask.
inline uint64_t TKxDumpSweep::TSweeper::ColumnEnd(std::size_t column) const {
  return column < ask_.column_count ? ask_.column_starts[column] : ask_.end;
}

// kNoMark tells SeekTo to seek by time, which is what happens when the column starts are not
// ascending.
inline uint64_t TKxDumpSweep::TSweeper::ColumnEndMark(std::size_t column) const {
  return column_marks_ ? (*column_marks_)[std::min(column, ask_.column_count)] : TKxDumpMarks::kNoMark;
}

// Column 0 begins one after the start because records exactly at the start get an entry of their
// own, the one with at_start.
inline uint64_t TKxDumpSweep::TSweeper::ColumnStart(std::size_t column) const {
  return column == 0 ? ask_.start + 1 : ask_.column_starts[column - 1];
}

// Moves p to the first record at or after t and returns how many records it passed; prev becomes
// the last of them and is left alone when there are none. bound must be the mark that belongs to
// t, or kNoMark.
inline std::size_t TKxDumpSweep::TSweeper::SeekTo(TPlace& p, uint64_t t, uint64_t bound, TPlace& prev) {
  const TSummary& bounds = Bounds();
  std::size_t passed = 0;
  std::size_t k = p.chunk;
  std::size_t lo = p.index;
  // Chunks that end before t are passed on their last times alone. From record 100 of a chunk of
  // 256 to record 20 of the next, passed is 156 + 20 = 176.
  while (k < history_.Chunks() && bounds.last[k] < t) {
    passed += Records(k) - lo;
    ++k;
    lo = 0;
  }
  if (k == history_.Chunks()) {
    if (passed > 0) prev = LastOf(k - 1);
    p = End();
    return passed;
  }
  // t falls between two chunks: the answer is the first record of this one and nothing needs to be
  // sought inside it.
  if (k != p.chunk && bounds.first[k] >= t) {
    prev = LastOf(k - 1);
    p = TPlace{k, 0};
    return passed;
  }
  // The chunk's last record is at or after t: the answer lies in it.
  const TPlace from = k == p.chunk ? p : TPlace{k, 0};
  const TPlace q = bound == TKxDumpMarks::kNoMark ? history_.SeekInChunk(from, t, prev)
                                                  : history_.SeekMarkInChunk(from, bound, prev);
  passed += q.index - (k == p.chunk ? p.index : 0);
  p = q;
  return passed;
}

inline void TKxDumpSweep::TSweeper::Seeking() {
  TPlace p;
  history_.WalkStart(ask_.start, &p);
  if (TimeOf(p) < ask_.start) {
    Note(result_.has_before, result_.before, result_.before_time, p);
    history_.Advance(p);
  }
  if (!Past(p) && TimeOf(p) == ask_.start) {
    TPlace q = p, last = p;
    // start + 1 would wrap to 0 at the largest time; all remaining records then lie at the start.
    const std::size_t records = ask_.start == ~uint64_t{0}
                                    ? SeekEnd(q, last)
                                    : SeekTo(q, ask_.start + 1, TKxDumpMarks::kNoMark, last);
    AddEntry(0, true, p, q, last, records);
    p = q;
  }
  // Columns are tried from the summaries while the last one read held as
  // many records as a sample stands for.
  bool try_coarse = ask_.coarse;
  std::size_t column = 0;
  while (!Past(p)) {
    if (AtOrAfterEnd(p)) {
      Note(result_.has_after, result_.after, result_.after_time, p);
      return;
    }
    column = ColumnOfPlace(p, column);
    if (try_coarse && column < ask_.column_count) {
      // Gives the first column the samples could not answer; the columns before it already have
      // their entries.
      const std::size_t exact = CoarseRun(column, p.chunk);
      if (exact > column) {
        TPlace passed;
        // The start of column exact is the end of the column before it, so the time and the mark
        // name the same bound.
        SeekTo(p, ColumnStart(exact), ColumnEndMark(exact - 1), passed);
        continue;
      }
    }
    TPlace q = p, last = p;
    if (ahead_ && ahead_now_) {
      if (const std::size_t read = AheadColumn(column, p, q)) {
        // A column with fewer records than one sample stands for cannot be proved dense from
        // samples, so the coarse try rests until a fuller column turns up.
        try_coarse = ask_.coarse && read >= Step();
        p = q;
        continue;
      }
    }
    std::size_t records = SeekTo(q, ColumnEnd(column), ColumnEndMark(column), last);
    // Columns of a run's records at most are read ahead again.
    ahead_now_ = records <= kRun / 4;
    // Without a step here p would stay where it is and the loop would not end.
    if (records == 0) {
      // Column starts out of order: the record gets a column of its own.
      history_.Advance(q);
      records = 1;
      last = p;
    }
    AddEntry(column, false, p, q, last, records);
    try_coarse = ask_.coarse && records >= Step();
    p = q;
  }
}

// Answers a column from the run of records read ahead. Returns the records it took, with q set
// behind them, or 0 when the column is left to the seek; q counts just in the first case. The
// second pass is for a column that starts inside the run but goes on past its end.
inline std::size_t TKxDumpSweep::TSweeper::AheadColumn(std::size_t column, const TPlace& p, TPlace& q) {
  TAhead& a = ahead_records_;
  const uint64_t bound = ColumnEndMark(column);
  for (int pass = 0; pass < 2; ++pass) {
    // The run serves several short columns in turn and is read again when p has left it.
    if (a.count == 0 || p.chunk != a.chunk || p.index < a.first || p.index >= a.first + a.count) {
      if (pass > 0) return 0;
      ReadAhead(p);
      if (a.count == 0) return 0;
    }
    const std::size_t from = p.index - a.first;
    std::size_t to = from;
    while (to < a.count && history_.Mark(a.places[to]) < bound) ++to;
    // Column starts out of order: the seek gives the record a column.
    if (to == from) return 0;
    if (to < a.count) {
      q = a.places[to];
    } else if (a.first + a.count == Records(a.chunk)) {
      // The run ends its chunk, and the column with it unless the next
      // chunk starts before the column's end.
      if (!Past(a.after) && history_.Mark(a.after) < bound) return 0;
      // after is the place behind the run, here the start of the next chunk or the end of the
      // history.
      q = a.after;
    } else if (from == 0) {
      // A column longer than a run: left to the seek, and so are the next
      // columns until one is short again.
      ahead_now_ = false;
      return 0;
    } else {
      // Reading again from p puts the column at the start of the run. If it still does not fit,
      // the next pass finds from at 0 and gives up.
      ReadAhead(p);
      if (a.count == 0) return 0;
      continue;
    }
    AddAheadEntry(column, p, from, to);
    return to - from;
  }
  return 0;
}

inline void TKxDumpSweep::TSweeper::ReadAhead(const TPlace& p) {
  TAhead& a = ahead_records_;
  // The buffers are sized at first use and kept for later runs, so a sweep that reads nothing
  // ahead does not pay for them.
  if (a.places.empty()) {
    a.places.resize(kRun);
    a.a.resize(kRun);
    a.b.resize(kRun);
    a.numbers.resize(kRun);
  }
  // The first run short: a view may end after a few records.
  const std::size_t run = a.runs++ == 0 ? kRun / 8 : kRun;
  a.chunk = p.chunk;
  a.first = p.index;
  a.after = p;
  // The read moves after on behind the last record it gave, which AheadColumn relies on when the
  // run ends its chunk.
  a.count = history_.ReadRunNarrow(a.after, run, a.places.data(), a.a.data(), a.b.data());
  for (std::size_t r = 0; r < a.count; ++r)
    a.numbers[r] = ValueNumberLow(a.a[r], a.b[r], shape_.Width(), ask_.number_format, ask_.declared_signed);
}

inline void TKxDumpSweep::TSweeper::AddAheadEntry(std::size_t column, const TPlace& p, std::size_t from,
                                                  std::size_t to) {
  const TAhead& a = ahead_records_;
  // from and to count within the run, i and j within the chunk: with a run starting at record 100,
  // from 4 and to 7 are records 104 to 106.
  const std::size_t k = a.chunk, i = p.index, j = a.first + to;
  const TChunkSummary& s = Chunk(k);
  const TChunkDetail& d = Detail(k);
  const bool all_change = RepeatsOf(k) == 0;
  TKxSweepEntry entry;
  entry.column = column;
  // Only changes count, as for the seek's columns.
  entry.records = all_change ? to - from : CountChanges(d, i, j);
  if (entry.records == 0) return;
  // When the whole stretch consists of changes its last record is the last change, and the bits
  // need not be searched.
  const std::size_t last = entry.records == to - from ? j - 1 : LastBit(d.change_bits, i, j);
  entry.last = a.places[last - a.first];
  entry.time = TimeOf(entry.last);
  entry.has_number = whole_width_;
  entry.number = a.numbers[last - a.first];
  if (entry.records > 1) {
    entry.unknown = s.unknowns > 0 && ((i == 0 && j == s.records) || AnyBits(d.unknown_bits, i, j));
    double low = kRealMinStart, high = kRealMaxStart;
    for (std::size_t r = from; r < to; ++r) {
      // A record that writes the value in force again is no change and is left out here as in the
      // count.
      if (!all_change && !(d.change_bits[(a.first + r) / 64] >> ((a.first + r) % 64) & 1u)) continue;
      low = std::min(low, a.numbers[r]);
      high = std::max(high, a.numbers[r]);
    }
    entry.low = low;
    entry.high = high;
  }
  result_.entries.push_back(entry);
}

inline std::size_t TKxDumpSweep::TSweeper::SeekEnd(TPlace& p, TPlace& prev) const {
  std::size_t passed = Records(p.chunk) - p.index;
  for (std::size_t k = p.chunk + 1; k < history_.Chunks(); ++k) passed += Records(k);
  // With a single record passed, the caller's last already is that record.
  if (passed > 1) prev = LastOf(history_.Chunks() - 1);
  p = End();
  return passed;
}

inline void TKxDumpSweep::TSweeper::Note(bool& has, TPlace& place, uint64_t& time, const TPlace& p) {
  has = true;
  place = p;
  time = TimeOf(p);
}

inline void TKxDumpSweep::TSweeper::AddEntry(std::size_t column, bool at_start, const TPlace& p,
                                             const TPlace& q, const TPlace& last, std::size_t records) {
  TKxSweepEntry entry;
  entry.column = column;
  entry.at_start = at_start;
  // Only changes count: of the bit, or of the whole value. A column of
  // records that write the value in force again shows none.
  entry.records = Changes(p, q);
  // AddEntry makes no entry for a column of repeats, though the caller still moves past its
  // records.
  if (entry.records == 0) return;
  entry.last = entry.records == records ? last : LastChange(p, q, last);
  entry.time = TimeOf(entry.last);
  if (entry.records > 1) {
    entry.unknown = Unknown(p, q);
    // A well-filled column may round its range out to whole blocks, see kCoverRecords; a smaller
    // one is read exactly at its ends.
    if (ask_.limits && shape_.Ranged()) Range(p, q, entry.records >= kCoverRecords, entry.low, entry.high);
  }
  result_.entries.push_back(entry);
}

// Splits the stretch from p up to but without q into parts of one chunk, i to j - 1. A q at record
// 0 of a chunk gives that chunk an empty part, which is skipped. fn ends the walk by answering
// true.
template <typename Fn>
inline void TKxDumpSweep::TSweeper::EachChunk(const TPlace& p, const TPlace& q, Fn&& fn) {
  for (std::size_t k = p.chunk; k < history_.Chunks() && k <= q.chunk; ++k) {
    const std::size_t i = k == p.chunk ? p.index : 0;
    const std::size_t j = k == q.chunk ? q.index : Records(k);
    if (i < j && fn(k, i, j)) return;
  }
}

inline std::size_t TKxDumpSweep::TSweeper::Changes(const TPlace& p, const TPlace& q) {
  // Within a chunk whose every record is a change: all of them.
  const bool one_chunk = q.chunk == p.chunk || (q.chunk == p.chunk + 1 && q.index == 0);
  // The usual case of a column inside one chunk then costs a subtraction and no look at the bits.
  if (one_chunk && RepeatsOf(p.chunk) == 0)
    return (q.chunk == p.chunk ? q.index : Records(p.chunk)) - p.index;
  std::size_t count = 0;
  EachChunk(p, q, [&](std::size_t k, std::size_t i, std::size_t j) {
    const TChunkSummary& s = Chunk(k);
    // A chunk covered whole has its count in the summary; a part of one needs its bits counted.
    count += i == 0 && j == s.records ? s.changes : CountChanges(Detail(k), i, j);
    return false;
  });
  return count;
}

// Looks from the last chunk of the stretch backwards, so it stops at the first chunk that has a
// change in its part. q may be the end of the history, hence the cut to the last chunk.
inline TPlace TKxDumpSweep::TSweeper::LastChange(const TPlace& p, const TPlace& q, const TPlace& last) {
  for (std::size_t k = std::min(q.chunk, history_.Chunks() - 1) + 1; k-- > p.chunk;) {
    const std::size_t i = k == p.chunk ? p.index : 0;
    const std::size_t j = k == q.chunk ? q.index : Records(k);
    if (i >= j) continue;
    Chunk(k);
    const std::size_t found = LastBit(Detail(k).change_bits, i, j);
    if (found < j) return PlaceOf(k, found, found == p.index && k == p.chunk ? p : last);
  }
  return last;
}

inline bool TKxDumpSweep::TSweeper::Unknown(const TPlace& p, const TPlace& q) {
  if (shape_.Real()) return false;
  bool any = false;
  EachChunk(p, q, [&](std::size_t k, std::size_t i, std::size_t j) {
    const TChunkSummary& s = Chunk(k);
    // The chunk's count settles two cases without the bits: no unknowns at all, or the chunk
    // covered whole.
    any = s.unknowns > 0 && ((i == 0 && j == s.records) || AnyBits(Detail(k).unknown_bits, i, j));
    return any;
  });
  return any;
}

inline void TKxDumpSweep::TSweeper::Range(const TPlace& p, const TPlace& q, bool cover, double& low,
                                          double& high) {
  low = kRealMinStart;
  high = kRealMaxStart;
  EachChunk(p, q, [&](std::size_t k, std::size_t i, std::size_t j) {
    const TChunkSummary& c = Chunk(k);
    if (i == 0 && j == Records(k)) {
      low = std::min(low, c.low);
      high = std::max(high, c.high);
      return false;
    }
    const TChunkDetail& s = Detail(k);
    // Whole blocks from the summary, the ends of the stretch read; the
    // chunk's last block, shorter than the others, is whole when the
    // stretch ends with the chunk.
    const std::size_t first_block = cover ? i / kBlock : (i + kBlock - 1) / kBlock;
    const std::size_t last_block = cover || j == Records(k) ? (j + kBlock - 1) / kBlock : j / kBlock;
    // The stretch holds no whole block, so all of it is read.
    if (first_block >= last_block) {
      ScanRange(k, i, j, p, low, high);
      return false;
    }
    ScanRange(k, i, first_block * kBlock, p, low, high);
    for (std::size_t b = first_block; b < last_block; ++b) {
      low = std::min(low, s.low[b]);
      high = std::max(high, s.high[b]);
    }
    // The blocks may reach past j, with cover or at a short last block; the min then leaves an
    // empty stretch, for which ScanRange returns at once.
    ScanRange(k, std::min(j, last_block * kBlock), j, p, low, high);
    return false;
  });
}

inline void TKxDumpSweep::TSweeper::ScanRange(std::size_t k, std::size_t i, std::size_t j, const TPlace& near,
                                              double& low, double& high) {
  if (i >= j) return;
  const std::vector<uint64_t>& changes = Detail(k).change_bits;
  TPlace at = PlaceOf(k, i, near);
  while (i < j) {
    const std::size_t n = history_.ReadRunMarks(at, std::min(kRun, j - i), marks_.data(), words_.data());
    // A read that gives nothing would leave i where it is and loop for ever.
    if (n == 0) return;
    for (std::size_t r = 0; r < n; ++r) {
      if (!(changes[(i + r) / 64] >> ((i + r) % 64) & 1u)) continue;
      const double v = shape_.Value(&words_[r * history_.Stride()]);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    i += n;
  }
}

// Finds the chunk in which t falls and how many of its samples lie before t. With samples at 10,
// 50 and 90 and the last record at 120, t = 60 gives 2 and t = 100 gives 3. from must be the
// answer for a time not after t, since the search does not go back before it.
inline TKxDumpSweep::TSweeper::TSampled TKxDumpSweep::TSweeper::SampleAt(uint64_t t, const TSampled& from) {
  const TSummary& bounds = Bounds();
  const std::size_t n = history_.Chunks();
  std::size_t k = from.chunk;
  while (k < n && bounds.last[k] < t) ++k;
  // All records lie before t; chunk n marks the end of the history.
  if (k == n) return {n, 0};
  const TChunkSummary& s = Chunk(k);
  const uint64_t* samples = summary_->samples.data() + s.sample_at;
  const std::size_t count = s.samples;
  std::size_t lo = k == from.chunk ? std::min(from.before, count) : 0;
  if (lo == count || samples[lo] >= t) return {k, lo};
  // The chunk's last record is at or after t: past the last sample when
  // no sample is.
  if (samples[count - 1] < t) return {k, count};
  return {k, FirstNotBefore(lo, samples[lo], count - 1, samples[count - 1], t,
                            [samples](std::size_t i) { return samples[i]; })};
}

// Tells from samples alone whether at least two records lie between the two times, and gives the
// last one it can name. Later records of the range may follow that one, up to the next sample.
inline bool TKxDumpSweep::TSweeper::SurelyDense(const TSampled& a, const TSampled& b, TPlace& last) {
  const std::size_t n = history_.Chunks();
  if (a.chunk == n) return false;
  const std::size_t samples_a = Chunk(a.chunk).samples;
  if (b.chunk == a.chunk) {
    // Two samples at least: the records G (before) apart from a's on.
    if (b.before < a.before + 2) return false;
    // Samples a.before to b.before - 1 lie in the range: with 3 and 6 these are 3, 4 and 5, and
    // the last is record 5 * Step().
    last = {a.chunk, (b.before - 1) * Step()};
    return true;
  }
  // Chunk a's last record lies in the range, and so do those after it up
  // to b's first sample: a second one is a whole chunk between, b's first
  // record, or a sample of a after t0 that is not a's last record.
  const bool second = b.chunk > a.chunk + 1 || (b.chunk < n && b.before > 0) ||
                      (a.before < samples_a && a.before * Step() + 1 < Records(a.chunk));
  if (!second) return false;
  if (b.chunk < n && b.before > 0) {
    last = {b.chunk, (b.before - 1) * Step()};
  } else {
    // No sample of chunk b lies before the end, so the last record known to be in the range closes
    // the chunk before it.
    const std::size_t k = std::min(b.chunk, n) - 1;
    last = {k, Records(k) - 1};
  }
  return true;
}

inline bool TKxDumpSweep::TSweeper::BlocksUnknown(const TSampled& a, const TSampled& b) {
  const std::size_t n = history_.Chunks();
  for (std::size_t k = a.chunk; k < n && k <= b.chunk; ++k) {
    const TChunkSummary& s = Chunk(k);
    if (s.unknowns == 0) continue;
    // The block of the sample before the range reaches into it and is counted too, so an unknown
    // value shortly before the column can mark it.
    const std::size_t from = k == a.chunk ? (a.before > 0 ? a.before - 1 : 0) : 0;
    const std::size_t to = k == b.chunk ? b.before : s.samples;
    if (from < to && AnyBits(summary_->unknown_blocks, s.sample_at + from, s.sample_at + to)) return true;
  }
  return false;
}

// Writes coarse entries from column c on and returns the first column without one. A column is
// written once the next proves dense as well: with columns 4 to 6 dense and 7 not, 4 and 5 get
// entries and 6 is returned for an exact read.
inline std::size_t TKxDumpSweep::TSweeper::CoarseRun(std::size_t c, std::size_t chunk) {
  TSampled a = SampleAt(ColumnStart(c), {chunk, 0});
  TSampled b = SampleAt(ColumnEnd(c), a);
  TPlace last;
  if (!SurelyDense(a, b, last) || !SurelyChanges(a, b)) return c;
  while (c < ask_.column_count) {
    const TSampled next = SampleAt(ColumnEnd(c + 1), b);
    TPlace next_last;
    if (!SurelyDense(b, next, next_last) || !SurelyChanges(b, next)) break;
    TKxSweepEntry entry;
    entry.column = c;
    // Stands for more than one change and is no count, as coarse says.
    entry.records = 2;
    entry.coarse = true;
    entry.unknown = BlocksUnknown(a, b);
    if (ask_.limits && shape_.Ranged()) SampledRange(a, b, entry.low, entry.high);
    entry.last = last;
    entry.time = SampleTime(last);
    result_.entries.push_back(entry);
    // The end of this column is the start of the next, so a bound is looked up once.
    a = b;
    b = next;
    last = next_last;
    ++c;
  }
  return c;
}

inline void TKxDumpSweep::TSweeper::SampledRange(const TSampled& a, const TSampled& b, double& low,
                                                 double& high) {
  low = kRealMinStart;
  high = kRealMaxStart;
  const std::size_t n = history_.Chunks();
  // The first and last stretch between samples, as (chunk, sample).
  std::size_t ka = a.chunk, ia = 0;
  // The range starts inside the stretch that begins at the sample before it, which may be the last
  // sample of the previous chunk. With a.before 3 and b.before 6 the stretches taken are 2 to 5,
  // so values up to a step outside either bound may count.
  if (a.before > 0) {
    ia = a.before - 1;
  } else if (ka > 0) {
    ia = Chunk(--ka).samples - 1;
  }
  std::size_t kb = std::min(b.chunk, n), ib = 0;
  if (kb < n && b.before > 0) {
    ib = b.before - 1;
  } else if (kb > 0) {
    ib = Chunk(--kb).samples - 1;
  }
  std::vector<double>& chunk_low = summary_->chunk_low;
  std::vector<double>& chunk_high = summary_->chunk_high;
  if (chunk_low.size() < n) {
    // NaN marks a chunk whose range has not been kept yet.
    chunk_low.resize(n, std::nan(""));
    chunk_high.resize(n, std::nan(""));
  }
  for (std::size_t k = ka; k <= kb && k < n; ++k) {
    const bool whole = (k != ka || ia == 0) && k != kb;
    // Only chunks closed when they were summarised are kept here.
    if (whole && !std::isnan(chunk_low[k])) {
      low = std::min(low, chunk_low[k]);
      high = std::max(high, chunk_high[k]);
      continue;
    }
    const TChunkSummary& c = Chunk(k);
    // An open chunk can still get records, which would make a kept range too narrow.
    if (c.closed) {
      chunk_low[k] = c.low;
      chunk_high[k] = c.high;
    }
    const std::size_t from = k == ka ? ia : 0;
    const std::size_t to = k == kb ? std::min(ib, c.samples - 1) : c.samples - 1;
    if (from == 0 && to + 1 == c.samples) {
      low = std::min(low, c.low);
      high = std::max(high, c.high);
      continue;
    }
    const double* lows = summary_->sample_low.data() + c.sample_at;
    const double* highs = summary_->sample_high.data() + c.sample_at;
    for (std::size_t i = from; i <= to; ++i) {
      low = std::min(low, lows[i]);
      high = std::max(high, highs[i]);
    }
  }
}

// Assumes the worst, that all repeats of the chunks touched fall into the range, and asks whether
// two changes would still be left. 33 records with 31 repeats pass, 33 with 32 do not.
inline bool TKxDumpSweep::TSweeper::SurelyChanges(const TSampled& a, const TSampled& b) {
  const std::size_t n = history_.Chunks();
  std::size_t repeats = 0;
  for (std::size_t k = a.chunk; k < n && k <= b.chunk; ++k) repeats += RepeatsOf(k);
  if (repeats == 0) return true;
  const std::size_t step = Step();
  std::size_t records = 0;
  if (b.chunk == a.chunk) {
    // Records a.before * step .. (b.before - 1) * step lie in the range.
    records = b.before > a.before ? (b.before - 1 - a.before) * step + 1 : 0;
  } else {
    if (a.before * step < Records(a.chunk)) records += Records(a.chunk) - a.before * step;
    for (std::size_t k = a.chunk + 1; k < std::min(b.chunk, n); ++k) records += Records(k);
    if (b.chunk < n && b.before > 0) records += (b.before - 1) * step + 1;
  }
  return records >= repeats + 2;
}

inline std::size_t TKxDumpSweep::TSweeper::RepeatsOf(std::size_t k) {
  // Keeps the answer for the chunk asked last, as neighbouring columns mostly ask for the same
  // one.
  if (k != repeats_chunk_) {
    const TChunkSummary& s = Chunk(k);
    repeats_ = s.records - s.changes;
    repeats_chunk_ = k;
  }
  return repeats_;
}

inline uint64_t TKxDumpSweep::TSweeper::SampleTime(const TPlace& place) {
  // A chunk's last record need not be a sample. The other places SurelyDense gives are multiples
  // of Step(), so the division below is exact.
  if (place.index + 1 == Records(place.chunk)) return Bounds().last[place.chunk];
  return summary_->samples[Chunk(place.chunk).sample_at + place.index / Step()];
}

inline void TKxDumpSweep::TSweeper::Walking() {
  TPlace p;
  history_.WalkStart(ask_.start, &p);
  TBitChanges changes;
  TValueChanges values(history_.Stride());
  for (; !Past(p); history_.Advance(p)) {
    const uint64_t t = history_.Time(p);
    // A record exactly at the start counts even when the end is not after it.
    if (t >= ask_.end && t != ask_.start) {
      Note(result_.has_after, result_.after, result_.after_time, p);
      return;
    }
    history_.Planes(p, words_.data());
    const uint32_t* w = words_.data();
    // Asked for records before the start as well, since what changes and values hold carries over
    // from one record to the next.
    const bool counts = Counts(changes, values, w);
    if (result_.entries.empty() && t < ask_.start) {
      // Overwritten by later records before the start, so the last of them remains.
      Note(result_.has_before, result_.before, result_.before_time, p);
    } else if (counts) {
      WalkRecord(p, t, w);
    }
  }
}

inline void TKxDumpSweep::TSweeper::WalkRecord(const TPlace& p, uint64_t t, const uint32_t* w) {
  std::vector<TKxSweepEntry>& entries = result_.entries;
  // A record whose time went back to the start or before it, after entries were made, joins the
  // entry in hand.
  if (t <= ask_.start) {
    if (entries.empty()) NewEntry(0, true);
    Extend(entries.back(), p, t, w);
    return;
  }
  const std::size_t column = ColumnOf(t);
  // Columns do not go down from entry to entry: after an entry for column 5, a record that falls
  // into column 3 extends that of column 5.
  if (entries.empty() || entries.back().at_start || column > entries.back().column) NewEntry(column, false);
  Extend(entries.back(), p, t, w);
}

inline void TKxDumpSweep::TSweeper::NewEntry(std::size_t column, bool at_start) {
  TKxSweepEntry entry;
  entry.column = column;
  entry.at_start = at_start;
  // Start values that the first value replaces, whatever it is.
  entry.low = kRealMinStart;
  entry.high = kRealMaxStart;
  result_.entries.push_back(entry);
}

inline void TKxDumpSweep::TSweeper::Extend(TKxSweepEntry& entry, const TPlace& p, uint64_t t,
                                           const uint32_t* w) {
  ++entry.records;
  entry.last = p;
  entry.time = t;
  if (shape_.Unknown(w)) entry.unknown = true;
  if (shape_.Ranged()) {
    const double v = shape_.Value(w);
    entry.low = std::min(entry.low, v);
    entry.high = std::max(entry.high, v);
  }
}

// Translates the column starts and the end into marks once and keeps them for the next history
// asked about the same columns. The result points into the sweep and is overwritten when the ask
// or the marks change.
const std::vector<uint64_t>* TKxDumpSweep::ColumnMarks(const TKxDumpMarks& marks, const TKxSweepAsk& ask) {
  TColumnMarks& c = column_marks_;
  const uint64_t* starts = ask.column_starts;
  const std::size_t n = ask.column_count;
  // The count is part of the key because marks added since can lie at or after a bound that had
  // none before.
  if (c.marks != &marks || c.count != marks.Count() || c.end != ask.end || c.starts.size() != n ||
      !std::equal(starts, starts + n, c.starts.begin())) {
    c.marks = &marks;
    c.count = marks.Count();
    c.end = ask.end;
    c.starts.assign(starts, starts + n);
    c.bounds.resize(n + 1);
    c.ascending = true;
    uint64_t from = 0, last = 0;
    for (std::size_t i = 0; i <= n && c.ascending; ++i) {
      const uint64_t t = i < n ? starts[i] : ask.end;
      // The search for a bound begins at the one before it, which holds just for ascending starts.
      // The first that goes back ends the loop, and the bounds after it are not filled in.
      c.ascending = t >= last;
      from = c.bounds[i] = MarkNotBefore(marks, from, t);
      last = t;
    }
  }
  // Column starts out of order are left to the times.
  return c.ascending ? &c.bounds : nullptr;
}

void TKxDumpSweep::Sweep(const TKxDumpBuffer& history, const TKxSweepAsk& ask, TKxSweepResult& result) {
  TSweeper(*this, history, ask, result).Run();
}

bool TKxDumpSweep::BitChangeSpan(const TKxDumpBuffer& history, int bit, uint64_t from, uint64_t to,
                                 uint64_t& first, uint64_t& last) {
  // ChangeSpan finds its places by time, which needs a history in order.
  if (bit < 0 || !history.Ordered()) return false;
  TKxSweepAsk ask;
  ask.bit = bit;
  // TSweeper takes a result to fill, but ChangeSpan answers through first and last.
  TKxSweepResult unused;
  return TSweeper(*this, history, ask, unused).ChangeSpan(from, to, first, last);
}

}  // namespace Kelvox
