#include "kernel/fst/kx_fst_follow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "kernel/fst/kx_fst_append.h"
#include "kernel/fst/kx_fst_writing.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_load_result.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace Kelvox {

namespace {

// The bytes before the end of the blocks read that must stay as they
// were: the last block read, or most of it; never the header, which the
// writer rewrites when it closes the file.
constexpr uint64_t kTailBytes = 4096;
uint64_t TailStart(uint64_t end) { return std::max(kFstHeaderBlockBytes, end - std::min(end, kTailBytes)); }

// FNV-1a of the bytes [from, to) of the file; 0 when they cannot be read.
uint64_t Fingerprint(const char* path, uint64_t from, uint64_t to) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(to > from ? to - from : 0));
  const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(from));
  ::close(fd);
  if (got != static_cast<ssize_t>(bytes.size())) return 0;
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

}  // namespace

TKxFileStamp StampOfFile(const char* path) {
  struct stat info;
  if (!path || ::stat(path, &info) != 0) return {};
  return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
          static_cast<uint64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void TKxFstFollow::Look() {
  stamp_ = StampOfFile(path_.c_str());
  const TKxFstWriteState state = FstWriteState(path_.c_str());
  blocks_end_ = state.blocks_end;
  closed_ = state.writing == TKxFstWriting::kClosed;
  tail_ = Fingerprint(path_.c_str(), TailStart(blocks_end_), blocks_end_);
}

void TKxFstFollow::Loading(const char* path) {
  active_ = true;
  can_read_on_ = false;
  path_ = path ? path : "";
  Look();
}

void TKxFstFollow::Loaded(bool can_read_on, uint64_t last_time) {
  can_read_on_ = can_read_on;
  last_time_ = last_time;
}

int TKxFstFollow::Append(TKxVcdParser& parser) {
  const TKxFileStamp now = StampOfFile(path_.c_str());
  if (now == stamp_) return kAppendNothingNew;
  // The same file, its blocks read before as they were.
  const bool same = can_read_on_ && now.exists && now.device == stamp_.device && now.inode == stamp_.inode &&
                    now.size >= blocks_end_ &&
                    Fingerprint(path_.c_str(), TailStart(blocks_end_), blocks_end_) == tail_;
  if (!same) return kAppendReload;
  const uint64_t read_to = blocks_end_;
  const bool was_closed = closed_;
  Look();
  // No block more. Closed without one, the file now tells its blackouts,
  // which the blocks read could not: read whole.
  if (blocks_end_ <= read_to) return closed_ && !was_closed ? kAppendReload : kAppendNothingNew;
  const int result = AppendFst(parser, path_.c_str(), last_time_);
  if (result != kAppendRead) {
    can_read_on_ = false;
    return kAppendReload;
  }
  last_time_ = gKxSim->Now();
  return result;
}

}  // namespace Kelvox
