// Copying a dump into a growing file, shared by the benchmarks that follow
// one while it is written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace KelvoxBench {

// The next `bytes` of from onto the end of to, flushed so that a reader
// sees them; false when either file failed.
inline bool CopyBytes(std::FILE* from, std::FILE* to, uint64_t bytes, std::vector<char>& buffer) {
  while (bytes > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(bytes, buffer.size()));
    if (std::fread(buffer.data(), 1, n, from) != n || std::fwrite(buffer.data(), 1, n, to) != n) return false;
    bytes -= n;
  }
  return std::fflush(to) == 0;
}

}  // namespace KelvoxBench
