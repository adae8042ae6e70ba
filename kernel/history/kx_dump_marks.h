// TKxDumpMarks: the times at which the histories of one control recorded,
// each kept once. A record keeps the number of its time's mark, which the
// history stores as the distance from its previous record's mark (a few
// bits: kx_dump_bits.h), instead of a time of its own.
//
// A new mark is made when a record comes at another time than the last
// mark's; so marks are numbered in recording order, and their times are in
// time order unless the recorded times went backwards (Ordered). Marks are
// kept in blocks of kBlock, each a base time and the offsets from it in the
// fewest bytes that hold them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Kelvox {

class TKxDumpMarks {
 public:
  static constexpr std::size_t kBlock = 256;
  // The answer of For when memory ran out.
  static constexpr uint64_t kNoMark = UINT64_MAX;

  TKxDumpMarks() = default;
  TKxDumpMarks(const TKxDumpMarks&) = delete;
  TKxDumpMarks& operator=(const TKxDumpMarks&) = delete;

  // The mark of a record made at time t: the last mark when it has that
  // time, else a new one; kNoMark when memory ran out.
  uint64_t For(uint64_t t) {
    if (count_ && t == last_) [[likely]]
      return count_ - 1;
    return Add(t);
  }

  uint64_t Count() const { return count_; }
  // The time of a mark below Count().
  uint64_t Time(uint64_t mark) const {
    const uint64_t b = mark / kBlock;
    const std::size_t i = static_cast<std::size_t>(mark % kBlock);
    if (b == blocks_.size()) return open_[i];
    const TBlock& block = blocks_[b];
    return block.base + Offset(block, i);
  }
  // True while every mark's time lies after the one before.
  bool Ordered() const { return ordered_; }

  // The first mark whose time is not before t (Count() when none); for an
  // ordered table only.
  uint64_t LowerBound(uint64_t t) const;
  // The same among the marks from .. to - 1 (to when none).
  uint64_t LowerBoundIn(uint64_t t, uint64_t from, uint64_t to) const;
  // LowerBoundIn among the marks from .. last where their times are known
  // and Time (from) = t_from < t <= t_last = Time (last): a search that
  // starts from them, as a history's chunk knows its first time and the
  // next chunk's, reads no more of the table than it must.
  uint64_t LowerBoundBetween(uint64_t t, uint64_t from, uint64_t t_from, uint64_t last, uint64_t t_last) const;

  // Appends the marks of later, a table of the times recorded after this
  // one's, by taking over its packed blocks: later is left empty. This
  // table's last block is filled up first with marks of its last time,
  // which no record has; later's mark i is then mark base + i here.
  // Returns base, or kNoMark when memory ran out (nothing changed then).
  uint64_t Append(TKxDumpMarks& later);

  // Forgets every mark; Release gives the table's memory back too.
  void Clear();
  void Release();
  // Bytes held: the blocks' offsets and headers and the open block.
  std::size_t Bytes() const;

 private:
  // A packed block; its base time is kept apart (bases_), so that a
  // search by time reads the bases of many blocks in a few cache lines.
  struct TBlock {
    // The base time once more, beside the offsets' address: a time looked
    // up then costs a read of the block and one of its offsets.
    uint64_t base;
    const unsigned char* offsets;
    uint32_t width;  // bytes per offset: 1, 2, 4 or 8
    // The largest offset where it fits (width 1 to 4): a search of a whole
    // block then knows both ends without reading them, which in a large
    // table are two cache misses.
    uint32_t widest;
  };

  static uint64_t Offset(const TBlock& block, std::size_t i) {
    switch (block.width) {
      case 1:
        return block.offsets[i];
      case 2: {
        uint16_t offset;
        std::memcpy(&offset, block.offsets + 2 * i, sizeof offset);
        return offset;
      }
      case 4: {
        uint32_t offset;
        std::memcpy(&offset, block.offsets + 4 * i, sizeof offset);
        return offset;
      }
      default: {
        uint64_t offset;
        std::memcpy(&offset, block.offsets + 8 * i, sizeof offset);
        return offset;
      }
    }
  }
  // LowerBoundIn among the marks from .. to - 1 that lie in block b.
  uint64_t InBlockOf(uint64_t b, uint64_t t, uint64_t from, uint64_t to) const;
  // LowerBoundIn within one block, marks first .. last - 1 of it.
  std::size_t InOpenBlock(uint64_t t, std::size_t first, std::size_t last) const;
  std::size_t InBlock(const TBlock& block, uint64_t t, std::size_t first,
                      std::size_t last) const;
  // The first time of block b (the open one too).
  uint64_t Base(uint64_t b) const { return b == blocks_.size() ? open_[0] : bases_[b]; }

  uint64_t Add(uint64_t t);
  // Packs the full open block; false when memory ran out.
  bool CloseBlock();
  // The open block's offsets from base, width bytes each.
  void Pack(unsigned char* offsets, uint64_t base, uint32_t width) const;
  // Bytes for a packed block; null when memory ran out.
  unsigned char* Allocate(std::size_t bytes);

  static constexpr std::size_t kPageBytes = 64 * 1024;

  std::vector<TBlock> blocks_;
  std::vector<uint64_t> bases_;
  std::vector<std::unique_ptr<unsigned char[]>> pages_;
  std::size_t page_used_ = kPageBytes;
  uint64_t open_[kBlock] = {};
  uint64_t count_ = 0;
  uint64_t last_ = 0;
  bool ordered_ = true;

 public:
  // Time for a reader that asks about marks near each other, as a walk
  // along a history does: the block of the mark asked about last is kept.
  class TReader {
   public:
    explicit TReader(const TKxDumpMarks& marks) : marks_(marks) {}
    uint64_t Time(uint64_t mark) {
      const uint64_t b = mark / kBlock;
      if (b != block_ || !packed_) [[unlikely]]
        return Load(b, mark);
      return base_ + Offset(packed_block_, static_cast<std::size_t>(mark % kBlock));
    }

   private:
    uint64_t Load(uint64_t b, uint64_t mark) {
      if (b == marks_.blocks_.size()) {
        packed_ = false;
        return marks_.open_[mark % kBlock];
      }
      block_ = b;
      packed_ = true;
      packed_block_ = marks_.blocks_[b];
      base_ = packed_block_.base;
      return base_ + Offset(packed_block_, static_cast<std::size_t>(mark % kBlock));
    }

    const TKxDumpMarks& marks_;
    uint64_t block_ = 0;
    bool packed_ = false;
    TBlock packed_block_{};
    uint64_t base_ = 0;
  };
};

}  // namespace Kelvox
