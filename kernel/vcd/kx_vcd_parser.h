// TKxVcdParser: reads a VCD file into the kernel in one call. Open resets
// the kernel, turns the definitions into modules and variables, and replays
// every value change into the variables and their value histories, so that
// when it returns the design exists, the current time stands at the last
// time mark and every history is complete.
//
// Identifier codes are resolved to dense slots once, while the definitions
// are read; a value change then costs a table lookup and one history
// record, with no allocation. The variables of one code share one history,
// and one value where their storage is alike, so a change is written once
// however many scopes show the signal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kernel/vcd/kx_vcd_code_table.h"
#include "kernel/vcd/kx_vcd_scanner.h"
#include "kernel/vcd/kx_vcd_var_decl.h"

namespace Kelvox {

class TKxModule;
class TKxVar;
class TKxDumpControl;
class TKxDumpBuffer;
class TKxData;

// Dump modes: which dump section the value changes stand in.
inline constexpr int kDumpModeNone = 0;
inline constexpr int kDumpModeVars = 1;
inline constexpr int kDumpModeAll = 2;
inline constexpr int kDumpModeOn = 4;
inline constexpr int kDumpModeOff = 8;

// Open's result when the definitions were read and the value changes broke
// off (a damaged line, a file cut short, a read error): everything read
// before the break is kept, the design and its histories up to there, and
// the current time stands at the last time mark read.
inline constexpr int kLoadBrokenOff = 1;
// Open's result when the load was cancelled through TKxLoadProgress.
inline constexpr int kLoadCancelled = 2;

class TKxVcdParser {
 public:
  explicit TKxVcdParser(std::size_t block_bytes = TKxVcdScanner::kDefaultBlockBytes);
  ~TKxVcdParser();
  TKxVcdParser(const TKxVcdParser&) = delete;
  TKxVcdParser& operator=(const TKxVcdParser&) = delete;

  // Reads the file completely. 0 success; -1 the file cannot be opened; a
  // negative code of the definition reader (the design is incomplete);
  // kLoadBrokenOff when the value changes could not be read to the end;
  // kLoadCancelled when a cancel request stopped it (the kernel is then
  // left without a design).
  int Open(const char* path);

  int ErrorCount() const { return scanner_.ErrorCount(); }
  int WarningCount() const { return scanner_.WarningCount(); }
  const std::string& Version() const { return version_; }
  const std::string& Date() const { return date_; }
  // Value changes applied by the last Open (each change once, however many
  // variables share its code).
  uint64_t ValueChanges() const { return value_changes_; }
  // Variables the last Open declared.
  std::size_t VariableCount() const { return variables_.size(); }
  // Bytes of the reader's tables of codes and variables (the code table,
  // the code slots, their members and fast targets, the variable lists).
  std::size_t TableBytes() const;

  // The steps of Open, in the order Open takes them.
  void ResetReader();
  int ReadDefinitions();
  int ReadScope();
  // The scope type word after $scope: its token kind (kVcdModule ..
  // kVcdFork), or kVcdError after a reported error. kind_text receives the
  // word of an IEEE 1800 scope type (kind module).
  int8_t ReadScopeKind(std::string& kind_text);
  int ReadVar(TKxModule* module);
  int ReadValueChanges();

 private:
  // The runs over the value changes read the definitions' tables.
  friend class TKxVcdReplay;
  friend class TKxVcdParts;

  // The three lists a code's variables are kept in.
  enum List : int { kVariables = 0, kParameters = 1, kEvents = 2 };

  // One value object under one code, with the first variable that shows
  // it (variables of the code with the same storage share one value);
  // members of a code are chained in declaration order.
  struct Member {
    TKxVar* variable;
    TKxDumpBuffer* history;  // its value's history, kept to record without a lookup
    int32_t next;
    bool is_string;
    bool warned;
    // The member records its changes; false for a value that shares the
    // history of an earlier member of its code, which records them.
    bool records;
  };
  struct Slot {
    int32_t head[3] = {-1, -1, -1};
    int32_t tail[3] = {-1, -1, -1};
  };
  // A slot whose changes the fast path records itself: logic values (no
  // parameter, event or compound) of one history. The values are brought
  // up to date from the history when the changes end (SyncValues), so a
  // change writes its record alone. Everything else about a change is the
  // same as in ApplyChange. The kind follows from how the history takes a
  // change (TKxDumpFeed).
  enum class FastKind : uint8_t {
    kNone,  // ApplyChange does it
    kBit,   // 1 bit, recorded by AppendBit
    kWord,  // 2 to 32 bits, recorded by AppendLogic
    kWide,  // more words per plane: read into the first value's planes, recorded by AppendPlanePair
  };
  // 32 bytes, two to a cache line: the table is read at every change.
  struct FastTarget {
    uint32_t* a = nullptr;  // kWide: the first value's A plane
    TKxDumpBuffer* history = nullptr;
    uint32_t width = 0;
    uint32_t extra = 0;  // kWide: fast_wide_[extra]
    FastKind kind = FastKind::kNone;
    // kWide: the strength planes hold strong drive already. Only this
    // reader writes the variable while it loads, and every change writes
    // the same strengths, so they are written once.
    bool strong = false;
    // Loads in parts: the history's number among the control's histories.
    uint32_t number = 0;
  };
  struct FastWide {
    uint32_t* b;
    TKxData* data;
  };
  // How a new variable joins the earlier ones of its code.
  enum class Joined : uint8_t {
    kApart,    // a value and a history of its own
    kValue,    // it shows the value of an earlier variable
    kHistory,  // a value of its own, in the history of an earlier one
  };

  int ReadSectionInto(std::string& text, const char* heading, int failure);
  int ReadTimescale();
  int OpenScope(TKxModule*& module);
  TKxVar* Declare(TKxVcdVarClass kind, const TKxVcdVarDecl& decl, List& list, bool& is_string);
  // The slot of a code, made when it is new.
  int SlotOf(std::string_view code);
  Joined JoinCode(int slot, TKxVar* variable);
  void AddMember(int slot, TKxVar* variable, List list, bool is_string, bool records);

  // The time of a time mark's digits, in the dump's time steps; false when
  // they are no time. Every time mark of the changes is read here.
  bool TimeOfMark(std::string_view digits, uint64_t& time) const;
  void PrepareFastTargets();
  // The values of the fast slots from their histories' last records, and
  // histories of their own for values that shared one without a change.
  void SyncValues();
  // The fast kind of a slot's first member, into target and wide.
  static void ClassifyFast(const Member& member, FastTarget& target, FastWide& wide);
  void DeleteVariables();

  // ---- Loads in parts (kx_vcd_parts.cpp) --------------------------------------
  // The value changes read in parts at once when the file is large enough
  // and more threads are allowed; -1 when it is not to be read so (nothing
  // read then), else ReadValueChanges's result.
  int ReadValueChangesInParts();
  // The tables the runs apart need: the histories' numbers, which slots
  // need the parts before, the events in order; false when there is no
  // history to record into.
  bool PrepareParts();
  // The values of the variables that the fast path does not record, from
  // their histories' last records (the runs apart kept theirs apart).
  void SyncOtherValues(const std::unordered_set<int32_t>& events_set);

  TKxVcdScanner scanner_;
  TKxVcdCodeTable codes_;
  std::vector<Slot> slots_;
  std::vector<Member> members_;
  std::vector<FastTarget> fast_;  // by slot, made when the changes begin
  std::vector<FastWide> fast_wide_;
  std::vector<TKxVar*> variables_;  // every variable declared, for its deletion
  std::vector<TKxVar*> events_;     // every event, in declaration order
  // Loads in parts: each member's history number (kNoNumber: none), what
  // the changes of each slot need (kOrderLogic, kOrderReal), the members
  // of the events in declaration order.
  static constexpr uint32_t kNoNumber = UINT32_MAX;
  static constexpr uint8_t kOrderLogic = 1;
  static constexpr uint8_t kOrderReal = 2;
  std::vector<uint32_t> member_numbers_;
  std::vector<uint8_t> slot_order_;
  std::vector<int32_t> event_members_;
  std::string path_;
  TKxDumpControl* history_ = nullptr;
  int dump_mode_ = kDumpModeNone;
  std::string version_;
  std::string date_;
  uint64_t value_changes_ = 0;
  uint64_t now_ = 0;          // the last time mark, as the simulator's now holds it
  uint64_t time_factor_ = 1;  // the time scale's multiplier beyond a power of ten
  bool time_backwards_warned_ = false;
  // Variables declared with width 0, kept as one bit: an empty value is x.
  std::unordered_set<const TKxVar*> zero_width_;
  std::string literal_;  // scratch for composed texts
};

}  // namespace Kelvox
