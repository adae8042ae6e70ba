// Processes: the units of behaviour the scheduler runs. The base class
// carries the flag word the scheduler reads and the virtual slots it calls.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxModule;
class TKxVar;
class TKxData;

// Process flag bits.
inline constexpr uint32_t kProcessInternalKindMask = 0x7;  // 1 internal, 2 bit event, 3 port link, 4 wired
inline constexpr uint32_t kProcessStatic = 0x10;
inline constexpr uint32_t kProcessOwnStrengths = 0x40;
inline constexpr uint32_t kProcessOfModule = 0x100;
inline constexpr uint32_t kProcessThread = 0x200;
inline constexpr uint32_t kProcessAlways = 0x400;
inline constexpr uint32_t kProcessRunMark = 0x1000;
inline constexpr uint32_t kProcessDynamic = 0x40000;
inline constexpr uint32_t kProcessKindMask = 0x03F00000;  // bits 20..25
inline constexpr uint32_t kProcessWireEvents = 0x1000000;
inline constexpr uint32_t kProcessTimeDelay = 0x2000000;
inline constexpr uint32_t kProcessHeld = 0x20000000;
inline constexpr uint32_t kProcessFinished = 0x40000000;
inline constexpr uint32_t kProcessScheduled = 0x80000000;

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

class TKxProcessBase {
 public:
  TKxProcessBase() = default;
  explicit TKxProcessBase(uint32_t f) : flags(f ? f : 1) {}
  virtual ~TKxProcessBase() = default;
  TKxProcessBase(const TKxProcessBase&) = delete;
  TKxProcessBase& operator=(const TKxProcessBase&) = delete;

  // Unless held or already scheduled: marks the process scheduled and puts
  // it into the set its kind names.
  virtual void Schedule();
  virtual void Run() {}
  virtual void Disable() {}
  virtual bool Activate();
  virtual void Hold() {}
  virtual void Rearm(bool /*keep_stack*/) { flags = (flags & ~0xE0000000u) | kProcessHeld; }
  virtual const char* PropertyText(int /*code*/) { return name; }
  virtual void AddEventVariable(TKxVar* /*variable*/) {}
  virtual void ReleaseChild(TKxProcessBase* /*child*/) {}
  // At a simulation start: files the process under its kind's set.
  virtual void Initialise() { Activate(); }
  // The value this process is attached to changed. A plain listener is
  // scheduled; a bit-event process tests its bit first and wakes its own
  // listeners.
  virtual void ValueChanged(const TKxData& /*value*/) { Schedule(); }

  uint32_t reserved = 0;
  uint32_t flags = 1;
  TKxModule* module = nullptr;
  const char* name = nullptr;
  TKxProcessBase* next_in_module = nullptr;  // the owning module's process list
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

}  // namespace Kelvox
