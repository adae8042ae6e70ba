#include "kernel/memory/kx_big_block.h"

#include <sys/mman.h>

#include <cstdint>

namespace Kelvox {

void* KxMapBig(std::size_t bytes) {
  // A huge page more, so that a huge-page aligned block lies inside; the
  // rest goes back at once.
  const std::size_t mapped_bytes = bytes + kBigBlockBytes;
  void* mapped = mmap(nullptr, mapped_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kBigBlockBytes - 1) & ~(static_cast<uintptr_t>(kBigBlockBytes) - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t tail = start + mapped_bytes - (aligned + bytes);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

void KxUnmapBig(void* block, std::size_t bytes) {
  if (block) munmap(block, bytes);
}

}  // namespace Kelvox
