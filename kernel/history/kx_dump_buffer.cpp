#include "kernel/history/kx_dump_buffer.h"

#include <cstdlib>
#include <cstring>

#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

std::size_t StrideFor(int nw, bool has_strength) {
  if (nw == kRealWords) return 2;
  return static_cast<std::size_t>(nw) * (has_strength ? 4 : 2);
}

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

int DumpWordCount(uint32_t type_word, uint32_t width) {
  if (type_word >= 0x20000000u) return kRealWords;
  if (width == 0) return 1;
  return static_cast<int>((width - 1) / 32 + 1);
}

uint32_t DumpTopMask(uint32_t width) {
  const uint32_t bits = (width - 1) % 32 + 1;
  return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

TKxDumpBuffer::TKxDumpBuffer(int words, bool strength, bool variable, uint32_t mask)
    : nw(words < 1 && words != kRealWords ? 1 : words),
      has_strength(strength && words != kRealWords),
      is_variable(variable),
      top_mask(mask),
      stride_(StrideFor(nw, has_strength)),
      record_(stride_ + 2) {}

TKxDumpBuffer::~TKxDumpBuffer() { std::free(data_); }

bool TKxDumpBuffer::Grow() {
  // Growth by half keeps the unused tail of a history small; large arrays
  // move by remapping, so the copies stay cheap.
  constexpr std::size_t kFirstRecords = 16;
  const std::size_t records = capacity_ / record_;
  const std::size_t grown_records = records == 0 ? kFirstRecords : records + records / 2;
  if (grown_records > static_cast<std::size_t>(-1) / 2 / sizeof(uint32_t) / record_) return false;
  const std::size_t capacity = grown_records * record_;
  void* grown = std::realloc(data_, capacity * sizeof(uint32_t));
  if (!grown) return false;
  data_ = static_cast<uint32_t*>(grown);
  capacity_ = capacity;
  return true;
}

double TKxDumpBuffer::Real(std::size_t i) const {
  double value;
  std::memcpy(&value, Words(i), sizeof value);
  return value;
}

void TKxDumpBuffer::SetReal(std::size_t i, double value) { std::memcpy(Words(i), &value, sizeof value); }

std::size_t TKxDumpBuffer::LowerBound(std::size_t lo, std::size_t hi, uint64_t t) const {
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (Time(mid) < t) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

std::size_t TKxDumpBuffer::Nearer(std::size_t earlier, std::size_t later, uint64_t t) const {
  return Distance(Time(later), t) < Distance(Time(earlier), t) ? later : earlier;
}

std::size_t TKxDumpBuffer::RecordAt(uint64_t t) const {
  const std::size_t n = Count();
  const std::size_t j = LowerBound(0, sorted_, t);
  if (j < sorted_) {
    if (Time(j) == t) return j;
    return j == 0 ? kNoRecord : j - 1;
  }
  // Every ordered record lies before t; the walk goes on through the rest.
  std::size_t candidate = sorted_ == 0 ? kNoRecord : sorted_ - 1;
  for (std::size_t i = sorted_; i < n; ++i) {
    const uint64_t ti = Time(i);
    if (ti == t) return i;
    if (ti > t) break;
    candidate = i;
  }
  return candidate;
}

std::size_t TKxDumpBuffer::NearestTo(uint64_t t) const {
  const std::size_t n = Count();
  if (n == 0) return kNoRecord;
  if (Time(0) == t) return 0;
  // The walk compares each later record with its predecessor; in the
  // ordered run the first record not before t is where it decides.
  const std::size_t end = sorted_ > 1 ? sorted_ : 1;
  std::size_t i = LowerBound(1, end, t);
  if (i < end) return Time(i) == t ? i : Nearer(i - 1, i, t);
  for (; i < n; ++i) {
    const uint64_t ti = Time(i);
    if (ti == t) return i;
    if (ti > t) return Nearer(i - 1, i, t);
  }
  return n - 1;
}

std::size_t TKxDumpBuffer::WalkStart(uint64_t t) const {
  const std::size_t n = Count();
  if (n == 0) return kNoRecord;
  std::size_t i = LowerBound(0, sorted_, t);
  if (i == sorted_) {
    while (i < n && Time(i) < t) ++i;
  }
  return i == 0 ? 0 : i - 1;
}

void TKxDumpBuffer::Clear() {
  used_ = 0;
  count_ = 0;
  sorted_ = 0;
  last_ = 0;
  real_max = kRealMaxStart;
  real_min = kRealMinStart;
}

void TKxDumpBuffer::ChangeToReal() {
  if (nw == kRealWords) return;
  const std::size_t words = static_cast<std::size_t>(nw);
  const std::size_t old_record = record_;
  constexpr std::size_t kRealRecord = 4;
  // Records shrink to four words each; record i moves from i * old_record
  // to 4 * i, which never lies over a record not yet read.
  for (std::size_t i = 0; i < count_; ++i) {
    const uint32_t* from = data_ + old_record * i;
    const uint32_t* planes = from + 2;
    bool unknown = false;
    double value = 0.0;
    double scale = 1.0;
    for (std::size_t w = 0; w < words; ++w) {
      if (planes[words + w] != 0) unknown = true;
      value += planes[w] * scale;
      scale *= 4294967296.0;
    }
    if (unknown) value = 0.0;
    const uint32_t low = from[0];
    const uint32_t high = from[1];
    uint32_t* to = data_ + kRealRecord * i;
    to[0] = low;
    to[1] = high;
    std::memcpy(to + 2, &value, sizeof value);
  }
  nw = kRealWords;
  has_strength = false;
  stride_ = 2;
  record_ = kRealRecord;
  used_ = count_ * record_;
}

}  // namespace Kelvox
