/*
 * Takes the memory estimate from /proc/meminfo, and multiplies free pages by the page size when
 * that file can't be opened or yields no usable value.
 */
#include "kernel/memory/kx_available_memory.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace Kelvox {

std::optional<uint64_t> MemAvailableOf(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  for (std::size_t at = 0; at < meminfo.size();) {
    std::size_t end = meminfo.find('\n', at);
    if (end == std::string_view::npos) end = meminfo.size();
    const std::string_view line = meminfo.substr(at, end - at);
    // After a last line without a newline this passes the end, which stops the loop.
    at = end + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::size_t i = kKey.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
    uint64_t kib = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      // Keeps kib * 10 + 9 within UINT64_MAX / 1024, so neither this step nor the final conversion
      // to bytes can wrap.
      if (kib > (UINT64_MAX / 1024 - 9) / 10) return std::nullopt;
      kib = kib * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    return kib * 1024;
  }
  return std::nullopt;
}

std::optional<uint64_t> AvailableMemoryBytes() {
  if (std::FILE* file = std::fopen("/proc/meminfo", "r")) {
    char text[8192];
    const std::size_t got = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    if (const std::optional<uint64_t> available = MemAvailableOf(std::string_view(text, got))) return available;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_bytes = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 on failure, which the casts below would turn into a huge size.
  if (pages <= 0 || page_bytes <= 0) return std::nullopt;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_bytes);
}

}  // namespace Kelvox
