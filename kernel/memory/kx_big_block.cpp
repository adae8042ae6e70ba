#include "kernel/memory/kx_big_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "kernel/memory/kx_leak_roots.h"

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
  // Its objects point to heap ones (a history object to its body).
  KxAddLeakRoot(block, bytes);
  return block;
}

std::size_t KxReleasePages(void* from, void* to) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(to) & ~(page - 1);
  if (end <= start) return 0;
  // A huge page in part given back is split into small ones first.
  if (madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) != 0) return 0;
  return end - start;
}

void KxUnmapBig(void* block, std::size_t bytes) {
  if (!block) return;
  KxForgetLeakRoot(block, bytes);
  munmap(block, bytes);
}

}  // namespace Kelvox
