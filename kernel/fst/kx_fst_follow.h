// Following an FST dump that a simulation writes. Its writer adds a block
// of value changes at each flush and leaves the blocks before it as they
// are; the blocks after the last time read are decoded alone and
// appended (kx_fst_append). A dump created anew (a new run: another
// file), one whose blocks read before changed, and one whose closing told
// what its blocks could not (kx_fst_vcd_text: kFstDecodeReadWhole) is
// loaded whole again; one that did not change needs no read at all.
#pragma once

#include <cstdint>
#include <string>

namespace Kelvox {

class TKxVcdParser;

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
  // After it: whether the parser can read on (the load read the dump
  // cleanly and kept its tables), and the last time it read.
  void Loaded(bool can_read_on, uint64_t last_time);
  // Another dump was loaded.
  void Forget() { active_ = false; }
  // The last load was of an FST dump.
  bool Active() const { return active_; }
  // kAppendNothingNew while the file is as it was when last read,
  // kAppendRead when its new blocks were read on, else kAppendReload
  // (kx_vcd_load_result.h).
  int Append(TKxVcdParser& parser);

 private:
  // The file as it is now, where its complete blocks end, and the
  // fingerprint of the bytes before that.
  void Look();

  bool active_ = false;
  bool can_read_on_ = false;
  std::string path_;
  TKxFileStamp stamp_;
  uint64_t blocks_end_ = 0;
  bool closed_ = false;
  uint64_t tail_ = 0;
  uint64_t last_time_ = 0;
};

}  // namespace Kelvox
