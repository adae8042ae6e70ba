// TKxVcdDump: the kernel's VCD writer. The simulator keeps one; the run loop
// hands it the changed dumped variables at the end of each time step, tells
// it when time advances and lets it carry out the pending dump commands.
// The export of a loaded dump drives a writer of its own with values taken
// from the histories (WriteLogicValue, WriteRealValue).
//
// Every text goes through WriteText, which honours the active flag and the
// size limit. Output is gathered in the writer's own buffer and goes to the
// file in large writes, so a dump of millions of lines costs no library
// call per line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Kelvox {

class TKxVar;
class TKxModule;

// The dump state: bits 0-3 of the command word.
inline constexpr uint32_t kDumpStateMask = 0x0000000F;
inline constexpr uint32_t kDumpNotStarted = 0;
inline constexpr uint32_t kDumpVarsRequested = 1;
inline constexpr uint32_t kDumpDumping = 2;
inline constexpr uint32_t kDumpDumpingOff = 3;
// Pending commands: bits 28-31.
inline constexpr uint32_t kDumpCommandMask = 0xF0000000;
inline constexpr uint32_t kDumpCommandVars = 0x10000000;
inline constexpr uint32_t kDumpCommandAll = 0x20000000;
inline constexpr uint32_t kDumpCommandOn = 0x40000000;
inline constexpr uint32_t kDumpCommandOff = 0x80000000;

// Kinds of WriteSection.
inline constexpr int kSectionDumpvars = 1;
inline constexpr int kSectionDumpon = 2;
inline constexpr int kSectionDumpall = 3;

// How the definitions are written.
enum class TKxVcdDefinitions {
  // The simulated design: the top module and every module below it as
  // "$scope module", the variables by name alone in the module's order.
  kSimulation,
  // A copy of a loaded dump: the top's children are the outermost scopes,
  // only the scopes that hold dumped variables are written, each with its
  // own scope kind, variables in the order of their declaration and vectors
  // with their declared range, so that reading the copy rebuilds the tree.
  kLoadedDump,
};

// The identifier code of the index-th variable of a dump: a number in base
// 94 written with the printable characters "!" to "~", lowest digit first.
std::string VcdIdentifierCode(std::size_t index);

// The fewest low bits of a vector value whose digits give it back whole
// under the reader's extension rule (a leading 0 or 1 extends with 0, an x
// with x, a z with z): leading 0s dropped down to a 1, or to one 0 before
// an x or a z; a leading x or z run kept to one. At least 1.
uint32_t VcdShortestWidth(const uint32_t* a, const uint32_t* b, uint32_t width);

class TKxVcdDump {
 public:
  // The longest code WriteBitLine takes.
  static constexpr std::size_t kShortCode = 15;

  TKxVcdDump() = default;
  ~TKxVcdDump();
  TKxVcdDump(const TKxVcdDump&) = delete;
  TKxVcdDump& operator=(const TKxVcdDump&) = delete;

  // ---- Setup --------------------------------------------------------------
  // Takes an open file (written from its current position, closed by the
  // writer); an open file before is closed first.
  void Attach(std::FILE* stream);
  // Opens path for writing; false when it cannot be opened.
  bool OpenFile(const char* path);
  // Registers a variable to dump under code and sets its dump flag.
  void AddVariable(TKxVar* variable, std::string code);
  void SetLimit(uint64_t characters) {
    limit_on = true;
    limit = characters;
  }
  void SetDefinitions(TKxVcdDefinitions definitions) { definitions_ = definitions; }
  // Vector values in their shortest exact form (VcdShortestWidth) rather
  // than at their full width.
  void SetShortestValues(bool shortest) { shortest_values_ = shortest; }
  // The time of the time marks: *time, or the simulator's "now" when null.
  void SetClock(const uint64_t* time) { clock_ = time; }

  // ---- Output -------------------------------------------------------------
  void WriteText(std::string_view text) {
    if (!active || (limit_on && !Admits(text.size()))) return;
    Emit(text);
  }
  void WriteHeader();
  void WriteScope(TKxModule* module);
  void WriteVarDefinition(TKxVar* variable);
  void WriteTimeMark();
  // The scheduler calls this when time advances while the writer is active.
  void NewTime() { time_mark_written = false; }
  // One value change line with the variable's present value.
  void WriteValue(TKxVar* variable);
  // A value change line for a value held elsewhere: width bits of the
  // planes a and b (b null: all 0) from bit `from_bit` on, or a real of the
  // class given by its type-word class bits. Time mark first as WriteValue.
  void WriteLogicValue(std::string_view code, const uint32_t* a, const uint32_t* b, uint32_t width,
                       uint32_t from_bit = 0);
  // The line of a single bit whose code (at most kShortCode characters)
  // lies at the start of a kShortCode + 1 byte array. Single bits are
  // most of a dump's lines: this one is made in the output buffer itself.
  void WriteBitLine(uint32_t a, uint32_t b, const char* code, std::size_t code_size) {
    const std::size_t length = code_size + 2;
    if (!active || !time_mark_written || !file || limit_on || code_size > kShortCode ||
        kBufferBytes - used_ < kShortCode + 2) [[unlikely]] {
      WriteLogicValue({code, code_size}, &a, &b, 1);
      return;
    }
    char* line = buffer_.get() + used_;
    line[0] = "01xz"[(a & 1u) | (b & 1u) << 1];
    std::memcpy(line + 1, code, kShortCode + 1);
    line[code_size + 1] = '\n';
    used_ += length;
  }
  void WriteRealValue(std::string_view code, uint32_t real_class, long double value);
  // kSectionDumpvars, kSectionDumpon, any other kind "$dumpall": the
  // heading, every dumped variable's value, "$end".
  void WriteSection(int kind);
  // The heading with its time mark, and the "$end", of a section whose
  // values the caller writes.
  void BeginSection(int kind);
  void EndSection() { WriteText("$end\n"); }
  void WriteDumpOff();
  // Carries out the pending commands; the scheduler calls it at the end of
  // every time step.
  void EndStep();
  // Closes the file and forgets everything (simulator reset).
  void CloseDump();
  // Writes what is buffered and closes the file; codes and state stay
  // (the end of a simulation).
  void CloseFile();
  // A write to the file (or its closing) failed since it was opened.
  bool Failed() const { return failed_; }
  // The reason of the first failed write (an errno value).
  int FailureErrno() const { return failure_errno_; }

  // ---- State --------------------------------------------------------------
  std::FILE* file = nullptr;
  bool active = false;
  bool time_mark_written = false;
  // The identifier code of every dumped variable, ordered by identity.
  std::map<TKxVar*, std::string> codes;
  bool limit_on = false;
  // Counted in 64 bits: a long dump passes 2^31 characters.
  uint64_t limit = 0;
  uint64_t written = 0;
  uint32_t commands = 0;

 private:
  // Output is handed to the file in pieces of this size.
  static constexpr std::size_t kBufferBytes = 1 << 20;

  // Counts a text against the limit; false when it is not to be written.
  bool Admits(std::size_t length);
  void Emit(std::string_view text) {
    if (!file) return;
    if (text.size() > kBufferBytes - used_) [[unlikely]] {
      EmitLarge(text);
      return;
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void EmitLarge(std::string_view text);
  // Room for length bytes at the end of the buffer, or null when the line
  // is longer than the buffer.
  char* Room(std::size_t length);
  void Flush();
  void NoteFailure();
  bool Dumped(const TKxVar* variable) const;
  uint64_t Clock() const;
  const std::string* CodeOf(TKxVar* variable, uint32_t error);
  void WriteDigits(std::string_view code, const uint32_t* a, const uint32_t* b, uint32_t width);
  // Scopes.
  bool Wanted(const TKxModule* module) const;
  void NoteHeldScopes();
  void OpenScope(TKxModule* module);
  void WriteVariables(TKxModule* module);
  std::string RangeText(TKxVar* variable) const;

  TKxVcdDefinitions definitions_ = TKxVcdDefinitions::kSimulation;
  const uint64_t* clock_ = nullptr;
  bool shortest_values_ = false;
  bool failed_ = false;
  int failure_errno_ = 0;
  std::unique_ptr<char[]> buffer_{new char[kBufferBytes]};
  std::size_t used_ = 0;
  std::string line_;
  // kLoadedDump: the modules that hold a dumped variable or a module that
  // does, gathered when the header is written.
  std::unordered_set<const TKxModule*> held_scopes_;
};

}  // namespace Kelvox
