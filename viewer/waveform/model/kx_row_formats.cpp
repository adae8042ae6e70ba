/*
 * Translates between a row's format number, the menu's choices and the short names of a command
 * line, and spreads a chosen setting over the selected rows. FamilyOf first decides what a row can
 * take, and the rest builds on that: FormatChoices makes the list, CurrentFormatChoice looks a
 * row's format up in it, and FormatNamed pairs it by index with its own tables of names. The Apply
 * functions change the rows in place and return the positions that really changed, in ascending
 * order. Nothing is kept between calls.
 */
#include "viewer/waveform/model/kx_row_formats.h"

#include "kernel/text/kx_value_format.h"
#include "viewer/waveform/model/kx_wave_rows.h"

namespace Kelvox {

namespace {

// Decimal digits only, leading zeros off: the look of a number.
constexpr uint32_t kNumberBase = 0x284;
constexpr int kRadixMask = 7;

enum class TFamily { kNone, kVector, kReal };

// The order of the tests matters: a row that is both an array and real counts as an array and gets
// no formats. Whatever passes all the tests is taken as a vector, kinds that are not logic
// included.
TFamily FamilyOf(const TKxWaveWire& row) {
  if (row.IsArray() || row.IsEvent()) return TFamily::kNone;
  if (row.IsReal()) return TFamily::kReal;
  if (row.IsLogic() && !row.IsVector()) return TFamily::kNone;
  return TFamily::kVector;
}

int Number(TKxNumberKind kind) { return static_cast<int>(WithNumberKind(kNumberBase, kind)); }

// Any format may be given: one without a fixed point yields the bare name, 8 signed fraction bits
// yield "Fixed point (8 fraction bits, signed)...".
std::string FixedPointName(int format) {
  int fraction = 0;
  bool is_signed = false;
  if (!FixedPointOf(format, fraction, is_signed)) return "Fixed point...";
  return "Fixed point (" + std::to_string(fraction) + " fraction bits, " +
         (is_signed ? "signed" : "unsigned") + ")...";
}

}  // namespace

std::vector<TKxFormatChoice> FormatChoices(const TKxWaveWire& row) {
  switch (FamilyOf(row)) {
    case TFamily::kVector: {
      // The fixed point on offer is 8 signed fraction bits, unless the row already has one: then
      // its own format is offered, so its bits and sign are not lost.
      int fixed_format = FixedPointFormat(8, true);
      int fraction = 0;
      bool is_signed = false;
      if (FixedPointOf(row.format, fraction, is_signed)) fixed_format = row.format;
      // FormatNamed reads its tables by the same index, so a choice added or moved here, or among
      // the reals below, needs the same change in kVectorNames or kRealNames.
      return {
          {"Binary", kFormatBinary},
          {"Octal", kFormatOctal},
          {"Hexadecimal", kFormatHex},
          {"Decimal (as declared, grouped)", kFormatDecimal},
          {"Unsigned decimal", Number(kNumberUnsigned)},
          {"Signed decimal", Number(kNumberSigned)},
          {"ASCII characters", kFormatChars},
          {FixedPointName(row.format), fixed_format, true},
          {"Float 16 (IEEE half)", Number(kNumberFloat16)},
          {"Float 32 (IEEE single)", Number(kNumberFloat32)},
          {"Float 64 (IEEE double)", Number(kNumberFloat64)},
      };
    }
    case TFamily::kReal:
      // The radix of a real is its drawing style.
      return {
          {"Text", kFormatChars}, {"Points", kFormatHex}, {"Line", kFormatBinary}, {"Steps", kFormatOctal}};
    case TFamily::kNone:
      break;
  }
  return {};
}

int CurrentFormatChoice(const TKxWaveWire& row, const std::vector<TKxFormatChoice>& choices) {
  const int radix = row.format & kRadixMask;
  const TKxNumberKind kind = NumberKindOf(static_cast<uint32_t>(row.format));
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const TKxFormatChoice& choice = choices[i];
    const int own = choice.format & kRadixMask;
    bool current;
    if (row.IsReal()) {
      // Radixes 1 and 4 both draw a real as text.
      current = radix == own || (own == 1 && radix == 4);
    } else if (kind != kNumberRadix) {
      // Any fixed point marks the single fixed-point choice, whatever its fraction bits and sign;
      // the other number kinds have to match exactly.
      current = choice.asks_fixed_point ? kind == kNumberFixed || kind == kNumberSignedFixed
                                        : kind == NumberKindOf(static_cast<uint32_t>(choice.format));
    } else if (NumberKindOf(static_cast<uint32_t>(choice.format)) != kNumberRadix) {
      // The row is shown by its radix but the choice is a number kind. Their low three bits could
      // still agree, so the radixes are not compared.
      current = false;
    } else {
      // Radixes 0 and 7 read as hexadecimal, 6 (the last character) as none.
      current = radix == own || (own == 5 && (radix == 0 || radix == 7));
    }
    if (current) return static_cast<int>(i);
  }
  return -1;
}

// Whole names are tried first, then the forms with a number. `format` is written only when the
// result is true.
bool FormatNamed(const TKxWaveWire& row, const std::string& name, int& format) {
  // The null holds the place of the fixed-point choice, which has no single name, so that float16
  // and those after it keep their indices.
  static const char* const kVectorNames[] = {"binary",  "octal",  "hex",     "decimal", "unsigned", "signed",
                                             "ascii",   nullptr,  "float16", "float32", "float64"};
  static const char* const kRealNames[] = {"text", "points", "line", "steps"};
  const std::vector<TKxFormatChoice> choices = FormatChoices(row);
  const bool real = FamilyOf(row) == TFamily::kReal;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const char* own = real ? kRealNames[i] : kVectorNames[i];
    if (own && name == own) {
      format = choices[i].format;
      return true;
    }
  }
  if (real || choices.empty()) return false;
  const bool is_signed = name.rfind("sfixed", 0) == 0;
  // Where the digits start: 6 in "sfixed8", 5 in "fixed12", npos for a name of neither form.
  const std::size_t digits = is_signed ? 6 : name.rfind("fixed", 0) == 0 ? 5 : std::string::npos;
  // One to three digits are taken: "fixed" and "fixed0008" are refused. With the digit test below,
  // std::stoi gets at most 999 and cannot overflow.
  if (digits == std::string::npos || digits == name.size() || name.size() - digits > 3) return false;
  if (name.find_first_not_of("0123456789", digits) != std::string::npos) return false;
  const int fraction = std::stoi(name.substr(digits));
  if (fraction > static_cast<int>(kMaxFractionBits)) return false;
  format = FixedPointFormat(fraction, is_signed);
  return true;
}

// A negative count becomes 0. The upper limit is the caller's to keep; FormatNamed tests it
// against kMaxFractionBits before it calls.
int FixedPointFormat(int fraction_bits, bool is_signed) {
  const uint32_t fraction = fraction_bits < 0 ? 0 : static_cast<uint32_t>(fraction_bits);
  return static_cast<int>(
      WithNumberKind(kNumberBase, is_signed ? kNumberSignedFixed : kNumberFixed, fraction));
}

// The outputs stay as they were when the result is false, so the callers here set them beforehand.
bool FixedPointOf(int format, int& fraction_bits, bool& is_signed) {
  const TKxNumberKind kind = NumberKindOf(static_cast<uint32_t>(format));
  if (kind != kNumberFixed && kind != kNumberSignedFixed) return false;
  fraction_bits = static_cast<int>(FractionBitsOf(static_cast<uint32_t>(format)));
  is_signed = kind == kNumberSignedFixed;
  return true;
}

// `like` is recognised by its address: to be changed while unselected it has to be an element of
// `rows` itself, since a copy would only lend its family.
std::vector<std::size_t> ApplyFormat(TKxWaveRows& rows, const TKxWaveWire& like, int format) {
  std::vector<std::size_t> changed;
  const TFamily family = FamilyOf(like);
  if (family == TFamily::kNone) return changed;
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    TKxWaveWire& row = rows[i];
    // The same number is a radix to a vector and a drawing style to a real, so a format must not
    // cross from one family to the other.
    if ((!row.selected && &row != &like) || FamilyOf(row) != family) continue;
    if (row.format == format) continue;
    row.format = format;
    changed.push_back(i);
  }
  return changed;
}

bool CanShowNames(const TKxWaveWire& row) { return FamilyOf(row) == TFamily::kVector; }

std::vector<std::size_t> ApplyNames(TKxWaveRows& rows, const TKxWaveWire& like,
                                    const std::shared_ptr<const TKxValueNames>& names) {
  std::vector<std::size_t> changed;
  if (!CanShowNames(like)) return changed;
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    TKxWaveWire& row = rows[i];
    // Names are compared by pointer, not by content: another object with equal names counts as a
    // change, null on a row without names does not.
    if ((!row.selected && &row != &like) || !CanShowNames(row) || row.names == names) continue;
    row.names = names;
    changed.push_back(i);
  }
  return changed;
}

namespace {

// `change` is called for each selected vector and for `like`, and must return whether it altered
// the row; only then is the position listed.
template <typename Change>
std::vector<std::size_t> ApplyToVectors(TKxWaveRows& rows, const TKxWaveWire& like, Change change) {
  std::vector<std::size_t> changed;
  if (FamilyOf(like) != TFamily::kVector) return changed;
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    TKxWaveWire& row = rows[i];
    if ((!row.selected && &row != &like) || FamilyOf(row) != TFamily::kVector) continue;
    if (change(row)) changed.push_back(i);
  }
  return changed;
}

}  // namespace

std::vector<std::size_t> ApplyAnalog(TKxWaveRows& rows, const TKxWaveWire& like, int style) {
  return ApplyToVectors(rows, like, [style](TKxWaveWire& row) {
    if (row.analog == style) return false;
    row.analog = style;
    return true;
  });
}

std::vector<std::size_t> ApplyAnalogScale(TKxWaveRows& rows, const TKxWaveWire& like, bool over_view) {
  return ApplyToVectors(rows, like, [over_view](TKxWaveWire& row) {
    if (row.analogView == over_view) return false;
    row.analogView = over_view;
    return true;
  });
}

}  // namespace Kelvox
