// How much memory the system can give a process without swapping: the
// kernel's own estimate (MemAvailable), which counts the page cache it can
// drop. Free pages alone leave the cache out, and after a big file has been
// read nearly all memory is cache.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Kelvox {

// MemAvailable of a /proc/meminfo text, in bytes; nothing when it has none.
std::optional<uint64_t> MemAvailableOf(std::string_view meminfo);
// The system's available memory: MemAvailable, else the free pages; nothing
// when neither can be read.
std::optional<uint64_t> AvailableMemoryBytes();

}  // namespace Kelvox
