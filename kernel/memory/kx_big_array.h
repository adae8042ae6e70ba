// TKxBigArray: a fixed-size array of plain values that start as zero
// bytes, for the tables a big dump looks into at random (lookup tables,
// the reader's fast targets). One of a megabyte or more lies in huge
// pages: a random lookup into a table of twenty megabytes in small pages
// waits for an address translation nearly every time, and a prefetch of it
// waits as well. Smaller ones come from the heap.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "kernel/memory/kx_big_block.h"

namespace Kelvox {

template <class T>
class TKxBigArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  TKxBigArray() = default;
  explicit TKxBigArray(std::size_t size) { Assign(size); }
  ~TKxBigArray() { Release(); }
  TKxBigArray(const TKxBigArray&) = delete;
  TKxBigArray& operator=(const TKxBigArray&) = delete;
  TKxBigArray(TKxBigArray&& other) noexcept { Swap(other); }
  TKxBigArray& operator=(TKxBigArray&& other) noexcept {
    Swap(other);
    return *this;
  }

  // size values of zero bytes in place of the old ones; throws
  // std::bad_alloc when memory ran out.
  void Assign(std::size_t size) {
    Release();
    if (size == 0) return;
    const std::size_t bytes = size * sizeof(T);
    if (bytes >= kHugeFrom) {
      mapped_ = (bytes + kBigBlockBytes - 1) / kBigBlockBytes * kBigBlockBytes;
      data_ = static_cast<T*>(KxMapBig(mapped_));
      // Written once a page now: a table is read before it is written
      // (an empty slot is looked for), and a page read first is the
      // system's page of zeros until the write that copies it.
      // Past the values the last huge page goes back: it is resident whole
      // once touched, and a table of a million entries left up to 2 MB
      // unused there.
      if (data_) {
        for (std::size_t at = 0; at < bytes; at += kPageBytes) static_cast<volatile char*>(static_cast<void*>(data_))[at] = 0;
        KxReleasePages(data_ + size, static_cast<char*>(static_cast<void*>(data_)) + mapped_);
      }
    } else {
      data_ = static_cast<T*>(std::calloc(size, sizeof(T)));
    }
    if (!data_) {
      mapped_ = 0;
      throw std::bad_alloc();
    }
    size_ = size;
  }
  // Gives the memory back.
  void Release() {
    if (mapped_) {
      KxUnmapBig(data_, mapped_);
    } else {
      std::free(data_);
    }
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
  }
  // Gives the pages past the first bytes back to the system: they read as
  // zeros again. The heap's arrays keep theirs.
  void ReleasePagesFrom(std::size_t bytes) {
    if (!mapped_ || bytes >= mapped_) return;
    char* base = static_cast<char*>(static_cast<void*>(data_));
    KxReleasePages(base + bytes, base + mapped_);
  }
  void Swap(TKxBigArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(mapped_, other.mapped_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  // Bytes held.
  std::size_t Bytes() const { return mapped_ ? mapped_ : size_ * sizeof(T); }

 private:
  static constexpr std::size_t kHugeFrom = std::size_t{1} << 20;
  static constexpr std::size_t kPageBytes = 4096;

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // bytes mapped in huge pages; 0 for the heap's
};

}  // namespace Kelvox
