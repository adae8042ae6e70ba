/*
 * Drives a simulation as a state machine over a queue of time blocks sorted by time. A pass
 * applies updates and runs processes of the current block until nothing is left in it; the step
 * then ends, requests are checked in the order reset, finish, stop, and the next block is taken
 * from the queue. The current block is unlinked from the queue while it is worked on, so code that
 * searches or empties the queue must handle it separately. The head block is a member that serves
 * time 0 and is never recycled or deleted.
 */
#include "kernel/sim/kx_sim.h"

#include <cstring>
#include <vector>

#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_process.h"
#include "kernel/text/kx_time_units.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

std::string VersionNumberText(uint32_t version) {
  // Top byte, next byte and low 16 bits: 0x01020003 gives "1.2.3".
  return std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 0xFF) + "." +
         std::to_string(version & 0xFFFF);
}

TKxSim* gKxSim = nullptr;

namespace {

TKxVar* NewTimeVariable(const char* name) {
  TKxVar* v = new TKxVar;
  v->DeclareTime(name);
  v->data->Fill(4);
  return v;
}

// Kinds 1, 2 and 16 take slots 0 to 2 and anything else, 17 included, takes slot 3. Elapsed
// subtracts slot 0 from slot 1 or slot 2 from slot 3.
int StampSlot(int kind) {
  switch (kind) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 16:
      return 2;
    default:
      return 3;
  }
}

}  // namespace

TKxSim::TKxSim() {
  now = NewTimeVariable("now");
  t0 = NewTimeVariable("t0");
  seed = new TKxVar;
  seed->DeclareInteger("Seed");
  seed->data->Fill(4);
  // Processes filed before the first run land in the step for time 0.
  current_block = &head_block;
}

TKxSim::~TKxSim() {
  KxOutput().CloseLog();
  // Each process takes itself out of the simulator's sets and blocks as it
  // dies, so they go while those still stand.
  const std::set<TKxProcessBase*> doomed = std::move(dynamic_processes);
  // A process being deleted erases itself from dynamic_processes, so the loop walks the separate
  // set; the clear leaves the moved-from member in a known, empty state.
  dynamic_processes.clear();
  for (TKxProcessBase* p : doomed) delete p;
  ClearBlock(&head_block);
  for (TKxTimeBlock* b = head_block.next; b;) {
    TKxTimeBlock* next = b->next;
    ClearBlock(b);
    delete b;
    b = next;
  }
  // AdvanceTime has unlinked this block from the queue, so the loop above did not reach it.
  if (current_block && current_block != &head_block) {
    ClearBlock(current_block);
    delete current_block;
  }
  for (TKxTimeBlock* b = free_blocks; b;) {
    TKxTimeBlock* next = b->next;
    delete b;
    b = next;
  }
  head_block.next = nullptr;
  current_block = nullptr;
  free_blocks = nullptr;
  // The records go back here, while the data_pool member still exists; members are destroyed after
  // this body.
  for (TKxUpdateRecord* record : delayed_updates) GiveUpdateRecord(record);
  for (TKxUpdateRecord* record : static_updates) GiveUpdateRecord(record);
  for (TKxVar* v : sensitivity_variables) FreePersisted(v);
  delete now;
  delete t0;
  delete seed;
}

uint64_t TKxSim::Now() const {
  const uint32_t* a = now->data->A();
  return static_cast<uint64_t>(a[0]) | (static_cast<uint64_t>(a[1]) << 32);
}

void TKxSim::SetNow(uint64_t time) {
  // Low word first: time 0x100000005 is stored as 5 and 1, and Now() joins them again.
  const uint32_t a[2] = {static_cast<uint32_t>(time), static_cast<uint32_t>(time >> 32)};
  const uint32_t b[2] = {0, 0};
  now->data->SetPlanes(a, b);
}

const char* TKxSim::NowText() const {
  // The next call overwrites the text. The largest 64-bit time has 20 digits, so 24 bytes hold it
  // with its terminator.
  static char text[24];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(Now()));
  return text;
}

// ---------------------------------------------------------------------------
// The time queue

void TKxSim::GiveUpdates(std::vector<TKxUpdateRecord*>& updates) {
  for (TKxUpdateRecord* record : updates) GiveUpdateRecord(record);
  updates.clear();
}

void TKxSim::ApplyUpdates(std::vector<TKxUpdateRecord*>& updates) {
  // Applying may schedule more updates into the same vector; take them all.
  for (std::size_t i = 0; i < updates.size(); ++i) {
    // Indexed afresh on each use, because growth of the vector may move its storage and would
    // invalidate an iterator.
    ApplyUpdate(updates[i], nullptr);
    GiveUpdateRecord(updates[i]);
  }
  updates.clear();
}

// The processes are only dropped, not deleted, as a block does not own them; the update records
// return to the pool without being applied.
void TKxSim::ClearBlock(TKxTimeBlock* block) {
  block->processes.clear();
  GiveUpdates(block->active_updates);
  GiveUpdates(block->nonblocking_updates);
}

void TKxSim::RecycleBlock(TKxTimeBlock* block) {
  ClearBlock(block);
  // Reuses the link for the free list, so the caller must have unlinked the block, or read its
  // `next`, beforehand.
  block->next = free_blocks;
  free_blocks = block;
}

// Keeps the queue ascending with one block per time. With blocks at 10 and 30, a request for 20
// stops at 30 with `previous` at 10 and links the new block between them.
TKxTimeBlock* TKxSim::FindOrInsertBlock(uint64_t time) {
  TKxTimeBlock* previous = &head_block;
  if (head_block.time == time) return &head_block;
  for (TKxTimeBlock* b = head_block.next; b; previous = b, b = b->next) {
    if (b->time == time) return b;
    if (b->time > time) break;
  }
  TKxTimeBlock* block = free_blocks;
  if (block) {
    free_blocks = block->next;
    ClearBlock(block);
  } else {
    block = new TKxTimeBlock;
  }
  block->time = time;
  block->next = previous->next;
  previous->next = block;
  return block;
}

void TKxSim::ScheduleAfter(TKxProcessBase* process, uint64_t delay) {
  // Delay 0 must use the current block directly: once time has advanced it is no longer in the
  // queue, and a search would create a second block for the same time.
  TKxTimeBlock* block = current_block;
  if (delay != 0) {
    const uint64_t at = Now() + delay;
    const uint32_t a[2] = {static_cast<uint32_t>(at), static_cast<uint32_t>(at >> 32)};
    // The sum is also left in t0: at time 100 a delay of 5 writes 105 there.
    t0->data->SetPlanes(a, nullptr);
    block = FindOrInsertBlock(at);
  }
  // After a reset there is no current block until the next start, so the head block takes the
  // process.
  if (!block) block = &head_block;
  block->processes.insert(process);
}

void TKxSim::UnscheduleEverywhere(TKxProcessBase* process) {
  for (TKxTimeBlock* b = &head_block; b; b = b->next) {
    // Ends at the first block that held the process. A current block other than the head is not on
    // this walk; UnfileProcess erases from it separately.
    if (b->processes.erase(process)) return;
  }
}

void TKxSim::FileProcess(TKxProcessBase* process) {
  const uint32_t kind = process->flags & kProcessKindMask;
  // Kinds 0x100000 to 0x700000 map to hook indexes 0 to 6: 0x300000 >> 20 is 3, less 1 gives 2,
  // kHookStop. Other kinds, wire-events and time-delay ones among them, go into the current step.
  if (kind >= kProcessExecAtStart && kind <= kProcessExecAtResetEnd) {
    hooks[(kind >> 20) - 1].insert(process);
    return;
  }
  TKxTimeBlock* block = current_block ? current_block : &head_block;
  block->processes.insert(process);
}

void TKxSim::UnfileProcess(TKxProcessBase* process) {
  // Looks the process up by its present kind, so call this before changing the kind bits. The
  // scheduled flag is left as it is.
  const uint32_t kind = process->flags & kProcessKindMask;
  if (kind >= kProcessExecAtStart && kind <= kProcessExecAtResetEnd) hooks[(kind >> 20) - 1].erase(process);
  if (kind & kProcessTimeDelay) UnscheduleEverywhere(process);
  if (current_block) current_block->processes.erase(process);
}

void TKxSim::ForgetProcess(TKxProcessBase* process) {
  dynamic_processes.erase(process);
  rerun_processes.erase(process);
  bit_event_processes.erase(process);
  // Searches regardless of kind, because a process about to be freed must not remain anywhere,
  // whatever its flags say now.
  for (auto& set : hooks) set.erase(process);
  std::erase(pending_wired, process);
  if (current_block) current_block->processes.erase(process);
  for (TKxTimeBlock* b = &head_block; b; b = b->next) b->processes.erase(process);
}

void TKxSim::RunHooks(std::set<TKxProcessBase*>& set) {
  std::vector<TKxProcessBase*> once;
  // Runs over a copy, since a hook may file or unfile processes in this same set; one added
  // meanwhile waits for the next call.
  const std::vector<TKxProcessBase*> members(set.begin(), set.end());
  for (TKxProcessBase* p : members) {
    p->Run();
    // Static processes leave the set but live on, even with the always flag. Of the others, those
    // marked always stay filed for the next time and the rest are deleted once the whole round has
    // run.
    if ((p->flags & kProcessStatic) || !(p->flags & kProcessAlways)) once.push_back(p);
  }
  for (TKxProcessBase* p : once) {
    set.erase(p);
    if (p->flags & kProcessStatic) {
      // Without this the base Schedule would take the process for already filed and ignore it.
      p->flags &= ~kProcessScheduled;
    } else {
      dynamic_processes.erase(p);
      delete p;
    }
  }
}

bool TKxSim::AdvanceTime() {
  if (current_block && current_block != &head_block) RecycleBlock(current_block);
  // The queue is sorted, so its first block is the next time to simulate. An empty queue leaves
  // current_block null and answers false.
  current_block = head_block.next;
  if (!current_block) return false;
  head_block.next = current_block->next;
  current_block->next = nullptr;
  SetNow(current_block->time);
  return true;
}

// ---------------------------------------------------------------------------
// Wall clock

void TKxSim::Stamp(int kind) { stamps[StampSlot(kind)] = std::time(nullptr); }

double TKxSim::Elapsed(bool total) const {
  return total ? std::difftime(stamps[1], stamps[0]) : std::difftime(stamps[3], stamps[2]);
}

// ---------------------------------------------------------------------------
// The run loop

bool TKxSim::StartRun() {
  if (ErrorCodeCount() != 0) {
    print_message("can't start simulation due to error(s) during design elaboration\n");
    return false;
  }
  int precision = 99;
  top_module->ComputePrecision(precision);
  time_precision = precision;
  time_format.units = precision;
  time_format.precision = precision;
  gRunningProcess = nullptr;
  stop_request = 0;
  vcd_writer.active = false;
  run_state = kStateRunning;
  head_block.time = 0;
  // The time and the current block must be set before the modules initialise, because initialising
  // a process files it into the current step.
  current_block = &head_block;
  SetNow(0);
  top_module->InitialiseModules();
  // These records are applied but not returned to the pool, so a run after a reset can apply them
  // again.
  for (TKxUpdateRecord* record : static_updates) ApplyUpdate(record, nullptr);
  top_module->UpdateGlobalNets();
  print_message("simulator timescale %s\n", UnitTextSpaced(time_precision, true));
  print_message("simulation started\n");
  print_message("%s", DateText(true));
  RunHooks(hooks[kHookStart]);
  return true;
}

void TKxSim::RunProcess(TKxProcessBase* p) {
  gRunningProcess = p;
  p->Run();
  gRunningProcess = nullptr;
  ReleaseVariablePool(true);
  // Cleared after Run, so a process that calls the base Schedule on itself while running is not
  // filed again. One that has not finished simply stays for its next wake-up.
  p->flags &= ~(kProcessScheduled | kProcessRunMark);
  if (!(p->flags & kProcessFinished)) return;
  // A finished process goes one of three ways: an always process that is not held is rearmed and
  // queued to run again, another one that is not dynamic is rearmed, and a dynamic one is deleted.
  // The pointer must not be used after this.
  if (!(p->flags & kProcessHeld) && (p->flags & kProcessAlways)) {
    p->Rearm(false);
    rerun_processes.insert(p);
  } else if (!(p->flags & kProcessDynamic)) {
    p->Rearm(false);
  } else {
    dynamic_processes.erase(p);
    p->ReleaseChild(p);
    delete p;
  }
}

// One pass of the running state: updates, processes, then exactly one of
// wired resolution, re-runs, end of step or the non-blocking updates.
void TKxSim::RunPass() {
  TKxTimeBlock* block = current_block;
  ApplyUpdates(block->active_updates);
  while (!block->processes.empty()) {
    // Taken from the front anew each time, since a running process may add to the set or remove
    // from it. It is erased before it runs, so that a zero delay it schedules for itself survives.
    // The set orders by address, which says nothing about design order.
    TKxProcessBase* p = *block->processes.begin();
    block->processes.erase(block->processes.begin());
    RunProcess(p);
  }
  if (!pending_wired.empty()) {
    // Moved out first, so nets queued during resolution wait for another pass, after the processes
    // this one wakes.
    const std::vector<TKxProcessBase*> nets = std::move(pending_wired);
    pending_wired.clear();
    for (TKxProcessBase* net : nets) ResolveWired(net);
  } else if (!rerun_processes.empty()) {
    block->processes.insert(rerun_processes.begin(), rerun_processes.end());
    rerun_processes.clear();
  } else if (block->nonblocking_updates.empty()) {
    run_state = kStateEndOfStep;
  } else {
    // Reached only when no process, wired net or re-run is left in the step. Two processes that
    // swap a and b by non-blocking assignment have therefore both read the old values before
    // either is written.
    ApplyUpdates(block->nonblocking_updates);
  }
}

void TKxSim::EndStep() {
  for (TKxVar* v : changed_variables) {
    // A variable listed twice is written once, because the first visit clears its mark.
    if ((v->flags & kVarDumped) && (v->flags & kVarDumpChanged)) {
      vcd_writer.WriteValue(v);
      v->flags &= ~kVarDumpChanged;
    }
    if (v->data && (v->data->type & kDataHistory) && (v->data->type & kDataChangedMark)) {
      if (record_variable) record_variable(v);
      v->data->type &= ~kDataChangedMark;
    }
  }
  changed_variables.clear();
  for (TKxData* d : changed_data) {
    if (record_data) record_data(d);
    d->type &= ~kDataChangedMark;
  }
  changed_data.clear();
  vcd_writer.EndStep();
  // Hooks run after the step's changes are recorded. If one asks for a finish, the state set below
  // replaces its own, but the request word still leads through the reset check to FinishCheck.
  RunHooks(hooks[kHookTimeEnd]);
  run_state = kStateResetCheck;
}

void TKxSim::Report(int kind, uint32_t request) {
  // Other kinds, such as the one set after a fatal error, print nothing.
  if (kind != kReportBrief && kind != kReportElapsed) return;
  print_message("\n// Kelvox: at simulation time %s\n", NowText());
  const char* what = request == kRequestStop    ? "// Kelvox: simulation stopped by "
                     : request == kRequestReset ? "// Kelvox: simulation reset by "
                                                : "// Kelvox: simulation finished by ";
  print_message("%s", what);
  print_message("the user\n");
  if (kind != kReportElapsed) return;
  print_message("//  elapsed time = ");
  print_message("%lf seconds\n", Elapsed(false));
  // The total is printed for a finish only; FinishCheck takes the closing stamp just before it
  // calls this.
  if (request == kRequestFinish) {
    print_message("\n//  total elapsed time = ");
    print_message("%lf seconds\n", Elapsed(true));
  }
}

// Each check answers 1 to return true, 0 to return false, -1 to go on.
int TKxSim::ResetCheck() {
  const bool external = (external_request & kRequestReset) != 0;
  if (!external && !(internal.request & kRequestReset)) {
    run_state = kStateFinished;
    return -1;
  }
  // Both settings are copied now because ResetSimulator zeroes them.
  const int restart = external ? reset_restart : static_cast<int>(internal.reset_restart);
  const int report_kind = external ? reset_report_kind : static_cast<int>(internal.reset_report_kind);
  RunHooks(hooks[kHookResetStart]);
  ResetSimulator();
  Stamp(17);
  RunHooks(hooks[kHookResetEnd]);
  // ResetSimulator leaves the state at "no design". With a restart the -1 sends Simulate round
  // again into StartRun; without one it returns and the next call starts the run.
  run_state = kStateReady;
  if (external) {
    Report(report_kind, kRequestReset);
    return restart ? -1 : 1;
  }
  return restart ? -1 : 0;
}

int TKxSim::FinishCheck() {
  const bool external = (external_request & kRequestFinish) != 0;
  if (!external && !(internal.request & kRequestFinish)) {
    run_state = kStateStopCheck;
    return -1;
  }
  vcd_writer.CloseFile();
  RunHooks(hooks[kHookEnd]);
  Stamp(2);
  print_message("\n%s: simulation finished\n", NowText());
  print_message("%s", DateText(true));
  KxOutput().Flush();
  const int kind = finish_report_kind;
  // Clears both words whole, so a stop asked for in the same step is dropped along with the
  // finish.
  external_request = kRequestNone;
  internal.request = kRequestNone;
  if (external) {
    Report(kind, kRequestFinish);
    return 1;
  }
  return 0;
}

int TKxSim::StopCheck() {
  const bool external = (external_request & kRequestStop) != 0;
  if (!external && !(internal.request & kRequestStop)) {
    run_state = kStateAdvance;
    return -1;
  }
  RunHooks(hooks[kHookStop]);
  // Simulate returns with this state in place, and the next call resumes from it by advancing
  // time.
  run_state = kStateStopped;
  print_message("%s: simulation stopped\n", NowText());
  const int kind = stop_report_kind;
  external_request = kRequestNone;
  internal.request = kRequestNone;
  if (external) {
    Report(kind, kRequestStop);
    return 1;
  }
  return 0;
}

bool TKxSim::Simulate() {
  for (;;) {
    int verdict = -1;
    // A step passes through running, end of step, reset check, finished, stop check and advance.
    // The checks that find no request just set the next state and answer -1.
    switch (run_state) {
      case kStateReady:
        if (!StartRun()) return true;
        break;
      case kStateRunning:
        while (stop_request == 0 && run_state == kStateRunning) RunPass();
        // A stop request that left the state alone ends the run here
        // rather than spinning on it.
        if (run_state == kStateRunning) {
          external_request = kRequestNone;
          internal.request = kRequestNone;
          return true;
        }
        break;
      case kStateEndOfStep:
        EndStep();
        break;
      case kStateResetCheck:
        verdict = ResetCheck();
        break;
      case kStateFinished:
        verdict = FinishCheck();
        break;
      case kStateStopCheck:
        verdict = StopCheck();
        break;
      case kStateStopped:
        run_state = kStateAdvance;
        break;
      case kStateAdvance:
        if (AdvanceTime()) {
          run_state = kStateRunning;
          if (vcd_writer.active) vcd_writer.NewTime();
        } else {
          run_state = kStateFinished;
          // An empty queue ends the simulation through the normal finish path; as the request is
          // internal, Simulate then returns false.
          internal.request = kRequestFinish;
        }
        break;
      default:
        external_request = kRequestNone;
        internal.request = kRequestNone;
        return true;
    }
    if (verdict >= 0) return verdict == 1;
  }
}

void TKxSim::ResetSimulator() {
  for (TKxTimeBlock* b = head_block.next; b;) {
    // RecycleBlock overwrites the link, so it is read first.
    TKxTimeBlock* next = b->next;
    RecycleBlock(b);
    b = next;
  }
  head_block.next = nullptr;
  if (current_block && current_block != &head_block) RecycleBlock(current_block);
  current_block = nullptr;
  ClearBlock(&head_block);
  head_block.time = 0;
  SetNow(0);
  top_module->ResetModules(top_module, 0);
  pending_wired.clear();
  // The drivers of the run that ended are gone: every wired net forgets
  // their values.
  for (TKxProcessBase* p : dynamic_processes)
    if ((p->flags & kProcessInternalKindMask) == kAttachedWired) p->Rearm(false);
  bit_event_processes.clear();
  // Delayed updates belong to the run that ended; static_updates are kept, as StartRun applies
  // them again.
  for (TKxUpdateRecord* record : delayed_updates) GiveUpdateRecord(record);
  delayed_updates.clear();
  gRunningProcess = nullptr;
  KxOutput().Flush();
  vcd_writer.CloseDump();
  if (empty_histories) empty_histories();
  seed->data->Fill(4);
  rerun_processes.clear();
  for (auto& set : hooks) set.clear();
  // A direct caller has to set the ready state itself before Simulate will start a run, as
  // ResetCheck does.
  run_state = kStateNoDesign;
  internal = TKxInternalRequest{};
  external_request = kRequestNone;
  stop_report_kind = 0;
  finish_report_kind = 0;
  reset_restart = 0;
  reset_report_kind = 0;
  changed_variables.clear();
  changed_data.clear();
  time_format = TKxTimeFormat{};
}

}  // namespace Kelvox
