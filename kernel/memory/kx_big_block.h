// Big blocks of memory for the tables of a big dump (history objects,
// declared variables, lookup tables): mapped from the system in whole huge
// pages where it can, so that a million objects cost a few page faults,
// and a lookup into a table of many megabytes few address translations
// instead of one of each for every 4 KB.
#pragma once

#include <cstddef>

namespace Kelvox {

// The size of a big block: one huge page.
inline constexpr std::size_t kBigBlockBytes = std::size_t{2} << 20;

// A zero-filled mapping of bytes (a multiple of kBigBlockBytes) aligned to
// a huge page; null when the system refused.
void* KxMapBig(std::size_t bytes);
// Gives a mapping of KxMapBig back, with its size.
void KxUnmapBig(void* block, std::size_t bytes);

// Gives the whole pages between from and to (inside one mapping of
// KxMapBig) back to the system; they read as zeros again, and a write
// faults a page in anew. Returns the bytes given back.
std::size_t KxReleasePages(void* from, void* to);

// A zero-filled block of kBigBlockBytes; null when the system refused.
inline void* KxMapBigBlock() { return KxMapBig(kBigBlockBytes); }
// Gives a block of KxMapBigBlock back.
inline void KxUnmapBigBlock(void* block) { KxUnmapBig(block, kBigBlockBytes); }

}  // namespace Kelvox
