#include "kernel/fst/kx_fst_file.h"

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
  for (std::size_t i = 1; i < kSniffBytes; ++i) length = length << 8 | bytes[i];
  return length == kHeaderSectionBytes;
}

bool IsFstFile(const char* path) {
  if (!path) return false;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  unsigned char bytes[kSniffBytes];
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  return LooksLikeFst(bytes, got);
}

}  // namespace Kelvox
