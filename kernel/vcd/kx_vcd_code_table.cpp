#include "kernel/vcd/kx_vcd_code_table.h"

#include <algorithm>
#include <cstring>

namespace Kelvox {

TKxVcdCodeTable::TKxVcdCodeTable() : short_(kShortSize, kNone) {}

void TKxVcdCodeTable::Clear() {
  std::fill(short_.begin(), short_.end(), kNone);
  hashed_.clear();
  hashed_count_ = 0;
  arena_.clear();
  codes_.clear();
}

std::string_view TKxVcdCodeTable::Code(int slot) const {
  const Span& span = codes_[static_cast<std::size_t>(slot)];
  return {arena_.data() + span.offset, span.length};
}

// FNV-1a over the bytes, with a final mix so that the low bits, which pick
// the bucket, depend on every byte.
uint64_t TKxVcdCodeTable::Hash(std::string_view code) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : code) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

int TKxVcdCodeTable::FindHashed(std::string_view code) const {
  if (hashed_.empty()) return kNone;
  const uint64_t h = Hash(code);
  const std::size_t mask = hashed_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Entry& e = hashed_[i];
    if (e.slot == kNone) return kNone;
    if (e.hash == h && e.length == code.size() && std::memcmp(arena_.data() + e.offset, code.data(), code.size()) == 0)
      return e.slot;
  }
}

void TKxVcdCodeTable::Grow() {
  std::vector<Entry> old;
  old.swap(hashed_);
  hashed_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
  const std::size_t mask = hashed_.size() - 1;
  for (const Entry& e : old) {
    if (e.slot == kNone) continue;
    std::size_t i = e.hash & mask;
    while (hashed_[i].slot != kNone) i = (i + 1) & mask;
    hashed_[i] = e;
  }
}

int TKxVcdCodeTable::Insert(std::string_view code) {
  const int found = Find(code);
  if (found != kNone) return found;
  const int slot = static_cast<int>(codes_.size());
  codes_.push_back({static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(code.size())});
  if (code.size() == 1 || code.size() == 2) {
    short_[ShortIndex(code)] = slot;
  } else {
    if (2 * (hashed_count_ + 1) > hashed_.size()) Grow();
    const uint64_t h = Hash(code);
    const std::size_t mask = hashed_.size() - 1;
    std::size_t i = h & mask;
    while (hashed_[i].slot != kNone) i = (i + 1) & mask;
    hashed_[i] = {h, static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(code.size()), slot};
    ++hashed_count_;
  }
  arena_.append(code);
  return slot;
}

}  // namespace Kelvox
