// The program's operator new and delete: plain malloc and free, with the
// one failure FailAllocation asks for. Every form is replaced, so that no
// block is freed by an allocator other than the one that made it.
#include "tests/faults/allocation_faults.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Funnels the replaced forms of operator new into one allocator that counts down to a requested
// failure. FailAllocation arms the countdown, Allocate spends it and records the hit in gFailed,
// and StopAllocationFaults disarms it and reports the hit. Zero or less means no fault is pending.
std::atomic<long> gCountdown{0};
std::atomic<bool> gFailed{false};

void* Allocate(std::size_t bytes, std::size_t alignment) {
  // With FailAllocation(2), the first call fetches 2 and is served, the second fetches 1 and
  // throws, and later calls see 0 and skip the decrement. Threads racing past the load still get
  // one failure, since only one of them can fetch the 1.
  if (gCountdown.load(std::memory_order_relaxed) > 0 && gCountdown.fetch_sub(1) == 1) {
    gFailed = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhaustion below, while operator new must
  // return a non-null pointer.
  if (bytes == 0) bytes = 1;
  void* block = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    block = std::malloc(bytes);
  } else if (posix_memalign(&block, alignment, bytes) != 0) {
    // posix_memalign reports failure by its return value, so null is set here for the shared check
    // below.
    block = nullptr;
  }
  if (!block) throw std::bad_alloc();
  return block;
}

// Nothrow requests spend the same countdown; a requested fault reaches their caller as null, with
// gFailed still set.
void* AllocateOrNull(std::size_t bytes, std::size_t alignment) noexcept {
  try {
    return Allocate(bytes, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace KelvoxTest {

void FailAllocation(long n) {
  // Cleared before arming, so that a fault hit right after arming is not erased.
  gFailed = false;
  gCountdown = n;
}

bool StopAllocationFaults() {
  gCountdown = 0;
  return gFailed.exchange(false);
}

}  // namespace KelvoxTest

void* operator new(std::size_t n) { return Allocate(n, kPlain); }
void* operator new[](std::size_t n) { return Allocate(n, kPlain); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n, kPlain); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n, kPlain); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateOrNull(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateOrNull(n, static_cast<std::size_t>(a));
}

// free accepts blocks from both malloc and posix_memalign, so the delete forms can ignore size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
// The nothrow forms run when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
