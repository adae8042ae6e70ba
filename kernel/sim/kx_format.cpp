/*
 * Expands a list of arguments into one text held in a static area. Format puts the arguments in
 * source order and walks them: a string literal is run as a format string through TExpansion,
 * whose specifiers use up the arguments after it, and any other argument is printed in the default
 * radix. TExpansion hands back the index of the first argument it left, where the walk goes on.
 * FormatText and FormatLength read the area, whose content lasts until the next Format clears it.
 */
#include "kernel/sim/kx_format.h"

#include <cctype>
#include <string>
#include <string_view>

#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_format_area.h"
#include "kernel/sim/kx_format_real.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_decimal_text.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

TKxFormatArea gArea;

// The presentation bits of the display family's value texts: digits
// alone, decimal right-aligned in its field.
constexpr uint32_t kDisplayPresentation = 0xC0;
// The decimal text of "%t": digits only, leading zeros suppressed.
constexpr uint32_t kTimeDigits = kFmtDecimal | kFmtDigitsOnly | kFmtSuppressZeros;

bool IsArgumentList(const TKxVar* v) {
  return v && (v->flags & kVarOperatorMask) == kVarArgumentList && (v->flags & kVarNode);
}

bool IsStringLiteral(const TKxVar* v) { return (v->flags & kVarKindMask) == kVarKindStringLiteral; }

// The arguments in source order.
std::vector<TKxVar*> SourceOrder(TKxVar* arguments) {
  // The chain runs from the last argument to the first, so for a, b, c the loop collects c, b, a
  // and the return turns them round. A lone argument that is no list node makes a list of one, and
  // null an empty list.
  std::vector<TKxVar*> list;
  if (!IsArgumentList(arguments)) {
    if (arguments) list.push_back(arguments);
    return list;
  }
  for (TKxVar* node = arguments; IsArgumentList(node); node = node->next)
    if (node->left) list.push_back(node->left);
  return {list.rbegin(), list.rend()};
}

uint32_t RadixFormat(int radix) {
  switch (radix) {
    case kFormatBinary:
      return kDisplayPresentation | kFmtBinary;
    case kFormatOctal:
      return kDisplayPresentation | kFmtOctal;
    case kFormatHex:
      return kDisplayPresentation | kFmtHex;
    default:
      return kDisplayPresentation | kFmtDecimal;
  }
}

// Runs f (a, b, width) on the argument's value as unsigned logic at its
// width; the evaluation temporaries are released afterwards.
template <typename F>
void WithPlanes(TKxVar* v, F f) {
  TKxVarPool& pool = VarPool();
  const std::size_t mark = pool.EvaluationMark();
  TKxVar* value = EvaluateLogic(v);
  // The planes may belong to a temporary released on the next line, so f must copy what it needs
  // and keep no pointer. When the evaluation gives no logic value f is not called, and the caller
  // prints nothing.
  if (value && value->data && value->data->A()) f(value->data->A(), value->data->B(), value->width);
  pool.ReleaseEvaluationsTo(mark);
}

// Byte 0 is the least significant: byte 5 is in word 1, shifted down by 8.
uint8_t ByteOf(const uint32_t* a, std::size_t k) { return static_cast<uint8_t>(a[k >> 2] >> ((k & 3) * 8)); }

// The value's bytes from the most significant non-zero one down.
std::string Characters(TKxVar* v) {
  // A 24-bit 0x004869 starts at k = 3, drops the zero top byte and gives "Hi". Zero bytes further
  // down are kept, and a value of zero gives an empty text. A width that is no multiple of 8
  // counts its partial top byte.
  std::string text;
  WithPlanes(v, [&](const uint32_t* a, const uint32_t*, uint32_t width) {
    std::size_t k = (static_cast<std::size_t>(width) + 7) / 8;
    while (k > 0 && ByteOf(a, k - 1) == 0) --k;
    for (; k > 0; --k) text += static_cast<char>(ByteOf(a, k - 1));
  });
  return text;
}

void PutWordBytes(uint32_t word) {
  // Most significant byte first whatever the host's byte order: 0x41424344 gives "ABCD".
  for (int shift = 24; shift >= 0; shift -= 8) gArea.Put(static_cast<char>(word >> shift));
}

const char* StrengthName(uint32_t byte) {
  switch (byte) {
    case 0xB3:
      return "We";
    case 0xD5:
      return "Pu";
    case 0xF7:
      return "Su";
    default:
      return "St";
  }
}

void Warn(uint32_t code, const char* message, std::string_view subject, const char* consequence) {
  ReportFault(code, std::string(message).append(subject), consequence);
}

// One format string's expansion.
class TExpansion {
 public:
  // The text is owned, since the specifier views point into it, but the argument vector is only
  // referred to and must outlive the expansion.
  TExpansion(std::string text, TKxModule* module, const std::vector<TKxVar*>& arguments, std::size_t next)
      : text_(std::move(text)), module_(module), arguments_(arguments), next_(next) {}

  // Expands the whole text; the index of the first argument it left.
  std::size_t Run();

 private:
  // Handles the "%" at p; the position after what it used, or npos to stop.
  std::size_t Specifier(std::size_t p);
  void Argument(std::string_view specifier, char letter, bool no_fill, TKxVar* v);
  void PutModulePath();
  void PutTime(TKxVar* v);
  void PutStrength(TKxVar* v);
  void PutTwoState(TKxVar* v);
  void PutFourState(TKxVar* v);
  void PutReal(std::string_view specifier, TKxVar* v);

  std::string text_;
  TKxModule* module_;
  const std::vector<TKxVar*>& arguments_;
  std::size_t next_;
};

std::size_t TExpansion::Run() {
  for (std::size_t p = 0; p < text_.size();) {
    if (text_[p] != '%') {
      gArea.Put(text_[p++]);
      continue;
    }
    p = Specifier(p);
    // A stop drops the rest of the format text, while what was already put stays in the area.
    if (p == std::string::npos) break;
  }
  return next_;
}

bool IsRealSpecifierChar(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Specifiers that need no argument are dealt with first, so "%%" and "%m" work even when the
// arguments have run out. What is left takes exactly one argument, also when its letter later
// proves unknown.
std::size_t TExpansion::Specifier(std::size_t p) {
  const std::size_t size = text_.size();
  if (p + 1 == size) {
    Warn(kWarnFormatTerminated, "format string abnormally terminated: ", text_, "ignored");
    return std::string::npos;
  }
  const char c = text_[p + 1];
  if (c == '%') {
    gArea.Put('%');
    return p + 2;
  }
  if (c == 'l' || c == 'L') {
    Warn(kWarnFormatLongSpecifier, "unsupported format specifier %l/%L: ", text_, "ignored");
    // Only the two characters are skipped and no argument is used, so what follows the l is
    // printed as plain text.
    return p + 2;
  }
  if (c == 'm' || c == 'M') {
    PutModulePath();
    return p + 2;
  }
  std::size_t q = p + 1;
  const bool no_fill = c == '0';
  // q moves past the 0 only when there is one, so in "%0d" it stands on the d.
  if (no_fill && ++q == size) {
    Warn(kWarnFormatTerminated2, "format string abnormally terminated: ", text_, "ignored");
    return std::string::npos;
  }
  // A real specifier runs over flags, digits and a point to its letter.
  std::size_t letter_at = q;
  if (IsRealSpecifierChar(text_[q]))
    while (letter_at < size && IsRealSpecifierChar(text_[letter_at])) ++letter_at;
  // For "%5.2f" at p = 0, letter_at runs from 1 to 4 and end is 5. A text that ends before the
  // letter has end at its size and passes '\0' as the letter.
  const std::size_t end = letter_at < size ? letter_at + 1 : size;
  if (next_ >= arguments_.size()) {
    Warn(kWarnFormatArguments, "not enough argument(s) for formatting: ", text_, "formatting terminated");
    return std::string::npos;
  }
  TKxVar* v = arguments_[next_++];
  const std::string_view specifier(text_.data() + p, end - p);
  Argument(specifier, letter_at < size ? text_[letter_at] : '\0', no_fill, v);
  return end;
}

// The radix of the specifiers that print a value text.
uint32_t TextRadix(int letter) {
  switch (letter) {
    case 'b':
      return kFmtBinary;
    case 'o':
      return kFmtOctal;
    case 'd':
      return kFmtDecimal;
    case 'h':
      return kFmtHex;
    case 'c':
      return kFmtLastChar;
    default:
      return 0;
  }
}

void TExpansion::Argument(std::string_view specifier, char letter, bool no_fill, TKxVar* v) {
  // Plain means a bare letter with at most one 0 before it, such as "%d" or "%0d". Anything
  // longer, "%5d" included, makes lower 0 and so ends in PutReal, which parses the whole
  // specifier.
  const bool plain = specifier.size() == (no_fill ? 3u : 2u);
  const int lower = plain ? std::tolower(static_cast<unsigned char>(letter)) : 0;
  if (const uint32_t radix = TextRadix(lower)) {
    gArea.Put(v->GetString(kVarValueText, kDisplayPresentation | radix | (no_fill ? kFmtSuppressZeros : 0)));
    return;
  }
  switch (lower) {
    case 'v':
      PutStrength(v);
      return;
    case 's':
      gArea.Put(Characters(v));
      return;
    case 't':
      PutTime(v);
      return;
    case 'u':
      PutTwoState(v);
      return;
    case 'z':
      PutFourState(v);
      return;
    default:
      PutReal(specifier, v);
      return;
  }
}

void TExpansion::PutModulePath() {
  TKelvoxModule* top = gKxSim ? gKxSim->top_module : nullptr;
  // Without a module or a top module the path is left out, but the name of a running design
  // process still follows with its point.
  if (module_ && top) {
    std::string path;
    top->PathOfModule(module_, path);
    gArea.Put(path);
  }
  // Only design processes have names; an internal one answers "UNNAMED".
  const char* name = gRunningProcess && (gRunningProcess->flags & kProcessOfModule)
                         ? gRunningProcess->PropertyText(kProcessTextName)
                         : nullptr;
  if (name && *name) {
    gArea.Put('.');
    gArea.Put(name);
  }
}

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789.-") == std::string::npos;
}

void TExpansion::PutTime(TKxVar* v) {
  static const TKxTimeFormat kDefaults;
  // Without a simulator a default format serves, so the text can still be made.
  const TKxTimeFormat& format = gKxSim ? gKxSim->time_format : kDefaults;
  std::string text = v->GetString(kVarValueText, kTimeDigits);
  // x and z digits have no place to shift.
  if (IsNumber(text)) {
    // With units of -9 and a module unit of -12 the shift is 3, and without a module it is 0. The
    // decimals are the distance from units down to precision, and none when precision is not below
    // units.
    ShiftPoint(text, format.units - (module_ ? module_->unit : format.units));
    SetDecimals(text, format.units > format.precision ? format.units - format.precision : 0);
  }
  text += format.suffix;
  // Pads on the left, counting the suffix as part of the width. A negative min_width is taken as
  // 0, because the cast would make it huge, and the test for room ends the loop once the area is
  // full.
  for (std::size_t n = text.size();
       n < static_cast<std::size_t>(format.min_width > 0 ? format.min_width : 0) && gArea.Room() > 0; ++n)
    gArea.Put(' ');
  gArea.Put(text);
}

void TExpansion::PutStrength(TKxVar* v) {
  const TKxData* data = v->data;
  if (!data) return;
  const uint32_t from = v->LsbPosition();
  // Goes from the most significant bit down, and testing before the decrement lets the unsigned i
  // end at 0. A space goes before each bit but the first, so a 1 followed by a z can read "St1
  // HiZ".
  for (uint32_t i = v->width; i-- > 0;) {
    const uint32_t bit = data->GetBitWithStrength(from + i);
    const uint32_t value = bit & 0xFF;
    if (i + 1 != v->width) gArea.Put(' ');
    if (value == 3) {
      gArea.Put("HiZ");
    } else if (value > 3) {
      gArea.Put("?");
    } else {
      gArea.Put(StrengthName((bit >> 16) & 0xFF));
      gArea.Put(value == 0 ? '0' : value == 1 ? '1' : 'X');
    }
  }
}

void TExpansion::PutTwoState(TKxVar* v) {
  WithPlanes(v, [](const uint32_t* a, const uint32_t* b, uint32_t width) {
    // Clearing the bits set in b prints x and z as 0. Words go out lowest first and always whole,
    // so an 8-bit value still puts four bytes, zeros among them.
    for (uint32_t i = 0; i < MwWordCount(width); ++i) PutWordBytes(a[i] & ~(b ? b[i] : 0u));
  });
}

void TExpansion::PutFourState(TKxVar* v) {
  WithPlanes(v, [](const uint32_t* a, const uint32_t* b, uint32_t width) {
    for (uint32_t i = 0; i < MwWordCount(width); ++i) {
      // Each word gives eight bytes, a before b; a value without a b plane gets four zero bytes
      // there to keep the layout.
      PutWordBytes(a[i]);
      PutWordBytes(b ? b[i] : 0u);
    }
  });
}

void TExpansion::PutReal(std::string_view specifier, TKxVar* v) {
  TKxRealSpecifier real;
  if (!ParseRealSpecifier(specifier, real)) {
    Warn(kWarnFormatUnknown, "unknown format specifier: ", specifier, "specifier ignored");
    // The argument is already used up, so the next specifier goes on with the one after it.
    return;
  }
  std::string text;
  AppendReal(real, v->GetReal(), text);
  gArea.Put(text);
}

// A format string's text: its value as characters, width / 8 bytes from the
// most significant one, leading zero bytes dropped.
std::string FormatStringText(TKxVar* v) { return Characters(v); }

}  // namespace

TKxArgumentList::TKxArgumentList(std::initializer_list<TKxVar*> arguments) {
  for (TKxVar* argument : arguments) Append(argument);
}

TKxArgumentList::~TKxArgumentList() {
  // Each node is cut off from its argument and its neighbour before it is deleted: the arguments
  // are not the list's to delete, and the loop deletes the nodes itself.
  for (TKxVar* node : nodes_) {
    node->left = nullptr;
    node->next = nullptr;
    delete node;
  }
}

void TKxArgumentList::Append(TKxVar* argument) {
  TKxVar* node = TKxVar::NewDetached();
  node->flags = kVarNode | kVarArgumentList;
  node->left = argument;
  // The chain grows at its head, which gives the last-to-first order that SourceOrder turns round.
  node->next = Head();
  nodes_.push_back(node);
}

std::size_t Format(TKxVar* arguments, TKxModule* module, int radix, bool newline, bool formatFirst) {
  gArea.Clear();
  const std::vector<TKxVar*> list = SourceOrder(arguments);
  for (std::size_t i = 0; i < list.size();) {
    TKxVar* argument = list[i++];
    if (formatFirst || IsStringLiteral(argument)) {
      // i already points past the format string. For "a=%d", x, y it goes in as 1 and comes back
      // as 2, so y is then printed in the default radix.
      i = TExpansion(FormatStringText(argument), module, list, i).Run();
      // Here the first argument is the format whatever its kind, and arguments it leaves over are
      // not printed.
      if (formatFirst) break;
      continue;
    }
    gArea.Put(argument->GetString(kVarValueText, RadixFormat(radix)));
  }
  if (newline) gArea.Put('\n');
  gArea.Terminate();
  return gArea.Length();
}

const char* FormatText() { return gArea.Text(); }
std::size_t FormatLength() { return gArea.Length(); }

}  // namespace Kelvox
