// TKxProcessExt: what a user process carries only when it needs it - the
// stack of a thread. The stack block and the thread's saved context live
// in the TKxThreadStack and are freed with the extension.
#pragma once

#include <cstddef>

#include "kernel/sim/kx_thread_stack.h"

namespace Kelvox {

struct TKxProcessExt {
  explicit TKxProcessExt(std::size_t stackSize) : stack_size(stackSize) {}

  std::size_t stack_size;
  TKxThreadStack stack;
};

}  // namespace Kelvox
