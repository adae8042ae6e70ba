#include "host/kx_thread.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace Kelvox {

namespace {

// The TKxThread whose Execute runs on this thread; null elsewhere.
thread_local const TKxThread* tCurrentThread = nullptr;

// One synchronous call: whoever takes it first (the window's thread through
// the post, or Finish) runs it.
struct TSyncCall {
  const std::function<void()>* fn = nullptr;
  bool taken = false;
  bool done = false;
  std::exception_ptr error;
};

}  // namespace

// Shared with every posted call, so that a call the window's event loop
// runs late finds its state alive even after the thread object is gone.
struct TKxThread::TState {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool started = false;
  bool suspended = true;
  bool terminated = false;
  bool ended = false;
  bool finishing = false;
  std::shared_ptr<TSyncCall> pending;

  // Runs call unless someone else took it. Called with the lock held;
  // releases it while the function runs.
  void Run(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TSyncCall>& call) {
    if (call->taken) return;
    call->taken = true;
    lock.unlock();
    try {
      (*call->fn)();
    } catch (...) {
      call->error = std::current_exception();
    }
    lock.lock();
    call->done = true;
    if (pending == call) pending.reset();
    changed.notify_all();
  }
};

TKxWindowPost DirectWindowPost() {
  return [](std::function<void()> fn) { fn(); };
}

TKxThread::TKxThread(TKxWindowPost post) : state_(std::make_shared<TState>()), post_(std::move(post)) {
  if (!post_) post_ = DirectWindowPost();
}

TKxThread::~TKxThread() { Finish(); }

void TKxThread::Resume() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->ended) return;
  state_->suspended = false;
  if (!state_->started) {
    state_->started = true;
    thread_ = std::thread(&TKxThread::Main, this);
    return;
  }
  state_->changed.notify_all();
}

void TKxThread::Terminate() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->terminated = true;
  state_->changed.notify_all();
}

bool TKxThread::Terminated() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->terminated;
}

bool TKxThread::Suspended() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->suspended;
}

bool TKxThread::Ended() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->ended;
}

void TKxThread::WaitIdle() const {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait(lock, [this] { return state_->suspended || state_->ended; });
}

void TKxThread::Finish() {
  if (tCurrentThread == this) return;  // the thread cannot wait for itself
  {
    // From here on the thread's synchronous calls run at once: this thread
    // waits below and touches nothing of the window meanwhile.
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->finishing = true;
  }
  Terminate();
  Resume();
  std::unique_lock<std::mutex> lock(state_->mutex);
  while (state_->started && !state_->ended) {
    if (state_->pending) {
      const std::shared_ptr<TSyncCall> call = state_->pending;
      state_->Run(lock, call);
      continue;
    }
    state_->changed.wait(lock);
  }
  lock.unlock();
  if (thread_.joinable()) thread_.join();
}

void TKxThread::Main() {
  tCurrentThread = this;
  try {
    Execute();
  } catch (...) {
    // An escaped exception ends the thread like a normal return.
  }
  tCurrentThread = nullptr;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->ended = true;
  state_->suspended = false;
  state_->changed.notify_all();
}

void TKxThread::Suspend() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  if (state_->terminated) return;
  state_->suspended = true;
  state_->changed.notify_all();
  state_->changed.wait(lock, [this] { return !state_->suspended || state_->terminated; });
  state_->suspended = false;
}

void TKxThread::Synchronize(const std::function<void()>& fn) {
  if (tCurrentThread != this) {
    fn();
    return;
  }
  std::unique_lock<std::mutex> lock(state_->mutex);
  if (state_->finishing) {
    // The window's thread is parked in Finish and touches nothing.
    lock.unlock();
    fn();
    return;
  }
  auto call = std::make_shared<TSyncCall>();
  call->fn = &fn;
  state_->pending = call;
  lock.unlock();
  std::weak_ptr<TState> weak = state_;
  post_([weak, call] {
    if (std::shared_ptr<TState> state = weak.lock()) {
      std::unique_lock<std::mutex> inner(state->mutex);
      state->Run(inner, call);
    }
  });
  lock.lock();
  state_->changed.wait(lock, [&call] { return call->done; });
  lock.unlock();
  if (call->error) std::rethrow_exception(call->error);
}

}  // namespace Kelvox
