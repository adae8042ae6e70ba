#include "kernel/history/kx_dump_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "kernel/memory/kx_leak_roots.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KX_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KX_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KX_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define KX_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Kelvox {

namespace {

constexpr std::size_t kFirstBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kLastBlockBytes = std::size_t{64} << 20;
constexpr std::size_t kPageBytes = 4096;
constexpr std::size_t kPopulateBytes = std::size_t{64} << 10;
// Under AddressSanitizer every chunk is followed by a poisoned gap, so a
// write past a chunk's end is caught instead of landing in its neighbour.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kRedZone = 64;
#else
constexpr std::size_t kRedZone = 0;
#endif

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

unsigned char* NextFree(unsigned char* chunk) {
  unsigned char* next;
  std::memcpy(&next, chunk, sizeof next);
  return next;
}

}  // namespace

TKxDumpArena::~TKxDumpArena() { Release(); }

void* TKxDumpArena::MapListed(std::size_t bytes, std::size_t whole) {
  if (limit_ > 0 && (mapped_ > limit_ || bytes > limit_ - mapped_)) return nullptr;
  // Plain pages: they are faulted in as the chunks fill, so a block costs
  // only what is written. (Huge pages made filling slower where measured:
  // each fault clears 2 MB at once.)
  void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return nullptr;
  try {
    blocks_.push_back({start, bytes, whole});
  } catch (const std::bad_alloc&) {
    // A block the arena cannot list it could never give back.
    munmap(start, bytes);
    return nullptr;
  }
  // A block handed out whole holds the sealed histories' bodies, which
  // point to heap objects; a block of chunks holds records only.
  if (whole) KxAddLeakRoot(start, bytes);
  return start;
}

void TKxDumpArena::Unmap(const TBlock& block) noexcept {
  if (block.whole) KxForgetLeakRoot(block.start, block.bytes);
  KX_ARENA_UNPOISON(block.start, block.bytes);
  munmap(block.start, block.bytes);
}

bool TKxDumpArena::MapBlock(std::size_t bytes) {
  void* start = MapListed(bytes);
  if (!start) return false;
  KX_ARENA_POISON(start, bytes);
  mapped_ += bytes;
  next_ = static_cast<unsigned char*>(start);
  end_ = next_ + bytes;
  populated_ = next_;
  return true;
}

// The pages of the chunks handed out are faulted in ahead, in one call per
// step, instead of one fault per page as the histories first write them:
// most of a load's time in the system went to those faults. A step goes
// as far ahead as the arena has handed out so far, up to kPopulateBytes
// (64 kB: a load on eight threads holds the steps of eight arenas at
// once, and a step of a megabyte measured no faster),
// so an arena of a few small histories (a test's, a tool's) costs a page
// or two, not a megabyte. Where the system cannot do it, the pages fault
// in as before.
void TKxDumpArena::PopulateTo(const unsigned char* to) {
  if (to <= populated_) return;
  const std::size_t step = std::clamp(RoundUp(carved_, kPageBytes), kPageBytes, kPopulateBytes);
  const std::size_t want = RoundUp(static_cast<std::size_t>(to - populated_), step);
  unsigned char* stop = populated_ + std::min(want, static_cast<std::size_t>(end_ - populated_));
#if defined(MADV_POPULATE_WRITE)
  madvise(populated_, static_cast<std::size_t>(stop - populated_), MADV_POPULATE_WRITE);
#endif
  populated_ = stop;
}

unsigned char* TKxDumpArena::Take(unsigned size_class) {
  if (size_class < kMinClass || size_class > kMaxClass) return nullptr;
  const std::size_t bytes = std::size_t{1} << size_class;
  if (unsigned char* chunk = free_[size_class]) {
    KX_ARENA_UNPOISON(chunk, bytes);
    free_[size_class] = NextFree(chunk);
    return chunk;
  }
  const std::size_t need = bytes + kRedZone;
  if (static_cast<std::size_t>(end_ - next_) < need) {
    if (next_block_bytes_ == 0) next_block_bytes_ = kFirstBlockBytes;
    // A chunk too big for the blocks gets a block of its own; the block
    // being filled stays current.
    if (need > next_block_bytes_ / 4) {
      unsigned char* keep_next = next_;
      unsigned char* keep_end = end_;
      unsigned char* keep_populated = populated_;
      if (!MapBlock(RoundUp(need, kPageBytes))) return nullptr;
      unsigned char* chunk = next_;
      next_ = keep_next;
      end_ = keep_end;
      populated_ = keep_populated;
      KX_ARENA_UNPOISON(chunk, bytes);
      handed_out_ += bytes;
      return chunk;
    }
    // The rest of the old block is left untouched, so it costs no memory.
    // Where the system refuses a block, smaller ones are asked for: a
    // load short of address space goes on in blocks of what it can get.
    std::size_t block = next_block_bytes_;
    while (!MapBlock(block)) {
      if (block / 2 < std::max(need, kFirstBlockBytes / 16) * 4) return nullptr;
      block /= 2;
    }
    if (block == next_block_bytes_ && next_block_bytes_ < kLastBlockBytes) next_block_bytes_ *= 2;
  }
  unsigned char* chunk = next_;
  next_ += need;
  carved_ += need;
  PopulateTo(next_);
  KX_ARENA_UNPOISON(chunk, bytes);
  handed_out_ += bytes;
  return chunk;
}

void TKxDumpArena::Give(unsigned char* chunk, unsigned size_class) {
  if (!chunk || size_class < kMinClass || size_class > kMaxClass) return;
  std::memcpy(chunk, &free_[size_class], sizeof chunk);
  free_[size_class] = chunk;
  KX_ARENA_POISON(chunk, std::size_t{1} << size_class);
}

bool TKxDumpArena::Adopt(TKxDumpArena& other) {
  if (&other == this || other.blocks_.empty()) return true;
  try {
    blocks_.reserve(blocks_.size() + other.blocks_.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The whole pages past other's last chunk were faulted in ahead for
  // chunks that will never come.
  other.ReleaseAhead();
  blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
  mapped_ += other.mapped_;
  handed_out_ += other.handed_out_;
  // Chunks other was given back stay in its blocks, unused: a load's
  // histories give back next to none.
  other.blocks_.clear();
  other.free_.fill(nullptr);
  other.next_ = other.end_ = other.populated_ = nullptr;
  other.next_block_bytes_ = 0;
  other.mapped_ = 0;
  other.handed_out_ = 0;
  other.carved_ = 0;
  return true;
}

void TKxDumpArena::ReleaseAhead() {
  auto* unused = reinterpret_cast<unsigned char*>(RoundUp(reinterpret_cast<uintptr_t>(next_), kPageBytes));
  if (populated_ <= unused) return;
  madvise(unused, static_cast<std::size_t>(populated_ - unused), MADV_DONTNEED);
  populated_ = unused;
}

unsigned char* TKxDumpArena::TakeBlock(std::size_t bytes, bool populate) {
  if (bytes == 0) return nullptr;
  // Plain pages here too: huge ones took longer to clear than the copy
  // into them saved. They fault in as they are written, not ahead: the
  // histories copied into the block give their pages back meanwhile.
  const std::size_t mapped = RoundUp(bytes, kPageBytes);
  void* start = MapListed(mapped, bytes);
  if (!start) return nullptr;
  mapped_ += mapped;
  handed_out_ += bytes;
#if defined(MADV_POPULATE_WRITE)
  if (populate) madvise(start, mapped, MADV_POPULATE_WRITE);
#else
  (void)populate;
#endif
  return static_cast<unsigned char*>(start);
}

void TKxDumpArena::ReplaceWith(TKxDumpArena& other) noexcept {
  Release();
  blocks_.swap(other.blocks_);
  free_.swap(other.free_);
  std::swap(next_, other.next_);
  std::swap(end_, other.end_);
  std::swap(populated_, other.populated_);
  std::swap(next_block_bytes_, other.next_block_bytes_);
  std::swap(mapped_, other.mapped_);
  std::swap(handed_out_, other.handed_out_);
  std::swap(carved_, other.carved_);
}

void TKxDumpArena::ReleaseCarved() noexcept {
  std::size_t kept = 0;
  mapped_ = 0;
  handed_out_ = 0;
  for (const TBlock& block : blocks_) {
    if (block.whole) {
      blocks_[kept++] = block;
      mapped_ += block.bytes;
      handed_out_ += block.whole;
    } else {
      Unmap(block);
    }
  }
  blocks_.resize(kept);
  free_.fill(nullptr);
  carved_ = 0;
  // The next chunks start a block of the size the last one had: a reader
  // that seals every few megabytes maps a block or two for each.
  next_ = end_ = populated_ = nullptr;
}

std::vector<std::pair<unsigned char*, std::size_t>> TKxDumpArena::OpenCarved() {
  std::vector<std::pair<unsigned char*, std::size_t>> carved;
  for (const TBlock& block : blocks_)
    if (!block.whole) carved.emplace_back(static_cast<unsigned char*>(block.start), block.bytes);
  for (const auto& [start, bytes] : carved) KX_ARENA_UNPOISON(start, bytes);
  free_.fill(nullptr);
  next_ = end_ = populated_ = nullptr;
  carved_ = 0;
  return carved;
}

void TKxDumpArena::KeepCarved(const std::vector<std::size_t>& used) noexcept {
  std::size_t kept = 0, carved = 0;
  mapped_ = 0;
  handed_out_ = 0;
  for (const TBlock& block : blocks_) {
    TBlock keep = block;
    if (!block.whole) {
      const std::size_t bytes = carved < used.size() ? std::min(used[carved], block.bytes) : 0;
      ++carved;
      if (bytes == 0) {
        munmap(block.start, block.bytes);
        continue;
      }
      // The pages past them are unmapped, the address space with them.
      const std::size_t whole_pages = RoundUp(bytes, kPageBytes);
      if (whole_pages < block.bytes) {
        munmap(static_cast<unsigned char*>(block.start) + whole_pages, block.bytes - whole_pages);
        keep.bytes = whole_pages;
      }
      keep.whole = bytes;
      // It holds sealed bodies now, which point to heap objects, as a
      // block handed out whole does (and goes the same way).
      KxAddLeakRoot(keep.start, keep.bytes);
    }
    blocks_[kept++] = keep;
    mapped_ += keep.bytes;
    handed_out_ += keep.whole;
  }
  blocks_.resize(kept);
}

void TKxDumpArena::Release() {
  for (const TBlock& block : blocks_) Unmap(block);
  blocks_.clear();
  free_.fill(nullptr);
  next_ = end_ = populated_ = nullptr;
  next_block_bytes_ = 0;
  mapped_ = 0;
  handed_out_ = 0;
  carved_ = 0;
}

}  // namespace Kelvox
