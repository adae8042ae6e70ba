// TKxProcess: a process of a design - the body of an always or initial
// block, or a thread that waits on delays and events on a stack of its
// own. Designs compiled against the kernel derive from it and override
// Body.
//
// A thread's body runs as a coroutine: Delay, WaitOn and WaitForChildren
// switch back to the scheduler, which switches in again when the delay has
// passed, the event came or the last child finished. Evaluation
// temporaries of the pools do not survive a wait.
//
// A fork: children are made with the parent given and kProcessDynamic;
// when the last of them finishes, the scheduler's ReleaseChild activates
// the parent again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_process_ext.h"

namespace Kelvox {

class TKxProcess : public TKxProcessBase {
 public:
  // A user process (kProcessOfModule is added to flags) in the module of
  // its creation, whose process list owns it. A thread gets a stack of
  // stackSize bytes; a dynamic process joins the simulator's dynamic set;
  // a parent takes the new process as a child.
  TKxProcess(const char* name, uint32_t flags, TKxProcess* parent = nullptr,
             std::size_t stackSize = kKxDefaultThreadStack);
  ~TKxProcess() override;

  // A thread switches to its stack; any other process calls Body, and is
  // finished afterwards unless it waits for its values (wire events).
  void Run() override;
  void Disable() override;
  bool Activate() override;
  void Hold() override { flags |= kProcessHeld; }
  void Rearm(bool keepStack) override;
  // 128 the name (null without one), 0x10000000 the kind list ("dynamic
  // always thread exec at end wire_events time delay", as they apply), 112
  // as for every process, anything else null.
  const char* PropertyText(int code) override;
  void AddEventVariable(TKxVar* variable) override;
  void SensitiveTo(TKxVar* expression) override;
  // For a dynamic child that finished: it leaves its parent's children,
  // and the last one to leave activates the parent (the join of a fork).
  void ReleaseChild(TKxProcessBase* child) override;
  // The behaviour; designs override it.
  virtual void Body() {}

  // ---- Waits, inside the body of a thread --------------------------------
  // Resumes `steps` time steps later (0: later in this step).
  void Delay(uint64_t steps);
  // The same with a delay held by a variable; an unknown one is refused.
  void DelayBy(TKxVar* amount);
  // Resumes when any of the variables changes (an edge reference: on that
  // edge of its lsb).
  void WaitOn(std::initializer_list<TKxVar*> events);
  void WaitOn(TKxVar* event) { WaitOn({event}); }
  // Resumes when every child has finished.
  void WaitForChildren();

  std::optional<std::string> name;
  std::vector<TKxProcess*> children;
  TKxProcess* parent = nullptr;
  std::unique_ptr<TKxProcessExt> ext;
  std::vector<TKxVar*> sensitivity;  // owned aliases, linked while active
  std::set<TKxVar*> events;          // what a waiting thread waits on

 private:
  static void ThreadMain(void* self);
  void RunThread();
  void FreshStack();
  bool OnOwnStack() const;
  void DisableChildren();
  void DetachFromValues();
  void DropEvents();
  const char* KindList() const;
};

}  // namespace Kelvox
