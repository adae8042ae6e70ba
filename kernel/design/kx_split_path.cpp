/*
 * Cuts a dotted name by taking one component and the dot after it at a time; two names are
 * compared by cutting both whole and matching the pieces in pairs.
 */
#include "kernel/design/kx_split_path.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "kernel/text/kx_path_text.h"

namespace Kelvox {

bool TKxSplitPath::Split(const char* text, bool keepAll) {
  components_.clear();
  leaf_.clear();
  if (!text) return true;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  std::string_view rest(text);
  if (rest.empty()) return true;
  for (;;) {
    const std::size_t n = PathComponentLength(rest);
    // A zero length means nothing stands before the next dot or the end: "a..b" fails here with
    // "a" already in components_, so a caller must not use them after a failure.
    if (n == 0) return true;
    components_.emplace_back(rest.substr(0, n));
    rest.remove_prefix(n);
    if (rest.empty() || rest.front() != '.') break;
    rest.remove_prefix(1);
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
    if (!SamePathName(ca[i], cb[i])) return false;
  }
  return true;
}

}  // namespace Kelvox
