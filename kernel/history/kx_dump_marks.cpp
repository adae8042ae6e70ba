#include "kernel/history/kx_dump_marks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/history/kx_guided_search.h"
#include "kernel/history/kx_vector_room.h"

namespace Kelvox {

uint64_t TKxDumpMarks::Add(uint64_t t) {
  // The open block is full: it is packed before the next mark starts another.
  if (count_ && count_ % kBlock == 0 && !CloseBlock()) return kNoMark;
  if (count_ && t < last_) ordered_ = false;
  open_[count_ % kBlock] = t;
  last_ = t;
  return count_++;
}

bool TKxDumpMarks::CloseBlock() {
  const uint64_t base = open_[0];
  uint64_t widest = 0;
  for (uint64_t t : open_) widest = std::max(widest, t - base);
  const uint32_t width = widest <= 0xFF ? 1 : widest <= 0xFFFF ? 2 : widest <= 0xFFFFFFFFu ? 4 : 8;
  unsigned char* offsets = Allocate(kBlock * width);
  if (!offsets || !RoomForOneMore(blocks_) || !RoomForOneMore(bases_)) return false;
  Pack(offsets, base, width);
  blocks_.push_back({base, offsets, width, width <= 4 ? static_cast<uint32_t>(widest) : 0});
  bases_.push_back(base);
  return true;
}

void TKxDumpMarks::Pack(unsigned char* offsets, uint64_t base, uint32_t width) const {
  switch (width) {
    case 1:
      for (std::size_t i = 0; i < kBlock; ++i) offsets[i] = static_cast<unsigned char>(open_[i] - base);
      return;
    case 2:
      for (std::size_t i = 0; i < kBlock; ++i) {
        const auto offset = static_cast<uint16_t>(open_[i] - base);
        std::memcpy(offsets + 2 * i, &offset, sizeof offset);
      }
      return;
    case 4:
      for (std::size_t i = 0; i < kBlock; ++i) {
        const auto offset = static_cast<uint32_t>(open_[i] - base);
        std::memcpy(offsets + 4 * i, &offset, sizeof offset);
      }
      return;
    default:
      for (std::size_t i = 0; i < kBlock; ++i) {
        const uint64_t offset = open_[i] - base;
        std::memcpy(offsets + 8 * i, &offset, sizeof offset);
      }
  }
}

unsigned char* TKxDumpMarks::Allocate(std::size_t bytes) {
  if (page_used_ + bytes > kPageBytes) {
    if (!RoomForOneMore(pages_)) return nullptr;
    unsigned char* page = new (std::nothrow) unsigned char[kPageBytes];
    if (!page) return nullptr;
    pages_.emplace_back(page);
    page_used_ = 0;
  }
  unsigned char* p = pages_.back().get() + page_used_;
  page_used_ += bytes;
  return p;
}

uint64_t TKxDumpMarks::Append(TKxDumpMarks& later) {
  if (later.count_ == 0) return count_;
  try {
    blocks_.reserve(blocks_.size() + later.blocks_.size() + 1);
    bases_.reserve(bases_.size() + later.bases_.size() + 1);
    pages_.reserve(pages_.size() + later.pages_.size());
  } catch (const std::bad_alloc&) {
    return kNoMark;
  }
  // The open block is filled up and packed, so that later's blocks follow
  // it as they are.
  if (count_ % kBlock) {
    const uint64_t last = last_;
    while (count_ % kBlock) open_[count_++ % kBlock] = last;
  }
  if (count_ && blocks_.size() < count_ / kBlock && !CloseBlock()) return kNoMark;
  const uint64_t base = count_;
  const bool in_order = ordered_ && later.ordered_ && (count_ == 0 || later.Time(0) >= last_);
  blocks_.insert(blocks_.end(), later.blocks_.begin(), later.blocks_.end());
  bases_.insert(bases_.end(), later.bases_.begin(), later.bases_.end());
  for (auto& page : later.pages_) pages_.push_back(std::move(page));
  page_used_ = later.pages_.empty() ? page_used_ : later.page_used_;
  std::memcpy(open_, later.open_, sizeof open_);
  count_ += later.count_;
  last_ = later.last_;
  ordered_ = in_order;
  later.Clear();
  return base;
}

uint64_t TKxDumpMarks::LowerBound(uint64_t t) const { return LowerBoundIn(t, 0, count_); }

uint64_t TKxDumpMarks::LowerBoundIn(uint64_t t, uint64_t from, uint64_t to) const {
  to = std::min(to, count_);
  if (from >= to) return to;
  // The last block of the range whose first mark lies before t holds the
  // answer, or it is that block's end: the bases find it, then the block.
  const uint64_t b = GuidedLowerBound(from / kBlock + 1, (to - 1) / kBlock + 1, t,
                                      [this](std::size_t i) { return Base(i); }) -
                     1;
  return InBlockOf(b, t, from, to);
}

uint64_t TKxDumpMarks::InBlockOf(uint64_t b, uint64_t t, uint64_t from, uint64_t to) const {
  const uint64_t start = b * kBlock;
  const std::size_t first = static_cast<std::size_t>(std::max(from, start) - start);
  const std::size_t last = static_cast<std::size_t>(std::min(to, start + kBlock) - start);
  if (b == blocks_.size()) return start + InOpenBlock(t, first, last);
  return start + InBlock(blocks_[b], t, first, last);
}

uint64_t TKxDumpMarks::LowerBoundBetween(uint64_t t, uint64_t from, uint64_t t_from, uint64_t last,
                                         uint64_t t_last) const {
  // The last block from from's to last's whose first mark lies before t
  // holds the answer, or it is that block's end; from's block counts as
  // before t, and the block past last's as not, with the times known of
  // from and last standing in for their bases.
  const uint64_t lo = from / kBlock, hi = last / kBlock;
  const uint64_t b =
      hi > lo ? FirstNotBefore(lo, t_from, hi + 1, t_last, t, [this](std::size_t i) { return Base(i); }) - 1 : lo;
  return InBlockOf(b, t, from, last + 1);
}

std::size_t TKxDumpMarks::InOpenBlock(uint64_t t, std::size_t first, std::size_t last) const {
  return static_cast<std::size_t>(std::lower_bound(open_ + first, open_ + last, t) - open_);
}

namespace {

// The first of the offsets first .. last - 1 (an array of T) not below
// `offset`.
template <class T>
std::size_t LowerOffset(const unsigned char* offsets, std::size_t first, std::size_t last, uint64_t offset) {
  return GuidedLowerBound(first, last, offset, [offsets](std::size_t i) {
    T value;
    std::memcpy(&value, offsets + sizeof(T) * i, sizeof value);
    return static_cast<uint64_t>(value);
  });
}

// The same over a whole block of n offsets in time order, the first 0 and
// the last `widest`, for 0 < offset <= widest.
template <class T>
std::size_t LowerOffsetWhole(const unsigned char* offsets, std::size_t n, uint64_t widest, uint64_t offset) {
  return FirstNotBefore(0, 0, n - 1, widest, offset, [offsets](std::size_t i) {
    T value;
    std::memcpy(&value, offsets + sizeof(T) * i, sizeof value);
    return static_cast<uint64_t>(value);
  });
}

}  // namespace

std::size_t TKxDumpMarks::InBlock(const TBlock& block, uint64_t t, std::size_t first,
                                  std::size_t last) const {
  // Every time of a block in time order lies at or after its base.
  if (t <= block.base) return first;
  const uint64_t offset = t - block.base;
  if (first == 0 && last == kBlock && block.width <= 4) {
    if (offset > block.widest) return kBlock;
    switch (block.width) {
      case 1:
        return LowerOffsetWhole<uint8_t>(block.offsets, kBlock, block.widest, offset);
      case 2:
        return LowerOffsetWhole<uint16_t>(block.offsets, kBlock, block.widest, offset);
      default:
        return LowerOffsetWhole<uint32_t>(block.offsets, kBlock, block.widest, offset);
    }
  }
  switch (block.width) {
    case 1:
      return LowerOffset<uint8_t>(block.offsets, first, last, offset);
    case 2:
      return LowerOffset<uint16_t>(block.offsets, first, last, offset);
    case 4:
      return LowerOffset<uint32_t>(block.offsets, first, last, offset);
    default:
      return LowerOffset<uint64_t>(block.offsets, first, last, offset);
  }
}

void TKxDumpMarks::Clear() {
  blocks_.clear();
  bases_.clear();
  pages_.clear();
  page_used_ = kPageBytes;
  count_ = 0;
  last_ = 0;
  ordered_ = true;
}

void TKxDumpMarks::Release() {
  Clear();
  decltype(blocks_)().swap(blocks_);
  decltype(bases_)().swap(bases_);
  decltype(pages_)().swap(pages_);
}

std::size_t TKxDumpMarks::Bytes() const {
  return pages_.size() * kPageBytes + blocks_.capacity() * sizeof(TBlock) +
         bases_.capacity() * sizeof(uint64_t) + sizeof open_;
}

}  // namespace Kelvox
