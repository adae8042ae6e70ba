#include "kernel/history/kx_dump_sweep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "kernel/history/kx_guided_search.h"
#include "kernel/text/kx_value_format.h"

namespace Kelvox {

namespace {

using TPlace = TKxDumpBuffer::TPlace;

// The summary key of a sweep in which every record counts (others: the
// bit, or -1 for the whole value).
constexpr int kEveryRecord = -2;
// Records read at once while a chunk is summarised or a stretch scanned.
constexpr std::size_t kRun = 256;
// Records per value range block of a real history.
constexpr std::size_t kBlock = 64;
// A column of at least this many records takes the blocks at its ends
// whole: its range may then take in values of less than a block on either
// side, an eighth of the column at most, and the column reads no record.
constexpr std::size_t kCoverRecords = 8 * kBlock;
// A history's samples take about this many bytes: few enough that a sweep
// finds them in the cache, so that a column that samples show to hold
// many records reads no record. Records per sample between the limits.
constexpr std::size_t kSampleBytes = 512 * 1024;
constexpr std::size_t kFewestPerSample = 16;
constexpr std::size_t kMostPerSample = 1024;

std::size_t WordsFor(std::size_t bits) { return (bits + 63) / 64; }

void SetBit(std::vector<uint64_t>& bits, std::size_t i) { bits[i / 64] |= uint64_t{1} << (i % 64); }

// Calls fn with the words of bits i .. j - 1, each shifted down to its
// first bit and cut to the bits of the stretch, until fn answers true.
template <typename Fn>
bool EachWord(const std::vector<uint64_t>& bits, std::size_t i, std::size_t j, Fn&& fn) {
  while (i < j) {
    const std::size_t from = i % 64;
    const std::size_t to = std::min<std::size_t>(64, from + (j - i));
    uint64_t w = bits[i / 64] >> from;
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
  for (std::size_t b = j; b > i;) {
    const std::size_t word = (b - 1) / 64;
    const std::size_t low = std::max(i, word * 64);
    uint64_t w = bits[word];
    const std::size_t top = b - word * 64;  // bits below this one count
    if (top < 64) w &= (uint64_t{1} << top) - 1;
    w &= ~uint64_t{0} << (low - word * 64);
    if (w) return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(w));
    b = low;
  }
  return j;
}

double RealOf(const uint32_t* words) {
  double value;
  std::memcpy(&value, words, sizeof value);
  return value;
}

// The first mark from `from` on whose time is not before t, where the
// marks before `from` lie before t: the stretch is found by doubling
// steps, then bisected, so that ascending times cost the log of their
// distance.
uint64_t MarkNotBefore(const TKxDumpMarks& marks, uint64_t from, uint64_t t) {
  const uint64_t count = marks.Count();
  uint64_t lo = from;
  for (uint64_t step = 1;; step *= 2) {
    const uint64_t probe = lo + step - 1;
    if (probe >= count) return marks.LowerBoundIn(t, lo, count);
    if (marks.Time(probe) >= t) return marks.LowerBoundIn(t, lo, probe + 1);
    lo = probe + 1;
  }
}

// How one record's plane words read: x bits, the state of one bit, a real
// or a vector's number.
class TRecordShape {
 public:
  TRecordShape(const TKxDumpBuffer& history, const TKxSweepAsk& ask)
      : real_(history.Nw() == kRealWords),
        nw_(real_ ? 1 : static_cast<std::size_t>(history.Nw())),
        strength_(history.HasStrength()),
        bit_(ask.bit),
        numbers_(!real_ && ask.numbers && ask.bit < 0),
        number_format_(ask.number_format),
        width_(std::min<uint32_t>(ask.width, static_cast<uint32_t>(nw_) * 32)),
        declared_signed_(ask.declared_signed) {}

  bool Real() const { return real_; }
  // The records have a value range: reals, and vectors read as numbers.
  bool Ranged() const { return real_ || numbers_; }
  bool Numbers() const { return numbers_; }
  // A ranged record's value; NaN (which no range takes) for x or z.
  double Value(const uint32_t* w) const {
    if (real_) return RealOf(w);
    return ValueNumber(w, w + nw_, width_, number_format_, declared_signed_);
  }
  // Any bit x (A 0, B 1); with a bit, that bit.
  bool Unknown(const uint32_t* w) const {
    if (real_) return false;
    if (bit_ >= 0) return (State(w) & 3u) == 2;  // B set, A clear
    for (std::size_t i = 0; i < nw_; ++i) {
      if (w[nw_ + i] & ~w[i]) return true;
    }
    return false;
  }
  // The bit's A and B in bits 0-1; with strengths S0 and S1 in bits 2-3.
  unsigned State(const uint32_t* w) const {
    const std::size_t word = static_cast<std::size_t>(bit_) / 32;
    if (real_ || word >= nw_) return 0;
    const unsigned shift = static_cast<unsigned>(bit_) % 32;
    unsigned state = (w[word] >> shift & 1u) | (w[nw_ + word] >> shift & 1u) << 1;
    if (strength_) state |= (w[2 * nw_ + word] >> shift & 1u) << 2 | (w[3 * nw_ + word] >> shift & 1u) << 3;
    return state;
  }

 private:
  bool real_;
  std::size_t nw_;
  bool strength_;
  int bit_;
  bool numbers_;
  uint32_t number_format_;
  uint32_t width_;
  bool declared_signed_;
};

// Whether each next record changes a bit's state; the first always does.
class TBitChanges {
 public:
  bool Counts(unsigned state) {
    const bool changed = !has_previous_ || state != previous_;
    previous_ = state;
    has_previous_ = true;
    return changed;
  }

 private:
  bool has_previous_ = false;
  unsigned previous_ = 0;
};

// Whether each next record changes the value (any plane word, strengths
// too): dumps write the same value again (every $dumpall, periodic writes),
// which is no change. The first record always is one.
class TValueChanges {
 public:
  explicit TValueChanges(std::size_t words) : previous_(words) {}
  bool Counts(const uint32_t* w) {
    const bool changed = !has_previous_ || !std::equal(previous_.begin(), previous_.end(), w);
    std::copy(w, w + previous_.size(), previous_.begin());
    has_previous_ = true;
    return changed;
  }

 private:
  bool has_previous_ = false;
  std::vector<uint32_t> previous_;
};

}  // namespace

// One sweep: the history, the question, the answer and the summaries.
class TKxDumpSweep::TSweeper {
 public:
  TSweeper(TKxDumpSweep& owner, const TKxDumpBuffer& history, const TKxSweepAsk& ask, TKxSweepResult& result)
      : owner_(owner),
        history_(history),
        ask_(ask),
        result_(result),
        shape_(history, ask),
        column_marks_(history.Marks().Ordered() && history.Ordered() ? owner.ColumnMarks(history.Marks(), ask)
                                                                     : nullptr),
        times_(history.Marks()),
        words_(history.Stride() * kRun),
        marks_(kRun) {}

  void Run() {
    result_.Clear();
    if (history_.Empty()) return;
    if (history_.Ordered()) {
      Seeking();
      return;
    }
    Walking();
    // As the seeking sweep: what only a column of several records needs.
    for (TKxSweepEntry& entry : result_.entries) {
      if (entry.records > 1) continue;
      entry.unknown = false;
      entry.low = entry.high = 0.0;
    }
  }

  // The times of the first and the last record from..to that change the
  // bit (the ask's), from the chunks' summaries: a chunk whose records
  // leave the bit alone is passed over whole, and only the records found
  // are read. An ordered history only.
  bool ChangeSpan(uint64_t from, uint64_t to, uint64_t& first, uint64_t& last) {
    if (history_.Empty() || from > to) return false;
    TPlace p;
    history_.WalkStart(from, &p);
    std::size_t i = p.index + (history_.Time(p) < from ? 1 : 0);
    if (!NextChange(p.chunk, i, to) || (first = TimeOf(history_.PlaceIn(p.chunk, i))) > to) return false;
    const std::size_t k0 = p.chunk, i0 = i;
    // The last record at or before to.
    if (to == UINT64_MAX) {
      p = LastOf(history_.Chunks() - 1);
    } else {
      history_.WalkStart(to + 1, &p);
    }
    std::size_t j = p.index;
    // The first change is at or before to, so a change at or before p is.
    if (!PreviousChange(p.chunk, j, k0) || p.chunk < k0 || (p.chunk == k0 && j < i0)) return false;
    last = TimeOf(history_.PlaceIn(p.chunk, j));
    return true;
  }

 private:
  // The first record at or after record i of chunk k that changes the bit
  // (k and i move there); false when there is none in a chunk that starts
  // at or before `to`.
  bool NextChange(std::size_t& k, std::size_t& i, uint64_t to) {
    for (; k < history_.Chunks(); ++k, i = 0) {
      if (i == 0 && history_.ChunkFirstTime(k) > to) return false;
      const std::size_t n = Records(k);
      if (i >= n || Chunk(k).changes == 0) continue;
      const std::vector<uint64_t>& bits = Detail(k).change_bits;
      for (std::size_t w = i / 64; w < bits.size(); ++w) {
        uint64_t word = bits[w];
        if (w == i / 64) word &= ~uint64_t{0} << (i % 64);
        if (word == 0) continue;
        i = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
        if (i < n) return true;
        break;
      }
    }
    return false;
  }
  // The last record at or before record j of chunk k that changes the bit,
  // in chunk `least` or after it.
  bool PreviousChange(std::size_t& k, std::size_t& j, std::size_t least) {
    for (;; j = Records(k - 1) - 1, --k) {
      if (Chunk(k).changes > 0) {
        const std::vector<uint64_t>& bits = Detail(k).change_bits;
        for (std::size_t w = j / 64 + 1; w-- > 0;) {
          uint64_t word = bits[w];
          if (w == j / 64 && j % 64 != 63) word &= (uint64_t{2} << (j % 64)) - 1;
          if (word == 0) continue;
          j = w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(word));
          return true;
        }
      }
      if (k <= least) return false;
    }
  }

  // ---- Places -----------------------------------------------------------------
  bool Past(const TPlace& p) const { return p.chunk >= history_.Chunks(); }
  TPlace End() const { return {history_.Chunks(), 0}; }
  std::size_t Records(std::size_t k) const { return history_.ChunkRecords(k); }
  // Chunk k's last record.
  TPlace LastOf(std::size_t k) const { return history_.PlaceIn(k, Records(k) - 1); }
  // Times by the reader of marks: the marks a sweep asks about lie near
  // each other.
  uint64_t MarkTime(uint64_t mark) { return times_.Time(mark); }
  uint64_t TimeOf(const TPlace& p) { return MarkTime(history_.Mark(p)); }
  // The place of record i of chunk k; near, when it is that record, saves
  // reading the chunk from a checkpoint.
  TPlace PlaceOf(std::size_t k, std::size_t i, const TPlace& near) const {
    return near.chunk == k && near.index == i ? near : history_.PlaceIn(k, i);
  }
  // The column of t, at or after column `from`: the records come in time
  // order, so the next one nearly always lies in one of the next columns.
  std::size_t ColumnOf(uint64_t t, std::size_t from = 0) const {
    const uint64_t* starts = ask_.column_starts;
    const std::size_t n = ask_.column_count;
    for (std::size_t c = from, near = std::min(n, from + 8); c < near; ++c) {
      if (t < starts[c]) return c;
    }
    from = std::min(n, from + 8);
    return static_cast<std::size_t>(std::upper_bound(starts + from, starts + n, t) - starts);
  }
  // Whether p lies at or after the view's end, and its column at or after
  // `from` (p before the end): by its mark where the columns' marks are
  // known, which saves looking up its time.
  bool AtOrAfterEnd(const TPlace& p) {
    if (column_marks_) return history_.Mark(p) >= (*column_marks_)[ask_.column_count];
    return TimeOf(p) >= ask_.end;
  }
  std::size_t ColumnOfPlace(const TPlace& p, std::size_t from) {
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
  uint64_t ColumnEnd(std::size_t column) const {
    return column < ask_.column_count ? ask_.column_starts[column] : ask_.end;
  }
  // The first mark at or after ColumnEnd (column); kNoMark when only times
  // are compared.
  uint64_t ColumnEndMark(std::size_t column) const {
    return column_marks_ ? (*column_marks_)[std::min(column, ask_.column_count)] : TKxDumpMarks::kNoMark;
  }
  uint64_t ColumnStart(std::size_t column) const {
    return column == 0 ? ask_.start + 1 : ask_.column_starts[column - 1];
  }

  // From p (a record before t) to the first record at or after t, past the
  // last record when there is none; whole chunks that end before t are
  // passed over by their last time. bound is the first mark at or after t
  // (kNoMark: not known). prev becomes the record before the new p when
  // records were passed. Answers the records passed.
  std::size_t SeekTo(TPlace& p, uint64_t t, uint64_t bound, TPlace& prev) {
    const TSummary& bounds = Bounds();
    std::size_t passed = 0;
    std::size_t k = p.chunk;
    std::size_t lo = p.index;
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

  // ---- Ordered histories: seek column by column ------------------------------
  void Seeking() {
    TPlace p;
    history_.WalkStart(ask_.start, &p);
    if (TimeOf(p) < ask_.start) {
      Note(result_.has_before, result_.before, result_.before_time, p);
      history_.Advance(p);
    }
    if (!Past(p) && TimeOf(p) == ask_.start) {
      TPlace q = p, last = p;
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
        const std::size_t exact = CoarseRun(column, p.chunk);
        if (exact > column) {
          TPlace passed;
          SeekTo(p, ColumnStart(exact), ColumnEndMark(exact - 1), passed);
          continue;
        }
      }
      TPlace q = p, last = p;
      std::size_t records = SeekTo(q, ColumnEnd(column), ColumnEndMark(column), last);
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

  // From p past the last record, which prev becomes; the records passed.
  std::size_t SeekEnd(TPlace& p, TPlace& prev) const {
    std::size_t passed = Records(p.chunk) - p.index;
    for (std::size_t k = p.chunk + 1; k < history_.Chunks(); ++k) passed += Records(k);
    if (passed > 1) prev = LastOf(history_.Chunks() - 1);
    p = End();
    return passed;
  }

  void Note(bool& has, TPlace& place, uint64_t& time, const TPlace& p) {
    has = true;
    place = p;
    time = TimeOf(p);
  }

  // The records p .. q (q excluded) of one column; last is the one before q.
  void AddEntry(std::size_t column, bool at_start, const TPlace& p, const TPlace& q, const TPlace& last,
                std::size_t records) {
    TKxSweepEntry entry;
    entry.column = column;
    entry.at_start = at_start;
    // Only changes count: of the bit, or of the whole value. A column of
    // records that write the value in force again shows none.
    entry.records = Changes(p, q);
    if (entry.records == 0) return;
    entry.last = entry.records == records ? last : LastChange(p, q, last);
    entry.time = TimeOf(entry.last);
    if (entry.records > 1) {
      entry.unknown = Unknown(p, q);
      if (ask_.limits && shape_.Ranged()) Range(p, q, entry.records >= kCoverRecords, entry.low, entry.high);
    }
    result_.entries.push_back(entry);
  }

  // ---- Questions about the records p .. q, chunk by chunk ----------------------
  template <typename Fn>
  void EachChunk(const TPlace& p, const TPlace& q, Fn&& fn) {
    for (std::size_t k = p.chunk; k < history_.Chunks() && k <= q.chunk; ++k) {
      const std::size_t i = k == p.chunk ? p.index : 0;
      const std::size_t j = k == q.chunk ? q.index : Records(k);
      if (i < j && fn(k, i, j)) return;
    }
  }

  // Whether a record counts: it changes the bit, or the value, or, for
  // every_record, it is there.
  bool Counts(TBitChanges& changes, TValueChanges& values, const uint32_t* w) const {
    if (ask_.bit >= 0) return changes.Counts(shape_.State(w));
    return ask_.every_record || values.Counts(w);
  }

  // The changes among the records p .. q.
  std::size_t Changes(const TPlace& p, const TPlace& q) {
    // Within a chunk whose every record is a change: all of them.
    const bool one_chunk = q.chunk == p.chunk || (q.chunk == p.chunk + 1 && q.index == 0);
    if (one_chunk && RepeatsOf(p.chunk) == 0)
      return (q.chunk == p.chunk ? q.index : Records(p.chunk)) - p.index;
    std::size_t count = 0;
    EachChunk(p, q, [&](std::size_t k, std::size_t i, std::size_t j) {
      const TChunkSummary& s = Chunk(k);
      count += i == 0 && j == s.records ? s.changes : CountChanges(Detail(k), i, j);
      return false;
    });
    return count;
  }

  // The last record of p .. q that changes the bit or the value (there is
  // one); last is the one before q.
  TPlace LastChange(const TPlace& p, const TPlace& q, const TPlace& last) {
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

  bool Unknown(const TPlace& p, const TPlace& q) {
    if (shape_.Real()) return false;
    bool any = false;
    EachChunk(p, q, [&](std::size_t k, std::size_t i, std::size_t j) {
      const TChunkSummary& s = Chunk(k);
      any = s.unknowns > 0 && ((i == 0 && j == s.records) || AnyBits(Detail(k).unknown_bits, i, j));
      return any;
    });
    return any;
  }

  // With `cover` the blocks at the stretch's ends are taken whole.
  void Range(const TPlace& p, const TPlace& q, bool cover, double& low, double& high) {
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
      const std::size_t last_block =
          cover || j == Records(k) ? (j + kBlock - 1) / kBlock : j / kBlock;
      if (first_block >= last_block) {
        ScanRange(k, i, j, p, low, high);
        return false;
      }
      ScanRange(k, i, first_block * kBlock, p, low, high);
      for (std::size_t b = first_block; b < last_block; ++b) {
        low = std::min(low, s.low[b]);
        high = std::max(high, s.high[b]);
      }
      ScanRange(k, std::min(j, last_block * kBlock), j, p, low, high);
      return false;
    });
  }

  // The changes among records i .. j - 1 of chunk k (summarised); near as
  // for PlaceOf.
  void ScanRange(std::size_t k, std::size_t i, std::size_t j, const TPlace& near, double& low, double& high) {
    if (i >= j) return;
    const std::vector<uint64_t>& changes = Detail(k).change_bits;
    TPlace at = PlaceOf(k, i, near);
    while (i < j) {
      const std::size_t n = history_.ReadRunMarks(at, std::min(kRun, j - i), marks_.data(), words_.data());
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

  // ---- Columns that marks cover, from the summaries alone ---------------------
  // Where a time lies among the samples: the chunk of the first record at
  // or after it (Chunks () for none), and how many of that chunk's samples
  // lie before it.
  struct TSampled {
    std::size_t chunk = 0;
    std::size_t before = 0;
  };

  // From `from` on (a place of an earlier time, or the chunk to start in).
  TSampled SampleAt(uint64_t t, const TSampled& from) {
    const TSummary& bounds = Bounds();
    const std::size_t n = history_.Chunks();
    std::size_t k = from.chunk;
    while (k < n && bounds.last[k] < t) ++k;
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

  // Whether the records from a to b (as SampleAt gave them for the ends
  // of a column) are surely two or more; `last` becomes one of them.
  bool SurelyDense(const TSampled& a, const TSampled& b, TPlace& last) {
    const std::size_t n = history_.Chunks();
    if (a.chunk == n) return false;
    const std::size_t samples_a = Chunk(a.chunk).samples;
    if (b.chunk == a.chunk) {
      // Two samples at least: the records G (before) apart from a's on.
      if (b.before < a.before + 2) return false;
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
      const std::size_t k = std::min(b.chunk, n) - 1;
      last = {k, Records(k) - 1};
    }
    return true;
  }

  // An x among the sample blocks from the one that holds a's first record
  // to the one before b's first sample.
  bool BlocksUnknown(const TSampled& a, const TSampled& b) {
    const std::size_t n = history_.Chunks();
    for (std::size_t k = a.chunk; k < n && k <= b.chunk; ++k) {
      const TChunkSummary& s = Chunk(k);
      if (s.unknowns == 0) continue;
      const std::size_t from = k == a.chunk ? (a.before > 0 ? a.before - 1 : 0) : 0;
      const std::size_t to = k == b.chunk ? b.before : s.samples;
      if (from < to && AnyBits(summary_->unknown_blocks, s.sample_at + from, s.sample_at + to)) return true;
    }
    return false;
  }

  // From column c (p's chunk holds its first record) on: each column that
  // surely holds several records and whose next column does too becomes a
  // coarse entry. Answers the first column not answered so (c when none).
  std::size_t CoarseRun(std::size_t c, std::size_t chunk) {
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
      entry.records = 2;
      entry.coarse = true;
      entry.unknown = BlocksUnknown(a, b);
      if (ask_.limits && shape_.Ranged()) SampledRange(a, b, entry.low, entry.high);
      entry.last = last;
      entry.time = SampleTime(last);
      result_.entries.push_back(entry);
      a = b;
      b = next;
      last = next_last;
      ++c;
    }
    return c;
  }

  // The range of a coarse column's records, from the sample before its
  // first record to the one after its last: a few samples' records more
  // than the column's, none less; from the summaries alone.
  void SampledRange(const TSampled& a, const TSampled& b, double& low, double& high) {
    low = kRealMinStart;
    high = kRealMaxStart;
    const std::size_t n = history_.Chunks();
    // The first and last stretch between samples, as (chunk, sample).
    std::size_t ka = a.chunk, ia = 0;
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

  // Whether the records from a to b (SurelyDense) surely hold two changes:
  // samples count records, and the chunks' records that write the value in
  // force again may lie among them. At least as many records lie between
  // the samples as the samples tell; at most all repeats of the chunks
  // touched are among them.
  bool SurelyChanges(const TSampled& a, const TSampled& b) {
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

  // Chunk k's records that write the value again; the columns of a view
  // ask it of one chunk after the other, most of them of the last one.
  std::size_t RepeatsOf(std::size_t k) {
    if (k != repeats_chunk_) {
      const TChunkSummary& s = Chunk(k);
      repeats_ = s.records - s.changes;
      repeats_chunk_ = k;
    }
    return repeats_;
  }

  // The time of a place SurelyDense gave: a sample or a chunk's last record.
  uint64_t SampleTime(const TPlace& place) {
    if (place.index + 1 == Records(place.chunk)) return Bounds().last[place.chunk];
    return summary_->samples[Chunk(place.chunk).sample_at + place.index / Step()];
  }

  // ---- Summaries ------------------------------------------------------------------
  TSummary& Summary() {
    if (summary_) return *summary_;
    summary_ = &owner_.SummaryOf(history_, SummaryKey());
    if (summary_->chunks.size() < history_.Chunks()) {
      summary_->chunks.resize(history_.Chunks());
      summary_->details.resize(history_.Chunks());
    }
    if (summary_->step == 0) {
      // A power of two.
      const std::size_t wanted = history_.Count() * sizeof(uint64_t) / kSampleBytes;
      summary_->step =
          std::clamp(std::bit_ceil(std::max<std::size_t>(wanted, 1)), kFewestPerSample, kMostPerSample);
    }
    return *summary_;
  }
  std::size_t Step() { return Summary().step; }
  // Numbers of one format have their ranges, and so a summary, of their own.
  // Summaries of every record and of changes differ too.
  int SummaryKey() const {
    if (ask_.bit >= 0) return ask_.bit;
    if (ask_.every_record) return kEveryRecord;
    if (!shape_.Numbers()) return -1;
    const uint32_t reading = (ask_.number_format >> kFmtFractionShift) << 4 | (ask_.number_format & 7) << 1 |
                             (ask_.declared_signed ? 1u : 0u);
    return kEveryRecord - 1 - static_cast<int>(reading & 0x3FFFFFF);
  }

  // The chunks' first and last times, the open chunk's taken anew.
  const TSummary& Bounds() {
    if (bounded_) return *summary_;
    TSummary& s = Summary();
    const std::size_t n = history_.Chunks();
    std::size_t from = s.last.size();
    from = from > n ? 0 : from > 0 ? from - 1 : 0;
    s.first.resize(n);
    s.last.resize(n);
    for (std::size_t k = from; k < n; ++k) {
      s.first[k] = history_.ChunkFirstTime(k);
      s.last[k] = history_.ChunkLastTime(k);
    }
    bounded_ = true;
    return s;
  }

  // A chunk that was closed when it was summarised stays as it was; the
  // open one is summarised again once it has grown.
  const TChunkSummary& Chunk(std::size_t k) {
    TChunkSummary& s = Summary().chunks[k];
    if (s.made && (s.closed || s.records == Records(k))) return s;
    Summarise(k, s, summary_->details[k]);
    return s;
  }
  // After Chunk (k).
  const TChunkDetail& Detail(std::size_t k) const { return summary_->details[k]; }

  void Summarise(std::size_t k, TChunkSummary& s, TChunkDetail& d) {
    const std::size_t n = Records(k);
    const std::size_t step = Step();
    s = TChunkSummary{};
    d = TChunkDetail{};
    s.made = true;
    s.closed = k + 1 < history_.Chunks();
    s.records = n;
    // The samples go after those there are: a chunk summarised again (the
    // open one, grown) leaves its old ones unused.
    std::vector<uint64_t>& samples = summary_->samples;
    std::vector<uint64_t>& blocks = summary_->unknown_blocks;
    if (samples.capacity() == 0) samples.reserve(history_.Count() / step + history_.Chunks() + 1);
    s.sample_at = samples.size();
    s.samples = (n + step - 1) / step;
    samples.resize(s.sample_at + s.samples);
    if (shape_.Ranged()) {
      summary_->sample_low.resize(samples.size(), kRealMinStart);
      summary_->sample_high.resize(samples.size(), kRealMaxStart);
    }
    blocks.resize(WordsFor(samples.size()), 0);
    std::vector<uint64_t> unknown(WordsFor(n));
    d.change_bits.assign(WordsFor(n), 0);
    if (shape_.Ranged()) {
      d.low.assign((n + kBlock - 1) / kBlock, kRealMinStart);
      d.high.assign(d.low.size(), kRealMaxStart);
      s.low = kRealMinStart;
      s.high = kRealMaxStart;
    }
    // The state before the chunk's first record: that of the chunk before.
    TBitChanges changes;
    TValueChanges values(history_.Stride());
    if (k > 0) {
      history_.Planes(LastOf(k - 1), words_.data());
      if (ask_.bit >= 0) {
        changes.Counts(shape_.State(words_.data()));
      } else {
        values.Counts(words_.data());
      }
    }
    TPlace at{k, 0};
    if (ask_.bit < 0 && !shape_.Ranged() && EveryRecordCounts(k, values)) {
      SummariseEveryRecord(k, s, d, unknown);
      return;
    }
    const std::size_t stride = history_.Stride();
    const bool whole = ask_.bit < 0 && !ask_.every_record;
    // Vectors read as numbers take the loop below, which keeps their ranges.
    if (whole && history_.Layout() == TKxDumpLayout::kLogic && !shape_.Ranged()) {
      SummariseLogic(k, s, d, unknown, values);
      return;
    }
    for (std::size_t i = 0; i < n;) {
      const std::size_t got = history_.ReadRunMarks(at, std::min(kRun, n - i), marks_.data(), words_.data());
      if (got == 0) break;
      for (std::size_t r = 0; r < got; ++r, ++i) {
        const uint32_t* w = &words_[r * stride];
        if ((i & (step - 1)) == 0) samples[s.sample_at + i / step] = MarkTime(marks_[r]);
        // Only changes count, the x among them too. The record before lies
        // beside it in the run, but for a run's first.
        const bool counts = whole && r > 0 ? std::memcmp(w, w - stride, stride * sizeof(uint32_t)) != 0
                                           : Counts(changes, values, w);
        if (counts) {
          SetBit(d.change_bits, i);
          ++s.changes;
        }
        if (counts && shape_.Unknown(w)) {
          SetBit(unknown, i);
          SetBit(blocks, s.sample_at + i / step);
          ++s.unknowns;
        }
        // A range is that of the changes: a value written again lies on
        // the line from the change before it.
        if (shape_.Ranged() && counts) {
          const double v = shape_.Value(w);
          d.low[i / kBlock] = std::min(d.low[i / kBlock], v);
          d.high[i / kBlock] = std::max(d.high[i / kBlock], v);
          s.low = std::min(s.low, v);
          s.high = std::max(s.high, v);
          double& sample_low = summary_->sample_low[s.sample_at + i / step];
          double& sample_high = summary_->sample_high[s.sample_at + i / step];
          sample_low = std::min(sample_low, v);
          sample_high = std::max(sample_high, v);
        }
      }
      if (whole) values.Counts(&words_[(got - 1) * stride]);
    }
    if (s.unknowns > 0) d.unknown_bits = std::move(unknown);
    CountWords(d);
  }

  // Whether every record of chunk k counts: for every_record, and in a
  // chunk of single bits that toggle from record to record, whose first
  // record `values` (holding the record before the chunk) tells.
  bool EveryRecordCounts(std::size_t k, TValueChanges& values) {
    if (ask_.every_record) return true;
    if (history_.Layout() != TKxDumpLayout::kBits || !history_.ChunkToggles(k)) return false;
    if (k == 0) return true;
    history_.Planes(history_.PlaceIn(k, 0), words_.data());
    return values.Counts(words_.data());
  }

  // A chunk in which every record counts: its marks and x read without its
  // values, where the history can.
  void SummariseEveryRecord(std::size_t k, TChunkSummary& s, TChunkDetail& d,
                            std::vector<uint64_t>& unknown) {
    const std::size_t n = s.records, step = Step();
    std::vector<uint64_t>& samples = summary_->samples;
    std::vector<uint64_t>& blocks = summary_->unknown_blocks;
    TPlace at{k, 0};
    for (std::size_t i = 0; i < n;) {
      const std::size_t got = history_.ReadRunUnknown(at, std::min(kRun, n - i), marks_.data(), x_.data());
      if (got == 0) break;
      for (std::size_t r = 0; r < got; ++r, ++i) {
        if ((i & (step - 1)) == 0) samples[s.sample_at + i / step] = MarkTime(marks_[r]);
        if (x_[r]) {
          SetBit(unknown, i);
          SetBit(blocks, s.sample_at + i / step);
          ++s.unknowns;
        }
      }
    }
    std::fill(d.change_bits.begin(), d.change_bits.end(), ~uint64_t{0});
    if (n % 64) d.change_bits.back() = (uint64_t{1} << (n % 64)) - 1;
    s.changes = n;
    if (s.unknowns > 0) d.unknown_bits = std::move(unknown);
    CountWords(d);
  }

  // A chunk of whole logic values: which records repeat the one before is
  // told by their codes, without reading the values; the first against
  // the last of the chunk before (`values`).
  void SummariseLogic(std::size_t k, TChunkSummary& s, TChunkDetail& d, std::vector<uint64_t>& unknown,
                      TValueChanges& values) {
    const std::size_t n = s.records, step = Step();
    std::vector<uint64_t>& samples = summary_->samples;
    std::vector<uint64_t>& blocks = summary_->unknown_blocks;
    TPlace at{k, 0}, before;
    for (std::size_t i = 0; i < n;) {
      const std::size_t got =
          history_.ReadRunRepeats(at, std::min(kRun, n - i), marks_.data(), x_.data(), same_.data(), before);
      if (got == 0) break;
      for (std::size_t r = 0; r < got; ++r, ++i) {
        if ((i & (step - 1)) == 0) samples[s.sample_at + i / step] = MarkTime(marks_[r]);
        bool counts = !same_[r];
        if (i == 0) {
          history_.Planes(history_.PlaceIn(k, 0), words_.data());
          counts = values.Counts(words_.data());
        }
        if (!counts) continue;
        SetBit(d.change_bits, i);
        ++s.changes;
        if (x_[r]) {
          SetBit(unknown, i);
          SetBit(blocks, s.sample_at + i / step);
          ++s.unknowns;
        }
      }
    }
    if (s.unknowns > 0) d.unknown_bits = std::move(unknown);
    CountWords(d);
  }

  // The changes before each word of the change bits.
  static void CountWords(TChunkDetail& d) {
    d.changes_before.resize(d.change_bits.size() + 1);
    uint32_t count = 0;
    for (std::size_t w = 0; w < d.change_bits.size(); ++w) {
      d.changes_before[w] = count;
      count += static_cast<uint32_t>(std::popcount(d.change_bits[w]));
    }
    d.changes_before.back() = count;
  }
  // The changes among records i .. j - 1 of a chunk: two words counted,
  // however long the stretch.
  static std::size_t CountChanges(const TChunkDetail& d, std::size_t i, std::size_t j) {
    return ChangesBefore(d, j) - ChangesBefore(d, i);
  }
  static std::size_t ChangesBefore(const TChunkDetail& d, std::size_t i) {
    const std::size_t word = i / 64, bit = i % 64;
    const std::size_t below =
        bit ? static_cast<std::size_t>(std::popcount(d.change_bits[word] << (64 - bit))) : 0;
    return d.changes_before[word] + below;
  }

  // ---- Histories whose times go back somewhere: record by record --------------
  // The walk ends at the first record at or after the end, as a walk from
  // the first record would; a record earlier than the column reached joins
  // that column.
  void Walking() {
    TPlace p;
    history_.WalkStart(ask_.start, &p);
    TBitChanges changes;
    TValueChanges values(history_.Stride());
    for (; !Past(p); history_.Advance(p)) {
      const uint64_t t = history_.Time(p);
      if (t >= ask_.end && t != ask_.start) {
        Note(result_.has_after, result_.after, result_.after_time, p);
        return;
      }
      history_.Planes(p, words_.data());
      const uint32_t* w = words_.data();
      const bool counts = Counts(changes, values, w);
      if (result_.entries.empty() && t < ask_.start) {
        Note(result_.has_before, result_.before, result_.before_time, p);
      } else if (counts) {
        WalkRecord(p, t, w);
      }
    }
  }

  void WalkRecord(const TPlace& p, uint64_t t, const uint32_t* w) {
    std::vector<TKxSweepEntry>& entries = result_.entries;
    if (t <= ask_.start) {
      if (entries.empty()) NewEntry(0, true);
      Extend(entries.back(), p, t, w);
      return;
    }
    const std::size_t column = ColumnOf(t);
    if (entries.empty() || entries.back().at_start || column > entries.back().column) NewEntry(column, false);
    Extend(entries.back(), p, t, w);
  }

  void NewEntry(std::size_t column, bool at_start) {
    TKxSweepEntry entry;
    entry.column = column;
    entry.at_start = at_start;
    entry.low = kRealMinStart;
    entry.high = kRealMaxStart;
    result_.entries.push_back(entry);
  }

  void Extend(TKxSweepEntry& entry, const TPlace& p, uint64_t t, const uint32_t* w) {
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

  TKxDumpSweep& owner_;
  const TKxDumpBuffer& history_;
  const TKxSweepAsk& ask_;
  TKxSweepResult& result_;
  TRecordShape shape_;
  const std::vector<uint64_t>* column_marks_;
  TSummary* summary_ = nullptr;
  bool bounded_ = false;
  TKxDumpMarks::TReader times_;
  std::vector<uint32_t> words_;
  std::vector<uint64_t> marks_;
  std::vector<uint8_t> x_ = std::vector<uint8_t>(kRun);
  std::vector<uint8_t> same_ = std::vector<uint8_t>(kRun);
  std::size_t repeats_chunk_ = ~std::size_t{0};
  std::size_t repeats_ = 0;
};

const std::vector<uint64_t>* TKxDumpSweep::ColumnMarks(const TKxDumpMarks& marks, const TKxSweepAsk& ask) {
  TColumnMarks& c = column_marks_;
  const uint64_t* starts = ask.column_starts;
  const std::size_t n = ask.column_count;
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

bool TKxDumpSweep::BitChangeSpan(const TKxDumpBuffer& history, int bit, uint64_t from, uint64_t to, uint64_t& first,
                                 uint64_t& last) {
  if (bit < 0 || !history.Ordered()) return false;
  TKxSweepAsk ask;
  ask.bit = bit;
  TKxSweepResult unused;
  return TSweeper(*this, history, ask, unused).ChangeSpan(from, to, first, last);
}

}  // namespace Kelvox
