// TKxBackgroundLoad: a VCD load, or a read of what was appended to the
// loaded dump, on a thread of its own, so the window stays alive while a
// dump of gigabytes is read. The window starts it,
// polls JoinIfDone() and the progress a few times a second, and may
// cancel it; it must not send any other request to the kernel until
// JoinIfDone() has answered true, since the load owns the kernel while it
// runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

class TKxBackgroundLoad {
 public:
  TKxBackgroundLoad() = default;
  // A load still running is cancelled and waited for.
  ~TKxBackgroundLoad();
  TKxBackgroundLoad(const TKxBackgroundLoad&) = delete;
  TKxBackgroundLoad& operator=(const TKxBackgroundLoad&) = delete;

  // Starts loading `path` through its own host request record. False when
  // a load is already running, or when no thread could be started for it
  // (StartError says so).
  bool Start(const THostOps* ops, const std::string& path);
  // Starts reading what was appended to the loaded dump (AppendVcd); the
  // result is a kAppend... code. False as for Start.
  bool StartAppend(const THostOps* ops);
  // The running (or last) job reads on in the loaded dump.
  bool IsAppend() const { return append_; }
  // Why the last Start could not start a thread, as a line for the user;
  // empty when it could.
  const std::string& StartError() const { return start_error_; }
  bool Running() const { return thread_.joinable(); }
  // When a started load has ended, joins its thread and answers true, once;
  // Result() then holds the load's result. False while it runs, and after.
  bool JoinIfDone();
  int Result() const { return result_; }
  // Asks the reader to stop at its next block.
  void Cancel();
  bool CancelRequested() const;
  // The bytes read and the file's size (0 when unknown, a pipe).
  uint64_t BytesRead() const;
  uint64_t TotalBytes() const;
  // Waits for the end of a running load (cancelled or not).
  void Wait();

 private:
  TKxViewerHost host_;
  TKxLoadProgress* progress_ = nullptr;
  std::thread thread_;
  // Runs `job` on the thread; `what` names it in StartError.
  bool Launch(const THostOps* ops, int (*job)(TKxViewerHost&, const std::string&), const std::string& path,
              const std::string& what);

  std::atomic<bool> done_{false};
  bool append_ = false;
  int result_ = 0;
  std::string start_error_;
};

}  // namespace Kelvox
