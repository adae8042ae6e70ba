/*
 * Measures and builds dotted paths whose components may be escaped: a backslash, then characters
 * up to white space. Dots inside an escaped component belong to the name, so a backslash counts
 * only at the start of a component. The measuring functions look at the front of a longer text,
 * and the appending ones add the backslash and closing blank that let those functions find the
 * same bounds again.
 */
#include "kernel/text/kx_path_text.h"

#include <algorithm>

namespace Kelvox {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsEscaped(std::string_view text) { return !text.empty() && text[0] == '\\'; }

std::size_t FirstWhite(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i)
    if (IsWhite(text[i])) return i;
  return std::string_view::npos;
}

// A name that would not read back as itself between two dots.
bool NeedsEscape(std::string_view name) {
  return name.empty() || IsEscaped(name) ||
         std::any_of(name.begin(), name.end(), [](char c) { return c == '.' || IsWhite(c); });
}

}  // namespace

std::size_t PathComponentLength(std::string_view text) {
  if (text.empty()) return 0;
  if (IsEscaped(text)) {
    const std::size_t white = FirstWhite(text, 1);
    // Includes the closing white space, so the dot comes next: "\a.b .c" gives 5.
    return white == std::string_view::npos ? text.size() : white + 1;
  }
  std::size_t n = 0;
  while (n < text.size() && text[n] != '.' && !IsWhite(text[n])) ++n;
  return n;
}

std::string_view PathComponentName(std::string_view component) {
  if (!IsEscaped(component)) return component;
  component.remove_prefix(1);
  if (!component.empty() && IsWhite(component.back())) component.remove_suffix(1);
  return component;
}

bool SamePathName(std::string_view a, std::string_view b) {
  // Compares without the escape marks, so "\clk " and "clk" are the same name.
  return PathComponentName(a) == PathComponentName(b);
}

std::size_t PathTextLength(std::string_view text) {
  bool component_start = true;
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (component_start && c == '\\') {
      const std::size_t white = FirstWhite(text, pos + 1);
      if (white == std::string_view::npos) return text.size();
      // White space after an escaped component continues the path only when a dot follows
      // directly: "\a.b .c d" has length 7, while "\a.b c" ends at 4.
      if (white + 1 < text.size() && text[white + 1] == '.') {
        pos = white + 1;
        component_start = false;
        continue;
      }
      return white;
    }
    if (IsWhite(c)) return pos;
    component_start = c == '.';
    ++pos;
  }
  return text.size();
}

void AppendPathComponent(std::string& out, std::string_view name, bool last) {
  if (IsEscaped(name)) {
    // Written by the producer as an escaped identifier already: as it
    // stands, with the closing blank where the path goes on.
    out += IsWhite(name.back()) ? name.substr(0, name.size() - 1) : name;
  } else if (NeedsEscape(name)) {
    // Also reached by an empty name, which becomes a lone backslash so that the component remains
    // visible.
    out += '\\';
    out += name;
  } else {
    out += name;
    return;
  }
  // Without this blank the following dot would be read as part of the escaped name.
  if (!last) out += ' ';
}

std::string PathComponentText(std::string_view name, bool last) {
  std::string out;
  AppendPathComponent(out, name, last);
  return out;
}

}  // namespace Kelvox
