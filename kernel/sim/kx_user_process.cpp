/*
 * Runs the bodies of design processes and ties each one to the scheduler or to the values it waits
 * for. Run calls a plain body directly, while a thread's body is entered by a switch to its own
 * stack and starts in ThreadMain. Activate links a process to its sensitivity or files it to run;
 * Disable takes it out of both, and Rearm uses Disable to bring a process back to its starting
 * point. Parent and children hold plain pointers to each other, so each step that removes a
 * process must clear both sides.
 */
#include "kernel/sim/kx_user_process.h"

#include <algorithm>

#include "kernel/design/kx_eval.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_link.h"
#include "kernel/sim/kx_sim.h"

namespace Kelvox {

namespace {

void ReportTypeHandling() { ReportFault(kFatalProcessData, "fault in process type handling", "abort"); }

// Names of the exec-at kinds by kind field bits 20-23.
const char* ExecAtName(uint32_t flags) {
  switch (flags & kProcessExecAtMask) {
    case kProcessExecAtStart:
      return " exec at start";
    case kProcessExecAtEnd:
      return " exec at end";
    case kProcessExecAtStop:
      return " exec at stop";
    case kProcessExecAtTimeStart:
      return " exec at time start";
    case kProcessExecAtTimeEnd:
      return " exec at time end";
    case kProcessExecAtResetStart:
      return " exec at reset start";
    case kProcessExecAtResetEnd:
      return " exec at reset end";
    case kProcessExecAtWarning:
      return " exec at warning";
    case kProcessExecAtError:
      return " exec at error";
    default:
      return "";
  }
}

}  // namespace

TKxProcess::TKxProcess(const char* processName, uint32_t f, TKxProcess* parentProcess, std::size_t stackSize)
    : TKxProcessBase(f | kProcessOfModule) {
  if (processName) name = processName;
  if (flags & kProcessThread) {
    ext = std::make_unique<TKxProcessExt>(stackSize);
    // Without a stack the process object still exists; RunThread later finds the stack unallocated
    // and just marks the process finished.
    if (ext->stack.Allocate(stackSize)) {
      FreshStack();
    } else
      ReportFault(kFatalCantAllocate, "can't allocate memory", "abort");
  }
  if ((flags & kProcessDynamic) && gKxSim) gKxSim->dynamic_processes.insert(this);
  if (parentProcess) {
    parent = parentProcess;
    parent->children.push_back(this);
  }
  JoinModule();
}

TKxProcess::~TKxProcess() {
  // Children outlive their parent here; they only lose the pointer to it.
  for (TKxProcess* child : children) child->parent = nullptr;
  if (parent) std::erase(parent->children, this);
  for (TKxVar* v : sensitivity) FreePersisted(v);
}

void TKxProcess::ThreadMain(void* self) {
  auto* process = static_cast<TKxProcess*>(self);
  process->Body();
  // Must be set before returning: the stack's Start then calls Finish, which switches away for
  // good.
  process->flags |= kProcessFinished;
}

void TKxProcess::FreshStack() {
  if (ext && ext->stack.Allocated()) ext->stack.Fresh(&TKxProcess::ThreadMain, this);
}

bool TKxProcess::OnOwnStack() const { return ext && TKxThreadStack::Current() == &ext->stack; }

void TKxProcess::Run() {
  if (flags & kProcessThread) {
    RunThread();
    return;
  }
  Body();
  if (!(flags & kProcessWireEvents)) flags |= kProcessFinished;
}

void TKxProcess::RunThread() {
  if (!ext || !ext->stack.Allocated()) {
    // Reported when the stack could not be made; the process ends here.
    flags |= kProcessFinished;
    return;
  }
  TKxThreadStack& stack = ext->stack;
  // SwitchIn silently ignores a stack that is already running, so an attempt to enter a thread
  // from within its own run is reported here.
  if (stack.Running()) {
    ReportTypeHandling();
    return;
  }
  // Run again without a re-arm in between (a kept hook): from the top.
  if (stack.Finished()) FreshStack();
  // Returns when the body waits or ends. A thread that was waiting continues after its wait, not
  // from the top.
  stack.SwitchIn();
}

void TKxProcess::DisableChildren() {
  std::vector<TKxProcess*> taken = std::move(children);
  // A moved-from vector has no guaranteed content, and the surviving children are pushed back
  // below.
  children.clear();
  for (TKxProcess* child : taken) {
    // The block's set holds plain pointers, so a child due in this step must leave it before it
    // may be deleted.
    if (gKxSim && gKxSim->current_block) gKxSim->current_block->processes.erase(child);
    child->Disable();
    if (child->flags & kProcessDynamic) {
      // Cleared first so that the child's destructor does not search the list being rebuilt here.
      child->parent = nullptr;
      delete child;
    } else {
      children.push_back(child);
    }
  }
}

void TKxProcess::DetachFromValues() {
  // The sensitivity list itself is kept, so Activate can link it again; the events belong to one
  // wait and are dropped.
  for (TKxVar* v : sensitivity) Unlink(this, v);
  for (TKxVar* v : events) Unlink(this, v);
  events.clear();
}

void TKxProcess::Disable() {
  DisableChildren();
  if (flags & kProcessWireEvents) DetachFromValues();
  if (gKxSim) gKxSim->UnfileProcess(this);
  flags &= ~kProcessStateMask;
}

bool TKxProcess::Activate() {
  // Delay keeps this bit set until its time has come, so a thread in a delay cannot be activated.
  if (flags & kProcessTimeDelay) {
    ReportTypeHandling();
    return false;
  }
  if (flags & kProcessWireEvents) {
    for (TKxVar* v : sensitivity) Link(this, v);
  } else {
    File();
  }
  flags &= ~kProcessHeld;
  return true;
}

void TKxProcess::Rearm(bool keepStack) {
  // Clearing the kind below also clears the wire-events bit that tells
  // Disable to let go of the values; a thread re-armed while it waits on
  // an event would stay attached and be woken by it after the re-arm.
  if (flags & kProcessWireEvents) DetachFromValues();
  flags &= ~kProcessStateMask;
  // Only an always process that is not a thread keeps its kind bits, wire events among them, so a
  // later Activate links its sensitivity instead of filing it.
  if (!(flags & kProcessAlways) || (flags & kProcessThread)) flags &= ~kProcessKindMask;
  for (TKxProcess* child : children) {
    child->flags = (child->flags & ~kProcessStateMask) | kProcessHeld;
    child->Disable();
  }
  flags |= kProcessHeld;
  if (!keepStack && (flags & kProcessThread)) FreshStack();
  Disable();
}

const char* TKxProcess::KindList() const {
  // One buffer serves all processes: the returned text holds only until the next call.
  static std::string text;
  text.clear();
  if (flags & kProcessDynamic) text += " dynamic";
  if (flags & kProcessAlways) text += " always";
  if (flags & kProcessThread) text += " thread";
  text += ExecAtName(flags);
  if (flags & kProcessWireEvents) text += " wire_events";
  if (flags & kProcessTimeDelay) text += " time delay";
  // Each piece starts with a blank, so the first one is skipped: " always thread" is returned as
  // "always thread".
  return text.empty() ? text.c_str() : text.c_str() + 1;
}

const char* TKxProcess::PropertyText(int code) {
  switch (code) {
    case kProcessTextName:
      return name ? name->c_str() : nullptr;
    case kProcessTextKindList:
      return KindList();
    case kProcessTextKind:
      return TKxProcessBase::PropertyText(code);
    default:
      return nullptr;
  }
}

void TKxProcess::AddEventVariable(TKxVar* variable) {
  events.insert(variable);
  flags |= kProcessWireEvents;
}

void TKxProcess::SensitiveTo(TKxVar* expression) {
  flags |= kProcessWireEvents;
  BuildSensitivity(this, expression, sensitivity);
}

void TKxProcess::ReleaseChild(TKxProcessBase* child) {
  auto* released = dynamic_cast<TKxProcess*>(child);
  if (!released || !released->parent) return;
  TKxProcess* owner = released->parent;
  released->parent = nullptr;
  auto it = std::find(owner->children.begin(), owner->children.end(), released);
  if (it == owner->children.end()) {
    ReportFault(kFatalProcessData2, "fault in dynamic process data structure",
                "simulation result not reliable");
    return;
  }
  owner->children.erase(it);
  // The child is erased before this, because a parent resumed in WaitForChildren checks that the
  // list is empty. Of three children, the first two just leave and the third activates the parent.
  if (owner->children.empty()) owner->Activate();
}

}  // namespace Kelvox
