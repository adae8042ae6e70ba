#include "kernel/history/kx_dump_index.h"

namespace Kelvox {

void TKxDumpIndex::Insert(const TKxData* key, TKxDumpBuffer* buffer) {
  // At most half full, so a probe sequence stays short.
  if (2 * (size_ + 1) > slots_.size()) Rehash(slots_.empty() ? 64 : 2 * slots_.size());
  std::size_t i = Home(key);
  while (slots_[i].key) i = (i + 1) & mask_;
  slots_[i] = TSlot{key, buffer};
  ++size_;
}

void TKxDumpIndex::Replace(const TKxData* key, TKxDumpBuffer* buffer) {
  if (slots_.empty()) return;
  for (std::size_t i = Home(key); slots_[i].key; i = (i + 1) & mask_) {
    if (slots_[i].key == key) {
      slots_[i].buffer = buffer;
      return;
    }
  }
}

void TKxDumpIndex::Clear() {
  slots_.clear();
  mask_ = 0;
  shift_ = 64;
  size_ = 0;
}

void TKxDumpIndex::Rehash(std::size_t capacity) {
  std::vector<TSlot> old;
  old.swap(slots_);
  slots_.assign(capacity, TSlot{});
  mask_ = capacity - 1;
  shift_ = 64;
  for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
  size_ = 0;
  for (const TSlot& slot : old) {
    if (slot.key) Insert(slot.key, slot.buffer);
  }
}

}  // namespace Kelvox
