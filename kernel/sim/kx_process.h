// Processes: the units of behaviour the scheduler runs. The base class
// carries the flag word the scheduler reads and the virtual slots it calls.
//
// Lifetimes: a process never outlives the simulator's sets or its module's
// process list (its destructor takes it out of both), but it does not touch
// the values it is attached to when it dies: values may already be gone
// (a module's variables die before its processes). A process that is
// destroyed while values live on must be disabled first.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxModule;
class TKxVar;
class TKxData;

// Process flag bits.
inline constexpr uint32_t kProcessInternalKindMask = 0x7;  // 1 internal, 2 bit event, 3 port link, 4 wired
inline constexpr uint32_t kProcessInternal = 0x1;
inline constexpr uint32_t kProcessStatic = 0x10;
inline constexpr uint32_t kProcessOwnStrengths = 0x40;
inline constexpr uint32_t kProcessOfModule = 0x100;  // a user process
inline constexpr uint32_t kProcessThread = 0x200;
inline constexpr uint32_t kProcessAlways = 0x400;
inline constexpr uint32_t kProcessRunMark = 0x1000;
inline constexpr uint32_t kProcessDynamic = 0x40000;
inline constexpr uint32_t kProcessKindMask = 0x03F00000;  // bits 20..25
inline constexpr uint32_t kProcessExecAtMask = 0x00F00000;
inline constexpr uint32_t kProcessWireEvents = 0x1000000;
inline constexpr uint32_t kProcessTimeDelay = 0x2000000;
inline constexpr uint32_t kProcessHeld = 0x20000000;
inline constexpr uint32_t kProcessFinished = 0x40000000;
inline constexpr uint32_t kProcessScheduled = 0x80000000;
inline constexpr uint32_t kProcessStateMask = kProcessHeld | kProcessFinished | kProcessScheduled;

// Kind field values: the hook set a process goes to when scheduled.
inline constexpr uint32_t kProcessKindPlain = 0;
inline constexpr uint32_t kProcessExecAtStart = 0x100000;
inline constexpr uint32_t kProcessExecAtEnd = 0x200000;
inline constexpr uint32_t kProcessExecAtStop = 0x300000;
inline constexpr uint32_t kProcessExecAtTimeStart = 0x400000;
inline constexpr uint32_t kProcessExecAtTimeEnd = 0x500000;
inline constexpr uint32_t kProcessExecAtResetStart = 0x600000;
inline constexpr uint32_t kProcessExecAtResetEnd = 0x700000;
inline constexpr uint32_t kProcessExecAtWarning = 0xE00000;
inline constexpr uint32_t kProcessExecAtError = 0xF00000;

// Selector codes of PropertyText.
inline constexpr int kProcessTextKind = 112;
inline constexpr int kProcessTextName = 128;
inline constexpr int kProcessTextKindList = 0x10000000;

// Drive strengths, 4-bit values: bit 3 marks a strength for 1 values, bits
// 0-2 the level (0 highz ... 6 strong, 7 supply).
struct TKxDriveStrengths {
  uint16_t one = 14;  // strong 1
  uint16_t zero = 6;  // strong 0
};

class TKxProcessBase {
 public:
  // Flags 0 count as 1 (a plain internal process). The owning module is the
  // running process's module, or the module under construction when no
  // process runs.
  explicit TKxProcessBase(uint32_t flags = 1);
  virtual ~TKxProcessBase();
  TKxProcessBase(const TKxProcessBase&) = delete;
  TKxProcessBase& operator=(const TKxProcessBase&) = delete;

  // Unless held or already scheduled: marks the process scheduled and puts
  // it into the set its kind names.
  virtual void Schedule();
  virtual void Run() {}
  virtual void Disable() {}
  // Files the process like Schedule (a wire-events process is left to its
  // values) and releases a hold.
  virtual bool Activate();
  virtual void Hold() {}
  virtual void Rearm(bool /*keepStack*/) { flags = (flags & ~kProcessStateMask) | kProcessHeld; }
  // 128 "UNNAMED", 112 the class text ("Internal process", "Process" or
  // "Base" with ":THREAD" and ":ALWAYS"), anything else "". The text lives
  // in one buffer that the next call overwrites.
  virtual const char* PropertyText(int code);
  virtual void AddEventVariable(TKxVar* /*variable*/) {}
  // Links the process to every variable the expression reads; the
  // sensitivity variables are kept by the simulator.
  virtual void SensitiveTo(TKxVar* expression);
  virtual void ReleaseChild(TKxProcessBase* /*child*/) {}

  // At a simulation start: files the process under its kind's set.
  virtual void Initialise() { Activate(); }
  // The value this process is attached to changed. A plain listener is
  // scheduled; a bit-event process tests its bit first and wakes its own
  // listeners.
  virtual void ValueChanged(const TKxData& /*value*/) { Schedule(); }
  // The strengths it drives wired nets with; read only when the process
  // carries its own (kProcessOwnStrengths).
  virtual TKxDriveStrengths DriveStrengths() const { return {}; }

  uint32_t reserved = 0;
  uint32_t flags = 1;
  TKxModule* module = nullptr;
  TKxProcessBase* next_in_module = nullptr;  // the owning module's process list

 protected:
  // Appends the process to its module's process list; the module then
  // owns it.
  void JoinModule();
  // Puts the process into the set its kind names and marks it scheduled.
  void File();

 private:
  void LeaveModule();
  TKxModule* listed_in_ = nullptr;  // the module whose process list holds it
};

// The process the scheduler is executing; null outside a process run.
extern TKxProcessBase* gRunningProcess;

// Runs a stretch of code as if no process were running, so that what it
// creates is registered with no module.
class TNoProcessScope {
 public:
  TNoProcessScope() : saved_(gRunningProcess) { gRunningProcess = nullptr; }
  ~TNoProcessScope() { gRunningProcess = saved_; }
  TNoProcessScope(const TNoProcessScope&) = delete;
  TNoProcessScope& operator=(const TNoProcessScope&) = delete;

 private:
  TKxProcessBase* saved_;
};

// Runs a stretch of code as the given process (assignments inside drive
// wired nets as that process).
class TRunningProcessScope {
 public:
  explicit TRunningProcessScope(TKxProcessBase* process) : saved_(gRunningProcess) {
    gRunningProcess = process;
  }
  ~TRunningProcessScope() { gRunningProcess = saved_; }
  TRunningProcessScope(const TRunningProcessScope&) = delete;
  TRunningProcessScope& operator=(const TRunningProcessScope&) = delete;

 private:
  TKxProcessBase* saved_;
};

}  // namespace Kelvox
