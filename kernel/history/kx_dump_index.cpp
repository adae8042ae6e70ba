#include "kernel/history/kx_dump_index.h"

namespace Kelvox {

namespace {

// At most three quarters full: probe sequences stay short, and a dump of
// a million signals keeps few empty slots.
bool TooFull(std::size_t keys, std::size_t capacity) { return 4 * keys > 3 * capacity; }

}  // namespace

void TKxDumpIndex::Put(const TKxData* key, TKxDumpRef ref) {
  std::size_t i = Home(key);
  while (slots_[i].key) i = Next(i);
  slots_[i] = TSlot{key, ref};
  ++size_;
}

void TKxDumpIndex::Insert(const TKxData* key, TKxDumpRef ref) {
  if (TooFull(size_ + 1, slots_.size())) Rehash(slots_.empty() ? 64 : 2 * slots_.size());
  Put(key, ref);
}

void TKxDumpIndex::Reserve(std::size_t more) {
  if (!TooFull(size_ + more, slots_.size())) return;
  // The room they need and no more: a load files all its histories at
  // once, and later ones are few.
  const std::size_t keys = size_ + more;
  Rehash(keys + keys / 3 + 64);
}

void TKxDumpIndex::InsertMany(const std::vector<TSlot>& entries) {
  if (entries.empty()) return;
  Reserve(entries.size());
  // The slots a few entries ahead are fetched while this one goes in: a
  // million entries in a table bigger than the caches cost a cache miss
  // each otherwise.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i + kAhead < entries.size()) __builtin_prefetch(&slots_[Home(entries[i + kAhead].key)], 1);
    Put(entries[i].key, entries[i].ref);
  }
}

void TKxDumpIndex::Clear() {
  slots_.Release();
  size_ = 0;
}

void TKxDumpIndex::Rehash(std::size_t capacity) {
  TKxBigArray<TSlot> old(capacity);
  old.Swap(slots_);
  size_ = 0;
  for (const TSlot& slot : old) {
    if (slot.key) Put(slot.key, slot.ref);
  }
}

}  // namespace Kelvox
