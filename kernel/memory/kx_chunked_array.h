// TKxChunkedArray: a growing array of plain values that never moves them.
// It grows by chunks that double in size, each allocated once (those of a
// huge page and more in huge pages): a table of a million entries is
// written once, where a vector that doubles copies it about twice over and
// has the system clear every page it moves to, which for the reader's
// tables of a big dump costs more than filling them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "kernel/memory/kx_big_block.h"

namespace Kelvox {

template <class T>
class TKxChunkedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  TKxChunkedArray() = default;
  ~TKxChunkedArray() { clear(); }
  TKxChunkedArray(const TKxChunkedArray&) = delete;
  TKxChunkedArray& operator=(const TKxChunkedArray&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return *Address(i); }
  const T& operator[](std::size_t i) const { return *const_cast<TKxChunkedArray*>(this)->Address(i); }
  T& back() { return (*this)[size_ - 1]; }
  // Appends a value; throws std::bad_alloc when memory ran out.
  void push_back(const T& value) {
    if (size_ == Capacity()) AddChunk();
    new (Address(size_)) T(value);
    ++size_;
  }
  // Forgets every value and gives the memory back.
  void clear() {
    for (std::size_t k = 0; k < chunks_.size(); ++k) FreeChunk(k);
    std::vector<void*>().swap(chunks_);
    size_ = 0;
  }
  std::size_t Bytes() const { return Capacity() * sizeof(T); }
  // The whole pages of the last chunk past the values go back to the
  // system, for an array that grows no more for a while: a chunk in huge
  // pages is resident a huge page at a time as it is written. A later
  // push_back faults them in again.
  void ReleaseUnused() {
    if (chunks_.empty() || size_ == Capacity()) return;
    const std::size_t k = chunks_.size() - 1;
    if (ChunkBytes(k) < kBigBlockBytes) return;
    KxReleasePages(Address(size_), static_cast<char*>(chunks_[k]) + ChunkBytes(k));
  }

 private:
  // Chunk k holds kFirst << k values, from value (kFirst << k) - kFirst on.
  static constexpr unsigned kFirstBits = 8;
  static constexpr std::size_t kFirst = std::size_t{1} << kFirstBits;

  std::size_t Capacity() const { return chunks_.empty() ? 0 : (kFirst << chunks_.size()) - kFirst; }
  T* Address(std::size_t i) {
    const std::size_t j = i + kFirst;
    const unsigned top = 63u - static_cast<unsigned>(__builtin_clzll(j));
    return static_cast<T*>(chunks_[top - kFirstBits]) + (j - (std::size_t{1} << top));
  }
  static std::size_t ChunkBytes(std::size_t k) { return (kFirst << k) * sizeof(T); }
  // Storage only: a chunk's pages are touched as its values are written.
  // Chunks of a huge page and more are mapped in huge pages.
  void AddChunk() {
    chunks_.reserve(chunks_.size() + 1);
    const std::size_t bytes = ChunkBytes(chunks_.size());
    void* chunk = bytes >= kBigBlockBytes ? KxMapBig(Mapped(bytes)) : ::operator new(bytes, std::align_val_t(alignof(T)));
    if (!chunk) throw std::bad_alloc();
    chunks_.push_back(chunk);
  }
  void FreeChunk(std::size_t k) {
    const std::size_t bytes = ChunkBytes(k);
    if (bytes >= kBigBlockBytes) {
      KxUnmapBig(chunks_[k], Mapped(bytes));
    } else {
      ::operator delete(chunks_[k], std::align_val_t(alignof(T)));
    }
  }
  static std::size_t Mapped(std::size_t bytes) { return (bytes + kBigBlockBytes - 1) / kBigBlockBytes * kBigBlockBytes; }

  std::vector<void*> chunks_;
  std::size_t size_ = 0;
};

}  // namespace Kelvox
