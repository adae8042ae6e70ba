// TKxChunkedArray: a growing array of plain values that never moves them.
// It grows by chunks that double in size, each allocated once: a table of
// a million entries is written once, where a vector that doubles copies it
// about twice over and has the system clear every page it moves to, which
// for the reader's tables of a big dump costs more than filling them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace Kelvox {

template <class T>
class TKxChunkedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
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
    std::vector<std::unique_ptr<TChunk[]>>().swap(chunks_);
    size_ = 0;
  }
  std::size_t Bytes() const { return Capacity() * sizeof(T); }

 private:
  // Chunk k holds kFirst << k values, from value (kFirst << k) - kFirst on.
  static constexpr unsigned kFirstBits = 8;
  static constexpr std::size_t kFirst = std::size_t{1} << kFirstBits;

  std::size_t Capacity() const { return chunks_.empty() ? 0 : (kFirst << chunks_.size()) - kFirst; }
  T* Address(std::size_t i) {
    const std::size_t j = i + kFirst;
    const unsigned top = 63u - static_cast<unsigned>(__builtin_clzll(j));
    return reinterpret_cast<T*>(chunks_[top - kFirstBits].get()) + (j - (std::size_t{1} << top));
  }
  // Storage only: a chunk's pages are touched as its values are written.
  void AddChunk() {
    chunks_.reserve(chunks_.size() + 1);
    chunks_.emplace_back(new TChunk[(kFirst << chunks_.size())]);
  }

  struct alignas(T) TChunk {
    unsigned char bytes[sizeof(T)];
  };
  std::vector<std::unique_ptr<TChunk[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace Kelvox
