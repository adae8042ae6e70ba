#include "kernel/vcd/kx_vcd_code_table.h"

#include <algorithm>
#include <cstring>

namespace Kelvox {

TKxVcdCodeTable::TKxVcdCodeTable() : short_(kShortSize, kNone) {}

void TKxVcdCodeTable::Clear() {
  std::fill(short_.begin(), short_.end(), kNone);
  // The memory of a big dump's codes goes back, not only the entries.
  std::vector<int32_t>().swap(numbered_);
  numbered_on_ = true;
  in_order_ = true;
  std::vector<Entry>().swap(hashed_);
  hashed_count_ = 0;
  std::string().swap(arena_);
  std::unordered_map<int32_t, Span>().swap(long_);
  size_ = 0;
}

std::string TKxVcdCodeTable::NumberedText(uint64_t number) {
  std::string text;
  for (; number > 0; number /= 94) text += static_cast<char>('!' + number % 94);
  return text;
}

std::string_view TKxVcdCodeTable::Code(int slot) const {
  if (slot < 0 || slot >= size_) return {};
  if (const auto it = long_.find(slot); it != long_.end()) return {arena_.data() + it->second.offset, it->second.length};
  // While in order every slot from kFirstNumber on is its own number.
  if (in_order_ && static_cast<uint64_t>(slot) >= kFirstNumber) return text_ = NumberedText(static_cast<uint64_t>(slot));
  for (std::size_t n = 0; n < numbered_.size(); ++n)
    if (numbered_[n] == slot) return text_ = NumberedText(n);
  for (std::size_t i = 0; i < short_.size(); ++i) {
    if (short_[i] != slot) continue;
    if (i < 256) return text_ = std::string(1, static_cast<char>(i));
    const std::size_t two = i - 256;
    return text_ = std::string{static_cast<char>(two & 0xFF), static_cast<char>(two >> 8)};
  }
  for (const Entry& e : hashed_) {
    if (e.slot != slot) continue;
    text_.assign(e.length, '\0');
    std::memcpy(text_.data(), &e.key, e.length);
    return text_;
  }
  return {};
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
    const Span& span = long_.at(e.slot);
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

bool TKxVcdCodeTable::InsertNumbered(uint64_t number, int slot) {
  // Dense: the numbers stay within a few times the codes seen, beyond a
  // first stretch.
  constexpr uint64_t kStretch = 1 << 20;
  if (number >= numbered_.size()) {
    if (number >= 8 * static_cast<uint64_t>(size_) + kStretch) return false;
    numbered_.resize(std::max<std::size_t>(number + 1, 2 * numbered_.size()), kNone);
  }
  numbered_[number] = slot;
  return true;
}

void TKxVcdCodeTable::InsertHashed(std::string_view code, int slot) {
  if (2 * (hashed_count_ + 1) > hashed_.size()) Grow();
  const uint64_t key = Key(code);
  const std::size_t mask = hashed_.size() - 1;
  std::size_t i = Mix(key, code.size()) & mask;
  while (hashed_[i].slot != kNone) i = (i + 1) & mask;
  hashed_[i] = {key, static_cast<uint32_t>(code.size()), slot};
  ++hashed_count_;
}

void TKxVcdCodeTable::FillNumbered(int slots) {
  if (!numbered_on_) return;
  numbered_.assign(static_cast<std::size_t>(std::max<int>(slots, 0)), kNone);
  for (int s = static_cast<int>(kFirstNumber); s < slots; ++s) numbered_[static_cast<std::size_t>(s)] = s;
}

int TKxVcdCodeTable::Insert(std::string_view code) {
  const int found = Find(code);
  if (found != kNone) return found;
  const int slot = size_;
  if (code.size() > kInlineCode) {
    long_.emplace(slot, Span{static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(code.size())});
    arena_.append(code);
  }
  ++size_;
  const uint64_t number = code.size() > 2 ? Number(code.data(), code.size()) : kNotNumbered;
  if (in_order_ &&
      (number != kNotNumbered ? number != static_cast<uint64_t>(slot) : static_cast<uint64_t>(slot) >= kFirstNumber)) {
    in_order_ = false;
    FillNumbered(slot);
  }
  if (code.size() == 1 || code.size() == 2) {
    short_[ShortIndex(code)] = slot;
    return slot;
  }
  if (number != kNotNumbered && numbered_on_) {
    // In order, a numbered code is found by its number alone.
    if (in_order_ || InsertNumbered(number, slot)) return slot;
    // Too sparse: every numbered code moves to the hashed table.
    numbered_on_ = false;
    for (std::size_t n = 0; n < numbered_.size(); ++n)
      if (numbered_[n] != kNone) InsertHashed(NumberedText(n), numbered_[n]);
    std::vector<int32_t>().swap(numbered_);
  }
  InsertHashed(code, slot);
  return slot;
}

}  // namespace Kelvox
