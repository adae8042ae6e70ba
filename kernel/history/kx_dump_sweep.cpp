#include "kernel/history/kx_dump_sweep.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Kelvox {

namespace {

using TPlace = TKxDumpBuffer::TPlace;

// Records read at once while a chunk is summarised or a stretch scanned.
constexpr std::size_t kRun = 256;
// Records per value range block of a real history.
constexpr std::size_t kBlock = 64;

std::size_t WordsFor(std::size_t bits) { return (bits + 63) / 64; }

void SetBit(std::vector<uint64_t>& bits, std::size_t i) { bits[i / 64] |= uint64_t{1} << (i % 64); }

// The set bits among bits i .. j - 1.
std::size_t CountBits(const std::vector<uint64_t>& bits, std::size_t i, std::size_t j) {
  std::size_t count = 0;
  while (i < j) {
    const std::size_t word = i / 64;
    const std::size_t from = i % 64;
    const std::size_t to = std::min<std::size_t>(64, from + (j - i));
    uint64_t w = bits[word] >> from;
    if (to - from < 64) w &= (uint64_t{1} << (to - from)) - 1;
    count += static_cast<std::size_t>(std::popcount(w));
    i += to - from;
  }
  return count;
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

bool AnyBits(const std::vector<uint64_t>& bits, std::size_t i, std::size_t j) {
  while (i < j) {
    const std::size_t word = i / 64;
    const std::size_t from = i % 64;
    const std::size_t to = std::min<std::size_t>(64, from + (j - i));
    uint64_t w = bits[word] >> from;
    if (to - from < 64) w &= (uint64_t{1} << (to - from)) - 1;
    if (w) return true;
    i += to - from;
  }
  return false;
}

double RealOf(const uint32_t* words) {
  double value;
  std::memcpy(&value, words, sizeof value);
  return value;
}

// How one record's plane words read: x bits, the state of one bit, a real.
class TRecordShape {
 public:
  TRecordShape(const TKxDumpBuffer& history, int bit)
      : real_(history.Nw() == kRealWords),
        nw_(real_ ? 1 : static_cast<std::size_t>(history.Nw())),
        strength_(history.HasStrength()),
        bit_(bit) {}

  bool Real() const { return real_; }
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
};

}  // namespace

// One sweep: the history, the question, the answer and the summaries.
class TKxDumpSweep::TSweeper {
 public:
  TSweeper(TKxDumpSweep& owner, const TKxDumpBuffer& history, const TKxSweepSpec& spec, TKxSweepResult& result)
      : owner_(owner),
        history_(history),
        spec_(spec),
        result_(result),
        shape_(history, spec.bit),
        words_(history.Stride() * kRun),
        times_(kRun) {}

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

 private:
  // ---- Places -----------------------------------------------------------------
  bool Past(const TPlace& p) const { return p.chunk >= history_.Chunks(); }
  TPlace End() const { return {history_.Chunks(), 0}; }
  std::size_t Records(std::size_t k) const { return history_.ChunkRecords(k); }
  uint64_t LastTime(std::size_t k) const { return history_.Time(TPlace{k, Records(k) - 1}); }
  // The place before q (q is not the first record).
  TPlace Before(const TPlace& q) const {
    if (q.index > 0) return {q.chunk, q.index - 1};
    return {q.chunk - 1, Records(q.chunk - 1) - 1};
  }
  std::size_t ColumnOf(uint64_t t) const {
    const uint64_t* first = spec_.column_starts;
    return static_cast<std::size_t>(std::upper_bound(first, first + spec_.column_count, t) - first);
  }
  uint64_t ColumnEnd(std::size_t column) const {
    return column < spec_.column_count ? spec_.column_starts[column] : spec_.end;
  }

  // From p (a record before t) to the first record at or after t, past the
  // last record when there is none; whole chunks that end before t are
  // passed over by their last time. Answers the records passed.
  std::size_t SeekTo(TPlace& p, uint64_t t) const {
    std::size_t passed = 0;
    std::size_t k = p.chunk;
    std::size_t lo = p.index;
    while (k < history_.Chunks() && LastTime(k) < t) {
      passed += Records(k) - lo;
      ++k;
      lo = 0;
    }
    if (k == history_.Chunks()) {
      p = End();
      return passed;
    }
    std::size_t hi = Records(k) - 1;  // its time is at or after t
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (history_.Time(TPlace{k, mid}) < t) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    passed += lo - (k == p.chunk ? p.index : 0);
    p = {k, lo};
    return passed;
  }

  // ---- Ordered histories: seek column by column ------------------------------
  void Seeking() {
    TPlace p;
    history_.WalkStart(spec_.start, &p);
    if (history_.Time(p) < spec_.start) {
      Note(result_.has_before, result_.before, result_.before_time, p);
      history_.Advance(p);
    }
    if (!Past(p) && history_.Time(p) == spec_.start) {
      TPlace q = p;
      const std::size_t records = spec_.start == ~uint64_t{0} ? SeekEnd(q) : SeekTo(q, spec_.start + 1);
      AddEntry(0, true, p, q, records);
      p = q;
    }
    while (!Past(p)) {
      const uint64_t t = history_.Time(p);
      if (t >= spec_.end) {
        Note(result_.has_after, result_.after, result_.after_time, p);
        return;
      }
      const std::size_t column = ColumnOf(t);
      TPlace q = p;
      std::size_t records = SeekTo(q, ColumnEnd(column));
      if (records == 0) {
        // Column starts out of order: the record gets a column of its own.
        history_.Advance(q);
        records = 1;
      }
      AddEntry(column, false, p, q, records);
      p = q;
    }
  }

  // From p past the last record; the records passed.
  std::size_t SeekEnd(TPlace& p) const {
    std::size_t passed = Records(p.chunk) - p.index;
    for (std::size_t k = p.chunk + 1; k < history_.Chunks(); ++k) passed += Records(k);
    p = End();
    return passed;
  }

  void Note(bool& has, TPlace& place, uint64_t& time, const TPlace& p) const {
    has = true;
    place = p;
    time = history_.Time(p);
  }

  // The records p .. q (q excluded) of one column.
  void AddEntry(std::size_t column, bool at_start, const TPlace& p, const TPlace& q, std::size_t records) {
    TKxSweepEntry entry;
    entry.column = column;
    entry.at_start = at_start;
    entry.records = spec_.bit >= 0 ? Changes(p, q) : records;
    if (entry.records == 0) return;  // the bit stayed as it was
    entry.last = spec_.bit >= 0 ? LastChange(p, q) : Before(q);
    entry.time = history_.Time(entry.last);
    if (entry.records > 1) {
      entry.unknown = Unknown(p, q);
      if (spec_.limits && shape_.Real()) Range(p, q, entry.low, entry.high);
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

  std::size_t Changes(const TPlace& p, const TPlace& q) {
    std::size_t count = 0;
    EachChunk(p, q, [&](std::size_t k, std::size_t i, std::size_t j) {
      const TChunkSummary& s = Chunk(k);
      count += i == 0 && j == s.records ? s.changes : CountBits(s.change_bits, i, j);
      return false;
    });
    return count;
  }

  // The last record of p .. q that changes the bit (there is one).
  TPlace LastChange(const TPlace& p, const TPlace& q) {
    for (std::size_t k = std::min(q.chunk, history_.Chunks() - 1) + 1; k-- > p.chunk;) {
      const std::size_t i = k == p.chunk ? p.index : 0;
      const std::size_t j = k == q.chunk ? q.index : Records(k);
      if (i >= j) continue;
      const std::size_t found = LastBit(Chunk(k).change_bits, i, j);
      if (found < j) return {k, found};
    }
    return Before(q);
  }

  bool Unknown(const TPlace& p, const TPlace& q) {
    if (shape_.Real()) return false;
    bool any = false;
    EachChunk(p, q, [&](std::size_t k, std::size_t i, std::size_t j) {
      const TChunkSummary& s = Chunk(k);
      any = s.unknowns > 0 && ((i == 0 && j == s.records) || AnyBits(s.unknown_bits, i, j));
      return any;
    });
    return any;
  }

  void Range(const TPlace& p, const TPlace& q, double& low, double& high) {
    low = kRealMinStart;
    high = kRealMaxStart;
    EachChunk(p, q, [&](std::size_t k, std::size_t i, std::size_t j) {
      const TChunkSummary& s = Chunk(k);
      // Whole blocks from the summary, the ends of the stretch read.
      const std::size_t first_block = (i + kBlock - 1) / kBlock;
      const std::size_t last_block = j / kBlock;
      if (first_block >= last_block) {
        ScanRange(k, i, j, low, high);
        return false;
      }
      ScanRange(k, i, first_block * kBlock, low, high);
      for (std::size_t b = first_block; b < last_block; ++b) {
        low = std::min(low, s.low[b]);
        high = std::max(high, s.high[b]);
      }
      ScanRange(k, last_block * kBlock, j, low, high);
      return false;
    });
  }

  void ScanRange(std::size_t k, std::size_t i, std::size_t j, double& low, double& high) {
    TPlace at{k, i};
    while (i < j) {
      const std::size_t n = history_.ReadRun(at, std::min(kRun, j - i), times_.data(), words_.data());
      if (n == 0) return;
      for (std::size_t r = 0; r < n; ++r) {
        const double v = RealOf(&words_[r * history_.Stride()]);
        low = std::min(low, v);
        high = std::max(high, v);
      }
      i += n;
    }
  }

  // ---- Summaries ------------------------------------------------------------------
  const TChunkSummary& Chunk(std::size_t k) {
    if (!summary_) summary_ = &owner_.SummaryOf(history_, spec_.bit);
    std::vector<TChunkSummary>& chunks = summary_->chunks;
    if (chunks.size() < history_.Chunks()) chunks.resize(history_.Chunks());
    TChunkSummary& s = chunks[k];
    if (!s.made || s.records != Records(k)) Summarise(k, s);
    return s;
  }

  void Summarise(std::size_t k, TChunkSummary& s) {
    const std::size_t n = Records(k);
    s = TChunkSummary{};
    s.made = true;
    s.records = n;
    std::vector<uint64_t> unknown(WordsFor(n));
    if (spec_.bit >= 0) s.change_bits.assign(WordsFor(n), 0);
    if (shape_.Real()) {
      s.low.assign((n + kBlock - 1) / kBlock, kRealMinStart);
      s.high.assign(s.low.size(), kRealMaxStart);
    }
    // The state before the chunk's first record: that of the chunk before.
    bool has_previous = false;
    unsigned previous = 0;
    if (spec_.bit >= 0 && k > 0) {
      history_.Planes(TPlace{k - 1, Records(k - 1) - 1}, words_.data());
      previous = shape_.State(words_.data());
      has_previous = true;
    }
    TPlace at{k, 0};
    for (std::size_t i = 0; i < n;) {
      const std::size_t got = history_.ReadRun(at, std::min(kRun, n - i), times_.data(), words_.data());
      if (got == 0) break;
      for (std::size_t r = 0; r < got; ++r, ++i) {
        const uint32_t* w = &words_[r * history_.Stride()];
        // With a bit only its changes count, the x among them too.
        bool counts = true;
        if (spec_.bit >= 0) {
          const unsigned state = shape_.State(w);
          counts = !has_previous || state != previous;
          previous = state;
          has_previous = true;
          if (counts) {
            SetBit(s.change_bits, i);
            ++s.changes;
          }
        }
        if (counts && shape_.Unknown(w)) {
          SetBit(unknown, i);
          ++s.unknowns;
        }
        if (shape_.Real()) {
          const double v = RealOf(w);
          s.low[i / kBlock] = std::min(s.low[i / kBlock], v);
          s.high[i / kBlock] = std::max(s.high[i / kBlock], v);
        }
      }
    }
    if (s.unknowns > 0) s.unknown_bits = std::move(unknown);
  }

  // ---- Histories whose times go back somewhere: record by record --------------
  // The walk ends at the first record at or after the end, as a walk from
  // the first record would; a record earlier than the column reached joins
  // that column.
  void Walking() {
    TPlace p;
    history_.WalkStart(spec_.start, &p);
    bool has_previous = false;
    unsigned previous = 0;
    for (; !Past(p); history_.Advance(p)) {
      const uint64_t t = history_.Time(p);
      if (t >= spec_.end && t != spec_.start) {
        Note(result_.has_after, result_.after, result_.after_time, p);
        return;
      }
      history_.Planes(p, words_.data());
      const uint32_t* w = words_.data();
      bool counts = true;
      if (spec_.bit >= 0) {
        const unsigned state = shape_.State(w);
        counts = !has_previous || state != previous;
        previous = state;
        has_previous = true;
      }
      if (result_.entries.empty() && t < spec_.start) {
        Note(result_.has_before, result_.before, result_.before_time, p);
      } else if (counts) {
        WalkRecord(p, t, w);
      }
    }
  }

  void WalkRecord(const TPlace& p, uint64_t t, const uint32_t* w) {
    std::vector<TKxSweepEntry>& entries = result_.entries;
    if (t <= spec_.start) {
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
    if (shape_.Real()) {
      entry.low = std::min(entry.low, RealOf(w));
      entry.high = std::max(entry.high, RealOf(w));
    }
  }

  TKxDumpSweep& owner_;
  const TKxDumpBuffer& history_;
  const TKxSweepSpec& spec_;
  TKxSweepResult& result_;
  TRecordShape shape_;
  TSummary* summary_ = nullptr;
  std::vector<uint32_t> words_;
  std::vector<uint64_t> times_;
};

void TKxDumpSweep::Sweep(const TKxDumpBuffer& history, const TKxSweepSpec& spec, TKxSweepResult& result) {
  TSweeper(*this, history, spec, result).Run();
}

}  // namespace Kelvox
