// TKxThreadStack: the stack a thread process runs on, and the switches
// between it and the code that runs the thread (the scheduler). Threads
// are coroutines: only one stack runs at a time, all on the scheduler's
// own system thread, and control passes only through SwitchIn, SwitchOut
// and Finish.
//
// The stack is mapped memory with an inaccessible guard page below it, so
// that a thread overrunning its stack faults at once instead of writing
// over other memory. Switches are announced to AddressSanitizer when the
// kernel is built with it.
#pragma once

#include <cstddef>

namespace Kelvox {

inline constexpr std::size_t kKxDefaultThreadStack = 256 * 1024;

class TKxThreadStack {
 public:
  using TEntry = void (*)(void* argument);

  TKxThreadStack() = default;
  ~TKxThreadStack();
  TKxThreadStack(const TKxThreadStack&) = delete;
  TKxThreadStack& operator=(const TKxThreadStack&) = delete;

  // Maps a stack of at least `size` usable bytes (rounded up to whole
  // pages) below which lies the guard page. False when the system refuses.
  bool Allocate(std::size_t size);
  bool Allocated() const { return block_ != nullptr; }

  // The next SwitchIn starts entry(argument) from the top of the stack;
  // whatever the stack held before is dropped.
  void Fresh(TEntry entry, void* argument);
  // Runs the thread until it switches out or finishes. Only for a stack
  // that is fresh or switched out, not for one that runs or has finished.
  void SwitchIn();
  // From inside the thread: back to where SwitchIn was called; returns when
  // the thread is switched in again.
  void SwitchOut();

  bool Running() const { return running_; }
  bool Finished() const { return finished_; }
  // The stack whose thread is executing now; null on the scheduler's stack.
  static TKxThreadStack* Current();

  // The usable stack: [Bottom(), Bottom() + Size()).
  char* Bottom() const { return static_cast<char*>(block_) + guard_; }
  std::size_t Size() const { return size_; }

 private:
  static void Start();
  [[noreturn]] void Finish();
  void Release();

  void* block_ = nullptr;  // the guard page, then the stack
  std::size_t mapped_ = 0;
  std::size_t guard_ = 0;
  std::size_t size_ = 0;
  void* thread_sp_ = nullptr;  // saved context of the thread
  void* caller_sp_ = nullptr;  // saved context of the code that switched in
  TEntry entry_ = nullptr;
  void* argument_ = nullptr;
  bool running_ = false;
  bool finished_ = false;
  TKxThreadStack* outer_ = nullptr;  // Current() before this stack was entered
  // AddressSanitizer's view of the switches: the caller's stack bounds and
  // the thread's saved fake stack.
  const void* caller_bottom_ = nullptr;
  std::size_t caller_size_ = 0;
  void* thread_fake_stack_ = nullptr;
};

}  // namespace Kelvox
