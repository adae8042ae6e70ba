// TKxBlockPool: objects of one type made in place in blocks, for the
// tables of a dump that has a million of them (history objects, declared
// variables and values): no allocation and no header per object, and the
// blocks after the first few are big blocks on huge pages, so that a
// million objects cost a few page faults and address translations. A
// small dump keeps to a few small blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "kernel/memory/kx_big_block.h"

namespace Kelvox {

template <class T>
class TKxBlockPool {
 public:
  TKxBlockPool() = default;
  ~TKxBlockPool() { Clear(); }
  TKxBlockPool(const TKxBlockPool&) = delete;
  TKxBlockPool& operator=(const TKxBlockPool&) = delete;

  // A new object made from the arguments; throws std::bad_alloc when
  // memory ran out.
  template <class... TArgs>
  T* Make(TArgs&&... args) {
    std::size_t block, index;
    Place(count_, block, index);
    if (block == blocks_.size()) AddBlock();
    T* made = new (static_cast<T*>(blocks_[block]) + index) T(std::forward<TArgs>(args)...);
    ++count_;
    return made;
  }
  // Destroys the object made last (there must be one), whose place the
  // next one takes.
  void DestroyLast() {
    At(count_ - 1)->~T();
    --count_;
  }
  std::size_t Size() const { return count_; }
  T* At(std::size_t i) const {
    std::size_t block, index;
    Place(i, block, index);
    return static_cast<T*>(blocks_[block]) + index;
  }
  // Whether the address lies in one of the blocks (an object made here,
  // or its base part).
  bool Holds(const void* object) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(object);
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const uintptr_t start = reinterpret_cast<uintptr_t>(blocks_[b]);
      const std::size_t objects = b < kSmallBlocks ? kSmallObjects : kBigObjects;
      if (at >= start && at < start + objects * sizeof(T)) return true;
    }
    return false;
  }
  // Destroys every object, in the order they were made, and gives the
  // blocks back.
  void Clear() {
    for (std::size_t i = 0; i < count_; ++i) At(i)->~T();
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      if (b < kSmallBlocks) {
        ::operator delete(blocks_[b], std::align_val_t(alignof(T)));
      } else {
        KxUnmapBigBlock(blocks_[b]);
      }
    }
    blocks_.clear();
    count_ = 0;
    released_ = 0;
  }
  std::size_t Bytes() const {
    const std::size_t small = std::min(blocks_.size(), kSmallBlocks);
    return small * kSmallObjects * sizeof(T) + (blocks_.size() - small) * kBigBlockBytes - released_;
  }
  // Gives the pages of the last big block that no object uses yet back to
  // the system, as a load does when it has made all of its objects: a big
  // block lies in huge pages, which are resident whole once touched.
  // Objects made later fault their pages in again.
  void ReleaseUnused() {
    std::size_t block, index;
    Place(count_, block, index);
    if (block < kSmallBlocks || block >= blocks_.size() || released_) return;
    char* start = static_cast<char*>(blocks_[block]);
    released_ = KxReleasePages(start + index * sizeof(T), start + kBigBlockBytes);
  }

 private:
  static constexpr std::size_t kSmallObjects = 256;
  static constexpr std::size_t kSmallBlocks = 4;
  static constexpr std::size_t kBigObjects = kBigBlockBytes / sizeof(T);

  static void Place(std::size_t i, std::size_t& block, std::size_t& index) {
    if (i < kSmallBlocks * kSmallObjects) {
      block = i / kSmallObjects;
      index = i % kSmallObjects;
      return;
    }
    const std::size_t j = i - kSmallBlocks * kSmallObjects;
    block = kSmallBlocks + j / kBigObjects;
    index = j % kBigObjects;
  }
  void AddBlock() {
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 8);
    // Only the last block has pages given back, which its objects fill.
    released_ = 0;
    void* block = blocks_.size() < kSmallBlocks
                      ? ::operator new(kSmallObjects * sizeof(T), std::align_val_t(alignof(T)))
                      : KxMapBigBlock();
    if (!block) throw std::bad_alloc();
    blocks_.push_back(block);
  }

  std::vector<void*> blocks_;
  std::size_t count_ = 0;
  std::size_t released_ = 0;  // bytes of the last block given back
};

}  // namespace Kelvox
