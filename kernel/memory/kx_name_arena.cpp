/*
 * Copies short texts one after another into pages and gives a longer one an allocation of its own,
 * so that a kept address stays valid until Clear.
 */
#include "kernel/memory/kx_name_arena.h"

#include <cstring>

namespace Kelvox {

char* TKxNameArena::Keep(std::string_view text, std::size_t align) {
  const std::size_t bytes = text.size() + 1;
  char* kept;
  if (bytes > kPageBytes / 4) {
    // new[] gives an address aligned for any object.
    long_names_.reserve(long_names_.size() + 1);
    // The reserve before it keeps emplace_back from throwing, which would leak the new array.
    long_names_.emplace_back(new char[bytes]);
    long_bytes_ += bytes;
    kept = long_names_.back().get();
  } else {
    if (align > 1) used_ = (used_ + align - 1) / align * align;
    // used_ starts at kPageBytes, so the first short name opens a page.
    if (used_ + bytes > kPageBytes) {
      pages_.reserve(pages_.size() + 1);
      pages_.emplace_back(new char[kPageBytes]);
      used_ = 0;
    }
    kept = pages_.back().get() + used_;
    last_ = kept;
    last_from_ = used_;
    used_ += bytes;
  }
  std::memcpy(kept, text.data(), text.size());
  kept[text.size()] = '\0';
  return kept;
}

void TKxNameArena::GiveBack(const char* kept) {
  // Goes back one name at most, since last_ is null afterwards.
  if (!kept || kept != last_) return;
  used_ = last_from_;
  last_ = nullptr;
}

void TKxNameArena::Clear() {
  pages_.clear();
  long_names_.clear();
  used_ = kPageBytes;
  last_ = nullptr;
  long_bytes_ = 0;
}

std::size_t TKxNameArena::Bytes() const { return pages_.size() * kPageBytes + long_bytes_; }

}  // namespace Kelvox
