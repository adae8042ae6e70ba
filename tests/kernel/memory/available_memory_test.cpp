#include "kernel/memory/kx_available_memory.h"

#include <gtest/gtest.h>

using namespace Kelvox;

namespace {

// The page cache counts: the available figure, not the free one, decides
// whether the histories can be sealed after a big dump was read.
TEST(AvailableMemoryTest, MemAvailableOfMeminfo) {
  struct Case {
    const char* text;
    std::optional<uint64_t> bytes;
  };
  const Case cases[] = {
      {"MemTotal:       24000000 kB\nMemFree:          100000 kB\nMemAvailable:   20000000 kB\n",
       uint64_t{20000000} * 1024},
      {"MemAvailable:\t5 kB\n", uint64_t{5} * 1024},
      {"MemAvailable: 7 kB", uint64_t{7} * 1024},  // no line feed at the end
      {"MemTotal: 5 kB\nMemFree: 3 kB\n", std::nullopt},
      {"MemAvailable: kB\n", std::nullopt},
      {"MemAvailable: 99999999999999999999999 kB\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MemAvailableOf(c.text), c.bytes) << c.text;
  EXPECT_TRUE(AvailableMemoryBytes().has_value());
}

}  // namespace
