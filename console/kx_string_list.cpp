/*
 * Stores text copies in order, adding and removing only at the end, so indexes stay stable.
 */
#include "console/kx_string_list.h"

#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"

namespace Kelvox {

void TKxStringList::Add(const char* text) {
  // TKxDebugger::Execute compares Count() around this call to see whether a line was stored.
  if (!text || !*text) return;
  entries_.emplace_back(text);
}

void TKxStringList::RemoveLast() {
  if (!entries_.empty()) entries_.pop_back();
}

const char* TKxStringList::Get(std::size_t index) const {
  // A later Add may move the strings, so don't keep this pointer across one.
  if (index < entries_.size()) return entries_[index].c_str();
  ReportFault(kErrStringListIndex, "string list index out of range", "returned value is unreliable");
  return "";
}

}  // namespace Kelvox
