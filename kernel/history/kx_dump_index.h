// TKxDumpIndex: finds the history of a value object in one or two probes of
// a flat open-addressing table. The record path runs once per value change
// of a dump; a tree lookup there would cost more than the recording itself.
// An entry holds a history object or a light history (kx_dump_light.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/history/kx_dump_light.h"
#include "kernel/memory/kx_big_array.h"

namespace Kelvox {

class TKxData;

class TKxDumpIndex {
 public:
  // The entry of a key, or null.
  TKxDumpRef* Slot(const TKxData* key) {
    if (slots_.empty() || !key) return nullptr;
    for (std::size_t i = Home(key);; i = Next(i)) {
      TSlot& slot = slots_[i];
      if (slot.key == key) return &slot.ref;
      if (!slot.key) return nullptr;
    }
  }
  // What a key's entry holds; a null ref when it has none.
  TKxDumpRef Find(const TKxData* key) const {
    const TKxDumpRef* ref = const_cast<TKxDumpIndex*>(this)->Slot(key);
    return ref ? *ref : TKxDumpRef();
  }

  // Adds a key that is not in the table yet.
  void Insert(const TKxData* key, TKxDumpRef ref);
  // A key and what its entry holds, for InsertMany.
  struct TSlot {
    const TKxData* key = nullptr;
    TKxDumpRef ref;
  };
  // Adds keys that are not in the table yet. The table grows once, to the
  // size they all need.
  void InsertMany(const std::vector<TSlot>& entries);
  // Calls visit (ref) for every entry; it may change what the entry holds.
  template <class Visit>
  void ForEach(Visit&& visit) {
    for (TSlot& slot : slots_)
      if (slot.key) visit(slot.ref);
  }
  // Room for `more` keys, the table at most three quarters full then.
  void Reserve(std::size_t more);
  // Forgets every key and gives the table's memory back.
  void Clear();
  std::size_t Size() const { return size_; }
  std::size_t Bytes() const { return slots_.Bytes(); }

 private:
  std::size_t Home(const TKxData* key) const {
    // The address mixed into every bit, and the top bits scaled to the
    // table's size pick the slot: any size works, so a table of a million
    // keys is not rounded up to a power of two. A multiplication alone
    // (Fibonacci hashing) left long runs of taken slots for a million
    // values of 56 bytes in blocks of 2 MB: their addresses repeat a
    // pattern that one multiplication keeps.
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<std::size_t>((static_cast<unsigned __int128>(h) * slots_.size()) >> 64);
  }
  std::size_t Next(std::size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
  void Put(const TKxData* key, TKxDumpRef ref);
  // A table of `capacity` slots holding the keys it had.
  void Rehash(std::size_t capacity);

  TKxBigArray<TSlot> slots_;
  std::size_t size_ = 0;
};

}  // namespace Kelvox
