// Splitting of dotted hierarchical names into their components.
#pragma once

#include <string>
#include <vector>

namespace Kelvox {

// A hierarchical name cut at its dots. A component is an identifier
// (letters, digits, underscores, starting with a letter or underscore)
// together with any trailing index written as "[n]" (repeated for several
// dimensions) or as "(n)", or an escaped identifier from its backslash up to
// and including the first blank.
class TKxSplitPath {
 public:
  // Splits text. Unless keepAll, the last component moves into the leaf.
  // Returns true on failure (absent or empty text, or a component that
  // starts with a character no component can start with).
  bool Split(const char* text, bool keepAll);

  const std::vector<std::string>& Components() const { return components_; }
  const std::string& Leaf() const { return leaf_; }

 private:
  std::vector<std::string> components_;
  std::string leaf_;
};

// Length of the component that starts at text (0 when none starts there).
std::size_t ComponentLength(const char* text);

// True when two names denote the same object: equal component by component,
// an escaped component matching the plain one made of its name alone.
bool SameName(const char* a, const char* b);

}  // namespace Kelvox
