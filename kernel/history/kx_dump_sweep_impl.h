// The row sweep's inner parts, shared by the files that make it: the
// column walk (kx_dump_sweep.cpp) and the chunks' summaries
// (kx_dump_sweep_summary.cpp). Only those two include it.
//
// The members that each file defines are declared inline here, as they
// were while the sweep lived in one file: without link-time optimisation
// that keeps the hot ones inlined into their callers. Each is defined in
// the one file that calls it. The two loops of a chunk's summary are
// forced into Summarise, where the compiler put them while they were
// defined in the class: out of it they cost the first paint about a tenth.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/history/kx_dump_sweep.h"
#include "kernel/text/kx_value_format.h"

namespace Kelvox {

namespace SweepDetail {

using TPlace = TKxDumpBuffer::TPlace;

// The summary key of a sweep in which every record counts (others: the
// bit, or -1 for the whole value).
constexpr int kEveryRecord = -2;
// Records read at once while a chunk is summarised or a stretch scanned.
constexpr std::size_t kRun = 256;
// Records per value range block of a real history.
constexpr std::size_t kBlock = 64;
// A history's samples take about this many bytes: few enough that a sweep
// finds them in the cache, so that a column that samples show to hold
// many records reads no record. Records per sample between the limits.
constexpr std::size_t kSampleBytes = 512 * 1024;
constexpr std::size_t kFewestPerSample = 16;
constexpr std::size_t kMostPerSample = 1024;

inline std::size_t WordsFor(std::size_t bits) { return (bits + 63) / 64; }

inline void SetBit(std::vector<uint64_t>& bits, std::size_t i) { bits[i / 64] |= uint64_t{1} << (i % 64); }

inline double RealOf(const uint32_t* words) {
  double value;
  std::memcpy(&value, words, sizeof value);
  return value;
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
  // The bits of a vector's number.
  uint32_t Width() const { return width_; }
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

}  // namespace SweepDetail

// One sweep: the history, the question, the answer and the summaries.
class TKxDumpSweep::TSweeper {
 public:
  using TPlace = TKxDumpBuffer::TPlace;

  TSweeper(TKxDumpSweep& owner, const TKxDumpBuffer& history, const TKxSweepAsk& ask, TKxSweepResult& result)
      : owner_(owner),
        history_(history),
        ask_(ask),
        result_(result),
        shape_(history, ask),
        column_marks_(history.Marks().Ordered() && history.Ordered() ? owner.ColumnMarks(history.Marks(), ask)
                                                                     : nullptr),
        times_(history.Marks()),
        words_(history.Stride() * SweepDetail::kRun),
        marks_(SweepDetail::kRun) {
    ahead_ = shape_.Numbers() && ask.limits && column_marks_ && history.Narrow() && !ask.every_record;
    whole_width_ = ask.width <= static_cast<uint32_t>(history.Nw()) * 32;
  }

  inline void Run();

  // The times of the first and the last record from..to that change the
  // bit (the ask's), from the chunks' summaries: a chunk whose records
  // leave the bit alone is passed over whole, and only the records found
  // are read. An ordered history only.
  inline bool ChangeSpan(uint64_t from, uint64_t to, uint64_t& first, uint64_t& last);

 private:
  // The first record at or after record i of chunk k that changes the bit
  // (k and i move there); false when there is none in a chunk that starts
  // at or before `to`.
  inline bool NextChange(std::size_t& k, std::size_t& i, uint64_t to);
  // The last record at or before record j of chunk k that changes the bit,
  // in chunk `least` or after it.
  inline bool PreviousChange(std::size_t& k, std::size_t& j, std::size_t least);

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
  inline std::size_t ColumnOf(uint64_t t, std::size_t from = 0) const;
  // Whether p lies at or after the view's end, and its column at or after
  // `from` (p before the end): by its mark where the columns' marks are
  // known, which saves looking up its time.
  inline bool AtOrAfterEnd(const TPlace& p);
  inline std::size_t ColumnOfPlace(const TPlace& p, std::size_t from);
  inline uint64_t ColumnEnd(std::size_t column) const;
  // The first mark at or after ColumnEnd (column); kNoMark when only times
  // are compared.
  inline uint64_t ColumnEndMark(std::size_t column) const;
  inline uint64_t ColumnStart(std::size_t column) const;

  // From p (a record before t) to the first record at or after t, past the
  // last record when there is none; whole chunks that end before t are
  // passed over by their last time. bound is the first mark at or after t
  // (kNoMark: not known). prev becomes the record before the new p when
  // records were passed. Answers the records passed.
  inline std::size_t SeekTo(TPlace& p, uint64_t t, uint64_t bound, TPlace& prev);

  // ---- Ordered histories: seek column by column ------------------------------
  inline void Seeking();

  // From p past the last record, which prev becomes; the records passed.
  inline std::size_t SeekEnd(TPlace& p, TPlace& prev) const;

  inline void Note(bool& has, TPlace& place, uint64_t& time, const TPlace& p);

  // The records p .. q (q excluded) of one column; last is the one before q.
  inline void AddEntry(std::size_t column, bool at_start, const TPlace& p, const TPlace& q,
                       const TPlace& last, std::size_t records);

  // ---- Questions about the records p .. q, chunk by chunk ----------------------
  template <typename Fn>
  inline void EachChunk(const TPlace& p, const TPlace& q, Fn&& fn);

  // Whether a record counts: it changes the bit, or the value, or, for
  // every_record, it is there.
  bool Counts(SweepDetail::TBitChanges& changes, SweepDetail::TValueChanges& values,
              const uint32_t* w) const {
    if (ask_.bit >= 0) return changes.Counts(shape_.State(w));
    return ask_.every_record || values.Counts(w);
  }

  // The changes among the records p .. q.
  inline std::size_t Changes(const TPlace& p, const TPlace& q);

  // The last record of p .. q that changes the bit or the value (there is
  // one); last is the one before q.
  inline TPlace LastChange(const TPlace& p, const TPlace& q, const TPlace& last);

  inline bool Unknown(const TPlace& p, const TPlace& q);

  // With `cover` the blocks at the stretch's ends are taken whole.
  inline void Range(const TPlace& p, const TPlace& q, bool cover, double& low, double& high);

  // The changes among records i .. j - 1 of chunk k (summarised); near as
  // for PlaceOf.
  inline void ScanRange(std::size_t k, std::size_t i, std::size_t j, const TPlace& near, double& low,
                        double& high);

  // ---- Short vectors read as numbers: runs of records read ahead -------------
  // A view of vectors read as numbers whose columns hold a few records
  // each is answered from runs of records read ahead: each record is read
  // once, for the column's end, its range and the number at its end,
  // where the seek, the scan for the range and the read of the last change
  // would read it three times.
  struct TAhead {
    std::size_t chunk = 0, first = 0, count = 0;  // records first .. first + count - 1 of chunk
    std::size_t runs = 0;                         // runs read in this sweep
    TPlace after;                                 // the place after them
    std::vector<TPlace> places;
    std::vector<uint64_t> a, b;
    std::vector<double> numbers;
  };
  // Column `column` from p on (its first record) from the records read
  // ahead, read anew from p where they do not hold p: its entry, q the
  // first record after it, and the column's records; 0, nothing done,
  // where a run does not hold the whole column.
  inline std::size_t AheadColumn(std::size_t column, const TPlace& p, TPlace& q);
  inline void ReadAhead(const TPlace& p);
  // The entry of the records from..to - 1 read ahead (p the first).
  inline void AddAheadEntry(std::size_t column, const TPlace& p, std::size_t from, std::size_t to);

  // ---- Columns that marks cover, from the summaries alone ---------------------
  // Where a time lies among the samples: the chunk of the first record at
  // or after it (Chunks () for none), and how many of that chunk's samples
  // lie before it.
  struct TSampled {
    std::size_t chunk = 0;
    std::size_t before = 0;
  };

  // From `from` on (a place of an earlier time, or the chunk to start in).
  inline TSampled SampleAt(uint64_t t, const TSampled& from);

  // Whether the records from a to b (as SampleAt gave them for the ends
  // of a column) are surely two or more; `last` becomes one of them.
  inline bool SurelyDense(const TSampled& a, const TSampled& b, TPlace& last);

  // An x among the sample blocks from the one that holds a's first record
  // to the one before b's first sample.
  inline bool BlocksUnknown(const TSampled& a, const TSampled& b);

  // From column c (p's chunk holds its first record) on: each column that
  // surely holds several records and whose next column does too becomes a
  // coarse entry. Answers the first column not answered so (c when none).
  inline std::size_t CoarseRun(std::size_t c, std::size_t chunk);

  // The range of a coarse column's records, from the sample before its
  // first record to the one after its last: a few samples' records more
  // than the column's, none less; from the summaries alone.
  inline void SampledRange(const TSampled& a, const TSampled& b, double& low, double& high);

  // Whether the records from a to b (SurelyDense) surely hold two changes:
  // samples count records, and the chunks' records that write the value in
  // force again may lie among them. At least as many records lie between
  // the samples as the samples tell; at most all repeats of the chunks
  // touched are among them.
  inline bool SurelyChanges(const TSampled& a, const TSampled& b);

  // Chunk k's records that write the value again; the columns of a view
  // ask it of one chunk after the other, most of them of the last one.
  inline std::size_t RepeatsOf(std::size_t k);

  // The time of a place SurelyDense gave: a sample or a chunk's last record.
  inline uint64_t SampleTime(const TPlace& place);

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
      const std::size_t wanted = history_.Count() * sizeof(uint64_t) / SweepDetail::kSampleBytes;
      summary_->step = std::clamp(std::bit_ceil(std::max<std::size_t>(wanted, 1)),
                                  SweepDetail::kFewestPerSample, SweepDetail::kMostPerSample);
    }
    return *summary_;
  }
  std::size_t Step() { return Summary().step; }
  // Numbers of one format have their ranges, and so a summary, of their own.
  // Summaries of every record and of changes differ too.
  int SummaryKey() const {
    if (ask_.bit >= 0) return ask_.bit;
    if (ask_.every_record) return SweepDetail::kEveryRecord;
    if (!shape_.Numbers()) return -1;
    const uint32_t reading = (ask_.number_format >> kFmtFractionShift) << 4 | (ask_.number_format & 7) << 1 |
                             (ask_.declared_signed ? 1u : 0u);
    return SweepDetail::kEveryRecord - 1 - static_cast<int>(reading & 0x3FFFFFF);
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

  void Summarise(std::size_t k, TChunkSummary& s, TChunkDetail& d);

  // Whether every record of chunk k counts: for every_record, and in a
  // chunk of single bits that toggle from record to record, whose first
  // record `values` (holding the record before the chunk) tells.
  inline bool EveryRecordCounts(std::size_t k, SweepDetail::TValueChanges& values);

  // A chunk in which every record counts: its marks and x read without its
  // values, where the history can.
  [[gnu::always_inline]] inline void SummariseEveryRecord(std::size_t k, TChunkSummary& s, TChunkDetail& d,
                                                          std::vector<uint64_t>& unknown);

  // A chunk of whole logic values: which records repeat the one before is
  // told by their codes, without reading the values; the first against
  // the last of the chunk before (`values`).
  [[gnu::always_inline]] inline void SummariseLogic(std::size_t k, TChunkSummary& s, TChunkDetail& d,
                                                    std::vector<uint64_t>& unknown,
                                                    SweepDetail::TValueChanges& values);

  // The changes before each word of the change bits.
  static inline void CountWords(TChunkDetail& d);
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
  inline void Walking();

  inline void WalkRecord(const TPlace& p, uint64_t t, const uint32_t* w);

  inline void NewEntry(std::size_t column, bool at_start);

  inline void Extend(TKxSweepEntry& entry, const TPlace& p, uint64_t t, const uint32_t* w);

  TKxDumpSweep& owner_;
  const TKxDumpBuffer& history_;
  const TKxSweepAsk& ask_;
  TKxSweepResult& result_;
  SweepDetail::TRecordShape shape_;
  const std::vector<uint64_t>* column_marks_;
  TSummary* summary_ = nullptr;
  bool bounded_ = false;
  TKxDumpMarks::TReader times_;
  std::vector<uint32_t> words_;
  std::vector<uint64_t> marks_;
  std::vector<uint8_t> x_ = std::vector<uint8_t>(SweepDetail::kRun);
  std::vector<uint8_t> same_ = std::vector<uint8_t>(SweepDetail::kRun);
  std::size_t repeats_chunk_ = ~std::size_t{0};
  std::size_t repeats_ = 0;
  // Columns are read ahead for numbers of a Narrow() history in a view
  // whose column ends are known as marks; ahead_now_ while the columns
  // are short enough.
  bool ahead_ = false;
  bool ahead_now_ = true;
  // The numbers read ahead are those the value at a column's end reads:
  // the ask's width is the history's.
  bool whole_width_ = false;
  TAhead ahead_records_;
};

}  // namespace Kelvox
