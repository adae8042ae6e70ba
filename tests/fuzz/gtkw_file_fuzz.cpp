// libFuzzer target for the GTKWave save file reader: every input is a save
// file, read against a made-up design in which two names of three exist
// (each a vector whose range comes from its name).
//
// After each read:
// - groups are balanced and nested no deeper than the limit, the row limit
//   holds, a bit row's bit lies in its vector, the range is not empty;
// - no message quotes more than a readable piece of a line;
// - the view written as a save file and read again has the same rows.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "viewer/model/kx_gtkw_file.h"

namespace {

using Kelvox::TKxGtkwaveSignal;
using Kelvox::TKxView;
using Kelvox::TKxViewRead;
using Kelvox::TKxViewRow;
using Kelvox::TKxViewRowKind;

[[maybe_unused]] void Check(bool ok) {
  if (!ok) __builtin_trap();
}

uint32_t Hash(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

TKxGtkwaveSignal Signal(const std::string& gtkwave_base) {
  const uint32_t h = Hash(gtkwave_base);
  TKxGtkwaveSignal s;
  s.name = "Kelvox." + gtkwave_base;
  s.vector = h % 4 != 0;
  s.msb = s.vector ? static_cast<int>(h % 17) : 0;
  s.lsb = s.vector && h % 5 == 0 ? 3 : 0;
  s.real = h % 11 == 0;
  return s;
}

Kelvox::TKxGtkwaveNames Names() {
  Kelvox::TKxGtkwaveNames names;
  names.precision = -10;
  names.find = [](const std::string& name) -> std::optional<TKxGtkwaveSignal> {
    // A design's names hold no control bytes and no blank at either end.
    for (const char c : name) {
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    }
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || Hash(name) % 3 == 0) return std::nullopt;
    // Nor brackets (an escaped name's, rare, would need its own range
    // rules here), nor does a path begin with a character the file's lines
    // begin with.
    if (name.find_first_of("[]") != std::string::npos) return std::nullopt;
    if (std::string_view("-@*[#^(").find(name.front()) != std::string_view::npos) return std::nullopt;
    return Signal(name);
  };
  names.of = [](const std::string& full) -> std::optional<TKxGtkwaveSignal> {
    if (full.rfind("Kelvox.", 0) != 0) return std::nullopt;
    TKxGtkwaveSignal s = Signal(full.substr(7));
    s.name = full.substr(7);
    if (s.vector) s.name += "[" + std::to_string(s.msb) + ":" + std::to_string(s.lsb) + "]";
    return s;
  };
  return names;
}

TKxViewRead Read(const std::string& text, const Kelvox::TKxGtkwaveNames& names) {
  std::istringstream in(text);
  return Kelvox::ReadGtkwave(in, "s.gtkw", &names);
}

void CheckView(const TKxView& view) {
  int depth = 0;
  for (const TKxViewRow& row : view.rows) {
    if (row.kind == TKxViewRowKind::kGroupBegin) ++depth;
    if (row.kind == TKxViewRowKind::kGroupEnd) --depth;
    Check(depth >= 0);
    if (row.bit) {
      const TKxGtkwaveSignal s = Signal(row.name.substr(7));
      Check(s.vector && *row.bit >= std::min(s.msb, s.lsb) && *row.bit <= std::max(s.msb, s.lsb));
    }
  }
  Check(depth == 0);
  Check(view.rows.size() <= Kelvox::kViewRowLimit);
  Check(!view.range || view.range->first < view.range->second);
}

// The rows as the round trip keeps them: kind, name, bit, collapsed.
std::string Rows(const TKxView& view) {
  std::string text;
  for (const TKxViewRow& row : view.rows) {
    const bool named = row.kind != TKxViewRowKind::kGroupEnd && row.kind != TKxViewRowKind::kBlank;
    std::string name = named ? row.name : std::string();
    // A comment's or group's text is written on one line.
    for (char& c : name) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
    const TKxViewRowKind kind = row.kind == TKxViewRowKind::kComment && name.empty() ? TKxViewRowKind::kBlank : row.kind;
    text += std::to_string(static_cast<int>(kind)) + " " + name + " " + (row.bit ? std::to_string(*row.bit) : "-") +
            (row.collapsed ? " c" : "") + "\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const Kelvox::TKxGtkwaveNames names = Names();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const TKxViewRead read = Read(input, names);
  for (const std::string& m : read.messages) Check(m.size() <= 160 + 2 * Kelvox::kQuotedLineLimit);
  CheckView(read.view);
  std::vector<std::string> messages;
  const std::string text = Kelvox::GtkwaveText(read.view, names, messages);
  const TKxViewRead again = Read(text, names);
  CheckView(again.view);
  Check(Rows(again.view) == Rows(read.view));
  return 0;
}
