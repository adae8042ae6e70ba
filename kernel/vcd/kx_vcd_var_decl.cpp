/*
 * Cuts the text of a variable declaration into width, code, name and bounds, and sorts type words
 * into classes. The small readers take the text and an index, skip blanks first and move the index
 * past what they consumed, so that calls chain from left to right. ParseVarDecl runs them in that
 * order, looks for a range after the name and then for one attached to it, and last derives bounds
 * from the width.
 */
#include "kernel/vcd/kx_vcd_var_decl.h"

#include <climits>
#include <cstdint>

namespace Kelvox {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void SkipBlanks(std::string_view text, std::size_t& i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
}

std::string_view Word(std::string_view text, std::size_t& i) {
  SkipBlanks(text, i);
  const std::size_t start = i;
  while (i < text.size() && !IsBlank(text[i])) ++i;
  return text.substr(start, i - start);
}

// A decimal integer with optional sign, as "%d" reads it; false when there
// is none or it does not fit 32 bits.
bool Integer(std::string_view text, std::size_t& i, int32_t& out) {
  SkipBlanks(text, i);
  // p runs ahead and i follows only on success, so a failed read leaves i in front of the sign or
  // digits.
  std::size_t p = i;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
  long long value = 0;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
    value = value * 10 + (text[p++] - '0');
    // Tested after each digit, so value stays far below the limit of long long. INT_MAX + 1 passes
    // here because -2147483648 is valid; without the minus sign the check below refuses it.
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return false;
  out = static_cast<int32_t>(value);
  i = p;
  return true;
}

bool Expect(std::string_view text, std::size_t& i, char c) {
  SkipBlanks(text, i);
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

// "[ msb : lsb ]" or "[ n ]" at i: the number of bounds read (0, 1 or 2),
// as "[ %d : %d ]" and "[ %d ]" count them.
int Range(std::string_view text, std::size_t i, int32_t& msb, int32_t& lsb) {
  // i is a copy, so the caller's index stays put whatever is found.
  if (!Expect(text, i, '[') || !Integer(text, i, msb)) return 0;
  const std::size_t after_msb = i;
  if (Expect(text, i, ':') && Integer(text, i, lsb)) return 2;
  i = after_msb;
  lsb = msb;
  return 1;
}

// A range "[msb:lsb]" that ends the name; the name is cut before it.
bool AttachedRange(std::string& name, int32_t& msb, int32_t& lsb) {
  // A leading backslash marks an escaped identifier, whose brackets are part of the name.
  if (name.empty() || name[0] == '\\' || name.back() != ']') return false;
  const std::size_t open = name.rfind('[');
  // Cutting at position 0 would leave an empty name.
  if (open == std::string::npos || open == 0) return false;
  int32_t m = 0, l = 0;
  const std::string_view bracket = std::string_view(name).substr(open);
  std::size_t i = 0;
  // Range fills m and l for a single index too; the locals keep that out of the caller's bounds.
  if (Range(bracket, i, m, l) != 2) return false;
  msb = m;
  lsb = l;
  name.resize(open);
  return true;
}

}  // namespace

bool ParseVarDecl(std::string_view text, TKxVcdVarDecl& out) {
  std::size_t i = 0;
  if (!Integer(text, i, out.width)) return false;
  const std::string_view code = Word(text, i);
  if (code.empty()) return false;
  std::size_t reference = i;
  SkipBlanks(text, reference);
  std::size_t after_name = reference;
  const std::string_view name = Word(text, after_name);
  if (name.empty()) return false;
  out.code.assign(code);
  out.name.assign(name);
  out.msb = out.lsb = 0;
  if (Range(text, after_name, out.msb, out.lsb) == 0) {
    out.msb = out.lsb = 0;
    AttachedRange(out.name, out.msb, out.lsb);
  }
  // Equal bounds cannot span several bits, so msb is worked out from lsb: width 8 without a range
  // gives [7:0], width 8 with "[4]" gives 4 + 8 - 1 = 11, so [11:4]. The sum is taken in 64 bits
  // because it can pass INT32_MAX.
  if (out.width > 1 && out.msb == out.lsb) {
    const int64_t msb = static_cast<int64_t>(out.lsb) + out.width - 1;
    if (msb > INT32_MAX) return false;
    out.msb = static_cast<int32_t>(msb);
  }
  return true;
}

TKxVcdVarClass ClassifyVarType(std::string_view type) {
  struct Entry {
    std::string_view word;
    TKxVcdVarClass kind;
  };
  static constexpr Entry kTypes[] = {
      {"wire", TKxVcdVarClass::kWire},
      {"reg", TKxVcdVarClass::kReg},
      {"tri", TKxVcdVarClass::kTri},
      {"integer", TKxVcdVarClass::kInteger},
      {"event", TKxVcdVarClass::kEvent},
      {"real", TKxVcdVarClass::kReal},
      {"realtime", TKxVcdVarClass::kRealtime},
      {"supply0", TKxVcdVarClass::kSupply0},
      {"supply1", TKxVcdVarClass::kSupply1},
      {"time", TKxVcdVarClass::kTime},
      {"triand", TKxVcdVarClass::kTriand},
      {"trior", TKxVcdVarClass::kTrior},
      {"trireg", TKxVcdVarClass::kTrireg},
      {"tri0", TKxVcdVarClass::kTri0},
      {"tri1", TKxVcdVarClass::kTri1},
      {"wand", TKxVcdVarClass::kWand},
      {"wor", TKxVcdVarClass::kWor},
      {"parameter", TKxVcdVarClass::kParameter},
      {"localparam", TKxVcdVarClass::kParameter},
      // Types of IEEE 1800 producers.
      {"logic", TKxVcdVarClass::kReg},
      {"bit", TKxVcdVarClass::kReg},
      {"int", TKxVcdVarClass::kSizedInt},
      {"shortint", TKxVcdVarClass::kSizedInt},
      {"longint", TKxVcdVarClass::kSizedInt},
      {"byte", TKxVcdVarClass::kSizedInt},
      {"enum", TKxVcdVarClass::kSizedInt},
      {"shortreal", TKxVcdVarClass::kReal},
      {"real_parameter", TKxVcdVarClass::kRealParameter},
      {"port", TKxVcdVarClass::kWire},
      {"string", TKxVcdVarClass::kString},
  };
  // The match is exact and case-sensitive; an unlisted word yields kUnknown, not a failure.
  for (const Entry& entry : kTypes)
    if (entry.word == type) return entry.kind;
  return TKxVcdVarClass::kUnknown;
}

bool UsesRange(TKxVcdVarClass kind) {
  switch (kind) {
    case TKxVcdVarClass::kEvent:
    case TKxVcdVarClass::kReal:
    case TKxVcdVarClass::kRealtime:
    case TKxVcdVarClass::kSupply0:
    case TKxVcdVarClass::kSupply1:
    case TKxVcdVarClass::kTime:
    case TKxVcdVarClass::kRealParameter:
    case TKxVcdVarClass::kString:
    case TKxVcdVarClass::kUnknown:
      return false;
    // A class newly added to the enum lands here and takes the declared range unless it is listed
    // above.
    default:
      return true;
  }
}

}  // namespace Kelvox
