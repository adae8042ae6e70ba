// The simulator: one process-wide object that holds the design, the current
// time, the value history and the run-state machine.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/design/kx_pools.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/fst/kx_fst_follow.h"
#include "kernel/sim/kx_command_interpreter.h"
#include "kernel/sim/kx_time_block.h"
#include "kernel/vcd/kx_vcd_dump.h"

namespace Kelvox {

class TKelvox;
class TKelvoxModule;
class TKxVcdParser;
class TKxProcessBase;
class TKxVar;
class TKxData;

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

// Report kinds of a stop, finish or reset request: what the run loop writes
// when it serves one. Any other kind writes nothing, as kReportNone.
inline constexpr int kReportNone = 0;
inline constexpr int kReportBrief = 1;    // the time and who asked
inline constexpr int kReportElapsed = 2;  // also the elapsed times
// The finish that a fatal error report asks for.
inline constexpr int kReportAfterFatal = 9;

// The restart flag of a reset: the simulation stays ready or starts again.
inline constexpr int kResetStay = 0;
inline constexpr int kResetRestart = 1;
// The third reset word is kept but read by nothing.
inline constexpr int kResetThirdNone = 0;

inline constexpr uint32_t kKelvoxVersion = 0x00040113;
// "0.4.275": the version word as major.minor.build.
std::string VersionNumberText(uint32_t version);

// The hook sets, in the order of the kind field values 0x100000..0x700000.
enum TKxHook : int {
  kHookStart = 0,
  kHookEnd,
  kHookStop,
  kHookTimeStart,
  kHookTimeEnd,
  kHookResetStart,
  kHookResetEnd,
  kHookCount
};

// Settings of the "%t" time format.
struct TKxTimeFormat {
  int units = 0;
  int precision = 0;
  std::string suffix;
  int min_width = 20;
};

// Requests the run loop makes of itself.
struct TKxInternalRequest {
  uint32_t request = 0;
  uint32_t stop_report_kind = 0;
  uint32_t finish_report_kind = 0;
  uint32_t reset_restart = 0;
  uint32_t reset_report_kind = 0;
};

class TKxSim {
 public:
  TKxSim();
  ~TKxSim();
  TKxSim(const TKxSim&) = delete;
  TKxSim& operator=(const TKxSim&) = delete;

  // The run loop. True when the run ended by serving an external request or
  // was refused at the start, false when it ended by its own request.
  bool Simulate();
  // Empties the queue, resets the design, the histories and every request.
  void ResetSimulator();

  TKxTimeBlock* FindOrInsertBlock(uint64_t time);
  void ScheduleAfter(TKxProcessBase* process, uint64_t delay);
  void UnscheduleEverywhere(TKxProcessBase* process);
  void RunHooks(std::set<TKxProcessBase*>& hooks);
  bool AdvanceTime();
  // Files a scheduled process under the set its kind names: the current
  // time step or one of the hook sets.
  void FileProcess(TKxProcessBase* process);
  // Takes a process out of where its kind filed it: its hook set, the
  // current step, and for a time-delay process every block of the queue.
  void UnfileProcess(TKxProcessBase* process);
  // A process is being destroyed: no set, block or list keeps it.
  void ForgetProcess(TKxProcessBase* process);

  // Wall-clock stamps of kinds 1, 2, 16 and 17, and their differences in
  // seconds: total = stamp 2 - stamp 1, otherwise stamp 17 - stamp 16.
  void Stamp(int kind);
  double Elapsed(bool total) const;

  // The current time as a number, and a write of it that bypasses the
  // general assignment (the variable "now" keeps its 64-bit planes).
  uint64_t Now() const;
  void SetNow(uint64_t time);
  // Decimal text of now.
  const char* NowText() const;

  // Update records and scratch words; the simulator begins with it.
  TKxDataPool data_pool;
  uint32_t version = kKelvoxVersion;
  uint8_t stop_request = 0;
  int time_precision = 0;
  int16_t default_unit = -9;
  int16_t default_precision = -9;
  int design_precision = 99;  // the smallest module precision, from ComputePrecision
  TKxTimeFormat time_format;
  TKelvox* owner = nullptr;

  std::set<TKxProcessBase*> dynamic_processes;
  std::set<TKxProcessBase*> rerun_processes;
  std::array<std::set<TKxProcessBase*>, kHookCount> hooks;
  std::vector<TKxUpdateRecord*> static_updates;
  std::array<std::FILE*, 31> channels{};

  TKxVcdDump vcd_writer;
  TKxVcdParser* vcd_reader = nullptr;
  // What following the dump needs when the last one loaded was an FST.
  TKxFstFollow fst_follow;
  // The console interpreter, made on the first console line (the console
  // library installs its factory).
  std::unique_ptr<TKxCommandInterpreter> debugger;

  uint32_t run_state = kStateNoDesign;
  TKxInternalRequest internal;
  uint32_t external_request = kRequestNone;
  int stop_report_kind = 0;
  int finish_report_kind = 0;
  int reset_restart = 0;
  int reset_report_kind = 0;
  int reset_third = 0;

  std::vector<TKxProcessBase*> pending_wired;
  std::vector<TKxVar*> changed_variables;
  std::vector<TKxData*> changed_data;
  std::set<TKxUpdateRecord*> delayed_updates;
  std::set<TKxProcessBase*> bit_event_processes;
  // Sensitivity variables of processes that keep no list of their own.
  std::vector<TKxVar*> sensitivity_variables;

  TKxTimeBlock* current_block = nullptr;
  TKxTimeBlock head_block;
  TKxVar* now = nullptr;   // "now", 64-bit time
  TKxVar* t0 = nullptr;    // "t0", scratch time for now + delay
  TKxTimeBlock* free_blocks = nullptr;
  std::array<std::time_t, 4> stamps{};
  TKxVar* seed = nullptr;  // "Seed"

  TKelvoxModule* top_module = nullptr;

  // Hooks the value history fills in; each may stay null.
  void (*record_variable)(TKxVar* variable) = nullptr;
  void (*record_data)(TKxData* data) = nullptr;
  void (*empty_histories)() = nullptr;

  // The value history; made after the hooks above, which it fills in.
  TKxDumpControl dump_control{this};

 private:
  bool StartRun();
  void RunPass();
  void EndStep();
  int ResetCheck();
  int FinishCheck();
  int StopCheck();
  void Report(int kind, uint32_t request);
  void ClearBlock(TKxTimeBlock* block);
  void RecycleBlock(TKxTimeBlock* block);
  void GiveUpdates(std::vector<TKxUpdateRecord*>& updates);
  void ApplyUpdates(std::vector<TKxUpdateRecord*>& updates);
  void RunProcess(TKxProcessBase* process);
};

// The simulator; null while none exists.
extern TKxSim* gKxSim;

}  // namespace Kelvox
