// The text answers of TKxVar: value text in every radix, names with their
// index texts, and the kind names. The value text is drawn once per box of
// the waveform page, so it reads the storage's planes in place whenever it
// can and writes straight into the shared buffer: no allocation.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/text/kx_path_text.h"
#include "kernel/text/kx_radix_digits.h"
#include "kernel/text/kx_value_format.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// The extra byte holds the terminator when the text fills the whole capacity. Every answer is
// built here and returned as a pointer into it, so two texts cannot be held at once without
// copying the first.
char gText[kVarTextCapacity + 1];

// Appends to the shared buffer, never past its end.
class TText {
 public:
  // Ending the text at once makes a query that adds nothing, such as the value text of an array,
  // answer an empty string instead of the previous answer.
  TText() { gText[0] = '\0'; }
  std::size_t Length() const { return length_; }
  char* At(std::size_t i) { return gText + i; }
  // Counts characters without the terminator; calls that take a buffer size therefore pass Room()
  // + 1.
  std::size_t Room() const { return kVarTextCapacity - length_; }

  void Put(const char* text) { Put(text, std::strlen(text)); }
  void Put(const char* text, std::size_t n) {
    // Text that does not fit is cut off silently, so long answers end early instead of failing.
    n = std::min(n, Room());
    std::memcpy(gText + length_, text, n);
    length_ += n;
    gText[length_] = '\0';
  }
  template <typename... Args>
  void Format(const char* format, Args... args) {
    const int n = std::snprintf(gText + length_, Room() + 1, format, args...);
    // snprintf returns the length the full text would have had. With room for 3 characters and a
    // text of 10 it writes 3 and returns 10, so the sum is clamped to the capacity.
    if (n > 0) length_ = std::min(length_ + static_cast<std::size_t>(n), kVarTextCapacity);
    gText[length_] = '\0';
  }
  // A writer's buffer form wrote `n` characters at the end (0 when they
  // did not fit).
  void Wrote(std::size_t n) {
    // A count above Room() is ignored, and the terminator below then hides whatever the writer
    // left behind the old end.
    if (n < Room() + 1) length_ += n;
    gText[length_] = '\0';
  }
  void Cut(std::size_t from, std::size_t count) {
    // The ranges overlap, hence memmove; the + 1 moves the terminator along. from + count must not
    // exceed the length.
    std::memmove(gText + from, gText + from + count, length_ - from - count + 1);
    length_ -= count;
  }
  // Needed after something has written into gText directly, as the module path hook and
  // GroupDigits do; until then length_ is stale.
  void Refresh() { length_ = std::strlen(gText); }
  const char* Get() const { return gText; }

 private:
  std::size_t length_ = 0;
};

const char* BasePrefix(uint32_t radix) {
  switch (radix) {
    case kFmtChars: return "'a";
    case kFmtBinary: return "'b";
    case kFmtOctal: return "'o";
    case kFmtDecimal: return "'d";
    // Radix 0 and kFmtLastChar land here too. For radix 0 this agrees with the digit switch in
    // Text, whose default also writes hex.
    default: return "'h";
  }
}

bool IsUnknownLetter(char c) { return c == 'x' || c == 'X' || c == 'z' || c == 'Z' || c == '?'; }

const char* KindCodeName(uint32_t kind) {
  switch (kind) {
    case kVarKindWire: return "wire";
    case kVarKindWand: return "wand";
    case kVarKindWor: return "wor";
    case kVarKindTri: return "tri";
    case kVarKindTri0: return "tri0";
    case kVarKindTri1: return "tri1";
    case kVarKindTrireg: return "trireg";
    case kVarKindSupply0: return "supply0";
    case kVarKindSupply1: return "supply1";
    case kVarKindReg: return "reg";
    case kVarKindEvent: return "event";
    case kVarKindInteger: return "integer";
    case kVarKindTime: return "time";
    case kVarKindReal: return "real";
    case kVarKindRealtime: return "realtime";
    case kVarKindParameter: return "parameter";
    // Reached by the literal kinds as well, since they have no case of their own.
    default: return "driver?";
  }
}

const char* StorageKindName(uint32_t kind) {
  switch (kind) {
    case kKindWire: return "wire";
    case kKindTri: return "tri";
    case kKindWand: return "wand";
    case kKindWor: return "wor";
    case kKindTrireg: return "trireg";
    case kKindTri0: return "tri0";
    case kKindTri1: return "tri1";
    case kKindEvent: return "event";
    case kKindReg: return "reg";
    case kKindSupply0: return "supply0";
    case kKindSupply1: return "supply1";
    default: return (kind & kKindVariable) ? "variable" : "wire";
  }
}

// Leading '0' and blank characters after `from` go, the last character
// stays; a first unknown letter keeps one '0' before it outside decimal.
void SuppressZeros(TText& text, std::size_t from, bool decimal) {
  // "0012" becomes "12" and "0000" becomes "0", because the scan stops at the last character.
  std::size_t end = from;
  while (end + 1 < text.Length() && (*text.At(end) == '0' || *text.At(end) == ' ')) ++end;
  // "000x" becomes "0x", not "x": a Verilog literal that starts with x or z is extended with that
  // letter, so the kept 0 shows that the bits above are known.
  if (!decimal && end > from && IsUnknownLetter(*text.At(end)) && *text.At(end - 1) == '0') --end;
  text.Cut(from, end - from);
}

void StripBlanks(TText& text, std::size_t from) {
  // Unlike SuppressZeros this may remove the whole rest of the text, and it leaves zeros alone.
  std::size_t end = from;
  while (end < text.Length() && *text.At(end) == ' ') ++end;
  text.Cut(from, end - from);
}

std::size_t GroupSize(uint32_t radix) {
  switch (radix) {
    case kFmtBinary: return 4;
    case kFmtOctal: return 6;
    case kFmtDecimal: return 5;
    default: return 4;
  }
}

void AppendIndexText(TText& text, TKxVar& v) {
  TKxData* d = v.data;
  if (d && d->IsArray()) {
    // One (left,right) per dimension, inner ones from the element under 0.
    for (TKxData* level = d; level && level->IsArray();) {
      const bool ascending = level->type & kDataAscending;
      // Bounds appear in declared order: a range over 4 to 7 prints (4,7) when ascending and (7,4)
      // when descending.
      text.Format("(%d,%d)", ascending ? level->LowerBound() : level->UpperBound(),
                  ascending ? level->UpperBound() : level->LowerBound());
      TKxData::TElementMap* elements = level->Elements();
      auto it = elements->find(0);
      // Without an element under 0 the walk ends, and the dimensions further in are left out.
      level = it != elements->end() ? it->second : nullptr;
    }
  }
  // A reg declared 7, 0 gives "(7,0)"; a one-bit variable gets "[lsb]" if it was declared with a
  // range and nothing otherwise.
  if (d && d->IsLogic() && v.width > 1)
    text.Format("(%d,%d)", v.Msb(), v.lsb);
  else if (v.width == 1 && (v.flags & kVarRanged))
    text.Format("[%d]", v.lsb);
}

}  // namespace

const char* TKxVar::GetString(uint32_t what, uint32_t format) { return Text(what, format); }

const char* TKxVar::GetStringWith(TKxData* other, uint32_t what, uint32_t format) {
  // The storage is swapped just for the call, while width, flags and lsb remain this variable's;
  // that is why other must match in class and width. The text lies in the shared buffer, so it
  // stays readable after the pointer is put back.
  TKxData* own = data;
  data = other;
  const char* text = Text(what, format);
  data = own;
  return text;
}

const char* TKxVar::Text(uint32_t what, uint32_t format) {
  TText text;
  if (!data || (data->type & kDataNotAvailable)) {
    text.Put("?");
    return text.Get();
  }
  switch (what) {
    case kVarValueText:
      break;
    case kVarName:
      text.Put(name ? name : "NONAME");
      if (format & 1) AppendIndexText(text, *this);
      return text.Get();
    case kVarModulePath:
      // The holding module's own stored path (a dump's scope keeps its
      // name alone there).
      if (holder) {
        if (const char* path = holder->GetString(kModuleTextPath)) text.Put(path);
      }
      return text.Get();
    case kVarFullName: {
      if (gKxVarHooks.module_path && gKxVarHooks.module_path(this, gText, kVarTextCapacity)) {
        text.Refresh();
        text.Put(".");
      }
      // The path that finds the variable again: its own name written as a
      // path component, as the modules' names are.
      const std::string own = PathComponentText(name ? name : "NONAME", true);
      text.Put(own.c_str(), own.size());
      if (format) {
        // An escaped name is closed by its blank before an index text.
        const bool escaped = own[0] == '\\';
        if (escaped) text.Put(" ");
        const std::size_t before = text.Length();
        AppendIndexText(text, *this);
        if (escaped && text.Length() == before) text.Cut(before - 1, 1);
      }
      return text.Get();
    }
    case kVarKindName:
      text.Put(KindCodeName(flags & kVarKindMask));
      return text.Get();
    case kVarStorageKindName:
      text.Put(StorageKindName(data->Kind()));
      return text.Get();
    case kVarDirectionName:
      if (flags & kVarComponent) text.Put("component ");
      switch (flags & kVarDirectionMask) {
        case kVarInput: text.Put("input"); break;
        case kVarOutput: text.Put("output"); break;
        case kVarInout: text.Put("inout"); break;
        default: text.Put("port ?"); break;
      }
      return text.Get();
    case kVarClassName:
      if (data->IsLogic())
        text.Put(IsSigned() ? "logic" : "ulogic");
      else if (data->type & kDataSingle)
        text.Put("float");
      else if (data->type & kDataDouble)
        text.Put("double");
      else if (data->type & kDataExtended)
        text.Put("ldouble");
      else
        text.Put("data?");
      return text.Get();
    default:
      return text.Get();
  }

  // ---- Value text ----
  const uint32_t radix = format & kFmtRadixMask;
  const uint32_t presentation = format & kFmtPresentationMask;
  if (!data->IsLogic()) {
    if (data->IsArray()) return text.Get();
    const long double value = data->IsTemporary() ? data->TemporaryReal() : data->ExtendedSlot(0);
    const bool withPrecision = format & kFmtWithPrecision;
    const int precision = static_cast<int>((format >> kFmtPrecisionShift) & 0xF);
    if (data->type & kDataSingle) {
      if (withPrecision)
        text.Format("%.*g", precision, static_cast<double>(value));
      else
        text.Format("%f", static_cast<double>(value));
    } else if (data->type & kDataDouble) {
      if (withPrecision)
        text.Format("%.*lg", precision, static_cast<double>(value));
      else
        text.Format("%.16lg", static_cast<double>(value));
    } else {
      if (withPrecision)
        text.Format("%.*Lg", precision, value);
      else
        text.Format("%Lf", value);
    }
    return text.Get();
  }

  // A number with a point or an exponent reads as itself: no prefix, no
  // grouping, its zeros its own.
  const bool fractional = IsFractionalKind(NumberKindOf(format));
  const bool prefixed = !fractional && (presentation == kFmtSizeAndBase || presentation == kFmtBasePrefix);
  if (prefixed && presentation == kFmtSizeAndBase) text.Format("%u", width);
  if (prefixed) text.Put(BasePrefix(radix));
  const std::size_t digitsStart = text.Length();

  // The planes to print: the storage's own words when the variable starts
  // at bit 0 and reads as stored, else the value evaluated at its width.
  TKxVarPool& pool = VarPool();
  const std::size_t mark = pool.EvaluationMark();
  const uint32_t* a;
  const uint32_t* b;
  uint32_t bits = width == 0 ? 1 : width;
  if (!(flags & (kVarNegate | kVarCompound)) && LsbPosition() == 0 && bits <= data->Width()) {
    a = data->A();
    b = data->B();
  } else {
    TKxVar* value = Evaluate(this);
    a = value->data->A();
    b = value->data->B();
    bits = value->width;
  }
  text.Wrote(ValueFormatText(a, b, bits, format, IsSigned(), text.At(digitsStart), text.Room() + 1));
  pool.ReleaseEvaluationsTo(mark);

  const bool numeric = radix != kFmtChars && radix != kFmtLastChar && !fractional;
  if (numeric && (format & kFmtSuppressZeros))
    SuppressZeros(text, digitsStart, radix == kFmtDecimal);
  else if (radix == kFmtDecimal && digitsStart > 0)
    StripBlanks(text, digitsStart);

  if (numeric && (format & kFmtGroup)) {
    // Decimal digits are grouped after the blanks and the sign.
    std::size_t from = digitsStart;
    if (radix == kFmtDecimal)
      while (from < text.Length() && (*text.At(from) == ' ' || *text.At(from) == '-')) ++from;
    const std::size_t limit = std::min(kVarGroupLimit, kVarTextCapacity) - from;
    if (text.Length() - from > 1) {
      GroupDigits(text.At(from), GroupSize(radix), limit);
      text.Refresh();
    }
  }
  return text.Get();
}

}  // namespace Kelvox
