// Processes: the units of behaviour the scheduler runs. Only what the rest
// of the kernel reads of a process lives here so far.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxModule;

// Process flag bits.
inline constexpr uint32_t kProcessStatic = 0x10;
inline constexpr uint32_t kProcessOfModule = 0x100;
inline constexpr uint32_t kProcessAlways = 0x400;
inline constexpr uint32_t kProcessRunMark = 0x1000;
inline constexpr uint32_t kProcessDynamic = 0x40000;
inline constexpr uint32_t kProcessHeld = 0x20000000;
inline constexpr uint32_t kProcessFinished = 0x40000000;
inline constexpr uint32_t kProcessScheduled = 0x80000000;
inline constexpr uint32_t kProcessKindMask = 0x03F00000;  // bits 20..25

class TKxProcessBase {
 public:
  virtual ~TKxProcessBase() = default;

  uint32_t flags = 0;
  TKxModule* module = nullptr;
  const char* name = nullptr;
};

// The process the scheduler is executing; null outside a process run.
extern TKxProcessBase* gRunningProcess;

}  // namespace Kelvox
