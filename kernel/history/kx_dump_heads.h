// TKxDumpHeads: the history objects of one control, made in blocks. A dump
// of many signals has as many histories, which its changes visit in no
// order: in blocks they share pages, and cost no allocation each.
#pragma once

#include <cstddef>
#include <utility>

#include "kernel/memory/kx_block_pool.h"
#include "kernel/history/kx_dump_buffer.h"

namespace Kelvox {

class TKxDumpHeads {
 public:
  // A new history made from the arguments of TKxDumpBuffer's constructor;
  // throws std::bad_alloc when memory ran out.
  template <class... TArgs>
  TKxDumpBuffer* Make(TArgs&&... args) {
    return pool_.Make(std::forward<TArgs>(args)...);
  }
  // Destroys every history.
  void Clear() { pool_.Clear(); }
  // The histories, in the order they were made.
  std::size_t Count() const { return pool_.Size(); }
  TKxDumpBuffer& At(std::size_t i) const { return *pool_.At(i); }
  std::size_t Bytes() const { return pool_.Bytes(); }
  // The pool's pages that no history uses back to the system.
  void ReleaseUnused() { pool_.ReleaseUnused(); }

 private:
  TKxBlockPool<TKxDumpBuffer> pool_;
};

}  // namespace Kelvox
