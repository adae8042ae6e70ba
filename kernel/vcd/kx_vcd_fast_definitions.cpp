// The definitions' fast path: $var, $scope and $upscope lines of the usual
// shape read straight from the buffered lines, as the value changes are.
// A design of a million signals is a million such lines; the tokenizer,
// the section text and the general declaration reader cost several times
// what the declaration itself does. Anything of another shape (a comment,
// an escaped or unusual name, a parameter, a line that runs past the
// buffered data) stops the fast path before it, and the general path reads
// it exactly as it always does.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "kernel/text/kx_multiword.h"
#include "kernel/vcd/kx_vcd_chars.h"
#include "kernel/vcd/kx_vcd_design.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace Kelvox {

namespace {

using VcdChars::IsSpace;

// The buffered lines from a position on, word by word. A word counts only
// when a blank ends it before the end of the data.
struct TLines {
  const char* p;
  const char* end;
  int64_t line_feeds = 0;

  bool Word(std::string_view& word) {
    while (p < end && IsSpace(*p)) line_feeds += *p++ == '\n';
    const char* start = p;
    // Sixteen bytes at a time: the data is followed by a 0 and padding.
    for (;;) {
      p = VcdChars::FindWordEndCandidate(p);
      if (p >= end || IsSpace(*p)) break;
      ++p;  // a control character within the word
    }
    if (p >= end || p == start) return false;
    word = {start, static_cast<std::size_t>(p - start)};
    return true;
  }
};

// A name the general path takes as it stands: a letter or underscore, then
// letters, digits and underscores.
constexpr std::array<uint8_t, 256> MakeNameBytes() {
  std::array<uint8_t, 256> bytes{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    bytes[c] = letter ? 3 : (c >= '0' && c <= '9') ? 2 : 0;  // 1: may start, 2: may follow
  }
  return bytes;
}
constexpr std::array<uint8_t, 256> kNameBytes = MakeNameBytes();

bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 255 || !(kNameBytes[static_cast<unsigned char>(name[0])] & 1)) return false;
  unsigned all = 2;
  for (char c : name) all &= kNameBytes[static_cast<unsigned char>(c)];
  return all != 0;
}

// Up to nine decimal digits.
bool Count(std::string_view digits, int32_t& out) {
  if (digits.empty() || digits.size() > 9) return false;
  int32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

// "[msb:lsb]" or "[index]" written as one word.
bool Range(std::string_view word, int32_t& msb, int32_t& lsb) {
  if (word.size() < 3 || word.front() != '[' || word.back() != ']') return false;
  const std::string_view inside = word.substr(1, word.size() - 2);
  const std::size_t colon = inside.find(':');
  if (colon == std::string_view::npos) {
    if (!Count(inside, msb)) return false;
    lsb = msb;
    return true;
  }
  return Count(inside.substr(0, colon), msb) && Count(inside.substr(colon + 1), lsb);
}

// The scope kinds of IEEE 1364 by their word.
bool ScopeKind(std::string_view word, uint32_t& flags) {
  struct TKind {
    std::string_view word;
    uint32_t flags;
  };
  static constexpr TKind kKinds[] = {{"module", kScopeModule},
                                     {"task", kScopeTask},
                                     {"function", kScopeFunction},
                                     {"begin", kScopeBegin},
                                     {"fork", kScopeFork}};
  for (const TKind& kind : kKinds) {
    if (word != kind.word) continue;
    flags = kind.flags;
    return true;
  }
  return false;
}

// The declaration of "$var type width code name [range] $end" after its
// keyword, as ParseVarDecl and the type table make it; false for any other
// shape, and for the types whose declaration says more than a variable
// (parameters warn, strings are not kept).
bool ReadVarLine(TLines& lines, TKxVcdVarClass& kind, TKxVcdVarDecl& decl) {
  std::string_view type, width, code, name, next;
  if (!lines.Word(type) || !lines.Word(width) || !lines.Word(code) || !lines.Word(name) || !lines.Word(next))
    return false;
  kind = ClassifyVarType(type);
  if (kind == TKxVcdVarClass::kUnknown || kind == TKxVcdVarClass::kParameter ||
      kind == TKxVcdVarClass::kRealParameter || kind == TKxVcdVarClass::kString)
    return false;
  if (!Count(width, decl.width) || decl.width < 1 || !PlainName(name)) return false;
  decl.msb = decl.lsb = 0;
  if (next != "$end") {
    if (!Range(next, decl.msb, decl.lsb) || !lines.Word(next) || next != "$end") return false;
  }
  if (decl.width > 1 && decl.msb == decl.lsb) {
    const int64_t msb = static_cast<int64_t>(decl.lsb) + decl.width - 1;
    if (msb > INT32_MAX) return false;
    decl.msb = static_cast<int32_t>(msb);
  }
  // Too wide: the general path says so.
  const int64_t span = static_cast<int64_t>(decl.msb) - decl.lsb;
  if (UsesRange(kind) && (span < 0 ? -span : span) + 1 > static_cast<int64_t>(kKxMaxWidth)) return false;
  decl.code.assign(code);
  decl.name.assign(name);
  return true;
}

// The next $scope line within a few lines ahead, and the scope it opens
// into: the one open then, after the $upscope lines between. Its place in
// the scope index is fetched while the lines before it are read; a dump
// of a million sibling scopes would otherwise wait for memory at each.
void PrefetchNextScope(const char* p, const char* end, const std::vector<TKxModule*>& open) {
  constexpr std::size_t kAhead = 512;
  const char* const limit = end - p > static_cast<std::ptrdiff_t>(kAhead) ? p + kAhead : end;
  std::size_t depth = open.size();
  while (const char* dollar = static_cast<const char*>(std::memchr(p, '$', static_cast<std::size_t>(limit - p)))) {
    const std::string_view rest(dollar, static_cast<std::size_t>(limit - dollar));
    p = dollar + 1;
    if (rest.substr(0, 9) == "$upscope ") {
      if (--depth == 0) return;
    } else if (rest.substr(0, 7) == "$scope ") {
      TLines lines{dollar + 7, limit};
      std::string_view kind, name;
      uint32_t flags = 0;
      if (lines.Word(kind) && ScopeKind(kind, flags) && lines.Word(name) && PlainName(name))
        VcdPrefetchScope(open[depth - 1], name, flags);
      return;
    }
  }
}

}  // namespace

bool TKxVcdParser::FastDeclarations(std::vector<TKxModule*>& open) {
  const char* const from = scanner_.Cursor();
  TLines lines{from, scanner_.End()};
  // What was read up to the last whole declaration.
  const char* read = from;
  int64_t read_lines = 0;
  TKxVcdVarDecl decl;
  while (!open.empty()) {
    std::string_view keyword;
    if (!lines.Word(keyword)) break;
    if (keyword == "$var") {
      TKxVcdVarClass kind;
      if (!ReadVarLine(lines, kind, decl)) break;
      AddDeclaration(open.back(), kind, decl);
    } else if (keyword == "$scope") {
      std::string_view kind, name, end;
      uint32_t flags = 0;
      if (!lines.Word(kind) || !ScopeKind(kind, flags) || !lines.Word(name) || !PlainName(name) || !lines.Word(end) ||
          end != "$end")
        break;
      open.push_back(VcdOpenScope(std::string(name).c_str(), flags, {}));
      PrefetchNextScope(lines.p, lines.end, open);
    } else if (keyword == "$upscope") {
      std::string_view end;
      if (!lines.Word(end) || end != "$end") break;
      VcdCloseScope();
      open.pop_back();
    } else {
      break;
    }
    read = lines.p;
    read_lines = lines.line_feeds;
  }
  scanner_.NoteLinesRead(from, read, read_lines);
  scanner_.Advance(read);
  return read != from;
}

}  // namespace Kelvox
