// Sealing the histories once recording is over: each arena chunk is copied
// into one block, each as long as its records need, and the arena's other
// blocks go back to the system. A chunk is filled up to the record that
// does not fit it, and the open chunk of every history is half empty on
// average: in a dump of many signals that room is a good part of the
// memory a load holds.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "kernel/history/kx_dump_buffer.h"
#include "kernel/history/kx_dump_control.h"

namespace Kelvox {

namespace {

constexpr std::size_t RoundUp8(std::size_t n) { return (n + 7) / 8 * 8; }

}  // namespace

std::size_t TKxDumpBuffer::SealedBytes() const {
  // The body and the chunk list first, each a multiple of 8 bytes, then
  // the chunks, byte after byte; the whole a multiple of 8 bytes, so that
  // the next history's body is aligned too.
  std::size_t bytes = 0;
  if (Listed()) bytes += RoundUp8(sizeof(TBody)) + body_->chunks.Bytes();
  for (std::size_t k = 0; k < active_; ++k)
    if (ChunkClass(k) != kInlineClass) bytes += SealedChunkBytes(ChunkBits(k), ChunkRecords(k), SlotBytes(k));
  return RoundUp8(bytes);
}

void TKxDumpBuffer::SealInto(unsigned char*& to) {
  unsigned char* const start = to;
  // A history that keeps a list keeps a body, which moves here from the
  // heap: bodies made one by one during a load lie between the lists'
  // memory there, and would keep its pages.
  if (Listed()) {
    TBody* moved = new (to) TBody;
    moved->chunks.TakeFrom(body_->chunks);
    moved->scratch = std::move(body_->scratch);
    moved->real_max = body_->real_max;
    moved->real_min = body_->real_min;
    moved->own_store = std::move(body_->own_store);
    body_.Adopt(moved, true);
    to += RoundUp8(sizeof(TBody));
    body_->chunks.MoveTo(to);
  }
  for (std::size_t k = 0; k < active_; ++k) {
    if (ChunkClass(k) == kInlineClass) continue;
    const unsigned char* from = ChunkMemory(k);
    const std::size_t from_bytes = ChunkBytes(k);
    const uint64_t bits = ChunkBits(k);
    const std::size_t bytes = SealedChunkBytes(bits, ChunkRecords(k), SlotBytes(k));
    // The stream in whole bytes, and the checkpoints at the end, where
    // they are read from.
    const std::size_t stream = static_cast<std::size_t>((bits + 7) / 8);
    const std::size_t checkpoints = bytes - stream;
    std::memcpy(to, from, stream);
    std::memcpy(to + stream, from + from_bytes - checkpoints, checkpoints);
    if (Listed()) {
      body_->chunks[k].memory = to;
      body_->chunks[k].size_class = kSealedClass;
    } else {
      first_class_ = kSealedClass;
      std::memcpy(inline_, &to, sizeof to);
    }
    if (k + 1 == active_) tail_.memory = to;
    to += bytes;
  }
  if (active_ > 0 && ChunkClass(active_ - 1) == kSealedClass) {
    // Nothing more goes into the open chunk.
    tail_.room = 0;
    tail_.fast_left = 0;
  }
  if (Listed()) {
    body_->held_bytes = 0;
    for (std::size_t k = 0; k < active_; ++k) body_->held_bytes += ChunkBytes(k);
  }
  to = start + RoundUp8(static_cast<std::size_t>(to - start));
  ++generation_;
}

bool TKxDumpControl::Seal() {
  // What the chunks and the chunk lists hold now, and would once sealed.
  std::size_t bytes = 0, lists = 0;
  for (std::size_t i = 0; i < heads_.Count(); ++i) {
    bytes += heads_.At(i).SealedBytes();
    lists += heads_.At(i).IndexBytes();
  }
  // Worth the copy where it gives back an eighth of that or more, as in a
  // dump of many signals; a dump of a few long histories keeps its chunks,
  // which their records nearly fill.
  const std::size_t held = store_.arena.HandedOutBytes() + lists;
  if (bytes == 0 || held - std::min(held, bytes) < held / 8) return false;
  // The copy needs its memory while the chunks it copies are still held:
  // where the system has not that much free, the histories stay as they
  // are rather than push the machine into swapping.
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_bytes = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_bytes > 0) {
    const uint64_t free_bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_bytes);
    if (bytes > free_bytes / 2) return false;
  }
  TKxDumpArena sealed;
  unsigned char* to = sealed.TakeBlock(bytes + kDumpBitSlack);
  if (!to) return false;
  for (std::size_t i = 0; i < heads_.Count(); ++i) heads_.At(i).SealInto(to);
  // Nothing points into the old blocks now.
  sweep_.Forget();
  store_.arena.ReplaceWith(sealed);
  return true;
}

}  // namespace Kelvox
