// Following an FST dump that a simulation writes: the library decodes a
// dump only from its start, so a dump that changed after its load is
// loaded whole again (its writer flushed a block, closed it, or a new run
// wrote it anew); one that did not change needs no read at all.
#pragma once

#include <cstdint>
#include <string>

namespace Kelvox {

// A file as a stat gives it; a writer that creates the file anew makes
// another inode, one that writes into it another size or time.
struct TKxFileStamp {
  bool exists = false;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified_ns = 0;

  bool operator==(const TKxFileStamp&) const = default;
};

TKxFileStamp StampOfFile(const char* path);

class TKxFstFollow {
 public:
  // Before the load of an FST dump, good or not: what its writer adds
  // during the load is seen by the next Append.
  void Loading(const char* path);
  // Another dump was loaded.
  void Forget() { active_ = false; }
  // The last load was of an FST dump.
  bool Active() const { return active_; }
  // kAppendNothingNew while the file is as it was at its load, else
  // kAppendReload (kx_vcd_load_result.h).
  int Append() const;

 private:
  bool active_ = false;
  std::string path_;
  TKxFileStamp stamp_;
};

}  // namespace Kelvox
