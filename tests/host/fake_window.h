// A window for host tests: records the status words and console text it
// receives, can hold the worker inside the "busy" status call, and offers
// both a direct post and a queued one that the test pumps like an event
// loop.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/kx_host.h"

namespace KelvoxTest {

struct TFakeWindowLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<unsigned> statuses;
  std::string console;
  int after_loads = 0;
  int opens = 0;
  int closes = 0;
  int terminates = 0;
  bool hold_busy = false;   // the busy status call waits while this is set
  bool throw_on_busy = false;
  std::deque<std::function<void()>> queue;  // the queued post's calls
};

inline TFakeWindowLog& WindowLog() {
  static TFakeWindowLog log;
  return log;
}

inline void FakeStatus(unsigned flags) {
  TFakeWindowLog& log = WindowLog();
  std::unique_lock<std::mutex> lock(log.mutex);
  log.statuses.push_back(flags);
  log.changed.notify_all();
  if (flags == Kelvox::kStatusBusy) {
    if (log.throw_on_busy) throw std::runtime_error("window failure");
    log.changed.wait(lock, [&log] { return !log.hold_busy; });
  }
}

inline void FakeConsoleText(const char* text) {
  std::lock_guard<std::mutex> lock(WindowLog().mutex);
  WindowLog().console += text;
}

inline void FakeAfterLoad(int /*with_config*/) {
  std::lock_guard<std::mutex> lock(WindowLog().mutex);
  ++WindowLog().after_loads;
}

inline const Kelvox::TFormOps kFakeFormOps = {FakeStatus, FakeConsoleText, FakeAfterLoad};

enum class TPost { kDirect, kQueued };

inline Kelvox::THostWindow FakeWindow(TPost post = TPost::kDirect) {
  Kelvox::THostWindow window;
  window.form_open = [](const Kelvox::THostOps*) {
    std::lock_guard<std::mutex> lock(WindowLog().mutex);
    ++WindowLog().opens;
    return &kFakeFormOps;
  };
  window.form_close = [] {
    std::lock_guard<std::mutex> lock(WindowLog().mutex);
    ++WindowLog().closes;
  };
  window.terminate = [] {
    std::lock_guard<std::mutex> lock(WindowLog().mutex);
    ++WindowLog().terminates;
  };
  if (post == TPost::kQueued) {
    window.post = [](std::function<void()> fn) {
      std::lock_guard<std::mutex> lock(WindowLog().mutex);
      WindowLog().queue.push_back(std::move(fn));
      WindowLog().changed.notify_all();
    };
  }
  return window;
}

// Runs the queued calls until the queue is empty.
inline void PumpWindowQueue() {
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(WindowLog().mutex);
      if (WindowLog().queue.empty()) return;
      fn = std::move(WindowLog().queue.front());
      WindowLog().queue.pop_front();
    }
    fn();
  }
}

// Waits until the worker is held in its busy status call.
inline void WaitForStatus(unsigned flags) {
  TFakeWindowLog& log = WindowLog();
  std::unique_lock<std::mutex> lock(log.mutex);
  log.changed.wait(lock, [&] {
    for (unsigned s : log.statuses) {
      if (s == flags) return true;
    }
    return false;
  });
}

inline void SetHoldBusy(bool hold) {
  std::lock_guard<std::mutex> lock(WindowLog().mutex);
  WindowLog().hold_busy = hold;
  WindowLog().changed.notify_all();
}

inline std::string ConsoleText() {
  std::lock_guard<std::mutex> lock(WindowLog().mutex);
  return WindowLog().console;
}

inline std::vector<unsigned> Statuses() {
  std::lock_guard<std::mutex> lock(WindowLog().mutex);
  return WindowLog().statuses;
}

inline void ResetWindowLog() {
  TFakeWindowLog& log = WindowLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.statuses.clear();
  log.console.clear();
  log.after_loads = log.opens = log.closes = log.terminates = 0;
  log.hold_busy = log.throw_on_busy = false;
  log.queue.clear();
}

}  // namespace KelvoxTest
