/*
 * Keeps text copies in a vector and answers a bad index with a kernel error and an empty text.
 */
#include "console/kx_string_list.h"

#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"

namespace Kelvox {

void TKxStringList::Add(const char* text) {
  if (!text || !*text) return;
  entries_.emplace_back(text);
}

void TKxStringList::RemoveLast() {
  if (!entries_.empty()) entries_.pop_back();
}

// Add may move the stored strings, so do not keep the pointer across it.
const char* TKxStringList::Get(std::size_t index) const {
  if (index < entries_.size()) return entries_[index].c_str();
  if (kx_exception(kErrStringListIndex)) {
    print_message(" #string list index out of range\n");
    print_message(" ##returned value is unreliable\n");
  }
  return "";
}

}  // namespace Kelvox
