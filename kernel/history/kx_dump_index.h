// TKxDumpIndex: finds the history of a value object in one or two probes of
// a flat open-addressing table. The record path runs once per value change
// of a dump; a tree lookup there would cost more than the recording itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kelvox {

class TKxData;
class TKxDumpBuffer;

class TKxDumpIndex {
 public:
  TKxDumpBuffer* Find(const TKxData* key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      const TSlot& slot = slots_[i];
      if (slot.key == key) return slot.buffer;
      if (!slot.key) return nullptr;
    }
  }

  // Adds a key that is not in the table yet.
  void Insert(const TKxData* key, TKxDumpBuffer* buffer);
  // A key and its buffer, for InsertMany.
  struct TSlot {
    const TKxData* key = nullptr;
    TKxDumpBuffer* buffer = nullptr;
  };
  // Adds keys that are not in the table yet, in the order of their home
  // slots: a sweep through the table instead of a cache miss each, when
  // there are many. The entries are sorted in place.
  void InsertMany(std::vector<TSlot>& entries);
  // The buffer of a key that is in the table.
  void Replace(const TKxData* key, TKxDumpBuffer* buffer);
  void Clear();
  std::size_t Size() const { return size_; }
  std::size_t Bytes() const { return slots_.capacity() * sizeof(TSlot); }

 private:
  std::size_t Home(const TKxData* key) const {
    // Fibonacci hashing: the multiplication spreads the aligned low bits of
    // heap addresses over the top bits, which pick the slot.
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> shift_);
  }
  void Rehash(std::size_t capacity);
  // Room for `more` keys.
  void Reserve(std::size_t more);

  std::vector<TSlot> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t size_ = 0;
};

}  // namespace Kelvox
