// Splitting of dotted hierarchical names into their components.
#pragma once

#include <string>
#include <vector>

namespace Kelvox {

// A hierarchical name cut at the dots between its components. A component
// is whatever stands between two dots, or an escaped identifier from its
// backslash up to and including the white space that closes it (see
// kernel/text/kx_path_text.h). The path ends at white space outside an
// escaped identifier; the rest of the text is ignored.
class TKxSplitPath {
 public:
  // Splits text. Unless keepAll, the last component moves into the leaf.
  // Returns true on failure: an absent or empty text, or an empty
  // component ("a..b", "a.", ".a"), which only an escaped identifier can
  // name.
  bool Split(const char* text, bool keepAll);

  // The components as written, escaped ones with their backslash.
  const std::vector<std::string>& Components() const { return components_; }
  const std::string& Leaf() const { return leaf_; }

 private:
  std::vector<std::string> components_;
  std::string leaf_;
};

// True when two names denote the same object: the same number of
// components, each naming the same name (an escaped component matches the
// plain one made of its name alone).
bool SameName(const char* a, const char* b);

}  // namespace Kelvox
