#include "kernel/history/kx_dump_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "kernel/text/kx_multiword.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// Chunks start at 64 bytes (a history of a few changes costs little) and
// double up to 32 KB, where a lookup bisects a dozen records of one chunk.
constexpr unsigned kFirstSizeClass = TKxDumpArena::kMinClass;
constexpr unsigned kLargestGrownClass = 15;
// Records a chunk holds at the least, whatever the width of its values.
constexpr uint32_t kMinChunkRecords = 2;

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

int DumpWordCount(uint32_t type_word, uint32_t width) {
  if (type_word >= 0x20000000u) return kRealWords;
  return static_cast<int>(MwWordCount(width));
}

TKxDumpBuffer::TKxDumpBuffer(int words, bool strength, bool variable, uint32_t mask, TKxDumpArena* arena)
    : nw_(words < 1 && words != kRealWords ? 1 : words),
      has_strength_(strength && words != kRealWords),
      top_mask_(mask),
      is_variable(variable),
      plane_words_(nw_ == kRealWords ? 1 : static_cast<std::size_t>(nw_)),
      arena_(arena) {
  layout_ = DumpLayoutFor(nw_, has_strength_, top_mask_);
  planes_ = has_strength_ ? 4 : 2;
  logic_word_ = nw_ == 1 && !has_strength_;
  if (!arena_) {
    own_arena_ = std::make_unique<TKxDumpArena>();
    arena_ = own_arena_.get();
  }
}

// The chunks belong to the arena, which gives them back as a whole.
TKxDumpBuffer::~TKxDumpBuffer() = default;

TKxDumpFeed TKxDumpBuffer::FeedFor(uint32_t width) const {
  if (width == 0 || nw_ != static_cast<int>(MwWordCount(width))) return TKxDumpFeed::kPlanes;
  if (logic_word_)
    return width == 1 && layout_ == TKxDumpLayout::kBits ? TKxDumpFeed::kBit : TKxDumpFeed::kLogicWord;
  return layout_ == TKxDumpLayout::kWords && !has_strength_ ? TKxDumpFeed::kPlanePair : TKxDumpFeed::kPlanes;
}

// ---- Chunks -------------------------------------------------------------------

uint32_t TKxDumpBuffer::CapacityOf(unsigned size_class, bool wide_times) const {
  const std::size_t bytes = std::size_t{1} << size_class;
  const std::size_t time_bytes = wide_times ? 8 : 4;
  std::size_t records;
  if (layout_ == TKxDumpLayout::kBits) {
    // 32 records share a word of values; the last word may be part-used.
    records = 32 * bytes / (32 * time_bytes + 8);
    while (records > 0 && records * time_bytes + DumpValuesBytes(layout_, planes_, plane_words_, records) > bytes)
      --records;
  } else {
    records = bytes / (time_bytes + DumpValueBytes(layout_, planes_, plane_words_));
  }
  return static_cast<uint32_t>(std::min<std::size_t>(records, UINT32_MAX));
}

unsigned TKxDumpBuffer::NextSizeClass() const {
  unsigned least = kFirstSizeClass;
  while (least < TKxDumpArena::kMaxClass && CapacityOf(least, true) < kMinChunkRecords) ++least;
  if (chunks_.empty()) return least;
  const unsigned grown = std::min<unsigned>(chunks_.back().size_class + 1, kLargestGrownClass);
  return std::max(least, grown);
}

unsigned char* TKxDumpBuffer::ValuesOf(const TChunk& chunk) const {
  return chunk.memory + static_cast<std::size_t>(chunk.capacity) * (chunk.wide_times ? 8 : 4);
}

void TKxDumpBuffer::WidenTailTimes() {
  TChunk& tail = chunks_[active_ - 1];
  const std::size_t used = tail_used_;
  unsigned char* const old_values = ValuesOf(tail);
  tail.wide_times = true;
  tail.capacity = CapacityOf(tail.size_class, true);
  // The values move to their new place first (past 8 * used bytes, as the
  // capacity of whole times is at least used), then the times widen from
  // the last one down: time j goes to bytes 8j .. 8j + 7, which hold only
  // offsets already read, those of j and of later records.
  unsigned char* const values = ValuesOf(tail);
  std::memmove(values, old_values, DumpValuesBytes(layout_, planes_, plane_words_, used));
  for (std::size_t j = used; j-- > 0;) {
    uint32_t offset;
    std::memcpy(&offset, tail.memory + 4 * j, sizeof offset);
    const uint64_t t = tail.base + offset;
    std::memcpy(tail.memory + 8 * j, &t, sizeof t);
  }
  tail_offsets_ = nullptr;
  tail_values_ = values;
  tail_fast_limit_ = 0;
}

void TKxDumpBuffer::OpenTail(TChunk& chunk) {
  tail_offsets_ = chunk.wide_times ? nullptr : reinterpret_cast<uint32_t*>(chunk.memory);
  tail_values_ = ValuesOf(chunk);
  tail_base_ = chunk.base;
  tail_used_ = 0;
  tail_fast_limit_ = chunk.wide_times ? 0 : chunk.capacity;
}

bool TKxDumpBuffer::OpenChunk(uint64_t time) {
  if (active_ == chunks_.size()) {
    const unsigned size_class = NextSizeClass();
    unsigned char* memory = arena_->Take(size_class);
    if (!memory) return false;
    // Recording never throws: a chunk that cannot be listed is a chunk
    // that could not be had, and its memory goes back.
    try {
      chunks_.push_back({0, 0, memory, 0, static_cast<uint8_t>(size_class), false});
    } catch (const std::bad_alloc&) {
      arena_->Give(memory, size_class);
      return false;
    }
  }
  // A chunk kept from before a Clear is used again as it is.
  StoreOpenBits();
  closed_ += tail_used_;
  TChunk& chunk = chunks_[active_];
  chunk.base = time;
  chunk.first = closed_;
  chunk.wide_times = false;
  chunk.capacity = CapacityOf(chunk.size_class, false);
  ++active_;
  OpenTail(chunk);
  return true;
}

bool TKxDumpBuffer::Place(uint64_t time) {
  const uint64_t offset = time - tail_base_;
  if (tail_used_ < tail_fast_limit_ && offset <= UINT32_MAX) {
    tail_offsets_[tail_used_] = static_cast<uint32_t>(offset);
    return true;
  }
  if (active_ > 0) {
    TChunk& tail = chunks_[active_ - 1];
    // A time that does not fit a chunk of offsets less than half full (a
    // change far from the others, or a time back) turns the chunk into one
    // of whole times: a new chunk would leave most of this one unused.
    if (!tail.wide_times && tail_used_ < tail.capacity / 2) WidenTailTimes();
    // A chunk of whole times takes any time while it has room.
    if (tail.wide_times && tail_used_ < tail.capacity) {
      std::memcpy(tail.memory + 8 * static_cast<std::size_t>(tail_used_), &time, sizeof time);
      return true;
    }
  }
  // New chunks start with offsets, which dense changes fill.
  if (!OpenChunk(time)) return false;
  tail_offsets_[0] = 0;
  return true;
}

bool TKxDumpBuffer::Append(uint64_t time, const uint32_t* words) {
  if (!Place(time)) return false;
  // Single bits go through the open group, which the next record extends.
  if (layout_ == TKxDumpLayout::kBits) {
    StoreLogicWord(tail_used_, words[0], words[1]);
  } else {
    DumpStoreValue(layout_, planes_, plane_words_, tail_values_, tail_used_, words);
  }
  NoteOrder(time);
  ++tail_used_;
  return true;
}

bool TKxDumpBuffer::AppendPlanePairSlow(uint64_t time, const uint32_t* a, const uint32_t* b) {
  if (!Place(time)) return false;
  StorePlanePair(tail_used_, a, b);
  NoteOrder(time);
  ++tail_used_;
  return true;
}

bool TKxDumpBuffer::AppendLogicSlow(uint64_t time, uint32_t a, uint32_t b) {
  const uint32_t words[2] = {a, b};
  return Append(time, words);
}

std::size_t TKxDumpBuffer::CapacityBytes() const {
  std::size_t bytes = 0;
  for (const TChunk& chunk : chunks_) bytes += std::size_t{1} << chunk.size_class;
  return bytes;
}

// ---- Reading -------------------------------------------------------------------

uint64_t TKxDumpBuffer::ChunkTime(const TChunk& chunk, std::size_t j) const {
  if (chunk.wide_times) {
    uint64_t t;
    std::memcpy(&t, chunk.memory + 8 * j, sizeof t);
    return t;
  }
  uint32_t offset;
  std::memcpy(&offset, chunk.memory + 4 * j, sizeof offset);
  return chunk.base + offset;
}

std::size_t TKxDumpBuffer::ChunkOf(std::size_t i) const {
  // The last chunk whose first record is at or before i.
  std::size_t lo = 0, hi = active_;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (chunks_[mid].first <= i) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

TKxDumpBuffer::TPlace TKxDumpBuffer::Locate(std::size_t i) const {
  const std::size_t k = ChunkOf(i);
  return {k, i - chunks_[k].first};
}

void TKxDumpBuffer::Planes(const TPlace& place, uint32_t* words) const {
  const bool open_group = place.chunk + 1 == active_ && (place.index >> 5) == (tail_used_ >> 5);
  if (layout_ == TKxDumpLayout::kBits && open_group) {
    // A record of the open group, which is not in the chunk yet.
    const uint64_t bits = tail_bits_ >> ((place.index & 31) * 2);
    words[0] = static_cast<uint32_t>(bits & 1u);
    words[1] = static_cast<uint32_t>(bits >> 1 & 1u);
    return;
  }
  DumpLoadValue(layout_, planes_, plane_words_, ValuesOf(chunks_[place.chunk]), place.index, words);
}

std::size_t TKxDumpBuffer::ReadRun(TPlace& place, std::size_t max, uint64_t* times, uint32_t* words) const {
  if (place.chunk >= active_) return 0;
  const TChunk& chunk = chunks_[place.chunk];
  const std::size_t records = ChunkRecords(place.chunk);
  const std::size_t first = place.index;
  const std::size_t n = first < records ? std::min(max, records - first) : 0;
  if (chunk.wide_times) {
    std::memcpy(times, chunk.memory + 8 * first, 8 * n);
  } else {
    for (std::size_t j = 0; j < n; ++j) {
      uint32_t offset;
      std::memcpy(&offset, chunk.memory + 4 * (first + j), sizeof offset);
      times[j] = chunk.base + offset;
    }
  }
  const unsigned char* values = ValuesOf(chunk);
  if (layout_ == TKxDumpLayout::kBits) {
    // The open group of the open chunk is not in the chunk yet.
    const bool open_chunk = place.chunk + 1 == active_;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t i = first + j;
      const uint64_t group =
          open_chunk && (i >> 5) == (tail_used_ >> 5) ? tail_bits_ : DumpLoadBitGroup(values, i);
      const uint64_t bits = group >> ((i & 31) * 2);
      words[2 * j] = static_cast<uint32_t>(bits & 1u);
      words[2 * j + 1] = static_cast<uint32_t>(bits >> 1 & 1u);
    }
  } else {
    const std::size_t stride = Stride();
    for (std::size_t j = 0; j < n; ++j)
      DumpLoadValue(layout_, planes_, plane_words_, values, first + j, words + j * stride);
  }
  place.index = first + n;
  if (place.index == records) {
    ++place.chunk;
    place.index = 0;
  }
  return n;
}

double TKxDumpBuffer::Real(std::size_t i) const {
  uint32_t words[2] = {0, 0};
  if (layout_ == TKxDumpLayout::kReal) Planes(i, words);
  double value;
  std::memcpy(&value, words, sizeof value);
  return value;
}

std::size_t TKxDumpBuffer::ChunkLowerBound(const TChunk& chunk, std::size_t n, uint64_t t) const {
  std::size_t lo = 0, hi = n;
  if (chunk.wide_times) {
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (ChunkTime(chunk, mid) < t) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }
  if (t <= chunk.base) return 0;
  if (t - chunk.base > UINT32_MAX) return n;
  const auto target = static_cast<uint32_t>(t - chunk.base);
  const auto* offsets = reinterpret_cast<const uint32_t*>(chunk.memory);
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (offsets[mid] < target) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

std::size_t TKxDumpBuffer::OrderedLowerBound(uint64_t t, TPlace& place) const {
  place = {};
  const std::size_t sorted = Sorted();
  if (sorted == 0) return 0;
  // The ordered run covers chunks 0 .. last, the last one perhaps in part;
  // their first times are in order. The first chunk that starts at or after
  // t bounds the answer; the chunk before it holds it unless all of that
  // chunk's ordered records lie before t.
  const std::size_t last = sorted == Count() ? active_ - 1 : ChunkOf(sorted - 1);
  std::size_t lo = 0, hi = last + 1;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (chunks_[mid].base < t) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == 0) return 0;
  const std::size_t k = lo - 1;
  const TChunk& chunk = chunks_[k];
  const std::size_t records = ChunkRecords(k);
  const std::size_t j = ChunkLowerBound(chunk, std::min(records, sorted - chunk.first), t);
  place = j < records ? TPlace{k, j} : TPlace{k + 1, 0};
  return chunk.first + j;
}

std::size_t TKxDumpBuffer::RecordAt(uint64_t t, TPlace* found) const {
  const std::size_t n = Count();
  const std::size_t sorted = Sorted();
  TPlace place;
  const std::size_t j = OrderedLowerBound(t, place);
  if (j < sorted) {
    if (Time(place) == t) {
      if (found) *found = place;
      return j;
    }
    if (j == 0) return kNoRecord;
    Retreat(place);
    if (found) *found = place;
    return j - 1;
  }
  // Every ordered record lies before t; the walk goes on through the rest.
  std::size_t candidate = kNoRecord;
  TPlace candidate_place;
  if (sorted > 0) {
    candidate = sorted - 1;
    candidate_place = place;
    Retreat(candidate_place);
  }
  for (std::size_t i = sorted; i < n; ++i, Advance(place)) {
    const uint64_t ti = Time(place);
    if (ti == t) {
      candidate = i;
      candidate_place = place;
      break;
    }
    if (ti > t) break;
    candidate = i;
    candidate_place = place;
  }
  if (found && candidate != kNoRecord) *found = candidate_place;
  return candidate;
}

std::size_t TKxDumpBuffer::NearestTo(uint64_t t, TPlace* found) const {
  const std::size_t n = Count();
  if (n == 0) return kNoRecord;
  TPlace place;
  if (Time(place) == t) {
    if (found) *found = place;
    return 0;
  }
  // The walk compares each later record with its predecessor; in the
  // ordered run the first record not before t is where it decides.
  std::size_t i = Sorted() > 1 ? OrderedLowerBound(t, place) : 0;
  if (i == 0) {
    i = 1;
    place = {};
    Advance(place);
  }
  for (; i < n; ++i, Advance(place)) {
    const uint64_t ti = Time(place);
    if (ti == t) break;
    if (ti > t) {
      TPlace earlier = place;
      Retreat(earlier);
      // The earlier record on a tie.
      if (!(Distance(ti, t) < Distance(Time(earlier), t))) {
        place = earlier;
        --i;
      }
      break;
    }
  }
  if (i >= n) {
    i = n - 1;
    place = {active_ - 1, tail_used_ - 1u};
  }
  if (found) *found = place;
  return i;
}

std::size_t TKxDumpBuffer::WalkStart(uint64_t t, TPlace* found) const {
  const std::size_t n = Count();
  if (n == 0) return kNoRecord;
  TPlace place;
  std::size_t i = OrderedLowerBound(t, place);
  if (i == Sorted()) {
    while (i < n && Time(place) < t) {
      ++i;
      Advance(place);
    }
  }
  if (i == 0) {
    if (found) *found = {};
    return 0;
  }
  Retreat(place);
  if (found) *found = place;
  return i - 1;
}

// ---- Starting over -------------------------------------------------------------

void TKxDumpBuffer::ForgetRecords() {
  closed_ = 0;
  sorted_ = kAllOrdered;
  last_ = 0;
  active_ = 0;
  tail_offsets_ = nullptr;
  tail_values_ = nullptr;
  tail_base_ = 0;
  tail_used_ = 0;
  tail_fast_limit_ = 0;
}

void TKxDumpBuffer::Clear() {
  ForgetRecords();
  real_max = kRealMaxStart;
  real_min = kRealMinStart;
}

bool TKxDumpBuffer::ChangeToReal() {
  if (layout_ == TKxDumpLayout::kReal) return true;
  // The records are read out, the chunks of the old layout go back to the
  // arena, and the values come back in as doubles at their times.
  const std::size_t n = Count();
  std::vector<std::pair<uint64_t, double>> records;
  records.reserve(n);
  std::vector<uint32_t> words(Stride());
  TPlace place;
  for (std::size_t i = 0; i < n; ++i, Advance(place)) {
    Planes(place, words.data());
    bool unknown = false;
    double value = 0.0;
    double scale = 1.0;
    for (std::size_t w = 0; w < plane_words_; ++w) {
      if (words[plane_words_ + w] != 0) unknown = true;
      value += words[w] * scale;
      scale *= 4294967296.0;
    }
    records.emplace_back(Time(place), unknown ? 0.0 : value);
  }
  for (const TChunk& chunk : chunks_) arena_->Give(chunk.memory, chunk.size_class);
  chunks_.clear();
  ForgetRecords();
  nw_ = kRealWords;
  has_strength_ = false;
  plane_words_ = 1;
  planes_ = 2;
  layout_ = TKxDumpLayout::kReal;
  logic_word_ = false;
  for (const auto& [time, value] : records) {
    uint32_t real_words[2];
    std::memcpy(real_words, &value, sizeof value);
    if (!Append(time, real_words)) return false;
  }
  return true;
}

}  // namespace Kelvox
