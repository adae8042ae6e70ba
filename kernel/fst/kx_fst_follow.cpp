#include "kernel/fst/kx_fst_follow.h"

#include <sys/stat.h>

#include "kernel/vcd/kx_vcd_load_result.h"

namespace Kelvox {

TKxFileStamp StampOfFile(const char* path) {
  struct stat info;
  if (!path || ::stat(path, &info) != 0) return {};
  return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
          static_cast<uint64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void TKxFstFollow::Loading(const char* path) {
  active_ = true;
  path_ = path ? path : "";
  stamp_ = StampOfFile(path_.c_str());
}

int TKxFstFollow::Append() const {
  return StampOfFile(path_.c_str()) == stamp_ ? kAppendNothingNew : kAppendReload;
}

}  // namespace Kelvox
