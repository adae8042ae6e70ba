// TKxStringList: an ordered list of owned text copies (the console's
// command history).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Kelvox {

class TKxStringList {
 public:
  // Appends a copy of text; an empty or null text is not added.
  void Add(const char* text);
  // Deletes the last entry when there is one.
  void RemoveLast();
  std::size_t Count() const { return entries_.size(); }
  // Entry index (0-based). An index at or beyond the count reports the
  // string-list error and yields an empty text.
  const char* Get(std::size_t index) const;

 private:
  std::vector<std::string> entries_;
};

}  // namespace Kelvox
