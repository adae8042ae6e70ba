// The simulator: one process-wide object that holds the design, the current
// time, the value history and the run-state machine.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/sim/kx_command_interpreter.h"

namespace Kelvox {

class TKelvox;
class TKelvoxModule;
class TKxVcdParser;
class TKxProcessBase;

// Run-state word.
inline constexpr uint32_t kStateNoDesign = 0x40000000;
inline constexpr uint32_t kStateReady = 0x1000000;
inline constexpr uint32_t kStateRunning = 0x100000;
inline constexpr uint32_t kStateEndOfStep = 0x200000;
inline constexpr uint32_t kStateResetCheck = 0x100;
inline constexpr uint32_t kStateFinished = 0x8000000;
inline constexpr uint32_t kStateStopCheck = 0x10;
inline constexpr uint32_t kStateStopped = 0x4000000;
inline constexpr uint32_t kStateAdvance = 0x400000;
inline constexpr uint32_t kStateAborted = 0x20;

// Request words (external and internal).
inline constexpr uint32_t kRequestNone = 0;
inline constexpr uint32_t kRequestStop = 16;
inline constexpr uint32_t kRequestFinish = 32;
inline constexpr uint32_t kRequestReset = 256;

inline constexpr uint32_t kKelvoxVersion = 0x00040113;

class TKxSim {
 public:
  TKxSim();
  ~TKxSim();
  TKxSim(const TKxSim&) = delete;
  TKxSim& operator=(const TKxSim&) = delete;

  // The run loop. True when the run ended by serving an external request or
  // was refused at the start.
  bool Simulate();

  // Files a scheduled process under the set its kind names: the current
  // time step or one of the hook sets.
  void FileProcess(TKxProcessBase* process);

  uint32_t version = kKelvoxVersion;
  uint8_t stop_request = 0;
  int time_precision = 0;
  // Time unit and precision exponents given to modules that declare none.
  int16_t default_unit = -9;
  int16_t default_precision = -9;
  TKelvox* owner = nullptr;
  TKelvoxModule* top_module = nullptr;
  TKxVcdParser* vcd_reader = nullptr;

  uint32_t run_state = kStateNoDesign;
  uint32_t external_request = kRequestNone;
  int stop_report_kind = 0;
  int finish_report_kind = 0;
  int reset_restart = 0;
  int reset_report_kind = 0;
  int reset_third = 0;

  // The console interpreter, made on the first console line (the console
  // library installs its factory).
  std::unique_ptr<TKxCommandInterpreter> debugger;
};

// The simulator; null while none exists.
extern TKxSim* gKxSim;

}  // namespace Kelvox
