// TKxDumpChunkList: the list of a history's chunks, a growing array of
// plain entries like a vector, which can also be moved into memory that
// someone else owns (the block of sealed histories, kx_dump_seal.cpp):
// the heap then keeps no list of a history that is done recording, and
// gives its pages back.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace Kelvox {

template <class T>
class TKxDumpChunkList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  static_assert(sizeof(T) % 8 == 0 && alignof(T) <= 8);

 public:
  TKxDumpChunkList() = default;
  ~TKxDumpChunkList() { Free(); }
  TKxDumpChunkList(const TKxDumpChunkList&) = delete;
  TKxDumpChunkList& operator=(const TKxDumpChunkList&) = delete;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  // Throws std::bad_alloc when memory ran out; the list is then unchanged.
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    T* fresh = static_cast<T*>(::operator new(n * sizeof(T)));
    if (size_) std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(T));
    Free();
    data_ = fresh;
    capacity_ = n;
    owned_ = true;
  }
  void push_back(const T& entry) {
    if (size_ == capacity_) reserve(capacity_ ? 2 * capacity_ : 4);
    data_[size_++] = entry;
  }
  // The room past the entries goes back, where the list owns its memory
  // and the copy can be made (else the list stays as it is).
  void ShrinkToFit() noexcept {
    if (!owned_ || capacity_ == size_) return;
    if (size_ == 0) {
      Free();
      return;
    }
    T* fresh = static_cast<T*>(::operator new(size_ * sizeof(T), std::nothrow));
    if (!fresh) return;
    std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(T));
    Free();
    data_ = fresh;
    capacity_ = size_;
    owned_ = true;
  }
  // Forgets the entries; the memory stays for the next ones.
  void clear() { size_ = 0; }

  // Takes over other's entries and memory; other is left empty.
  void TakeFrom(TKxDumpChunkList& other) {
    Free();
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    owned_ = other.owned_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    other.owned_ = false;
  }

  // Bytes the entries take, and moves them to `to` on (8-byte aligned),
  // which moves past them: the list's memory is then to's owner's, and
  // must outlive the list or its next growth.
  std::size_t Bytes() const { return size_ * sizeof(T); }
  void MoveTo(unsigned char*& to) {
    if (size_) std::memcpy(to, static_cast<const void*>(data_), Bytes());
    Free();
    data_ = reinterpret_cast<T*>(to);
    capacity_ = size_;
    owned_ = false;
    to += Bytes();
  }

 private:
  void Free() {
    if (owned_) ::operator delete(data_);
    data_ = nullptr;
    capacity_ = 0;
    owned_ = false;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool owned_ = false;
};

}  // namespace Kelvox
