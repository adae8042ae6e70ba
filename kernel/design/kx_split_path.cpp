#include "kernel/design/kx_split_path.h"

#include <cctype>
#include <cstring>

namespace Kelvox {

namespace {

bool StartsIdentifier(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ContinuesIdentifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of one "[...]" or "(...)" index group at p, 0 when p holds none.
// The group may not hold a dot or another opening bracket, so a broken
// index never swallows the rest of a path.
std::size_t IndexGroupLength(const char* p) {
  const char open = *p;
  const char close = open == '[' ? ']' : open == '(' ? ')' : 0;
  if (!close) return 0;
  std::size_t n = 1;
  while (p[n] && p[n] != close) {
    if (p[n] == '.' || p[n] == open) return 0;
    ++n;
  }
  if (p[n] != close || n == 1) return 0;
  return n + 1;
}

bool IsEscaped(const std::string& component) { return !component.empty() && component[0] == '\\'; }

// The name an escaped component stands for: without its backslash and its
// closing blank.
std::string EscapedName(const std::string& component) {
  std::string name = component.substr(1);
  if (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool SameComponent(const std::string& a, const std::string& b) {
  if (IsEscaped(a) == IsEscaped(b)) return a == b;
  return IsEscaped(a) ? EscapedName(a) == b : a == EscapedName(b);
}

}  // namespace

std::size_t ComponentLength(const char* text) {
  if (*text == '\\') {
    const char* blank = std::strchr(text, ' ');
    return blank ? static_cast<std::size_t>(blank - text) + 1 : std::strlen(text);
  }
  if (!StartsIdentifier(*text)) return 0;
  std::size_t n = 1;
  while (ContinuesIdentifier(text[n])) ++n;
  while (std::size_t group = IndexGroupLength(text + n)) n += group;
  return n;
}

bool TKxSplitPath::Split(const char* text, bool keepAll) {
  components_.clear();
  leaf_.clear();
  if (!text) return true;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (!*text) return true;
  for (;;) {
    const std::size_t n = ComponentLength(text);
    if (n == 0) return true;
    components_.emplace_back(text, n);
    text += n;
    if (*text != '.') break;
    ++text;
  }
  if (!keepAll) {
    leaf_ = std::move(components_.back());
    components_.pop_back();
  }
  return false;
}

bool SameName(const char* a, const char* b) {
  TKxSplitPath pa;
  TKxSplitPath pb;
  pa.Split(a, true);
  pb.Split(b, true);
  const auto& ca = pa.Components();
  const auto& cb = pb.Components();
  if (ca.size() != cb.size()) return false;
  for (std::size_t i = 0; i < ca.size(); ++i) {
    if (!SameComponent(ca[i], cb[i])) return false;
  }
  return true;
}

}  // namespace Kelvox
