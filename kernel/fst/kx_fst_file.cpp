/*
 * Recognises an FST dump by its first nine bytes and checks that its blocks chain up to the file's
 * end. Both work from the same head, a type byte and an eight-byte big-endian length, and neither
 * looks at a block's data.
 */
#include "kernel/fst/kx_fst_file.h"

#include <sys/stat.h>

#include <cstdio>

namespace Kelvox {

namespace {

constexpr unsigned char kHeaderBlock = 0;
constexpr unsigned char kGzipWrapperBlock = 254;
constexpr uint64_t kHeaderSectionBytes = 329;
constexpr std::size_t kSniffBytes = 9;

}  // namespace

bool LooksLikeFst(const unsigned char* bytes, std::size_t size) {
  if (size < kSniffBytes) return false;
  if (bytes[0] == kGzipWrapperBlock) return true;
  if (bytes[0] != kHeaderBlock) return false;
  uint64_t length = 0;
  // The most significant byte comes first: a length ending in bytes 1 and 73 gives 1 * 256 + 73 =
  // 329.
  for (std::size_t i = 1; i < kSniffBytes; ++i) length = length << 8 | bytes[i];
  return length == kHeaderSectionBytes;
}

bool IsFstFile(const char* path) {
  // Only a file can be an FST dump (the library seeks in it); the first
  // bytes of a pipe read here would be missing for the VCD reader.
  struct stat info;
  if (!path || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  unsigned char bytes[kSniffBytes];
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  return LooksLikeFst(bytes, got);
}

bool FstBlocksFit(const char* path, uint64_t& bad_offset) {
  bad_offset = 0;
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  uint64_t size = 0;
  if (fseeko(file, 0, SEEK_END) == 0) size = static_cast<uint64_t>(ftello(file));
  uint64_t at = 0;
  bool fits = true;
  while (at < size) {
    unsigned char head[kSniffBytes];
    if (fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0 ||
        std::fread(head, 1, sizeof head, file) != sizeof head) {
      fits = false;
      break;
    }
    if (at == 0 && head[0] == kGzipWrapperBlock) break;
    uint64_t length = 0;
    for (std::size_t i = 1; i < kSniffBytes; ++i) length = length << 8 | head[i];
    // The length counts its own eight bytes, so less is impossible. Comparing with what remains
    // avoids an overflow in at + 1 + length. In a 400-byte file a first length of 329 moves at to
    // 330, where only 69 ends exactly at 400.
    if (length < kSniffBytes - 1 || length > size - at - 1) {
      fits = false;
      break;
    }
    at += 1 + length;
  }
  std::fclose(file);
  if (!fits) bad_offset = at;
  return fits;
}

}  // namespace Kelvox
