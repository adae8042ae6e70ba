// TKxTextQueue: kernel text that arrives on the load's thread, kept in
// order until the window's thread takes it.
#pragma once

#include <mutex>
#include <string>

namespace Kelvox {

class TKxTextQueue {
 public:
  void Push(const char* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ += text ? text : "";
  }
  // Everything pushed so far, in order; the queue is empty afterwards.
  std::string Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(pending_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::string pending_;
};

}  // namespace Kelvox
