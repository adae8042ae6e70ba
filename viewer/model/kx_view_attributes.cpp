/*
 * Translates a signal row's settings between the fields of TKxViewRow and the key=value words of a
 * view file. ReadRowAttribute takes one pair at a time, checks its range and sets one field;
 * RowAttributesText goes the other way and leaves out what a fresh row has anyway. Both use the
 * same name tables, so a word added to a table can be read and written at once. A new setting
 * needs a branch in both functions, or it is lost on saving or on loading.
 */
#include "viewer/model/kx_view_attributes.h"

#include <charconv>
#include <string_view>

#include "kernel/text/kx_value_format.h"
#include "viewer/model/kx_view_file.h"

namespace Kelvox {

namespace {

struct TKxNamedInt {
  const char* name;
  int value;
};

// The format flags of kx_wave_wire.h by the names the file gives them.
// The number kinds: decimal digits only, leading zeros off (0x284).
constexpr int Kind(TKxNumberKind kind) { return static_cast<int>(WithNumberKind(0x284, kind)); }
// Searched from the top in both directions: the first entry with a matching value gives the name
// that is written. Fixed point is not listed, as its names carry a number; FixedOfName and
// FixedName handle it.
constexpr TKxNamedInt kFormats[] = {
    {"binary", 386},
    {"octal", 387},
    {"hex", 389},
    {"decimal", 900},
    {"chars", 129},
    {"real", 385},
    {"unsigned", Kind(kNumberUnsigned)},
    {"signed", Kind(kNumberSigned)},
    {"float16", Kind(kNumberFloat16)},
    {"float32", Kind(kNumberFloat32)},
    {"float64", Kind(kNumberFloat64)},
};

// Fixed point by its fraction bits: "fixed8", "sfixed12".
std::optional<int> FixedOfName(const std::string& name) {
  // The signed prefix is tested on its own because "sfixed" does not start with "fixed". In
  // "sfixed12" the digits begin at 6, and one to three of them are accepted.
  const bool is_signed = name.rfind("sfixed", 0) == 0;
  const std::size_t digits = is_signed ? 6 : name.rfind("fixed", 0) == 0 ? 5 : std::string::npos;
  if (digits == std::string::npos || digits == name.size() || name.size() - digits > 3) return std::nullopt;
  unsigned bits = 0;
  const auto [end, error] = std::from_chars(name.data() + digits, name.data() + name.size(), bits);
  // The number has to reach the end of the name, so "fixed8x" is refused.
  if (error != std::errc() || end != name.data() + name.size() || bits > kMaxFractionBits) return std::nullopt;
  return static_cast<int>(WithNumberKind(0x284, is_signed ? kNumberSignedFixed : kNumberFixed, bits));
}

// Empty for a format that is not fixed point, and for one with flags the name cannot express;
// RowAttributesText then writes the plain number, which keeps those flags.
std::string FixedName(int format) {
  const TKxNumberKind kind = NumberKindOf(static_cast<uint32_t>(format));
  if (kind != kNumberFixed && kind != kNumberSignedFixed) return {};
  const std::string name = (kind == kNumberSignedFixed ? "sfixed" : "fixed") +
                           std::to_string(FractionBitsOf(static_cast<uint32_t>(format)));
  // Only the format the name reads back as goes by it.
  return FixedOfName(name) == format ? name : std::string();
}
// In these three lists the position is the stored value: "full" is nameMode 2, and "interpolated"
// is the third TKxAnalogStyle. Reordering a list, or the enum alone, changes the meaning of saved
// files.
constexpr const char* kNameModes[] = {"short", "short-range", "full", "full-range"};
constexpr const char* kTypeModes[] = {"kind", "class"};
constexpr const char* kAnalogStyles[] = {"none", "step", "interpolated", "points"};

// std::from_chars takes a minus but no plus, so one plus is removed first. Trailing text makes the
// result false although value may be set by then, so callers look at value only after true.
bool Int(std::string_view text, int& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

template <std::size_t N>
int IndexOf(const char* const (&names)[N], const std::string& value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (value == names[i]) return static_cast<int>(i);
  }
  return -1;
}

// The text says what would have been accepted; the view parser puts it in brackets behind the line
// number.
TKxRowAttribute Bad(std::string& problem, const std::string& why) {
  problem = why;
  return TKxRowAttribute::kBad;
}

// "5:2,0:3": one range a dimension.
bool Ranges(const std::string& text, std::vector<std::pair<int, int>>& ranges) {
  ranges.clear();
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view one = rest.substr(0, comma);
    const std::size_t colon = one.find(':');
    int a = 0, b = 0;
    if (colon == std::string_view::npos || !Int(one.substr(0, colon), a) || !Int(one.substr(colon + 1), b)) return false;
    ranges.emplace_back(a, b);
    if (ranges.size() > 16) return false;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
    // A comma at the end promises another dimension, so "5:2," is refused.
    if (rest.empty()) return false;
  }
  return !ranges.empty();
}

}  // namespace

// Looks in the table only, so a fixed-point format normally gives null here, while FormatOfName
// does read "fixed8".
const char* FormatName(int format) {
  for (const TKxNamedInt& f : kFormats) {
    if (f.value == format) return f.name;
  }
  return nullptr;
}

std::optional<int> FormatOfName(const std::string& name) {
  for (const TKxNamedInt& f : kFormats) {
    if (name == f.name) return f.value;
  }
  return FixedOfName(name);
}

std::string ColourText(int32_t colour) {
  static const char digits[] = "0123456789abcdef";
  const auto c = static_cast<uint32_t>(colour);
  // Red is the lowest byte of the stored colour and comes first in the text: 0x000080ff is written
  // "#ff8000". The top byte is ignored.
  const uint32_t rgb[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
  std::string text = "#";
  for (uint32_t part : rgb) {
    text += digits[part >> 4];
    text += digits[part & 15];
  }
  return text;
}

std::optional<int32_t> ColourOfText(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  uint32_t rgb = 0;
  const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  // The parse must use all six digits; it stops early at a character that is not hexadecimal, as
  // in "#12g456".
  if (error != std::errc() || end != text.data() + 7) return std::nullopt;
  const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return static_cast<int32_t>(r | (g << 8) | (b << 16));
}

// A key given twice is applied twice, so the later value stands. The key decides first: an unknown
// one is told apart from a bad value, so that the caller can word its message for each.
TKxRowAttribute ReadRowAttribute(const std::string& key, const std::string& value, TKxViewRow& row,
                                 std::string& problem) {
  int n = 0;
  if (key == "bit") {
    if (!Int(value, n)) return Bad(problem, "a bit index");
    row.bit = n;
  } else if (key == "format") {
    // Names are tried before numbers. A plain number lets a format without a name survive saving
    // and loading; it must be above 0.
    if (const std::optional<int> named = FormatOfName(value)) {
      row.format = *named;
    } else if (Int(value, n) && n > 0) {
      row.format = n;
    } else {
      return Bad(problem, "a format name or number");
    }
  } else if (key == "name") {
    if ((n = IndexOf(kNameModes, value)) < 0) return Bad(problem, "short, short-range, full or full-range");
    row.nameMode = n;
  } else if (key == "type") {
    if ((n = IndexOf(kTypeModes, value)) < 0) return Bad(problem, "kind or class");
    row.typeMode = n;
  } else if (key == "digits") {
    if (!Int(value, n) || n < -1 || n > 15) return Bad(problem, "-1 to 15");
    row.digits = n;
  } else if (key == "height") {
    if (!Int(value, n) || n < 1 || n > 10000) return Bad(problem, "1 to 10000 pixels");
    row.height = n;
  } else if (key == "colour" || key == "color") {
    const std::optional<int32_t> colour = ColourOfText(value);
    if (!colour) return Bad(problem, "#rrggbb");
    row.colour = *colour;
  } else if (key == "analog") {
    if ((n = IndexOf(kAnalogStyles, value)) < 0) return Bad(problem, "none, step, interpolated or points");
    row.analog = static_cast<TKxAnalogStyle>(n);
  } else if (key == "scale") {
    if (value != "dump" && value != "view") return Bad(problem, "dump or view");
    row.analogOverView = value == "view";
  } else if (key == "translate") {
    // A quoted text can bring in a NUL byte through "\x00", which no file path can hold.
    if (value.empty() || value.find('\0') != std::string::npos) return Bad(problem, "a file's path");
    row.translate = value;
  } else if (key == "ranges") {
    if (!Ranges(value, row.arrayRanges)) return Bad(problem, "first:last for each dimension, by commas");
  } else {
    return TKxRowAttribute::kUnknown;
  }
  return TKxRowAttribute::kRead;
}

// The values skipped here must be the defaults in TKxViewRow, such as 5 for digits: if a default
// changes there alone, a row that had the old one loads with the new one. A row with format 389
// and height 24 gives " format=hex height=24".
std::string RowAttributesText(const TKxViewRow& row) {
  std::string text;
  if (row.bit) text += " bit=" + std::to_string(*row.bit);
  if (row.format) {
    const char* name = FormatName(*row.format);
    const std::string fixed = FixedName(*row.format);
    text += " format=" + (name ? std::string(name) : !fixed.empty() ? fixed : std::to_string(*row.format));
  }
  if (row.nameMode > 0 && row.nameMode < 4) text += std::string(" name=") + kNameModes[row.nameMode];
  if (row.typeMode == 1) text += " type=class";
  if (row.digits != 5) text += " digits=" + std::to_string(row.digits);
  if (row.height > 0) text += " height=" + std::to_string(row.height);
  if (row.colour) text += " colour=" + ColourText(*row.colour);
  if (row.analog != TKxAnalogStyle::kNone) text += std::string(" analog=") + kAnalogStyles[static_cast<int>(row.analog)];
  if (row.analogOverView) text += " scale=view";
  // A path may hold blanks, which would end a bare value, so this one is quoted.
  if (!row.translate.empty()) text += " translate=" + QuotedViewText(row.translate);
  if (!row.arrayRanges.empty()) {
    text += " ranges=";
    for (std::size_t i = 0; i < row.arrayRanges.size(); ++i) {
      if (i) text += ",";
      text += std::to_string(row.arrayRanges[i].first) + ":" + std::to_string(row.arrayRanges[i].second);
    }
  }
  return text;
}

}  // namespace Kelvox
