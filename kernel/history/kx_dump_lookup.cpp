// Lookups of a history by time: the chunks bisected by their first times,
// then the checkpoints of one chunk, then a few records read from there.
#include <algorithm>
#include <cstdint>

#include "kernel/history/kx_dump_buffer.h"
#include "kernel/history/kx_guided_search.h"

namespace Kelvox {

namespace {

// Marks of the table a chunk spans per record, from which its records count
// as far apart (see ChunkLowerBound).
constexpr uint64_t kSparseMarks = 1024;

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

TKxDumpBuffer::TPlace TKxDumpBuffer::ChunkLowerBound(std::size_t k, std::size_t n, uint64_t t, TPlace& prev,
                                                     const TPlace* from) const {
  const TKxDumpMarks& marks = store_->marks;
  // A chunk of one record, as a history's unknown start that stands alone
  // before a change far later: that record lies before t, and the answer
  // is the place after it.
  if (!from && n == 1 && ChunkFirstTime(k) < t) {
    prev = ReadPlace(k, 0, 0, 0, true);
    if (ChunkRecords(k) > 1) return ReadPlace(k, 1, prev.next, prev.mark, false);
    // The next chunk's first record by its number alone: its time is in
    // the chunk list, and its chunk is read only if it is read.
    return k + 1 < active_ ? TPlace{k + 1, 0, ChunkFirstMark(k + 1), 0, 0} : End();
  }
  // In a table in time order a mark lies before t exactly when it lies
  // below the first mark at or after t, which is searched among the
  // chunk's marks once; the checkpoints and records then compare marks.
  // Else each time is compared.
  if (!marks.Ordered()) {
    return LowerBoundBy(
        k, n, [&marks, t](uint64_t mark) { return marks.Time(mark) < t; }, TKxDumpMarks::kNoMark, prev, from);
  }
  const uint64_t from_mark = from && from->index > 0 ? from->mark : ChunkFirstMark(k);
  const uint64_t to_mark = (k + 1 < active_ ? ChunkFirstMark(k + 1) : tail_.last_mark) + 1;
  // A chunk whose records lie far apart in the table, as a signal's
  // unknown start and its first change much later: the first record after
  // the one t follows is looked at by its time first, which spares the
  // search of the marks between them.
  if (!from && n >= 2 && to_mark - from_mark > kSparseMarks * n && ChunkFirstTime(k) < t) {
    const TPlace first = ReadPlace(k, 0, 0, 0, true);
    const TPlace second = ReadPlace(k, 1, first.next, first.mark, false);
    if (marks.Time(second.mark) >= t) {
      prev = first;
      return second;
    }
  }
  // Between the chunk's first time and the next chunk's, which a search
  // from the chunks knows to lie before t and not.
  const bool between = (!from || from->index == 0) && k + 1 < active_ && ChunkFirstTime(k) < t &&
                       ChunkFirstTime(k + 1) >= t;
  const uint64_t bound = between ? marks.LowerBoundBetween(t, from_mark, ChunkFirstTime(k), to_mark - 1,
                                                           ChunkFirstTime(k + 1))
                                 : marks.LowerBoundIn(t, from_mark, to_mark);
  return LowerBoundBy(k, n, [bound](uint64_t mark) { return mark < bound; }, bound, prev, from);
}

TKxDumpBuffer::TPlace TKxDumpBuffer::SeekMarkInChunk(const TPlace& from, uint64_t bound, TPlace& prev) const {
  return LowerBoundBy(
      from.chunk, ChunkRecords(from.chunk), [bound](uint64_t mark) { return mark < bound; }, bound, prev, &from);
}

template <class TBefore>
TKxDumpBuffer::TPlace TKxDumpBuffer::LowerBoundBy(std::size_t k, std::size_t n, TBefore before, uint64_t bound,
                                                  TPlace& prev, const TPlace* from) const {
  const uint64_t first_mark = ChunkFirstMark(k);
  // The records from a place on, up to `limit` of the chunk, their values'
  // lengths known without a look where the layout or the chunk's code
  // fixes them.
  const auto scan = [&](const TPlace& place, std::size_t limit) {
    switch (shape_.layout) {
      case TKxDumpLayout::kLogic:
        return ScanTo(place, limit, before, prev,
                      [this](uint64_t head) { return DumpLogicLengthOf(shape_, head); });
      case TKxDumpLayout::kBits: {
        const uint32_t bits = DumpBitValueBits(ChunkCode(k), false);
        // A clock's records: whole words of them at a time first.
        const TPlace start = bits == 0 && ChunkRice(k) == 0 && bound != TKxDumpMarks::kNoMark
                                 ? SkipUnitRun(place, limit, bound)
                                 : place;
        return ScanTo(start, limit, before, prev, [bits](uint64_t) { return bits; });
      }
      default: {
        const uint32_t bits = DumpValueLength(shape_, ChunkMemory(k), 0, false);
        return ScanTo(place, limit, before, prev, [bits](uint64_t) { return bits; });
      }
    }
  };
  // From a place given the answer is near as a rule: the next few records
  // are read before any checkpoint.
  TPlace near;
  if (from && from->index > 0 && before(from->mark)) {
    const std::size_t limit = std::min(n, from->index + 1 + kNearRecords);
    near = scan(*from, limit);
    if (limit == n || near.chunk != k || !before(near.mark)) return near;
    from = &near;
  }
  const auto checkpoint_mark = [&](std::size_t c) { return first_mark + Checkpoint(k, c).mark_offset; };
  const std::size_t from_checkpoint = from ? from->index / kCheckpointRecords : 0;
  // The last checkpoint among the n records that lies before t. From a
  // place given, steps of doubling length find the stretch to bisect.
  const std::size_t checkpoints = n ? (n - 1) / kCheckpointRecords : 0;
  std::size_t lo = from_checkpoint + 1, hi = std::max(checkpoints + 1, lo);
  if (from) {
    for (std::size_t step = 1; lo < hi; step *= 2) {
      const std::size_t probe = std::min(hi, lo + step) - 1;
      if (!before(checkpoint_mark(probe))) {
        hi = probe;
        break;
      }
      lo = probe + 1;
    }
  }
  if (bound != TKxDumpMarks::kNoMark && !from) {
    // The checkpoints' marks are numbers that ascend about evenly: guessed,
    // between the chunk's first mark and the one past its last, which are
    // known without reading the checkpoints at either end.
    const uint64_t past = (k + 1 < active_ ? ChunkFirstMark(k + 1) : tail_.last_mark) + 1;
    if (bound <= first_mark) {
      lo = hi = 1;
    } else if (bound >= past) {
      lo = hi = checkpoints + 1;
    } else {
      lo = hi = FirstNotBefore(0, first_mark, checkpoints + 1, past, bound, checkpoint_mark);
    }
  } else if (bound != TKxDumpMarks::kNoMark) {
    lo = hi = GuidedLowerBound(lo, hi, bound, checkpoint_mark);
  }
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (before(checkpoint_mark(mid))) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // From the place given when no later checkpoint lies before t.
  const TPlace place =
      from && lo - 1 == from_checkpoint && from->index > 0 ? *from : CheckpointPlace(k, lo - 1);
  if (!before(place.mark)) return place;
  return scan(place, n);
}

TKxDumpBuffer::TPlace TKxDumpBuffer::SkipUnitRun(const TPlace& place, std::size_t n, uint64_t bound) const {
  // Each record is its distance in unary, d ones and a zero, and no value
  // bits: in 56 bits of the stream the zeros count the records that end
  // there and the ones add up their distances. Runs of 8 ones or more (a
  // long distance, perhaps escaped) are left to the record by record scan,
  // and so is the word in which a mark reaches the bound.
  constexpr uint64_t kField = (uint64_t{1} << kDumpMaxField) - 1;
  const unsigned char* memory = ChunkMemory(place.chunk);
  TPlace at = place;
  while (at.index + 2 < n) {
    const uint64_t bits = DumpPeekBits(memory, at.next) & kField;
    const uint64_t zeros = ~bits & kField;
    if (!zeros) break;
    const unsigned length = 64 - static_cast<unsigned>(__builtin_clzll(zeros));
    uint64_t run = bits & (bits >> 1);
    run &= run >> 2;
    run &= run >> 4;
    if (run & ((uint64_t{1} << length) - 1)) break;
    const unsigned records = static_cast<unsigned>(__builtin_popcountll(zeros));
    const unsigned ones = length - records;
    if (at.index + records + 1 >= n || at.mark + ones >= bound) break;
    at.index += records;
    at.mark += ones;
    at.next += length;
    at.value = at.next;
  }
  return at;
}

template <class TBefore, class TLength>
TKxDumpBuffer::TPlace TKxDumpBuffer::ScanTo(const TPlace& place, std::size_t n, TBefore before, TPlace& prev,
                                            TLength length) const {
  const std::size_t k = place.chunk;
  const unsigned char* memory = ChunkMemory(k);
  const unsigned rice = ChunkRice(k);
  std::size_t index = place.index;
  uint64_t mark = place.mark;
  uint32_t at = place.index == 0 ? 0 : place.value;  // the value of the record at index
  uint32_t next = place.next;
  for (;;) {
    if (index + 1 == n) {
      // All n lie before t: the place past them.
      prev = TPlace{k, index, mark, at, next};
      if (n < ChunkRecords(k)) return ReadPlace(k, n, next, mark, false);
      return k + 1 < active_ ? ReadPlace(k + 1, 0, 0, 0, true) : End();
    }
    // The distance and the head of the value from one read of the stream
    // where they fit it, as they nearly always do.
    const uint64_t bits = DumpPeekBits(memory, next);
    uint64_t d = 0;
    const unsigned code = DumpDistanceFromPeek(memory, next, bits, rice, kHeadBits, d);
    const uint32_t value = next + code;
    const uint64_t head = code + kHeadBits <= kDumpMaxField ? bits >> code : DumpPeekBits(memory, value);
    const uint32_t following = value + length(head);
    if (!before(mark + d)) {
      prev = TPlace{k, index, mark, at, next};
      return TPlace{k, index + 1, mark + d, value, following};
    }
    ++index;
    mark += d;
    at = value;
    next = following;
  }
}

std::size_t TKxDumpBuffer::OrderedLowerBound(uint64_t t, TPlace& place, TPlace& prev) const {
  place = {};
  // A history in time order throughout needs neither its count nor the
  // chunk of its run's end, which are reads of the chunk list's far end.
  const bool all = sorted_ == kAllOrdered;
  if (active_ == 0 || (!all && sorted_ == 0)) return 0;
  // The ordered run covers chunks 0 .. last, the last one perhaps in part;
  // their first times are in order. The first chunk that starts at or after
  // t bounds the answer; the chunk before it holds it unless all of that
  // chunk's ordered records lie before t. A time not after the first
  // record's, as a view that starts before a signal's first change asks
  // for, needs no search of the chunks; the others guess by the chunks'
  // first times, which run about evenly.
  const std::size_t last = all ? active_ - 1 : ChunkOf(sorted_ - 1);
  // The second chunk is asked first, beside the first in the list: a
  // history whose unknown start stands long before its first change keeps
  // that record alone in its first chunk, and times between are asked for
  // often.
  std::size_t lo = 0;
  if (first_time_ < t) {
    const auto first_time = [this](std::size_t k) { return ChunkFirstTime(k); };
    if (last == 0) {
      lo = 1;
    } else if (const uint64_t second = ChunkFirstTime(1); second >= t) {
      lo = 1;
    } else {
      const uint64_t end = ChunkFirstTime(last);
      lo = end < t ? last + 1 : FirstNotBefore(1, second, last, end, t, first_time);
    }
  }
  if (lo == 0) {
    place = ReadPlace(0, 0, 0, 0, true);
    return 0;
  }
  const std::size_t k = lo - 1;
  const std::size_t first = ChunkFirst(k);
  const std::size_t n = all ? ChunkRecords(k) : std::min(ChunkRecords(k), sorted_ - first);
  place = ChunkLowerBound(k, n, t, prev);
  // A place past the run's records of chunk k counts on from there.
  if (place.chunk == k) return first + place.index;
  return first + n;
}

std::size_t TKxDumpBuffer::RecordAt(uint64_t t, TPlace* found) const {
  // A walk from the first record stops at once when that one lies after t
  // (asked before anything that reads past the history object).
  if (active_ == 0 || first_time_ > t) return kNoRecord;
  // Before the second record the first is in force, whatever comes after.
  if (second_known_ && t < second_time_ && shape_.layout != TKxDumpLayout::kBits) {
    if (found) *found = TPlace{};
    return 0;
  }
  TPlace place, prev;
  const std::size_t j = OrderedLowerBound(t, place, prev);
  // A record of the ordered run not before t: in a history in order
  // throughout, any record the place names.
  const bool all = sorted_ == kAllOrdered;
  if (all ? place.chunk < active_ : j < sorted_) {
    if (Time(place) == t) {
      if (found) *found = place;
      return j;
    }
    if (j == 0) return kNoRecord;
    if (found) *found = prev;
    return j - 1;
  }
  // Every ordered record lies before t; the walk goes on through the rest.
  const std::size_t n = Count();
  const std::size_t sorted = Sorted();
  std::size_t candidate = sorted > 0 ? sorted - 1 : kNoRecord;
  TPlace candidate_place = prev;
  for (std::size_t i = sorted; i < n; ++i, Advance(place)) {
    const uint64_t ti = Time(place);
    if (ti > t) break;
    candidate = i;
    candidate_place = place;
    if (ti == t) break;
  }
  if (found && candidate != kNoRecord) *found = candidate_place;
  return candidate;
}

std::size_t TKxDumpBuffer::NearestTo(uint64_t t, TPlace* found) const {
  uint64_t time = 0;
  return NearestFound(t, found, time);
}

std::size_t TKxDumpBuffer::NearestTime(uint64_t t, uint64_t& time) const { return NearestFound(t, nullptr, time); }

std::size_t TKxDumpBuffer::NearestFound(uint64_t t, TPlace* found, uint64_t& time) const {
  if (active_ == 0) return kNoRecord;
  // Before the first record of an ordered run of two or more, the first
  // is the nearer one of any two around t; the history object knows it.
  if (first_time_ == t || (first_time_ > t && OrderedPastFirst())) {
    if (found) *found = ReadPlace(0, 0, 0, 0, true);
    time = first_time_;
    return 0;
  }
  // Between the first record and the second, the nearer of the two (the
  // earlier on a tie), when only the time is asked for.
  if (!found && second_known_ && first_time_ < t && t < second_time_ && OrderedPastFirst()) {
    const bool first = t - first_time_ <= second_time_ - t;
    time = first ? first_time_ : second_time_;
    return first ? 0 : 1;
  }
  // The walk compares each later record with its predecessor; in the
  // ordered run the first record not before t is where it decides.
  TPlace place, prev;
  std::size_t i = OrderedPastFirst() ? OrderedLowerBound(t, place, prev) : 0;
  if (i > 0 && sorted_ == kAllOrdered && place.chunk < active_) {
    // A record not before t, after one before it, in a history in order
    // throughout: one of the two, without the count.
    const uint64_t ti = Time(place);
    const uint64_t before = Time(prev);
    const bool later = ti == t || Distance(ti, t) < Distance(before, t);
    if (found) *found = later ? place : prev;
    time = later ? ti : before;
    return later ? i : i - 1;
  }
  const std::size_t n = Count();
  if (i == 0) {
    i = 1;
    prev = ReadPlace(0, 0, 0, 0, true);
    place = prev;
    Advance(place);
  }
  for (; i < n; ++i) {
    const uint64_t ti = Time(place);
    if (ti == t) {
      time = ti;
      break;
    }
    if (ti > t) {
      // The earlier record on a tie.
      const uint64_t before = Time(prev);
      if (!(Distance(ti, t) < Distance(before, t))) {
        place = prev;
        --i;
        time = before;
      } else {
        time = ti;
      }
      break;
    }
    prev = place;
    Advance(place);
  }
  if (i >= n) {
    i = n - 1;
    time = store_->marks.Time(tail_.last_mark);
    if (found) place = LocateIn(active_ - 1, tail_.used - 1u);
  }
  if (found) *found = place;
  return i;
}

std::size_t TKxDumpBuffer::WalkStart(uint64_t t, TPlace* found) const {
  const std::size_t n = Count();
  if (n == 0) return kNoRecord;
  TPlace place, prev;
  std::size_t i = OrderedLowerBound(t, place, prev);
  if (i == Sorted()) {
    while (i < n && Time(place) < t) {
      prev = place;
      ++i;
      Advance(place);
    }
  }
  if (i == 0) {
    if (found) *found = ReadPlace(0, 0, 0, 0, true);
    return 0;
  }
  if (found) *found = prev;
  return i - 1;
}

}  // namespace Kelvox
