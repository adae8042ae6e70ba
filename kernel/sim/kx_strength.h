// Drive strengths of wired nets. A 4-bit strength value has bit 3 set for
// a strength of 1 values and the level 0-7 in bits 0-2; the table gives the
// S0 and S1 plane words of its strength code (S0 + 2 S1: 0 weak, 1 pull,
// 2 strong, 3 supply). Levels 0-3 all count as weak.
#pragma once

#include <cstdint>

namespace Kelvox {

struct TKxStrengthWords {
  uint32_t s0;
  uint32_t s1;
};

inline constexpr TKxStrengthWords kStrengthTable[16] = {
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {~0u, 0}, {~0u, 0}, {0, ~0u}, {~0u, ~0u},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {~0u, 0}, {~0u, 0}, {0, ~0u}, {~0u, ~0u},
};

// The strengths a driver without strengths of its own drives with.
inline constexpr unsigned kDefaultStrength1 = 14;  // strong 1
inline constexpr unsigned kDefaultStrength0 = 6;   // strong 0
// Strength values that do not drive: their bits become z.
inline constexpr unsigned kHighZ0 = 0;
inline constexpr unsigned kHighZ1 = 8;

}  // namespace Kelvox
