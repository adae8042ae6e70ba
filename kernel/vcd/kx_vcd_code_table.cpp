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

// Codes of up to eight bytes are their own key; longer ones are hashed by
// FNV-1a over the bytes.
uint64_t TKxVcdCodeTable::Key(std::string_view code) {
  if (code.size() <= kInlineCode) {
    uint64_t key = 0;
    std::memcpy(&key, code.data(), code.size());
    return key;
  }
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : code) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return h;
}

// A final mix so that the low bits, which pick the bucket, depend on every
// byte of the key.
uint64_t TKxVcdCodeTable::Mix(uint64_t key, std::size_t length) {
  uint64_t h = key ^ (static_cast<uint64_t>(length) << 59);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

int TKxVcdCodeTable::FindKey(uint64_t key, std::size_t length, const char* code) const {
  if (hashed_.empty()) return kNone;
  const std::size_t mask = hashed_.size() - 1;
  for (std::size_t i = Mix(key, length) & mask;; i = (i + 1) & mask) {
    const Entry& e = hashed_[i];
    if (e.slot == kNone) return kNone;
    if (e.key != key || e.length != length) continue;
    if (length <= kInlineCode) return e.slot;
    const Span& span = codes_[static_cast<std::size_t>(e.slot)];
    if (std::memcmp(arena_.data() + span.offset, code, length) == 0) return e.slot;
  }
}

void TKxVcdCodeTable::Grow() {
  std::vector<Entry> old;
  old.swap(hashed_);
  hashed_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
  const std::size_t mask = hashed_.size() - 1;
  for (const Entry& e : old) {
    if (e.slot == kNone) continue;
    std::size_t i = Mix(e.key, e.length) & mask;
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
    const uint64_t key = Key(code);
    const std::size_t mask = hashed_.size() - 1;
    std::size_t i = Mix(key, code.size()) & mask;
    while (hashed_[i].slot != kNone) i = (i + 1) & mask;
    hashed_[i] = {key, static_cast<uint32_t>(code.size()), slot};
    ++hashed_count_;
  }
  arena_.append(code);
  return slot;
}

}  // namespace Kelvox
