// TKxDumpArena: the memory of the value histories. Histories are made of
// chunks whose sizes are powers of two; the arena carves them one after the
// other out of large mapped blocks, so a dump of millions of changes costs
// a few hundred mappings at most, no history is ever copied to grow, and
// the memory of all histories goes back to the system in one go.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace Kelvox {

class TKxDumpArena {
 public:
  // Chunk sizes are 2^class bytes for classes kMinClass .. kMaxClass.
  static constexpr unsigned kMinClass = 6;
  static constexpr unsigned kMaxClass = 40;

  TKxDumpArena() = default;
  ~TKxDumpArena();
  TKxDumpArena(const TKxDumpArena&) = delete;
  TKxDumpArena& operator=(const TKxDumpArena&) = delete;

  // 2^size_class bytes, 8-byte aligned, contents undefined; null when the
  // class is out of range or memory ran out.
  unsigned char* Take(unsigned size_class);
  // A chunk that its history no longer needs; a later Take of the same class
  // hands it out again.
  void Give(unsigned char* chunk, unsigned size_class);
  // Every block back to the system; every chunk handed out is gone.
  void Release();
  // Takes over every block of other, with the chunks handed out of them,
  // which stay where they are; other is left empty. The pages other
  // faulted in ahead of its chunks go back to the system. False, nothing
  // changed, when memory ran out.
  bool Adopt(TKxDumpArena& other);
  // The whole pages faulted in ahead of the chunks handed out go back to
  // the system, for an arena that hands out no more for a while (a later
  // Take faults them in again).
  void ReleaseAhead();

  // A block of its own of `bytes`, its pages faulted in as written, handed out whole:
  // no later Take carves from it. Null when memory ran out.
  // With populate, its pages are faulted in at once, in one call.
  unsigned char* TakeBlock(std::size_t bytes, bool populate = false);
  // Every block back to the system, then every block of other, which is
  // left empty; never fails.
  void ReplaceWith(TKxDumpArena& other) noexcept;
  // Gives back to the system every block the arena carved chunks out of
  // (Take): every chunk Take handed out is gone, the blocks of TakeBlock
  // stay.
  void ReleaseCarved() noexcept;

  // For packing the chunks within their own blocks (the seal of a load):
  // the blocks chunks were carved out of (Take), start and bytes, in the
  // order KeepCarved takes them, readable and writable as a whole; no
  // chunk is carved from them any more, nor handed out again. Throws
  // std::bad_alloc, the arena then unchanged.
  std::vector<std::pair<unsigned char*, std::size_t>> OpenCarved();
  // Each block OpenCarved named keeps its first used[i] bytes, handed out
  // whole (as TakeBlock's): its pages past them are unmapped, a block
  // with none used goes back whole.
  void KeepCarved(const std::vector<std::size_t>& used) noexcept;

  // Maps no more than `bytes` in all from now on (0: as much as the system
  // gives); a Take past it fails as when the system refuses.
  void LimitMapping(std::size_t bytes) { limit_ = bytes; }

  // Bytes mapped from the system, and bytes handed out as chunks (given
  // back ones included).
  std::size_t MappedBytes() const { return mapped_; }
  std::size_t HandedOutBytes() const { return handed_out_; }
  // Bytes of the current block faulted in ahead of the chunks handed out.
  std::size_t PopulatedAheadBytes() const {
    return populated_ > next_ ? static_cast<std::size_t>(populated_ - next_) : 0;
  }

 private:
  struct TBlock {
    void* start;
    std::size_t bytes;
    std::size_t whole;  // bytes handed out by TakeBlock, 0 for a block of chunks
  };
  // Maps `bytes` and lists them among the blocks; null when the system
  // refused or the list could not grow.
  void* MapListed(std::size_t bytes, std::size_t whole = 0);
  // Maps a block of at least `bytes`; false when the system refused.
  bool MapBlock(std::size_t bytes);
  // Gives a listed block back to the system.
  static void Unmap(const TBlock& block) noexcept;

  // Faults in the pages of the current block up to at least `to`.
  void PopulateTo(const unsigned char* to);

  std::vector<TBlock> blocks_;
  unsigned char* next_ = nullptr;
  unsigned char* end_ = nullptr;
  // The pages of the current block below this are faulted in.
  unsigned char* populated_ = nullptr;
  // Given-back chunks per class, linked through their first 8 bytes.
  std::array<unsigned char*, kMaxClass + 1> free_{};
  std::size_t next_block_bytes_ = 0;
  std::size_t mapped_ = 0;
  std::size_t handed_out_ = 0;
  // Bytes carved out of the blocks (Take) since the last ReleaseCarved:
  // how far ahead the next pages are faulted in.
  std::size_t carved_ = 0;
  std::size_t limit_ = 0;
};

}  // namespace Kelvox
