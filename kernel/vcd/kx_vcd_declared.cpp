/*
 * Makes variables and values in block pools and copies names into shared character pages; names
 * are freed only together, in Clear.
 */
#include "kernel/vcd/kx_vcd_declared.h"

#include <cstring>
#include <new>

namespace Kelvox {

TKxVar* TKxVcdDeclared::NewVariable() { return variables_.Make(); }

TKxSimData* TKxVcdDeclared::NewValue(uint32_t type_word, uint32_t width) { return values_.Make(type_word, width); }

void TKxVcdDeclared::GiveBackValue(TKxData* value) {
  // On an empty pool Size() - 1 would wrap round to a huge index, so the count is tested first.
  if (values_.Size() > 0 && value == values_.At(values_.Size() - 1)) values_.DestroyLast();
}

char* TKxVcdDeclared::KeepName(std::string_view text) {
  const std::size_t bytes = text.size() + 1;
  char* kept;
  // A text of 16384 characters needs 16385 bytes and gets its own array, so turning to a new page
  // wastes under a quarter of the old one.
  if (bytes > kNamePageBytes / 4) {
    // Reserved first, so that emplace_back cannot throw and leak the new array.
    long_names_.reserve(long_names_.size() + 1);
    long_names_.emplace_back(new char[bytes]);
    kept = long_names_.back().get();
  } else {
    if (name_used_ + bytes > kNamePageBytes) {
      name_pages_.reserve(name_pages_.size() + 1);
      name_pages_.emplace_back(new char[kNamePageBytes]);
      name_used_ = 0;
    }
    kept = name_pages_.back().get() + name_used_;
    name_used_ += bytes;
  }
  std::memcpy(kept, text.data(), text.size());
  kept[text.size()] = '\0';
  return kept;
}

void TKxVcdDeclared::Clear() {
  // The variables first: a variable's destructor may look at its value.
  variables_.Clear();
  values_.Clear();
  name_pages_.clear();
  long_names_.clear();
  // Marked full, so that the next KeepName opens a page before it calls back().
  name_used_ = kNamePageBytes;
}

std::size_t TKxVcdDeclared::NameBytes() const {
  std::size_t bytes = name_pages_.size() * kNamePageBytes;
  for (const auto& name : long_names_) bytes += std::strlen(name.get()) + 1;
  return bytes;
}

std::size_t TKxVcdDeclared::Bytes() const { return VariableBytes() + ValueBytes() + NameBytes(); }

}  // namespace Kelvox
