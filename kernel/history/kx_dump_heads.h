// TKxDumpHeads: the history objects of one control, made in blocks. A dump
// of many signals has as many histories, which its changes visit in no
// order: in blocks they share pages, and cost no allocation each.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kernel/history/kx_dump_buffer.h"

namespace Kelvox {

class TKxDumpHeads {
 public:
  TKxDumpHeads() = default;
  ~TKxDumpHeads() { Clear(); }
  TKxDumpHeads(const TKxDumpHeads&) = delete;
  TKxDumpHeads& operator=(const TKxDumpHeads&) = delete;

  // A new history made from the arguments of TKxDumpBuffer's constructor;
  // throws std::bad_alloc when memory ran out.
  template <class... TArgs>
  TKxDumpBuffer* Make(TArgs&&... args) {
    const std::size_t i = all_.size() % kPerBlock;
    if (i == 0 && all_.size() / kPerBlock == blocks_.size()) {
      blocks_.reserve(blocks_.size() + 1);
      blocks_.push_back(std::make_unique<TBlock>());
    }
    // Room first, so that nothing is made that the list could not hold.
    if (all_.size() == all_.capacity()) all_.reserve(2 * all_.size() + 16);
    TBlock& block = *blocks_[all_.size() / kPerBlock];
    auto* made = new (block.bytes[i]) TKxDumpBuffer(std::forward<TArgs>(args)...);
    all_.push_back(made);
    return made;
  }
  // Destroys every history.
  void Clear() {
    for (TKxDumpBuffer* buffer : all_) buffer->~TKxDumpBuffer();
    all_.clear();
    blocks_.clear();
  }
  // Every history, in the order they were made.
  const std::vector<TKxDumpBuffer*>& All() const { return all_; }
  // Bytes of the blocks and the list.
  std::size_t Bytes() const {
    return blocks_.size() * sizeof(TBlock) + all_.capacity() * sizeof(TKxDumpBuffer*);
  }

 private:
  static constexpr std::size_t kPerBlock = 256;
  struct TBlock {
    alignas(TKxDumpBuffer) unsigned char bytes[kPerBlock][sizeof(TKxDumpBuffer)];
  };

  std::vector<std::unique_ptr<TBlock>> blocks_;
  std::vector<TKxDumpBuffer*> all_;
};

}  // namespace Kelvox
