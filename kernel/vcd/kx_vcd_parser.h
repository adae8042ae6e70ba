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

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kernel/history/kx_dump_light.h"
#include "kernel/kx_codes.h"
#include "kernel/memory/kx_big_array.h"
#include "kernel/memory/kx_chunked_array.h"
#include "kernel/vcd/kx_vcd_code_table.h"
#include "kernel/vcd/kx_vcd_declared.h"
#include "kernel/vcd/kx_vcd_load_result.h"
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

class TKxVcdParser {
 public:
  explicit TKxVcdParser(std::size_t block_bytes = TKxVcdScanner::kDefaultBlockBytes);
  ~TKxVcdParser();
  TKxVcdParser(const TKxVcdParser&) = delete;
  TKxVcdParser& operator=(const TKxVcdParser&) = delete;

  // Reads the file completely. 0 success; -1 the file cannot be opened; a
  // negative code of the definition reader (the design is incomplete);
  // kLoadBrokenOff when the value changes could not be read to the end;
  // kLoadCancelled when a cancel request stopped it, kLoadOutOfMemory when
  // memory ran out (in both cases the kernel is then left without a
  // design). The codes: kx_vcd_load_result.h.
  int Open(const char* path);
  // Reads on in the file of the last Open, which is still being written:
  // the lines added since the last read are read as if the whole file had
  // been read at once, their changes appended to the histories. Needs a
  // load with VcdLoadOptions().keep_for_append that read to the file's end
  // (or to a last line still being written). kAppendNothingNew,
  // kAppendRead, or kAppendReload when the file must be loaded whole
  // (kx_vcd_load_result.h).
  int Append();
  // As Append, for a dump read through a stream (OpenStream): stream holds
  // the text that follows what was read, and is closed here.
  int AppendStream(std::FILE* stream);
  // The last Open (or Append) kept what Append needs.
  bool CanAppend() const { return resume_.valid; }
  // Open for a dump that another reader turns into VCD text as it goes (an
  // FST file, kernel/fst/): stream is read as it comes and closed at the
  // end; path names the dump. The load's progress is progress of total,
  // the other reader's own measure. The value changes are read on this
  // thread: a stream cannot be cut into parts.
  int OpenStream(const char* path, std::FILE* stream, uint64_t total, const std::atomic<uint64_t>* progress);
  // An error of the other reader, counted with the reader's own.
  void CountError() { scanner_.CountError(); }

  int ErrorCount() const { return scanner_.ErrorCount(); }
  int WarningCount() const { return scanner_.WarningCount(); }
  const std::string& Version() const { return version_; }
  const std::string& Date() const { return date_; }
  // Value changes applied by the last Open (each change once, however many
  // variables share its code).
  uint64_t ValueChanges() const { return value_changes_; }
  // Variables the last Open declared.
  std::size_t VariableCount() const { return declared_.VariableCount(); }
  // Bytes of the reader's tables of codes and variables (the code table,
  // the code slots, their members and fast targets, the event list), which
  // it keeps only while it reads, and of its declared variables, values
  // and names, which stay until the next reset.
  std::size_t TableBytes() const;
  // TableBytes as the last Open ended, before it gave the tables back.
  std::size_t TableBytesAtEnd() const { return table_bytes_at_end_; }
  const TKxVcdDeclared& Declared() const { return declared_; }
  // The seconds the last Open spent on its steps: the definitions, the
  // value changes, and the end (the last values set, the histories filed,
  // the tables given back).
  struct TLoadTimes {
    double definitions = 0, changes = 0, filing = 0;
  };
  const TLoadTimes& LoadTimes() const { return load_times_; }

  // The steps of Open, in the order Open takes them.
  void ResetReader();
  int ReadDefinitions();
  int EndDefinitionsWithout();
  int ReadScope();
  // The scope type word after $scope: its token kind (kVcdModule ..
  // kVcdFork), or kVcdError after a reported error. kind_text receives the
  // word of an IEEE 1800 scope type (kind module).
  int8_t ReadScopeKind(std::string& kind_text);
  int ReadVar(TKxModule* module);
  // A parsed declaration of the type class into the module.
  int AddDeclaration(TKxModule* module, TKxVcdVarClass kind, TKxVcdVarDecl& decl);
  int ReadValueChanges();

 private:
  // The runs over the value changes read the definitions' tables.
  friend class TKxVcdReplay;
  friend class TKxVcdParts;

  // The three lists a code's variables are kept in.
  enum List : int { kVariables = 0, kParameters = 1, kEvents = 2 };

  // One value object under one code, with the first variable that shows
  // it (variables of the code with the same storage share one value);
  // members of a code are chained in declaration order. 16 bytes: a dump
  // of a million signals holds a million of them while it reads its
  // changes, the peak of its load. The variable is its place in declared_
  // (VariableOf), and the flags ride in the bits that the history's
  // alignment and the count of variables leave free.
  class Member {
   public:
    Member(uint32_t variable, TKxDumpBuffer* history, List list, bool is_string, bool records, bool unfiled)
        : history_(reinterpret_cast<uintptr_t>(history)), variable_(variable | static_cast<uint32_t>(list) << kListShift) {
      SetRecords(records);
      SetUnfiled(unfiled);
      if (is_string) history_ |= kString;
    }
    // Its value's history, kept to record without a lookup.
    TKxDumpBuffer* History() const { return reinterpret_cast<TKxDumpBuffer*>(history_ & ~kFlagBits); }
    void SetHistory(TKxDumpBuffer* history) { history_ = reinterpret_cast<uintptr_t>(history) | (history_ & kFlagBits); }
    uint32_t Variable() const { return variable_ & kVariableMask; }
    unsigned ListOf() const { return variable_ >> kListShift; }
    bool IsString() const { return history_ & kString; }
    // The member records its changes; false for a value that shares the
    // history of an earlier member of its code, which records them.
    bool Records() const { return history_ & kRecords; }
    void SetRecords(bool on) { history_ = on ? history_ | kRecords : history_ & ~kRecords; }
    // A single bit whose history the reader keeps itself, light until it
    // needs a history object (its slot's fast target holds it), and files
    // with the history at the end of the load (FinishSlots).
    bool Unfiled() const { return history_ & kUnfiled; }
    void SetUnfiled(bool on) { history_ = on ? history_ | kUnfiled : history_ & ~kUnfiled; }

    // Places in declared_ below this fit the member; a load of more
    // variables runs out of memory long before.
    static constexpr uint32_t kMaxVariables = uint32_t{1} << 30;

   private:
    static constexpr uintptr_t kRecords = 1, kUnfiled = 2, kString = 4, kFlagBits = 7;
    static constexpr unsigned kListShift = 30;
    static constexpr uint32_t kVariableMask = kMaxVariables - 1;
    uintptr_t history_;
    uint32_t variable_;

   public:
    int32_t next = -1;  // the code's next member, of any list
  };
  static_assert(sizeof(Member) == 16);
  TKxVar* VariableOf(const Member& member) const { return declared_.Variable(member.Variable()); }
  // A code's first member: the chain's end, where the next member of the
  // code is added, is kept apart (slot_last_) while the definitions are
  // read, and given back when the changes begin.
  struct Slot {
    int32_t first = -1;
  };
  // The first member of list in slot s, and the member of list after m;
  // -1 when there is none.
  int32_t First(const Slot& s, List list) const { return OfList(s.first, list); }
  int32_t Next(int32_t m, List list) const { return OfList(members_[static_cast<std::size_t>(m)].next, list); }
  int32_t OfList(int32_t m, List list) const {
    while (m >= 0 && members_[static_cast<std::size_t>(m)].ListOf() != static_cast<unsigned>(list))
      m = members_[static_cast<std::size_t>(m)].next;
    return m;
  }
  // A slot whose changes the fast path records itself: logic values (no
  // parameter, event or compound) of one history. The values are brought
  // up to date from the history when the changes end (FinishSlots), so a
  // change writes its record alone. Everything else about a change is the
  // same as in ApplyChange. The kind follows from how the history takes a
  // change (TKxDumpFeed).
  enum class FastKind : uint8_t {
    kNone,  // ApplyChange does it
    kBit,   // 1 bit, recorded by AppendBit
    kWord,  // 2 to 32 bits, recorded by AppendLogic
    kWide,  // more words per plane: read into the first value's planes, recorded by AppendPlanePair
  };
  // 16 bytes, four to a cache line: the table is read at every change.
  struct FastTarget {
    // The history object, or for an unfiled member's single bit (kBit) the
    // light history while its records fit one.
    TKxDumpRef history;
    uint32_t width = 0;
    // kWide: the entry of fast_wide_ (the value's planes).
    uint16_t extra_low = 0;
    uint8_t extra_high = 0;
    FastKind kind = FastKind::kNone;
    uint32_t Extra() const { return static_cast<uint32_t>(extra_high) << 16 | extra_low; }
  };
  struct FastWide {
    uint32_t* a;
    uint32_t* b;
    TKxData* data;
    // The strength planes hold strong drive already. Only this reader
    // writes the variable while it loads, and every change writes the same
    // strengths, so they are written once.
    bool strong;
  };
  // How a new variable joins the earlier ones of its code.
  enum class Joined : uint8_t {
    kApart,    // a value and a history of its own
    kValue,    // it shows the value of an earlier variable
    kHistory,  // a value of its own, in the history of an earlier one
  };

  // Open's steps after the reset; may throw std::bad_alloc, which Open
  // turns into a failed load.
  int Load(const char* path);
  // Load after the input was opened (opened: false when it could not be).
  int LoadOpened(const char* path, bool opened);
  // A history that could not record a change: the load cannot be complete.
  bool MemoryRanOut() const;
  // Throws away what the load built and fails it: kLoadOutOfMemory.
  // report: the failure is not reported yet (a history reports its own).
  int AbandonForMemory(bool report);
  int ReadSectionInto(std::string& text, const char* heading, int failure);
  int ReadTimescale();
  int OpenScope(TKxModule*& module);
  TKxVar* Declare(TKxVcdVarClass kind, const TKxVcdVarDecl& decl, List& list, bool& is_string);
  // The slot of a code, made when it is new.
  int SlotOf(std::string_view code);
  // history: the history joined (kHistory).
  Joined JoinCode(int slot, TKxVar* variable, TKxDumpBuffer*& history);
  // A variable that shows an earlier one's value shows its name too when
  // the names are the same, and gives its own copy back.
  void ShareName(TKxVar& variable, const TKxVar& earlier);
  void AddMember(int slot, TKxVar* variable, TKxDumpBuffer* history, List list, bool is_string, bool records,
                 bool unfiled);

  // The time of a time mark's digits, in the dump's time steps; false when
  // they are no time. Every time mark of the changes is read here.
  bool TimeOfMark(std::string_view digits, uint64_t& time) const;
  // filed_lights: after a load kept to read on, a single bit filed as a
  // light history (no history object yet) takes the fast path too; its
  // target's light history is a mark only, the lookup table's the one that
  // counts (SettleLight).
  void PrepareFastTargets(bool filed_lights = false);
  // At the end of a load, whatever ended it: the values of the fast slots
  // from their histories' last records, histories of their own for values
  // that shared one without a change (once the changes were read), and
  // the unfiled members' histories filed with the value history.
  void FinishSlots(bool changes_read);
  // The values of one fast slot from its history's last record.
  void SyncSlotValues(std::size_t slot);
  // The values of one fast slot's variables: the planes, strong drive.
  void SetSlotValues(std::size_t slot, const std::vector<uint32_t>& words);
  // The fast kind of a slot's first member, into target and wide.
  static void ClassifyFast(const Member& member, TKxVar* variable, FastTarget& target, FastWide& wide,
                           bool filed_lights);
  // Whether a variable's value is a plain logic value the changes may
  // write in place (not a part of a compound one).
  static bool WritableLogic(const TKxVar* variable);
  // The slot's light history as a history object, before a change takes
  // a path that records into one.
  void SettleLight(std::size_t slot);
  // "Last dump at" and the time of the last time mark read.
  void PrintLastDump();
  // The tables of codes, slots and members, needed only while reading.
  void DropTables();
  // Where the reading of the value changes ended, noted by the run that
  // read the file's last line.
  void NoteInputEnd(const TKxVcdScanner& scanner, bool broken);
  // At the end of a load or an append: keeps the place to read on from, or
  // gives the tables back when the dump cannot be read on.
  void KeepForAppend(int result, bool changes_read);
  bool SameBytesBefore(int fd, uint64_t size) const;
  // stream: the text to read on in; null: the file, from where it stopped.
  int AppendLines(std::FILE* stream);
  // After a load kept to read on: the fast targets, made once for every
  // read on after it, and the table of the slots a read on touches.
  void PrepareAppend();
  // Reading on: a change of a single bit whose light history the load
  // filed. It stays light while its records fit one, as in one load of
  // the longer file, the target's copy the one that counts until the end
  // of the read on writes it back (FinishTouched).
  void AppendToLight(std::size_t slot, unsigned value, uint64_t mark);
  // The history of a slot whose target is light: the target's light one,
  // or before its first record the lookup table's entry (the target's is
  // empty till then).
  TKxDumpRef FiledRef(std::size_t slot, const Member& first);
  // A slot's filed light history become an object: the target, the first
  // member and the lookup table's entry take it.
  void FileObject(std::size_t slot, Member& first, TKxDumpBuffer* made);
  // After a read on: the values of the slots it touched, and the table
  // cleared for the next.
  void FinishTouched();
  // Before a read on: the histories of the slots the last one touched
  // asked into the caches.
  void WarmLastTouched();
  // $var, $scope and $upscope lines of the usual shape, read straight from
  // the buffered lines into the open scopes; false when it read none. It
  // stops before anything else, which NextToken then reads and reports
  // exactly.
  bool FastDeclarations(std::vector<TKxModule*>& open);
  void DeleteVariables();

  // ---- Loads in parts (kx_vcd_parts.cpp) --------------------------------------
  // The value changes read in parts at once when the file is large enough
  // and more threads are allowed; -1 when it is not to be read so (nothing
  // read then), else ReadValueChanges's result.
  int ReadValueChangesInParts();
  // The tables the runs apart need: each member's slot and history shape,
  // which slots need the parts before, the events in order; false when
  // there is no history to record into.
  bool PrepareParts();
  // The values of the variables that the fast path does not record, from
  // their histories' last records (the runs apart kept theirs apart).
  void SyncOtherValues(const std::unordered_set<int32_t>& events_set);

  TKxVcdScanner scanner_;
  TKxVcdCodeTable codes_;
  TKxChunkedArray<Slot> slots_;
  TKxChunkedArray<int32_t> slot_last_;  // by slot, each code's last member, while the definitions are read
  TKxChunkedArray<Member> members_;
  // The members whose value a warning of the changes named (strings, events
  // in the dump sections): once each.
  std::unordered_set<int32_t> warned_members_;
  TKxBigArray<FastTarget> fast_;  // by slot, made when the changes begin
  std::vector<FastWide> fast_wide_;
  TKxVcdDeclared declared_;  // every variable declared, with its value and name
  std::vector<TKxVar*> events_;     // every event, in declaration order
  // Loads in parts: each member's slot and the shape of its history (a
  // run apart makes histories of the same shape), what the changes of each
  // slot need (kOrderLogic, kOrderReal), whether a slot's fast history
  // started light, the members of the events in declaration order.
  struct TPartShape {
    int32_t nw;
    uint32_t top_mask;
    bool strength;
    bool is_variable;
  };
  static constexpr uint8_t kOrderLogic = 1;
  static constexpr uint8_t kOrderReal = 2;
  std::vector<int32_t> member_slots_;
  std::vector<TPartShape> member_shapes_;
  std::vector<uint8_t> slot_order_;
  std::vector<bool> slot_light_;
  std::vector<int32_t> event_members_;
  std::string path_;
  // How the last reading of the value changes ended, and where the next
  // Append reads on: after the last line feed read, with fingerprints of
  // the file's first bytes and of those before that place, by which a
  // rewritten file is told from a longer one.
  struct TInputEnd {
    bool at_end = false;  // read to the end of the input
    bool broken = false;  // a damaged line or a read error (a cut last line is not)
    uint64_t offset = 0;
    int64_t lines = 0;
  } input_end_;
  struct TResume {
    bool valid = false;
    bool stream = false;  // the text came through a stream: AppendStream reads on
    uint64_t offset = 0;
    int64_t lines = 0;
    uint64_t head = 0, tail = 0;
    // Where the histories were last sealed (the load's end, or a read on).
    uint64_t sealed_at = 0;
  } resume_;
  TKxDumpControl* history_ = nullptr;
  int dump_mode_ = kDumpModeNone;
  std::string version_;
  std::string date_;
  uint64_t value_changes_ = 0;
  TLoadTimes load_times_;
  std::size_t unfiled_ = 0;  // members whose histories FinishSlots files
  std::size_t table_bytes_at_end_ = 0;
  uint64_t now_ = 0;          // the last time mark, as the simulator's now holds it
  uint64_t time_factor_ = 1;  // the time scale's multiplier beyond a power of ten
  bool time_backwards_warned_ = false;
  bool fraction_warned_ = false;
  // Variables declared with width 0, kept as one bit: an empty value is x.
  std::unordered_set<const TKxVar*> zero_width_;
  std::vector<uint32_t> sync_words_;  // a last record's planes, for SyncSlotValues
  // Reading on: what became of each slot in the read on (kTouchNone, or
  // kTouchHistory: its values from its history's last record, or
  // kTouchBit + A | B << 1: a single bit's last value, as the fast path
  // recorded it), and the slots touched, in the order first touched, so
  // that the end of a read on costs what it read, not every signal.
  static constexpr uint8_t kTouchNone = 0;
  static constexpr uint8_t kTouchHistory = 1;
  static constexpr uint8_t kTouchBit = 2;
  std::vector<uint8_t> touch_state_;
  std::vector<uint32_t> touched_;
  std::vector<uint32_t> last_touched_;  // the last read on's, in slot order (WarmLastTouched)
  bool appending_ = false;  // a read on is running: light histories are filed ones
};

}  // namespace Kelvox
