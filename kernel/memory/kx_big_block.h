// Big blocks of memory for the tables of a big dump (history objects,
// declared variables): mapped from the system in whole huge pages where it
// can, so that a million objects cost a few page faults and few address
// translations instead of one of each for every 4 KB.
#pragma once

#include <cstddef>

namespace Kelvox {

// The size of a big block: one huge page.
inline constexpr std::size_t kBigBlockBytes = std::size_t{2} << 20;

// A zero-filled block of kBigBlockBytes; null when the system refused.
void* KxMapBigBlock();
// Gives a block of KxMapBigBlock back.
void KxUnmapBigBlock(void* block);

}  // namespace Kelvox
