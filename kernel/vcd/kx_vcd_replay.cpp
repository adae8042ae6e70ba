// One run of the reader over the value-change section (kx_vcd_replay.h):
// the fast path of the usual lines, the general one for the rest, and what
// a run apart keeps of its own.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/vcd/kx_vcd_chars.h"
#include "kernel/vcd/kx_vcd_design.h"
#include "kernel/vcd/kx_vcd_digits.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_replay.h"
#include "kernel/vcd/kx_vcd_strength.h"
#include "kernel/vcd/kx_vcd_time_text.h"

namespace Kelvox {

namespace {

int Length(std::string_view text) { return static_cast<int>(std::min<std::size_t>(text.size(), 1024)); }

// The bytes below '!' among the eight at p, each flagged by its top bit: a
// byte below '!' borrows in the subtraction, and the lowest byte flagged
// is exact, since a borrow only moves upwards.
inline uint64_t BytesBelowBang(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return (x - 0x2121212121212121ull) & ~x & 0x8080808080808080ull;
}

// The first byte at or after word that may end it (white space, a 0 or
// another control character), as VcdChars::FindWordEndCandidate finds it.
// Eight bytes are tested at once: codes and short values end in the first
// eight without a branch on their length, which varies from line to line;
// time marks and bytes in the next eight.
inline const char* WordEnd(const char* word) {
  if (const uint64_t below = BytesBelowBang(word)) [[likely]]
    return word + (__builtin_ctzll(below) >> 3);
  if (const uint64_t below = BytesBelowBang(word + 8)) return word + 8 + (__builtin_ctzll(below) >> 3);
  return VcdChars::FindWordEndCandidate(word + 16);
}

// What the first character of a line makes of it in the fast path.
enum LineKind : uint8_t { kLineOther, kLineBlank, kLineScalar, kLineVector, kLineTime };
constexpr std::array<uint8_t, 256> MakeLineKinds() {
  std::array<uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    if (VcdChars::kSpace[c]) kinds[c] = kLineBlank;
    if (VcdChars::kScalar[c]) kinds[c] = kLineScalar;
  }
  kinds['b'] = kinds['B'] = kLineVector;
  kinds['#'] = kLineTime;
  return kinds;
}
constexpr std::array<uint8_t, 256> kLineKinds = MakeLineKinds();

// A scalar change's character is always a digit: its code is used as it is.
constexpr bool ScalarsAreDigits() {
  for (int c = 0; c < 256; ++c)
    if (VcdChars::kScalar[c] && (kVcdDigitCodes[c] & 4)) return false;
  return true;
}
static_assert(ScalarsAreDigits());
// Values are read in place in the blocks, and the digit conversion reads
// past their end.
static_assert(VcdChars::kScanPadding >= kVcdBlockSlack);
// A value of a run apart keeps what the history keeps of the variable's.
constexpr uint32_t kOwnValueTypeBits = kDataClassMask | kDataKindMask | kDataSigned;

const char* const kStringWarning = "VCD Parser (warning): string values are not kept: %s\n";

}  // namespace

const char* TKxVcdReplay::SimNowText() { return gKxSim ? gKxSim->NowText() : "0"; }

inline bool TKxVcdParser::TimeOfMark(std::string_view digits, uint64_t& time) const {
  return ParseVcdTime(digits, time) && ScaleVcdTime(time, time_factor_);
}

TKxVcdReplay::TKxVcdReplay(TKxVcdParser& parser, TKxVcdScanner& scanner, TKxDumpControl* control, bool apart)
    : parser_(parser), scanner_(scanner), control_(control), apart_(apart) {
  backwards_warned_ = !apart_ && parser_.time_backwards_warned_;
  fraction_warned_ = !apart_ && parser_.fraction_warned_;
  if (!apart_) return;
  own_by_slot_.assign(parser_.slots_.size(), TKxDumpRef{});
  wide_.resize(parser_.fast_wide_.size());
}

TKxVcdReplay::~TKxVcdReplay() = default;

void TKxVcdReplay::WatchParts(const std::vector<uint64_t>* starts, std::size_t next,
                              std::atomic<bool>* passed) {
  starts_ = starts;
  next_part_ = next;
  passed_ = passed;
}

void TKxVcdReplay::NoteInputLeft() {
  // Often enough that the last chunks see the end coming, rarely enough to
  // cost nothing: the fast path comes here about once a block.
  constexpr uint64_t kNoteBytes = 64 << 10;
  const uint64_t offset = scanner_.OffsetOf(scanner_.Cursor());
  if (offset < next_note_) return;
  next_note_ = offset + kNoteBytes;
  if (offset >= input_end_ || offset < input_origin_) {
    // Past where the run was to end (it reads on through a part that
    // began inside a section): no telling how far it goes.
    control_->ForgetRest();
    input_end_ = 0;
    return;
  }
  control_->ExpectRest(offset - input_origin_, input_end_ - offset);
}

TKxVcdReplay::TEnd TKxVcdReplay::Run(bool pending) {
  // What the run said of the rest of its input is forgotten when it ends,
  // also by an exception: the thread may record on for another reader.
  struct TForgetRest {
    TKxDumpControl* control;
    ~TForgetRest() {
      if (control) control->ForgetRest();
    }
  } forget{control_};
  if (pending) ApplyValueChange();
  while (end_ == TEnd::kNone) {
    // A history that could not record a change ends the reading: the load
    // cannot be complete.
    if (control_ && control_->MemoryRanOut()) {
      end_ = TEnd::kSection;
      break;
    }
    if (input_end_ && control_) NoteInputLeft();
    if (apart_)
      FastChanges<true>();
    else if (touch_)
      FastChanges<false, true>();
    else
      FastChanges<false>();
    if (end_ != TEnd::kNone) break;
    // A run that watches for the parts' starts reads the next block here
    // rather than in NextToken, so that the fast path sees a block's first
    // line too.
    if (starts_ && scanner_.Cursor() >= scanner_.End() && scanner_.SkipBlanks()) continue;
    switch (scanner_.NextToken(true)) {
      case kVcdValue:
      case kVcdRealValue:
        ApplyValueChange();
        break;
      case kVcdStringValue:
        SkipString(parser_.codes_.Find(scanner_.Key()));
        break;
      case kVcdTime:
        if (!SetTime(scanner_.Text())) end_ = TEnd::kBroken;
        break;
      case kVcdComment:
        if (scanner_.ReadSectionText() != 0) {
          end_ = TEnd::kBroken;
          break;
        }
        PrintAtNow("$comment\n");
        Print(TKxVcdScanner::Printable(scanner_.SectionText()).c_str());
        Print("\n");
        break;
      case kVcdDumpon:
        PrintAtNow("$dumpon\n");
        dump_mode_ = kDumpModeOn;
        break;
      case kVcdDumpoff:
        PrintAtNow("$dumpoff\n");
        dump_mode_ = kDumpModeOff;
        break;
      case kVcdDumpall:
        PrintAtNow("$dumpall\n");
        dump_mode_ = kDumpModeAll;
        break;
      case kVcdDumpvars:
        PrintAtNow("$dumpvars\n");
        dump_mode_ = kDumpModeVars;
        break;
      case kVcdError:
        end_ = TEnd::kBroken;
        break;
      case kVcdEnd:
        // The end of a dump section; outside one it ends the changes.
        if (dump_mode_ == kDumpModeNone) end_ = TEnd::kSection;
        if (dump_mode_ & (kDumpModeAll | kDumpModeOn | kDumpModeOff)) ResetEvents();
        dump_mode_ = kDumpModeNone;
        break;
      default:
        // End of the file, or a definition keyword after the definitions.
        end_ = TEnd::kSection;
        break;
    }
  }
  return end_;
}

bool TKxVcdReplay::SetTime(std::string_view digits) {
  uint64_t time = 0;
  if (!parser_.TimeOfMark(digits, time) && !FractionalMark(digits, time)) {
    scanner_.ReportError("can't parse #simtime\n");
    scanner_.CountError();
    return false;
  }
  NoteMark(time);
  if (time < now_) WarnTimeBackwards(time);
  now_ = time;
  SyncSimNow();
  return true;
}

// "#3.0" or "#3.2": the whole steps count, and a fraction that is not zero
// is said once a load.
bool TKxVcdReplay::FractionalMark(std::string_view digits, uint64_t& time) {
  const std::size_t point = digits.find('.');
  if (point == std::string_view::npos || point == 0) return false;
  const std::string_view fraction = digits.substr(point + 1);
  if (!std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  if (!parser_.TimeOfMark(digits.substr(0, point), time)) return false;
  if (fraction.find_first_not_of('0') != std::string_view::npos) WarnFraction();
  return true;
}

void TKxVcdReplay::WarnFraction() {
  if (fraction_warned_) return;
  fraction_warned_ = true;
  if (log_) {
    log_->Fraction();
    return;
  }
  parser_.fraction_warned_ = true;
  print_message(kFractionWarning);
  scanner_.CountWarning();
}

// Changes after a mark that goes backwards are recorded at that earlier
// time, as the file says; once a load, the user is told. A run apart that
// does not know the time before its first mark leaves that one to the
// joining of the parts.
void TKxVcdReplay::WarnTimeBackwards(uint64_t time) {
  if (backwards_warned_) return;
  backwards_warned_ = true;
  if (log_) {
    log_->TimeBack(now_, time);
    return;
  }
  parser_.time_backwards_warned_ = true;
  print_message(kTimeBackWarning, static_cast<unsigned long long>(now_),
                static_cast<unsigned long long>(time));
  scanner_.CountWarning();
}

void TKxVcdReplay::ApplyValueChange() {
  const std::string_view code = scanner_.Key();
  const int slot = parser_.codes_.Find(code);
  if (slot < 0) {
    scanner_.ReportErrorf("unknown code %.*s\n", Length(code), code.data());
    scanner_.CountError();
    return;
  }
  const bool real = scanner_.Kind() == kVcdRealValue;
  if (apart_ && NeedsOrder(slot, real)) {
    end_ = TEnd::kInOrder;
    pending_ = true;
    return;
  }
  ApplyChange(slot, scanner_.Text(), real);
}

bool TKxVcdReplay::NeedsOrder(int slot, bool real) const {
  return parser_.slot_order_[static_cast<std::size_t>(slot)] &
         (real ? TKxVcdParser::kOrderReal : TKxVcdParser::kOrderLogic);
}

// The change to every variable of its code: those of the variable list,
// else the parameters, else the events.
void TKxVcdReplay::ApplyChange(int slot, std::string_view text, bool real) {
  if (apart_)
    SettleOwn(slot);
  else
    parser_.SettleLight(static_cast<std::size_t>(slot));
  if (touch_) Touch(touch_, slot, TKxVcdParser::kTouchHistory);
  const TKxVcdParser& parser = parser_;
  const Slot& s = parser.slots_[static_cast<std::size_t>(slot)];
  ++value_changes_;
  const int32_t variables = parser.First(s, TKxVcdParser::kVariables);
  const int32_t parameters_first = variables < 0 ? parser.First(s, TKxVcdParser::kParameters) : -1;
  if (variables >= 0 || parameters_first >= 0) {
    const bool parameters = variables < 0;
    const TKxVcdParser::List list = parameters ? TKxVcdParser::kParameters : TKxVcdParser::kVariables;
    for (int32_t m = parameters ? parameters_first : variables; m >= 0; m = parser.Next(m, list)) {
      const Member& member = parser.members_[static_cast<std::size_t>(m)];
      TKxVar* variable = parser.VariableOf(member);
      if (Mismatched(variable, real, parameters)) {
        WarnMismatch(m, real);
        continue;
      }
      if (real) {
        if (!ApplyReal(variable, ValueOf(m), text, parameters)) return;
      } else if (TKxVcdParser::WritableLogic(variable)) {
        if (!ApplyLogic(variable, ValueOf(m), text)) return;
      }
      // A value that shares an earlier member's history was recorded there.
      // (A parameter's value may have become another object: asked again.)
      if (member.Records()) Record(m, *ValueOf(m));
    }
    return;
  }
  for (int32_t m = parser.First(s, TKxVcdParser::kEvents); m >= 0;
       m = parser.Next(m, TKxVcdParser::kEvents)) {
    TKxVar* event = parser.VariableOf(parser.members_[static_cast<std::size_t>(m)]);
    if (dump_mode_ == kDumpModeNone) {
      TKxData* value = ValueOf(m);
      ApplyEvent(m, value, 1);
      Record(m, *value);
    } else if (log_) {
      log_->EventInDump(event);
    } else {
      print_message(kEventInDumpWarning, event->GetString(kVarName));
    }
  }
}

// A real value for a logic variable, or a vector for a real one: the value
// cannot be taken, and the variable keeps its own. A parameter becomes a
// real parameter with its first real value instead.
bool TKxVcdReplay::Mismatched(const TKxVar* variable, bool real, bool parameter) {
  const TKxData* data = variable->data;
  if (!data) return false;
  return real ? data->IsLogic() && !parameter : data->IsReal();
}

// Said once for each variable: a dump may hold millions of such changes.
void TKxVcdReplay::WarnMismatch(int32_t m, bool real) {
  const char* format = real ? "VCD Parser (warning): real values for the logic variable %s are not kept\n"
                            : "VCD Parser (warning): vector values for the real variable %s are not kept\n";
  if (log_) {
    if (warned_.insert(m).second) log_->MemberOnce(m, format, kVarFullName);
    return;
  }
  if (!parser_.warned_members_.insert(m).second) return;
  print_message(format, parser_.VariableOf(parser_.members_[static_cast<std::size_t>(m)])->GetString(kVarFullName));
  scanner_.CountWarning();
}

// A run apart's history of a fast slot: light where the kernel's started
// light, else a history object of the shape of the slot's first member's.
inline TKxDumpRef& TKxVcdReplay::OwnRef(int slot) {
  TKxDumpRef& ref = own_by_slot_[static_cast<std::size_t>(slot)];
  if (ref.IsNull()) [[unlikely]]
    MakeOwnRef(slot, ref);
  return ref;
}

// Scalar and vector changes and time marks of the usual shape, read
// straight from the buffered lines: a value and its code with nothing or
// one blank between, a line feed or blank after. Anything else (other
// tokens, unknown codes, events, the end of the buffer) stops
// the run and is left to NextToken, which reads and reports it exactly.
//
// The simulator's time is set once when the run ends, not at every mark:
// the changes written here are recorded at the reader's own time, and
// anything that reads the simulator's (ApplyChange, messages) comes after
// a catch-up.
template <bool kApart, bool kTouch>
void TKxVcdReplay::FastChanges() {
  using VcdChars::IsSpace;
  const TKxVcdCodeTable& codes = parser_.codes_;
  // Plain pointers: the stores of every change could be stores into the
  // tables as far as the compiler knows, which would reload them.
  FastTarget* const fast = parser_.fast_.data();
  TKxDumpControl* const control = control_;
  uint8_t* const touch = touch_;
  const char* p = scanner_.Cursor();
  const char* const end = scanner_.End();
  // The next watched part's start: where a line is first looked at for it.
  const char* next_start = NextStart();
  bool now_pending = false;
  // Single bits and one-word vectors recorded at now_ whose time is not
  // noted yet. Every record between two marks has the same time, so one
  // note does for all of them, also in between records that note it
  // themselves.
  bool bits_pending = false;
  // The mark of now_ in the histories' table of times, asked for at the
  // first change after a time mark.
  uint64_t mark = 0;
  bool marked = false;
  // Counted here and added once: the count is a member, which the stores
  // of every change would otherwise make the compiler reload and rewrite.
  uint64_t changes = 0;
  // The line feeds of the lines read, for the scanner's line count, which
  // then need not look for them.
  const char* lines_from = p;
  int64_t lines = 0;
  while (p < end) {
    const char c = *p;
    const uint8_t kind = kLineKinds[static_cast<unsigned char>(c)];
    if (kind == kLineBlank) {
      lines += c == '\n';
      ++p;
      continue;
    }
    if (p >= next_start) [[unlikely]] {
      if (AtStart(p, kind == kLineTime)) break;
      next_start = NextStart();
    }
    const char* word = p + 1;
    const char* q = WordEnd(word);
    if (q >= end || q == word || !IsSpace(*q)) break;
    int slot;
    std::string_view value;
    int64_t line_feeds = *q == '\n';
    if (kind == kLineScalar) [[likely]] {
      slot = codes.FindInBuffer(word, static_cast<std::size_t>(q - word));
      if (slot < 0) break;
      FastTarget& target = fast[static_cast<std::size_t>(slot)];
      if (target.kind == FastKind::kBit) [[likely]] {
        if (!marked) [[unlikely]] {
          mark = control->MarkFor(now_);
          marked = true;
        }
        const unsigned bit = VcdDigitCode(c) & 3u;
        ApplyBit<kApart>(slot, target, bit, mark);
        if constexpr (kTouch) Touch(touch, slot, static_cast<uint8_t>(TKxVcdParser::kTouchBit + bit));
        bits_pending = true;
        ++changes;
        lines += line_feeds;
        p = q + 1;
        continue;
      }
      value = {p, 1};
    } else if (kind == kLineTime) {
      uint64_t time = 0;
      if (!parser_.TimeOfMark({word, static_cast<std::size_t>(q - word)}, time)) break;
      // The first mark that goes backwards is left to SetTime, which says so.
      if (time < now_ && !backwards_warned_) [[unlikely]]
        break;
      if (!first_known_) [[unlikely]]
        NoteMark(time);
      if (bits_pending) control->NoteRecordTime(now_);
      bits_pending = false;
      marked = false;
      now_ = time;
      now_pending = true;
      lines += line_feeds;
      p = q + 1;
      continue;
    } else if (kind == kLineVector) {
      value = {word, static_cast<std::size_t>(q - word)};
      const char* code = q + 1;
      q = WordEnd(code);
      if (q >= end || q == code || !IsSpace(*q)) break;
      slot = codes.FindInBuffer(code, static_cast<std::size_t>(q - code));
      if (slot < 0) break;
      line_feeds += *q == '\n';
    } else {
      break;
    }
    if (!marked) [[unlikely]] {
      mark = control->MarkFor(now_);
      marked = true;
    }
    if (ApplyFast<kApart>(slot, fast[static_cast<std::size_t>(slot)], value, mark)) {
      if constexpr (kTouch) Touch(touch, slot, TKxVcdParser::kTouchHistory);
      // Its record time noted with the bits'.
      bits_pending = true;
      ++changes;
    } else {
      // As if NextToken had read the change: the simulator's time and the
      // line count (a message counts the lines up to its own) catch up.
      if (now_pending) SyncSimNow();
      now_pending = false;
      scanner_.NoteLinesRead(lines_from, p, lines);
      lines_from = p;
      lines = 0;
      if (!ApplyGeneral(slot, value, q + 1)) break;
    }
    lines += line_feeds;
    p = q + 1;
  }
  value_changes_ += changes;
  if (bits_pending) control->NoteRecordTime(now_);
  if (now_pending) SyncSimNow();
  scanner_.NoteLinesRead(lines_from, p, lines);
  scanner_.Advance(p);
}

// A scalar change of a kBit slot, its value A | B << 1, at the mark of
// now_, into the slot's history (a run apart's own): a light history while
// its records fit one. The caller notes the record time (NoteRecordTime),
// once for all records at one time.
template <bool kApart>
inline void TKxVcdReplay::ApplyBit(int slot, FastTarget& target, unsigned value, uint64_t mark) {
  TKxDumpRef& ref = kApart ? OwnRef(slot) : target.history;
  if (!ref.IsLight()) [[likely]] {
    control_->AppendBitMarkedTo(*ref.Buffer(), value, mark);
    return;
  }
  if (!kApart && parser_.appending_) {
    parser_.AppendToLight(static_cast<std::size_t>(slot), value, mark);
    return;
  }
  TKxDumpLight light = ref.Light();
  if (light.Add(mark, value)) [[likely]] {
    ref = TKxDumpRef::Of(light);
    return;
  }
  TKxDumpBuffer* made = control_->MakeBitHistory(light);
  if (kApart) own_keys_.push_back(slot);
  ref = TKxDumpRef::Of(made);
  control_->AppendBitMarkedTo(*made, value, mark);
}

// A slot that a read on changed: its values are set at the end from what
// the state says.
void TKxVcdReplay::TouchFirst(int slot) { parser_.touched_.push_back(static_cast<uint32_t>(slot)); }

// A change the fast targets do not take, through ApplyChange; false when it
// is for none of the variables and parameters (an event), which NextToken
// then reads, or when a run apart must leave it to the parts before.
bool TKxVcdReplay::ApplyGeneral(int slot, std::string_view value, const char* after) {
  const Slot& s = parser_.slots_[static_cast<std::size_t>(slot)];
  if (parser_.First(s, TKxVcdParser::kVariables) < 0 && parser_.First(s, TKxVcdParser::kParameters) < 0)
    return false;
  if (apart_ && NeedsOrder(slot, false)) {
    end_ = TEnd::kInOrder;
    pending_ = false;
    return false;
  }
  // Where NextToken would stand: a bad digit is reported with the context
  // lines it would have.
  scanner_.Advance(after);
  ApplyChange(slot, value, false);
  return true;
}

// A run of a load in parts sets the simulator's time once, at the end.
void TKxVcdReplay::SyncSimNow() {
  if (!log_ && gKxSim) gKxSim->SetNow(now_);
}

// What ApplyChange does for the variables of a fast slot, but for the
// values, which FinishSlots sets at the end: one record (the caller counts
// the change). False, nothing done, for a slot of the general path and for
// digits that are not a value (ApplyChange reports them).
template <bool kApart>
inline bool TKxVcdReplay::ApplyFast(int slot, FastTarget& target, std::string_view value, uint64_t mark) {
  if (target.kind != FastKind::kBit && target.kind != FastKind::kWord)
    return ApplyWide<kApart>(slot, target, value);
  uint32_t a, b;
  if (target.width == 1 && value.size() == 1) {
    const uint8_t code = VcdDigitCode(value[0]);
    if (code & 4) return false;
    a = code & 1u;
    b = code >> 1;
  } else if (VcdBlockPlainWord(value, target.width, a)) {
    b = 0;
  } else if (!VcdBlockDigitsToWord(value, target.width, a, b)) {
    return false;
  }
  control_->AppendLogicMarkedTo(SlotHistory<kApart>(slot, target), a, b, mark);
  return true;
}

template <bool kApart>
bool TKxVcdReplay::ApplyWide(int slot, FastTarget& target, std::string_view value) {
  if (target.kind != FastKind::kWide) return false;
  TKxVcdParser::FastWide& wide = parser_.fast_wide_[target.Extra()];
  // A run apart reads the digits into planes of its own; the variable's
  // planes get the last value when the parts are joined.
  uint32_t* a = kApart ? WidePlanes(target) : wide.a;
  uint32_t* b = kApart ? a + MwWordCount(target.width) : wide.b;
  if (!VcdBlockDigitsToPlanes(value, target.width, a, b)) return false;
  if (!kApart && !wide.strong) {
    VcdSetStrong(wide.data);
    wide.strong = true;
  }
  control_->RecordPlanePairTo(SlotHistory<kApart>(slot, target), a, b, now_);
  return true;
}

// The history object a fast slot's change records into: a light history
// becomes one first.
template <bool kApart>
inline TKxDumpBuffer& TKxVcdReplay::SlotHistory(int slot, FastTarget& target) {
  if constexpr (kApart) {
    return *OwnBuffer(slot);
  } else {
    if (target.history.IsLight()) [[unlikely]]
      parser_.SettleLight(static_cast<std::size_t>(slot));
    return *target.history.Buffer();
  }
}

uint32_t* TKxVcdReplay::WidePlanes(const FastTarget& target) {
  std::vector<uint32_t>& planes = wide_[target.Extra()];
  if (planes.empty()) planes.assign(2 * MwWordCount(target.width), 0u);
  return planes.data();
}

// The history a run apart makes for a fast slot when the slot first changes.
void TKxVcdReplay::MakeOwnRef(int slot, TKxDumpRef& ref) {
  const int32_t head =
      parser_.First(parser_.slots_[static_cast<std::size_t>(slot)], TKxVcdParser::kVariables);
  const TKxVcdParser::TPartShape& shape = parser_.member_shapes_[static_cast<std::size_t>(head)];
  if (parser_.slot_light_[static_cast<std::size_t>(slot)]) {
    ref = TKxDumpRef::Of(TKxDumpLight::Empty(shape.is_variable));
    light_slots_.push_back(slot);
  } else {
    ref = TKxDumpRef::Of(control_->MakeShaped(shape.nw, shape.strength, shape.is_variable, shape.top_mask));
    own_keys_.push_back(slot);
  }
}

TKxDumpBuffer* TKxVcdReplay::OwnBuffer(int slot) {
  TKxDumpRef& ref = OwnRef(slot);
  if (ref.IsLight()) [[unlikely]] {
    ref = TKxDumpRef::Of(control_->MakeBitHistory(ref.Light()));
    own_keys_.push_back(slot);
  }
  return ref.Buffer();
}

// Before the general path records into a fast slot's history, a light one
// of the run's becomes a history object, as SettleLight does the kernel's.
void TKxVcdReplay::SettleOwn(int slot) {
  if (parser_.fast_[static_cast<std::size_t>(slot)].kind != FastKind::kNone) OwnBuffer(slot);
}

TKxDumpBuffer* TKxVcdReplay::MemberHistory(int32_t member) {
  const Member& entry = parser_.members_[static_cast<std::size_t>(member)];
  if (!apart_) return entry.History();
  // The first member of a fast slot records into the slot's history.
  const int slot = parser_.member_slots_[static_cast<std::size_t>(member)];
  if (parser_.fast_[static_cast<std::size_t>(slot)].kind != FastKind::kNone &&
      parser_.First(parser_.slots_[static_cast<std::size_t>(slot)], TKxVcdParser::kVariables) == member)
    return OwnBuffer(slot);
  TKxDumpBuffer*& own = own_by_member_[member];
  if (!own) {
    const TKxVcdParser::TPartShape& shape = parser_.member_shapes_[static_cast<std::size_t>(member)];
    own = control_->MakeShaped(shape.nw, shape.strength, shape.is_variable, shape.top_mask);
    own_keys_.push_back(-1 - static_cast<int64_t>(member));
  }
  return own;
}

TKxData* TKxVcdReplay::ValueOf(int32_t member) {
  TKxVar* variable = parser_.VariableOf(parser_.members_[static_cast<std::size_t>(member)]);
  if (!apart_) return variable->data;
  std::unique_ptr<TKxData>& own = values_[member];
  if (!own) {
    const TKxData* data = variable->data;
    own = std::make_unique<TKxData>(data->type & kOwnValueTypeBits, data->IsReal() ? 0 : data->Width());
    own->Reset();
  }
  return own.get();
}

// The digits into the planes at the value's width, strong drive.
bool TKxVcdReplay::ApplyLogic(const TKxVar* variable, TKxData* data, std::string_view digits) {
  bool ok;
  if (digits.empty() && parser_.zero_width_.count(variable))
    ok = VcdDigit('x', *data->A(), *data->B());  // the empty value of a zero-width variable
  else if (digits.size() == 1 && data->Width() == 1)
    ok = VcdDigit(digits[0], *data->A(), *data->B());
  else
    ok = VcdDigitsToPlanes(digits, data->Width(), data->A(), data->B());
  if (!ok) {
    scanner_.ReportErrorf("can't parse value '%.*s'", Length(digits), digits.data());
    scanner_.CountError();
    return false;
  }
  VcdSetStrong(data);
  return true;
}

// A real number, as "%Lg" reads it, into a real value; a parameter first
// becomes a real parameter. Logic values stay as they are.
bool TKxVcdReplay::ApplyReal(TKxVar* variable, TKxData* data, std::string_view number, bool parameter) {
  literal_.assign(number);
  char* end = nullptr;
  const long double value = std::strtold(literal_.c_str(), &end);
  if (end == literal_.c_str()) {
    scanner_.ReportError("can't parse real value\n");
    scanner_.CountError();
    return false;
  }
  if (apart_) {
    // A run apart takes no parameters (NeedsOrder): what the variable's
    // assignment of a real does, to the run's own value.
    if (data->IsReal() && !data->IsTemporary()) data->SetRealSlot(0, static_cast<double>(value));
    return true;
  }
  if (parameter && variable->data && variable->data->Class() != kDataDouble) {
    variable->SetValue(kVarSetClass, kDataDouble);
    VcdMakeReal(variable);
  }
  *variable = static_cast<double>(value);
  return true;
}

void TKxVcdReplay::ApplyEvent(int32_t member, TKxData* data, uint32_t value) {
  if (!data || !data->IsLogic()) return;
  *data->A() = value;
  *data->B() = 0;
  if (value) VcdSetStrong(data);
  if (apart_ && value) events_set_.insert(member);
}

void TKxVcdReplay::ResetEvents() {
  for (int32_t m : parser_.event_members_) {
    TKxData* value = ValueOf(m);
    ApplyEvent(m, value, 0);
    Record(m, *value);
  }
}

// String values are not kept; each string variable says so once.
void TKxVcdReplay::SkipString(int slot) {
  if (slot < 0) {
    const std::string_view code = scanner_.Key();
    scanner_.ReportErrorf("unknown code %.*s\n", Length(code), code.data());
    scanner_.CountError();
    return;
  }
  const Slot& s = parser_.slots_[static_cast<std::size_t>(slot)];
  for (const TKxVcdParser::List list :
       {TKxVcdParser::kVariables, TKxVcdParser::kParameters, TKxVcdParser::kEvents}) {
    for (int32_t m = parser_.First(s, list); m >= 0; m = parser_.Next(m, list)) {
      if (log_) {
        // Said where the parts are joined, for the first part that met it.
        if (warned_.insert(m).second) log_->MemberOnce(m, kStringWarning, kVarName);
        continue;
      }
      if (!parser_.warned_members_.insert(m).second) continue;
      print_message(kStringWarning, parser_.VariableOf(parser_.members_[static_cast<std::size_t>(m)])->GetString(kVarName));
      scanner_.CountWarning();
    }
  }
}

void TKxVcdReplay::Record(int32_t m, const TKxData& value) {
  if (!control_) return;
  TKxVar* variable = parser_.VariableOf(parser_.members_[static_cast<std::size_t>(m)]);
  if (variable->flags & kVarCompound) {
    control_->Record(variable);
  } else if (TKxDumpBuffer* history = MemberHistory(m)) {
    control_->RecordTo(*history, value, now_);
  } else {
    control_->RecordData(variable->data, nullptr);
  }
}

const char* TKxVcdReplay::NowText() {
  if (!log_) return SimNowText();
  std::snprintf(now_text_, sizeof now_text_, "%llu", static_cast<unsigned long long>(now_));
  return now_text_;
}

void TKxVcdReplay::PrintAtNow(const char* what) {
  if (!log_) {
    print_message("at %s: %s", NowText(), what);
    return;
  }
  char text[kPrintMessageBufferSize];
  std::snprintf(text, sizeof text, "at %s: %s", NowText(), what);
  log_->Text(text);
}

void TKxVcdReplay::Print(const char* text) {
  if (log_)
    log_->Text(text);
  else
    KxOutput().Write(text);
}

const char* TKxVcdReplay::NextStart() const {
  if (!starts_ || next_part_ >= starts_->size()) return scanner_.End() + 1;
  return scanner_.PlaceOf((*starts_)[next_part_]);
}

// The run ends at a part's start when it comes to it between two changes
// and outside any dump section: the part's own run began there in the
// same state. A start it reaches otherwise, or goes past inside a token
// or section, belongs to a part that this run reads on.
bool TKxVcdReplay::AtStart(const char* p, bool time_line) {
  const uint64_t at = scanner_.OffsetOf(p);
  const std::vector<uint64_t>& starts = *starts_;
  for (; next_part_ < starts.size() && starts[next_part_] <= at; ++next_part_) {
    if (starts[next_part_] == at && time_line && dump_mode_ == kDumpModeNone) {
      end_ = TEnd::kPart;
      return true;
    }
    if (passed_) passed_[next_part_].store(true, std::memory_order_relaxed);
  }
  return false;
}

}  // namespace Kelvox
