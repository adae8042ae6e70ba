// The chunks' summaries of the row sweep: per chunk, which records change
// the value (or the bit), which of them hold an x, the times of its
// samples and the ranges of ranged records, made once from the chunk's
// records.
#include <algorithm>
#include <bit>
#include <cstring>

#include "kernel/history/kx_dump_sweep_impl.h"

namespace Kelvox {

using namespace SweepDetail;

inline bool TKxDumpSweep::TSweeper::EveryRecordCounts(std::size_t k, TValueChanges& values) {
  if (ask_.every_record) return true;
  if (history_.Layout() != TKxDumpLayout::kBits || !history_.ChunkToggles(k)) return false;
  if (k == 0) return true;
  history_.Planes(history_.PlaceIn(k, 0), words_.data());
  return values.Counts(words_.data());
}

inline void TKxDumpSweep::TSweeper::SummariseEveryRecord(std::size_t k, TChunkSummary& s, TChunkDetail& d,
                                                         std::vector<uint64_t>& unknown) {
  const std::size_t n = s.records, step = Step();
  std::vector<uint64_t>& samples = summary_->samples;
  std::vector<uint64_t>& blocks = summary_->unknown_blocks;
  if (history_.ChunkHasNoX(k) && step % TKxDumpBuffer::kCheckpointRecords == 0) {
    // Single bits without an x: only the samples' times are asked, and the
    // checkpoints hold the marks of records a power of two apart.
    for (std::size_t j = 0; j < s.samples; ++j) {
      samples[s.sample_at + j] = MarkTime(history_.Mark(history_.PlaceIn(k, j * step)));
    }
  } else {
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
  }
  std::fill(d.change_bits.begin(), d.change_bits.end(), ~uint64_t{0});
  if (n % 64) d.change_bits.back() = (uint64_t{1} << (n % 64)) - 1;
  s.changes = n;
  if (s.unknowns > 0) d.unknown_bits = std::move(unknown);
  CountWords(d);
}

inline void TKxDumpSweep::TSweeper::SummariseLogic(std::size_t k, TChunkSummary& s, TChunkDetail& d,
                                                   std::vector<uint64_t>& unknown, TValueChanges& values) {
  const std::size_t n = s.records, step = Step();
  std::vector<uint64_t>& samples = summary_->samples;
  std::vector<uint64_t>& blocks = summary_->unknown_blocks;
  TPlace at{k, 0}, before;
  for (std::size_t i = 0; i < n;) {
    const std::size_t got =
        history_.ReadRunRepeats(at, std::min(kRun, n - i), marks_.data(), x_.data(), same_.data(), before);
    if (got == 0) break;
    // The chunk's first record against the last of the chunk before.
    if (i == 0) {
      history_.Planes(history_.PlaceIn(k, 0), words_.data());
      same_[0] = !values.Counts(words_.data());
    }
    // Samples lie a power of two of records apart. The change bits are set
    // without a branch for each record, and counted by their words.
    for (std::size_t j = (i + step - 1) & ~(step - 1); j < i + got; j += step) {
      samples[s.sample_at + j / step] = MarkTime(marks_[j - i]);
    }
    for (std::size_t r = 0; r < got; ++r, ++i) {
      d.change_bits[i / 64] |= uint64_t{same_[r] == 0} << (i % 64);
      if (x_[r] && !same_[r]) {
        SetBit(unknown, i);
        SetBit(blocks, s.sample_at + i / step);
        ++s.unknowns;
      }
    }
  }
  if (s.unknowns > 0) d.unknown_bits = std::move(unknown);
  CountWords(d);
  s.changes = d.changes_before.back();
}

inline void TKxDumpSweep::TSweeper::CountWords(TChunkDetail& d) {
  d.changes_before.resize(d.change_bits.size() + 1);
  uint32_t count = 0;
  for (std::size_t w = 0; w < d.change_bits.size(); ++w) {
    d.changes_before[w] = count;
    count += static_cast<uint32_t>(std::popcount(d.change_bits[w]));
  }
  d.changes_before.back() = count;
}

void TKxDumpSweep::TSweeper::Summarise(std::size_t k, TChunkSummary& s, TChunkDetail& d) {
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

}  // namespace Kelvox
