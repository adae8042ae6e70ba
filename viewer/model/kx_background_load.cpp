#include "viewer/model/kx_background_load.h"

#include <new>
#include <system_error>

namespace Kelvox {

TKxBackgroundLoad::~TKxBackgroundLoad() {
  if (Running()) {
    Cancel();
    Wait();
  }
}

namespace {

int LoadJob(TKxViewerHost& host, const std::string& path) {
  // The kernel ends a load that runs out of memory itself; the request
  // around it must not take the program down either.
  try {
    return host.LoadVcd(path);
  } catch (const std::bad_alloc&) {
    return kLoadOutOfMemory;
  }
}

int AppendJob(TKxViewerHost& host, const std::string&) {
  try {
    return host.AppendVcd();
  } catch (const std::bad_alloc&) {
    return kAppendReload;  // what was read is lost: the dump is read whole
  }
}

}  // namespace

bool TKxBackgroundLoad::Start(const THostOps* ops, const std::string& path) {
  append_ = false;
  return Launch(ops, LoadJob, path, "Can't start loading " + path);
}

bool TKxBackgroundLoad::StartAppend(const THostOps* ops) {
  append_ = true;
  return Launch(ops, AppendJob, {}, "Can't read on in the dump");
}

bool TKxBackgroundLoad::Launch(const THostOps* ops, int (*job)(TKxViewerHost&, const std::string&),
                               const std::string& path, const std::string& what) {
  if (Running()) return false;
  host_.SetOps(ops);
  progress_ = host_.LoadProgress();
  // Cleared here, before the thread exists: a cancel given at once must
  // not be lost to a reset inside the load.
  if (progress_) {
    progress_->cancel = false;
    progress_->bytes_read = 0;
    progress_->total_bytes = 0;
  }
  done_ = false;
  result_ = 0;
  start_error_.clear();
  // A process at its limit of threads, or of memory for their stacks,
  // cannot start one: the job does not begin and the user is told why.
  try {
    thread_ = std::thread([this, job, path] {
      result_ = job(host_, path);
      done_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error& error) {
    start_error_ = what + ": no thread for the " + (append_ ? "read" : "load") + " (" + error.what() + ")";
    return false;
  } catch (const std::bad_alloc&) {
    start_error_ = what + ": out of memory";
    return false;
  }
  return true;
}

bool TKxBackgroundLoad::JoinIfDone() {
  if (!Running() || !done_.load(std::memory_order_acquire)) return false;
  thread_.join();
  return true;
}

void TKxBackgroundLoad::Wait() {
  if (Running()) thread_.join();
}

void TKxBackgroundLoad::Cancel() {
  if (progress_) progress_->cancel = true;
}

bool TKxBackgroundLoad::CancelRequested() const { return progress_ && progress_->cancel.load(); }

uint64_t TKxBackgroundLoad::BytesRead() const { return progress_ ? progress_->bytes_read.load() : 0; }

uint64_t TKxBackgroundLoad::TotalBytes() const { return progress_ ? progress_->total_bytes.load() : 0; }

}  // namespace Kelvox
