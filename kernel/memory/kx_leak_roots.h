// Memory the kernel maps from the system itself (the big blocks of its
// tables, the sealed histories' block) is no heap block of the leak
// checker's: it does not look for pointers there, and would take the heap
// objects only such memory points to (a history's body, the value it reads
// records into) for leaks whenever it checks while they live, as a fuzzer
// does at its exit. Under the sanitizers these mappings are made known to
// it; elsewhere the calls cost nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KX_LEAK_CHECKED 1
#endif
#endif

#if defined(KX_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

namespace Kelvox {

// A mapping that may hold pointers to heap objects: the leak checker looks
// through it. Each call is undone by KxForgetLeakRoot with the same block
// and size before the mapping goes.
inline void KxAddLeakRoot(const void* block, std::size_t bytes) {
#if defined(KX_LEAK_CHECKED)
  __lsan_register_root_region(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

inline void KxForgetLeakRoot(const void* block, std::size_t bytes) {
#if defined(KX_LEAK_CHECKED)
  __lsan_unregister_root_region(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace Kelvox
