#include "kernel/sim/kx_thread_stack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define KX_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_ASAN_FIBERS 1
#endif
#endif

#if defined(KX_ASAN_FIBERS)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

#if defined(__x86_64__)
// Saves the callee-saved registers, the SSE and x87 control words and the
// stack pointer of the running code into *save, then resumes the context
// whose stack pointer is load. A context is the stack pointer at the
// control-word slot: [mxcsr, x87 cw], r15, r14, r13, r12, rbx, rbp, and
// the address to return to.
extern "C" void KxSwitchContext(void** save, void* load);
asm(R"(
    .text
    .p2align 4
    .globl KxSwitchContext
    .hidden KxSwitchContext
    .type KxSwitchContext, @function
KxSwitchContext:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size KxSwitchContext, .-KxSwitchContext
)");
#define KX_HAVE_STACK_SWITCH 1
#endif

namespace Kelvox {

namespace {

// The stack whose thread executes now. Threads never leave the system
// thread that switched them in, so one per system thread suffices.
thread_local TKxThreadStack* gCurrent = nullptr;

std::size_t PageSize() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

// Frames left on a stack by an earlier run would otherwise keep their
// sanitizer poisoning into the next use of the memory.
void Unpoison(void* from, std::size_t size) {
#if defined(KX_ASAN_FIBERS)
  __asan_unpoison_memory_region(from, size);
#else
  (void)from;
  (void)size;
#endif
}

}  // namespace

TKxThreadStack::~TKxThreadStack() { Release(); }

TKxThreadStack* TKxThreadStack::Current() { return gCurrent; }

bool TKxThreadStack::Allocate(std::size_t size) {
#if defined(KX_HAVE_STACK_SWITCH)
  Release();
  const std::size_t page = PageSize();
  const std::size_t usable = (std::max<std::size_t>(size, 4 * page) + page - 1) / page * page;
  void* block = mmap(nullptr, usable + page, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (block == MAP_FAILED) return false;
  if (mprotect(block, page, PROT_NONE) != 0) {
    munmap(block, usable + page);
    return false;
  }
  block_ = block;
  mapped_ = usable + page;
  guard_ = page;
  size_ = usable;
  return true;
#else
  // No stack switch is written for this processor: threads cannot run.
  (void)size;
  return false;
#endif
}

void TKxThreadStack::Release() {
  if (!block_ || running_) return;
  Unpoison(Bottom(), size_);
  munmap(block_, mapped_);
  block_ = nullptr;
  mapped_ = guard_ = size_ = 0;
  thread_sp_ = nullptr;
}

void TKxThreadStack::Fresh(TEntry entry, void* argument) {
  if (!block_ || running_) return;
  entry_ = entry;
  argument_ = argument;
  finished_ = false;
  thread_fake_stack_ = nullptr;
  Unpoison(Bottom(), size_);
#if defined(KX_HAVE_STACK_SWITCH)
  // The frame KxSwitchContext resumes: control words, six zero registers,
  // then Start as the return address, entered as if called (the stack
  // pointer 8 below a 16-byte boundary) with a zero return address of its
  // own, which ends every stack walk.
  const auto top = reinterpret_cast<std::uintptr_t>(Bottom() + size_) & ~std::uintptr_t{15};
  auto* frame = reinterpret_cast<std::uint64_t*>(top) - 9;
  std::uint32_t mxcsr = 0;
  std::uint16_t x87 = 0;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  asm volatile("fnstcw %0" : "=m"(x87));
  frame[0] = mxcsr | (static_cast<std::uint64_t>(x87) << 32);
  std::fill(frame + 1, frame + 7, 0);
  frame[7] = reinterpret_cast<std::uint64_t>(&TKxThreadStack::Start);
  frame[8] = 0;
  thread_sp_ = frame;
#endif
}

void TKxThreadStack::Start() {
  TKxThreadStack* self = gCurrent;
#if defined(KX_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(nullptr, &self->caller_bottom_, &self->caller_size_);
#endif
  self->entry_(self->argument_);
  self->Finish();
}

void TKxThreadStack::SwitchIn() {
#if defined(KX_HAVE_STACK_SWITCH)
  if (!block_ || !thread_sp_ || running_ || finished_) return;
  outer_ = gCurrent;
  gCurrent = this;
  running_ = true;
#if defined(KX_ASAN_FIBERS)
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, Bottom(), size_);
#endif
  KxSwitchContext(&caller_sp_, thread_sp_);
#if defined(KX_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
  running_ = false;
  gCurrent = outer_;
#endif
}

void TKxThreadStack::SwitchOut() {
#if defined(KX_HAVE_STACK_SWITCH)
  if (gCurrent != this) return;
#if defined(KX_ASAN_FIBERS)
  __sanitizer_start_switch_fiber(&thread_fake_stack_, caller_bottom_, caller_size_);
#endif
  KxSwitchContext(&thread_sp_, caller_sp_);
#if defined(KX_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(thread_fake_stack_, &caller_bottom_, &caller_size_);
#endif
#endif
}

void TKxThreadStack::Finish() {
  finished_ = true;
#if defined(KX_HAVE_STACK_SWITCH)
#if defined(KX_ASAN_FIBERS)
  // No fake stack to keep: this stack is never resumed. The frames on the
  // fake stack are gone from here on, so nothing below is a local.
  __sanitizer_start_switch_fiber(nullptr, caller_bottom_, caller_size_);
#endif
  KxSwitchContext(&thread_sp_, caller_sp_);
#endif
  __builtin_unreachable();
}

}  // namespace Kelvox
