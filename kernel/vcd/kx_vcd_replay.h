// TKxVcdReplay: one run of the reader over the value-change section, or a
// part of it: time marks, value changes and dump sections from the
// scanner's position on, recorded into a history control.
//
// A load on one thread makes one run over the whole section, in place: it
// writes the kernel's variables and histories. A load in parts makes a run
// for each part at once (kx_vcd_parts.cpp): the first part's run in place,
// the others apart, into a control and values of their own, which the load
// joins to the kernel's histories in the order of the parts. A run apart
// writes nothing that another thread reads: everything it needs of the
// definitions is read only while the runs last.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/history/kx_dump_light.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace Kelvox {

class TKxVcdMessageLog;

class TKxVcdReplay {
 public:
  // How a run ended.
  enum class TEnd : uint8_t {
    kNone,     // it has not
    kSection,  // the section ended: the file's end, a definition keyword, a $end outside dump sections
    kBroken,   // a token that could not be read ended the section (reported)
    kPart,     // it reached the start of a part it watches, outside any section
    kInOrder,  // apart: a change needs what the parts before did to the variables
  };

  // The warning for an event's change inside a dump section; its %s takes
  // the event's name.
  static constexpr const char* kEventInDumpWarning =
      "VCD Parser (warning): event dump found in $dump.. $end: %s\n";
  // The warning, once a load, for a time mark before the one before it.
  static constexpr const char* kTimeBackWarning =
      "VCD Parser (warning): time goes backwards, from %llu to %llu; later ones are not reported\n";
  // The simulator's time as text, for messages ("0" without a simulator).
  static const char* SimNowText();

  // The warning, once a load, for time marks with a fraction ("#3.2", as
  // some Python producers write them).
  static constexpr const char* kFractionWarning =
      "VCD Parser (warning): time marks with fractions are cut to whole steps\n";

  // apart: control is the run's own, and the run keeps its own values of
  // the variables; otherwise control is the kernel's and the run writes
  // the variables.
  TKxVcdReplay(TKxVcdParser& parser, TKxVcdScanner& scanner, TKxDumpControl* control, bool apart);
  ~TKxVcdReplay();
  TKxVcdReplay(const TKxVcdReplay&) = delete;
  TKxVcdReplay& operator=(const TKxVcdReplay&) = delete;

  // ---- Loads in parts ---------------------------------------------------------
  // Messages go into log, not to the output.
  void SetLog(TKxVcdMessageLog* log) { log_ = log; }
  // starts[i] is the file offset where part i starts, a time mark at a
  // line's start; the run ends at the first of starts[next] and after that
  // it reaches outside any section. passed[i] is set for each one it goes
  // past: that part started inside a section and is read by this run.
  void WatchParts(const std::vector<uint64_t>* starts, std::size_t next, std::atomic<bool>* passed);
  // The run's histories hold what the input from file offset `origin` on
  // gave, and the run is expected to end at offset `end`: the chunks its
  // histories open near there are sized for what is left (TKxDumpControl::
  // ExpectRest). Without it chunks grow as they always do, as when
  // reading on in a growing dump.
  void ExpectInput(uint64_t origin, uint64_t end) {
    input_origin_ = origin;
    input_end_ = end;
  }
  // The time and dump mode a run in place takes over from the runs before.
  void ContinueFrom(uint64_t now, int dump_mode) {
    now_ = now;
    dump_mode_ = dump_mode;
  }

  // Reading on: the run notes each slot it changes in the parser's table
  // of touched slots (TKxVcdParser::FinishTouched).
  void NoteTouched(uint8_t* states) { touch_ = states; }

  // Reads on until the run ends. pending: first applies the scanner's last
  // token, the change at which a run apart stopped (PendingToken).
  TEnd Run(bool pending = false);

  TEnd End() const { return end_; }
  // kPart: the part whose start the run reached.
  std::size_t EndPart() const { return next_part_; }
  // kInOrder: the change is the scanner's last token; else it is the next.
  bool PendingToken() const { return pending_; }
  uint64_t Now() const { return now_; }
  int DumpMode() const { return dump_mode_; }
  uint64_t ValueChanges() const { return value_changes_; }
  // Apart: what each history object the run made is the history of, in
  // the order they were made: a slot (0 and above; its fast target's
  // history) or a member m (-1 - m). The slots whose history the run began
  // light, which it may have kept light; its history of a slot; the events
  // it set.
  const std::vector<int64_t>& OwnKeys() const { return own_keys_; }
  const std::vector<int>& LightSlots() const { return light_slots_; }
  TKxDumpRef OwnRefOf(int slot) const { return own_by_slot_[static_cast<std::size_t>(slot)]; }
  const std::unordered_set<int32_t>& EventsSet() const { return events_set_; }
  // The time of the run's first time mark; false when it read none.
  bool FirstMark(uint64_t& time) const {
    time = first_mark_;
    return first_known_;
  }

 private:
  using Member = TKxVcdParser::Member;
  using Slot = TKxVcdParser::Slot;
  using FastTarget = TKxVcdParser::FastTarget;
  using FastKind = TKxVcdParser::FastKind;

  // Tells the control what is left of the input, every so often.
  void NoteInputLeft();
  bool SetTime(std::string_view digits);
  void NoteMark(uint64_t time) {
    if (first_known_) return;
    first_mark_ = time;
    first_known_ = true;
  }
  void WarnTimeBackwards(uint64_t time);
  bool FractionalMark(std::string_view digits, uint64_t& time);
  void WarnFraction();
  static bool Mismatched(const TKxVar* variable, bool real, bool parameter);
  void WarnMismatch(int32_t member, bool real);
  void ApplyValueChange();
  void ApplyChange(int slot, std::string_view text, bool real);
  // kTouch: a read on, which notes the slots it changes (touch_).
  template <bool kApart, bool kTouch = false>
  void FastChanges();
  template <bool kApart>
  void ApplyBit(int slot, FastTarget& target, unsigned value, uint64_t mark);
  template <bool kApart>
  bool ApplyFast(int slot, FastTarget& target, std::string_view value, uint64_t mark);
  template <bool kApart>
  bool ApplyWide(int slot, FastTarget& target, std::string_view value);
  bool ApplyGeneral(int slot, std::string_view value, const char* after);
  void Touch(uint8_t* states, int slot, uint8_t state) {
    uint8_t& now = states[static_cast<std::size_t>(slot)];
    if (now == TKxVcdParser::kTouchNone) [[unlikely]]
      TouchFirst(slot);
    now = state;
  }
  void TouchFirst(int slot);
  void SyncSimNow();
  bool ApplyLogic(const TKxVar* variable, TKxData* data, std::string_view digits);
  bool ApplyReal(TKxVar* variable, TKxData* data, std::string_view number, bool parameter);
  void ApplyEvent(int32_t member, TKxData* data, uint32_t value);
  void ResetEvents();
  void SkipString(int slot);
  void Record(int32_t member, const TKxData& value);
  void PrintAtNow(const char* what);
  void Print(const char* text);
  const char* NowText();

  // Apart: a change of this slot and kind must wait for the parts before.
  bool NeedsOrder(int slot, bool real) const;
  // The place in the buffer of the next watched part's start.
  const char* NextStart() const;
  // At p, the first character of a line the fast path is about to read:
  // goes past the watched starts before it; true when the run ends here.
  bool AtStart(const char* p, bool time_line);
  // The history object a fast slot's change records into, and the history
  // of a member (apart: the run's own, made when first needed).
  template <bool kApart>
  TKxDumpBuffer& SlotHistory(int slot, FastTarget& target);
  TKxDumpRef& OwnRef(int slot);
  void MakeOwnRef(int slot, TKxDumpRef& ref);
  TKxDumpBuffer* OwnBuffer(int slot);
  void SettleOwn(int slot);
  TKxDumpBuffer* MemberHistory(int32_t member);
  // The value a change of a member is written into.
  TKxData* ValueOf(int32_t member);
  uint32_t* WidePlanes(const FastTarget& target);

  TKxVcdParser& parser_;
  TKxVcdScanner& scanner_;
  TKxDumpControl* control_;
  bool apart_;
  TKxVcdMessageLog* log_ = nullptr;
  uint8_t* touch_ = nullptr;  // by slot, what a read on did to it (NoteTouched)

  const std::vector<uint64_t>* starts_ = nullptr;
  std::size_t next_part_ = 0;
  std::atomic<bool>* passed_ = nullptr;

  // ExpectInput; input_end_ 0: not known. The offset of the next
  // NoteInputLeft.
  uint64_t input_origin_ = 0;
  uint64_t input_end_ = 0;
  uint64_t next_note_ = 0;

  TEnd end_ = TEnd::kNone;
  bool pending_ = false;
  int dump_mode_ = kDumpModeNone;
  uint64_t value_changes_ = 0;
  uint64_t now_ = 0;
  uint64_t first_mark_ = 0;
  bool first_known_ = false;
  // The warning of time going back was given: by the load (in place), by
  // this run (apart, where the joining decides).
  bool backwards_warned_ = false;
  bool fraction_warned_ = false;  // the same for time marks with fractions
  std::string literal_;  // scratch for composed texts
  char now_text_[24] = {};

  // Apart: the run's histories by slot (of the fast targets) and by member,
  // what each history object made is of (OwnKeys), the slots begun light,
  // the run's values by member, the planes of the wide fast targets,
  // members warned about and events set to 1.
  std::vector<TKxDumpRef> own_by_slot_;
  std::unordered_map<int32_t, TKxDumpBuffer*> own_by_member_;
  std::vector<int64_t> own_keys_;
  std::vector<int> light_slots_;
  std::unordered_map<int32_t, std::unique_ptr<TKxData>> values_;
  std::vector<std::vector<uint32_t>> wide_;
  std::unordered_set<int32_t> warned_;
  std::unordered_set<int32_t> events_set_;
};

}  // namespace Kelvox
