// The value-change section: time marks, value changes, dump sections.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/vcd/kx_vcd_chars.h"
#include "kernel/vcd/kx_vcd_design.h"
#include "kernel/vcd/kx_vcd_digits.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_time_text.h"

namespace Kelvox {

namespace {

const char* NowText() { return gKxSim ? gKxSim->NowText() : "0"; }

int Length(std::string_view text) { return static_cast<int>(std::min<std::size_t>(text.size(), 1024)); }

// Strong drive on every bit: S0 0, S1 1, as a value change leaves a net.
void SetStrong(TKxData* data) {
  const uint32_t width = data->Width();
  if (width <= 32) {
    *data->S0() = 0;
    *data->S1() = MwTopMask(width);
  } else {
    data->SetStrengthPlanes(false, true);
  }
}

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

bool WritableLogic(const TKxVar* variable) {
  return variable->data && variable->data->IsLogic() && !(variable->flags & kVarCompound);
}

}  // namespace

int TKxVcdParser::ReadValueChanges() {
  dump_mode_ = kDumpModeNone;
  PrepareFastTargets();
  // Whatever ends the changes, FinishSlots gives every variable its last
  // value.
  return ReadChangeSection();
}

int TKxVcdParser::ReadChangeSection() {
  bool broken_off = false;
  for (bool reading = true; reading && !broken_off && !MemoryRanOut();) {
    FastChanges();
    switch (scanner_.NextToken(true)) {
      case kVcdValue:
      case kVcdRealValue:
        ApplyValueChange();
        break;
      case kVcdStringValue:
        SkipString(codes_.Find(scanner_.Key()));
        break;
      case kVcdTime:
        broken_off = !SetTime(scanner_.Text());
        break;
      case kVcdComment:
        if (scanner_.ReadSectionText() != 0) {
          broken_off = true;
          break;
        }
        PrintAtNow("$comment\n");
        KxOutput().Write(TKxVcdScanner::Printable(scanner_.SectionText()).c_str());
        KxOutput().Write("\n");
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
        broken_off = true;
        break;
      case kVcdEnd:
        // The end of a dump section; outside one it ends the changes.
        if (dump_mode_ == kDumpModeNone) reading = false;
        if (dump_mode_ & (kDumpModeAll | kDumpModeOn | kDumpModeOff)) ResetEvents();
        dump_mode_ = kDumpModeNone;
        break;
      default:
        // End of the file, or a definition keyword after the definitions.
        reading = false;
        break;
    }
  }
  VarPool().ReleaseNodes();
  // Without memory for the histories there is no last dump to speak of.
  if (MemoryRanOut()) return kLoadOutOfMemory;
  // A break keeps what was read before it: the last time read stands, and
  // the result says that the dump is not complete.
  return broken_off || scanner_.InputFailed() ? kLoadBrokenOff : 0;
}

inline bool TKxVcdParser::TimeOfMark(std::string_view digits, uint64_t& time) const {
  return ParseVcdTime(digits, time) && ScaleVcdTime(time, time_factor_);
}

bool TKxVcdParser::SetTime(std::string_view digits) {
  uint64_t time = 0;
  if (!TimeOfMark(digits, time)) {
    scanner_.ReportError("can't parse #simtime\n");
    scanner_.CountError();
    return false;
  }
  if (time < now_) WarnTimeBackwards(time);
  now_ = time;
  if (gKxSim) gKxSim->SetNow(time);
  return true;
}

// Changes after a mark that goes backwards are recorded at that earlier
// time, as the file says; once a load, the user is told.
void TKxVcdParser::WarnTimeBackwards(uint64_t time) {
  if (time_backwards_warned_) return;
  time_backwards_warned_ = true;
  print_message("VCD Parser (warning): time goes backwards, from %llu to %llu; later ones are not reported\n",
                static_cast<unsigned long long>(now_), static_cast<unsigned long long>(time));
  scanner_.CountWarning();
}

void TKxVcdParser::ApplyValueChange() {
  const std::string_view code = scanner_.Key();
  const int slot = codes_.Find(code);
  if (slot < 0) {
    scanner_.ReportErrorf("unknown code %.*s\n", Length(code), code.data());
    scanner_.CountError();
    return;
  }
  ApplyChange(slot, scanner_.Text(), scanner_.Kind() == kVcdRealValue);
}

// The change to every variable of its code: those of the variable list,
// else the parameters, else the events.
void TKxVcdParser::ApplyChange(int slot, std::string_view text, bool real) {
  SettleLight(static_cast<std::size_t>(slot));
  const Slot& s = slots_[static_cast<std::size_t>(slot)];
  ++value_changes_;
  const int32_t variables = First(s, kVariables);
  const int32_t parameters_first = variables < 0 ? First(s, kParameters) : -1;
  if (variables >= 0 || parameters_first >= 0) {
    const bool parameters = variables < 0;
    const List list = parameters ? kParameters : kVariables;
    for (int32_t m = parameters ? parameters_first : variables; m >= 0; m = Next(m, list)) {
      Member& member = members_[static_cast<std::size_t>(m)];
      TKxVar* variable = member.variable;
      if (Mismatched(variable, real, parameters)) {
        WarnMismatch(member, real);
        continue;
      }
      if (real) {
        if (!ApplyReal(variable, text, parameters)) return;
      } else if (WritableLogic(variable)) {
        if (!ApplyLogic(variable, text)) return;
      }
      // A value that shares an earlier member's history was recorded there.
      if (member.records) Record(member);
    }
    return;
  }
  for (int32_t m = First(s, kEvents); m >= 0; m = Next(m, kEvents)) {
    TKxVar* event = members_[static_cast<std::size_t>(m)].variable;
    if (dump_mode_ == kDumpModeNone) {
      ApplyEvent(event, 1);
      Record(event);
    } else {
      print_message("VCD Parser (warning): event dump found in $dump.. $end: %s\n",
                    event->GetString(kVarName));
    }
  }
}

// A real value for a logic variable, or a vector for a real one: the value
// cannot be taken, and the variable keeps its own. A parameter becomes a
// real parameter with its first real value instead.
bool TKxVcdParser::Mismatched(const TKxVar* variable, bool real, bool parameter) {
  const TKxData* data = variable->data;
  if (!data) return false;
  return real ? data->IsLogic() && !parameter : data->IsReal();
}

// Said once for each variable: a dump may hold millions of such changes.
void TKxVcdParser::WarnMismatch(Member& member, bool real) {
  if (member.warned) return;
  member.warned = true;
  print_message(real ? "VCD Parser (warning): real values for the logic variable %s are not kept\n"
                     : "VCD Parser (warning): vector values for the real variable %s are not kept\n",
                member.variable->GetString(kVarFullName));
  scanner_.CountWarning();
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
void TKxVcdParser::FastChanges() {
  using VcdChars::IsSpace;
  const char* p = scanner_.Cursor();
  const char* const end = scanner_.End();
  bool now_pending = false;
  // Single bits recorded at now_ whose time is not noted yet. Every record
  // between two marks has the same time, so one note does for all of them,
  // also in between records that note it themselves.
  bool bits_pending = false;
  // The mark of now_ in the histories' table of times, asked for at the
  // first single bit after a time mark.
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
    const char* word = p + 1;
    const char* q = WordEnd(word);
    if (q >= end || q == word || !IsSpace(*q)) break;
    int slot;
    std::string_view value;
    int64_t line_feeds = *q == '\n';
    if (kind == kLineScalar) [[likely]] {
      slot = codes_.FindInBuffer(word, static_cast<std::size_t>(q - word));
      if (slot < 0) break;
      FastTarget& target = fast_[static_cast<std::size_t>(slot)];
      if (target.kind == FastKind::kBit) [[likely]] {
        if (!marked) [[unlikely]] {
          mark = history_->MarkFor(now_);
          marked = true;
        }
        ApplyBit(target, VcdDigitCode(c), mark);
        bits_pending = true;
        ++changes;
        lines += line_feeds;
        p = q + 1;
        continue;
      }
      value = {p, 1};
    } else if (kind == kLineTime) {
      uint64_t time = 0;
      if (!TimeOfMark({word, static_cast<std::size_t>(q - word)}, time)) break;
      // The first mark that goes backwards is left to SetTime, which says so.
      if (time < now_ && !time_backwards_warned_) [[unlikely]]
        break;
      if (bits_pending) history_->NoteRecordTime(now_);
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
      slot = codes_.FindInBuffer(code, static_cast<std::size_t>(q - code));
      if (slot < 0) break;
      line_feeds += *q == '\n';
    } else {
      break;
    }
    if (ApplyFast(fast_[static_cast<std::size_t>(slot)], value)) {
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
  if (bits_pending) history_->NoteRecordTime(now_);
  if (now_pending) SyncSimNow();
  scanner_.NoteLinesRead(lines_from, p, lines);
  scanner_.Advance(p);
}

// A change the fast targets do not take, through ApplyChange; false when it
// is for none of the variables and parameters (an event), which NextToken
// then reads.
bool TKxVcdParser::ApplyGeneral(int slot, std::string_view value, const char* after) {
  const Slot& s = slots_[static_cast<std::size_t>(slot)];
  if (First(s, kVariables) < 0 && First(s, kParameters) < 0) return false;
  // Where NextToken would stand: a bad digit is reported with the context
  // lines it would have.
  scanner_.Advance(after);
  ApplyChange(slot, value, false);
  return true;
}

void TKxVcdParser::SyncSimNow() {
  if (gKxSim) gKxSim->SetNow(now_);
}

// What ApplyChange does for the variables of a fast slot, but for the
// values, which FinishSlots sets at the end: one record (the caller counts
// the change). False, nothing done, for a slot of the general path and for
// digits that are not a value (ApplyChange reports them).
inline bool TKxVcdParser::ApplyFast(FastTarget& target, std::string_view value) {
  if (target.kind != FastKind::kBit && target.kind != FastKind::kWord) return ApplyWide(target, value);
  uint32_t a, b;
  if (target.width == 1 && value.size() == 1) {
    const uint8_t code = VcdDigitCode(value[0]);
    if (code & 4) return false;
    a = code & 1u;
    b = code >> 1;
  } else if (!VcdBlockDigitsToWord(value, target.width, a, b)) {
    return false;
  }
  if (target.history.IsLight()) [[unlikely]]
    SettleLight(static_cast<std::size_t>(&target - fast_.data()));
  history_->RecordLogicTo(*target.history.Buffer(), a, b, now_);
  return true;
}

// A scalar change of a kBit slot, from the digit's code, at the mark of
// now_. The caller notes the record time (NoteRecordTime), once for all
// records at one time.
inline void TKxVcdParser::ApplyBit(FastTarget& target, uint8_t code, uint64_t mark) {
  if (target.history.IsLight()) {
    ApplyLightBit(target, code & 3u, mark);
    return;
  }
  history_->AppendBitMarkedTo(*target.history.Buffer(), code & 3u, mark);
}

inline void TKxVcdParser::ApplyLightBit(FastTarget& target, unsigned value, uint64_t mark) {
  TKxDumpLight light = target.history.Light();
  if (light.Add(mark, value)) [[likely]] {
    target.history = TKxDumpRef::Of(light);
    return;
  }
  TKxDumpBuffer* made = history_->MakeBitHistory(light);
  target.history = TKxDumpRef::Of(made);
  history_->AppendBitMarkedTo(*made, value, mark);
}

void TKxVcdParser::SettleLight(std::size_t slot) {
  if (slot >= fast_.size()) return;
  FastTarget& target = fast_[slot];
  if (target.history.IsLight()) target.history = TKxDumpRef::Of(history_->MakeBitHistory(target.history.Light()));
  // The member records into it too, on the general path.
  const int32_t head = First(slots_[slot], kVariables);
  if (head < 0) return;
  Member& first = members_[static_cast<std::size_t>(head)];
  if (first.unfiled && !first.history) first.history = target.history.Buffer();
}

bool TKxVcdParser::ApplyWide(FastTarget& target, std::string_view value) {
  if (target.kind != FastKind::kWide) return false;
  FastWide& wide = fast_wide_[target.Extra()];
  if (!VcdBlockDigitsToPlanes(value, target.width, wide.a, wide.b)) return false;
  if (!wide.strong) SetStrong(wide.data);
  wide.strong = true;
  history_->RecordPlanePairTo(*target.history.Buffer(), wide.a, wide.b, now_);
  return true;
}

// The fast kind of every slot, from what the definitions made of it: its
// first member's, when every further member shares that member's history.
void TKxVcdParser::PrepareFastTargets() {
  fast_.Assign(slots_.size());
  fast_wide_.clear();
  if (!history_) return;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const int32_t head = First(slots_[i], kVariables);
    if (head < 0) continue;
    FastTarget& target = fast_[i];
    FastWide wide{};
    Member& first = members_[static_cast<std::size_t>(head)];
    ClassifyFast(first, target, wide);
    for (int32_t m = Next(head, kVariables); m >= 0 && target.kind != FastKind::kNone;) {
      const Member& member = members_[static_cast<std::size_t>(m)];
      m = Next(m, kVariables);
      if (member.records || member.history != first.history || !WritableLogic(member.variable))
        target.kind = FastKind::kNone;
    }
    // A light history is the fast path's alone: a slot that changes by
    // the general path has a history object from the start.
    if (first.unfiled && target.kind != FastKind::kBit) {
      first.history = history_->MakeBitHistory(TKxDumpLight::Empty(first.variable->Kind() >= kVarKindReg));
      target.history = TKxDumpRef::Of(first.history);
    }
    if (target.kind == FastKind::kWide) {
      // Slots of wide values beyond 2^24 take the general path.
      const std::size_t extra = fast_wide_.size();
      if (extra >= (std::size_t{1} << 24)) {
        target.kind = FastKind::kNone;
        continue;
      }
      target.extra_low = static_cast<uint16_t>(extra);
      target.extra_high = static_cast<uint8_t>(extra >> 16);
      fast_wide_.push_back(wide);
    }
  }
}

// The history says how it takes the variable's changes; the value gives
// the planes wide digits go to.
void TKxVcdParser::ClassifyFast(const Member& member, FastTarget& target, FastWide& wide) {
  TKxVar* variable = member.variable;
  if (member.unfiled && member.records && WritableLogic(variable) && variable->data->InPlacePlanes()) {
    target.history = TKxDumpRef::Of(TKxDumpLight::Empty(variable->Kind() >= kVarKindReg));
    target.width = 1;
    target.kind = FastKind::kBit;
    return;
  }
  if (!member.history || !member.records || !WritableLogic(variable)) return;
  TKxData* data = variable->data;
  target.history = TKxDumpRef::Of(member.history);
  target.width = data->Width();
  const TKxDumpFeed feed = member.history->FeedFor(target.width);
  if (feed == TKxDumpFeed::kBit || feed == TKxDumpFeed::kLogicWord) {
    if (data->InPlacePlanes()) target.kind = feed == TKxDumpFeed::kBit ? FastKind::kBit : FastKind::kWord;
  } else if (feed == TKxDumpFeed::kPlanePair) {
    wide = {data->A(), data->B(), data, false};
    if (wide.a && wide.b && !data->IsTemporary()) target.kind = FastKind::kWide;
  }
}

void TKxVcdParser::FinishSlots(bool changes_read) {
  if (!history_) return;
  if (unfiled_) history_->ReserveHistories(unfiled_);
  // In batches: the table is sized for all of them, and a list of a
  // million entries would cost as much again.
  constexpr std::size_t kBatch = 4096;
  std::vector<TKxDumpIndex::TSlot> entries;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const int32_t head = First(slots_[i], kVariables);
    if (head < 0) continue;
    for (int32_t m = head; m >= 0 && changes_read; m = Next(m, kVariables)) {
      Member& member = members_[static_cast<std::size_t>(m)];
      if (member.records || !member.history || !member.history->Empty()) continue;
      // A shared history that nothing was recorded in: each value gets one
      // of its own, which starts unknown by the value's own kind when it is
      // watched.
      history_->WatchApart(member.variable);
      member.history = history_->History(member.variable->data);
      member.records = true;
    }
    SyncSlotValues(i);
    Member& first = members_[static_cast<std::size_t>(head)];
    if (!first.unfiled) continue;
    // Light while it stayed light, else the history object it became; a
    // load that ended before the changes leaves it empty.
    TKxDumpRef ref = TKxDumpRef::Of(TKxDumpLight::Empty(first.variable->Kind() >= kVarKindReg));
    if (first.history) {
      ref = TKxDumpRef::Of(first.history);
    } else if (i < fast_.size() && !fast_[i].history.IsNull()) {
      ref = fast_[i].history;
    }
    if (entries.empty()) entries.reserve(kBatch);
    entries.push_back({first.variable->data, ref});
    first.unfiled = false;
    if (entries.size() == kBatch) {
      history_->Adopt(entries);
      entries.clear();
    }
  }
  history_->Adopt(entries);
  unfiled_ = 0;
}

void TKxVcdParser::SyncSlotValues(std::size_t slot) {
  if (slot >= fast_.size() || fast_[slot].kind == FastKind::kNone) return;
  std::vector<uint32_t>& words = sync_words_;
  if (fast_[slot].history.IsLight()) {
    // A single bit: its last light record, if it has one.
    const TKxDumpLight light = fast_[slot].history.Light();
    if (light.Count() == 0) return;
    const unsigned value = light.Value(light.Count() - 1);
    words.assign({value & 1u, value >> 1});
  } else {
    const TKxDumpBuffer& history = *fast_[slot].history.Buffer();
    if (history.Empty()) return;
    words.resize(history.Stride());
    history.LastPlanes(words.data());
  }
  const std::size_t nw = words.size() / 2;
  for (int32_t m = First(slots_[slot], kVariables); m >= 0; m = Next(m, kVariables)) {
    TKxData* data = members_[static_cast<std::size_t>(m)].variable->data;
    data->SetPlanes(words.data(), words.data() + nw);
    SetStrong(data);
  }
}

// The digits into the planes at the variable's width, strong drive.
bool TKxVcdParser::ApplyLogic(TKxVar* variable, std::string_view digits) {
  TKxData* data = variable->data;
  bool ok;
  if (digits.empty() && zero_width_.count(variable))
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
  SetStrong(data);
  return true;
}

// A real number, as "%Lg" reads it, into a real variable; a parameter first
// becomes a real parameter. Logic variables keep their value.
bool TKxVcdParser::ApplyReal(TKxVar* variable, std::string_view number, bool parameter) {
  literal_.assign(number);
  char* end = nullptr;
  const long double value = std::strtold(literal_.c_str(), &end);
  if (end == literal_.c_str()) {
    scanner_.ReportError("can't parse real value\n");
    scanner_.CountError();
    return false;
  }
  if (parameter && variable->data && variable->data->Class() != kDataDouble) {
    variable->SetValue(kVarSetClass, kDataDouble);
    VcdMakeReal(variable);
  }
  *variable = static_cast<double>(value);
  return true;
}

void TKxVcdParser::ApplyEvent(TKxVar* event, uint32_t value) {
  TKxData* data = event->data;
  if (!data || !data->IsLogic()) return;
  *data->A() = value;
  *data->B() = 0;
  if (value) SetStrong(data);
}

void TKxVcdParser::ResetEvents() {
  for (TKxVar* event : events_) {
    ApplyEvent(event, 0);
    Record(event);
  }
}

// String values are not kept; each string variable says so once.
void TKxVcdParser::SkipString(int slot) {
  if (slot < 0) {
    const std::string_view code = scanner_.Key();
    scanner_.ReportErrorf("unknown code %.*s\n", Length(code), code.data());
    scanner_.CountError();
    return;
  }
  const Slot& s = slots_[static_cast<std::size_t>(slot)];
  for (const List list : {kVariables, kParameters, kEvents}) {
    for (int32_t m = First(s, list); m >= 0; m = Next(m, list)) {
      Member& member = members_[static_cast<std::size_t>(m)];
      if (member.warned) continue;
      member.warned = true;
      print_message("VCD Parser (warning): string values are not kept: %s\n",
                    member.variable->GetString(kVarName));
      scanner_.CountWarning();
    }
  }
}

void TKxVcdParser::Record(const Member& member) {
  if (member.history && !(member.variable->flags & kVarCompound))
    history_->RecordTo(*member.history, *member.variable->data, now_);
  else
    Record(member.variable);
}

void TKxVcdParser::Record(TKxVar* variable) {
  if (!history_) return;
  if (variable->flags & kVarCompound)
    history_->Record(variable);
  else
    history_->RecordData(variable->data, nullptr);
}

void TKxVcdParser::PrintAtNow(const char* what) { print_message("at %s: %s", NowText(), what); }

void TKxVcdParser::PrintLastDump() { print_message("\nLast dump at %s\n", NowText()); }

}  // namespace Kelvox
