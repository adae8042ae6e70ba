// TKxThread: a worker thread that is created suspended, suspends itself,
// is resumed from outside, can be asked to terminate, and can run a
// function synchronously on the window's thread.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace Kelvox {

// Hands a function to the window's thread. It may run it at once (a
// terminal front-end or a test, which have no event loop) or queue it for
// the window's event loop; it must not wait for it, because the thread
// that waits is the worker and the host does the waiting itself.
using TKxWindowPost = std::function<void(std::function<void()>)>;

// A post that runs the function at once on the calling thread.
TKxWindowPost DirectWindowPost();

class TKxThread {
 public:
  explicit TKxThread(TKxWindowPost post);
  // Finish() must have run before a derived part goes away; the derived
  // class calls it in its own destructor, this one again for safety.
  virtual ~TKxThread();
  TKxThread(const TKxThread&) = delete;
  TKxThread& operator=(const TKxThread&) = delete;

  // Starts the thread the first time, wakes it from Suspend() later.
  void Resume();
  // Asks Execute to end at its next check of Terminated().
  void Terminate();
  bool Terminated() const;
  // True while the thread waits in Suspend() or has not been started.
  bool Suspended() const;
  // True once Execute has returned.
  bool Ended() const;
  // Blocks until the thread is suspended or has ended.
  void WaitIdle() const;
  // Requests termination, resumes the thread and waits for its end. While
  // waiting it runs the synchronous calls the thread makes, so a thread
  // caught in a call to the window's thread cannot dead-lock the window.
  void Finish();

 protected:
  virtual void Execute() = 0;
  // Called by the thread itself: waits until resumed or terminated.
  void Suspend();
  // Runs fn on the window's thread and waits for it; an exception fn
  // throws is raised again here. Outside the worker fn runs at once.
  void Synchronize(const std::function<void()>& fn);

 private:
  struct TState;
  void Main();

  std::shared_ptr<TState> state_;
  TKxWindowPost post_;
  std::thread thread_;
};

}  // namespace Kelvox
