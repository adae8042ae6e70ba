#include "kernel/fst/kx_fst_writing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace Kelvox {

namespace {

// The block types the writer uses (the library's fstBlockType).
constexpr unsigned char kHeader = 0;
constexpr unsigned char kValueChanges = 1;
constexpr unsigned char kHierarchyGzip = 4;
constexpr unsigned char kValueChangesAlias = 5;
constexpr unsigned char kHierarchyLz4 = 6;
constexpr unsigned char kHierarchyLz4Duo = 7;
constexpr unsigned char kValueChangesAlias2 = 8;
constexpr unsigned char kGzipWrapper = 254;
constexpr unsigned char kSkip = 255;
// In the header: the count of value-change blocks, which the writer puts
// in when it closes the file.
constexpr long kBlockCountOffset = 65;
constexpr std::size_t kHeadBytes = 9;

uint64_t BigEndian(const unsigned char* bytes) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | bytes[i];
  return value;
}

bool IsHierarchy(unsigned char type) {
  return type == kHierarchyGzip || type == kHierarchyLz4 || type == kHierarchyLz4Duo;
}

bool IsValueChanges(unsigned char type) {
  return type == kValueChanges || type == kValueChangesAlias || type == kValueChangesAlias2;
}

// The hierarchy the writer keeps beside the dump until it closes it.
bool HasSideHierarchy(const char* path) {
  struct stat info;
  const std::string side = std::string(path) + ".hier";
  return ::stat(side.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

class TFile {
 public:
  explicit TFile(const char* path) : file_(std::fopen(path, "rb")) {}
  ~TFile() {
    if (file_) std::fclose(file_);
  }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  bool Read(uint64_t at, unsigned char* bytes, std::size_t size) {
    return fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(bytes, 1, size, file_) == size;
  }
  uint64_t Size() {
    struct stat info;
    return ::fstat(fileno(file_), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  }
  explicit operator bool() const { return file_ != nullptr; }

 private:
  std::FILE* file_;
};

}  // namespace

TKxFstWriteState FstWriteState(const char* path) {
  TKxFstWriteState state;
  TFile file(path);
  unsigned char head[kHeadBytes];
  if (!path || !file || !file.Read(0, head, sizeof head)) return state;
  // A dump gzipped as a whole is made from the finished one, when its
  // writer closes it; its length is put in once that is done.
  if (head[0] == kGzipWrapper) {
    if (BigEndian(head + 1) == 0) state.writing = TKxFstWriting::kNothingYet;
    return state;
  }
  unsigned char count[8];
  if (head[0] != kHeader || !file.Read(kBlockCountOffset, count, sizeof count)) return state;
  // A closed file counts its blocks; one cut short where its hierarchy
  // was is damaged, not being written.
  const bool counted = BigEndian(count) != 0;
  const uint64_t size = file.Size();
  state.blocks_end = std::min(size, kFstHeaderBlockBytes);
  bool hierarchy = false;
  for (uint64_t at = kFstHeaderBlockBytes; at + kHeadBytes <= size && !hierarchy;) {
    if (!file.Read(at, head, sizeof head)) break;
    const uint64_t length = BigEndian(head + 1);
    // The block being filled, or one that does not fit: the end of what
    // can be read.
    if (length < 8 || length > size - at - 1 || head[0] == kSkip) break;
    hierarchy = IsHierarchy(head[0]);
    at += 1 + length;
    if (IsValueChanges(head[0])) {
      ++state.blocks;
      state.blocks_end = at;
    }
  }
  if (hierarchy || counted) return state;
  state.writing =
      state.blocks > 0 && HasSideHierarchy(path) ? TKxFstWriting::kFlushed : TKxFstWriting::kNothingYet;
  return state;
}

}  // namespace Kelvox
