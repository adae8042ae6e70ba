#include "kernel/history/kx_dump_index.h"

#include <algorithm>

namespace Kelvox {

void TKxDumpIndex::Insert(const TKxData* key, TKxDumpBuffer* buffer) {
  // At most three quarters full: probe sequences stay short, and a dump of
  // a million signals keeps few empty slots.
  if (4 * (size_ + 1) > 3 * slots_.size()) Rehash(slots_.empty() ? 64 : 2 * slots_.size());
  std::size_t i = Home(key);
  while (slots_[i].key) i = (i + 1) & mask_;
  slots_[i] = TSlot{key, buffer};
  ++size_;
}

void TKxDumpIndex::Reserve(std::size_t more) {
  std::size_t capacity = slots_.empty() ? 64 : slots_.size();
  while (4 * (size_ + more) > 3 * capacity) capacity *= 2;
  if (capacity != slots_.size()) Rehash(capacity);
}

void TKxDumpIndex::InsertMany(std::vector<TSlot>& entries) {
  if (entries.empty()) return;
  Reserve(entries.size());
  // The entries by home slot, which is worked out once for each.
  std::vector<std::pair<std::size_t, std::size_t>> order(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) order[i] = {Home(entries[i].key), i};
  std::sort(order.begin(), order.end());
  for (const auto& [home, i] : order) {
    std::size_t slot = home;
    while (slots_[slot].key) slot = (slot + 1) & mask_;
    slots_[slot] = entries[i];
    ++size_;
  }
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
