// Sealing the histories once recording is over: each arena chunk is copied
// into one block, each as long as its records need, and the arena's other
// blocks go back to the system. A chunk is filled up to the record that
// does not fit it, and the open chunk of every history is half empty on
// average: in a dump of many signals that room is a good part of the
// memory a load holds.
#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "kernel/history/kx_dump_buffer.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/memory/kx_available_memory.h"

namespace Kelvox {

namespace {

constexpr std::size_t RoundUp8(std::size_t n) { return (n + 7) / 8 * 8; }

constexpr uintptr_t kPage = 4096;

// The pages of the arena's chunks, with how many chunks not copied yet lie
// on each: a page goes back to the system once its last chunk is copied,
// so that the copy does not need as much memory again as the histories
// hold (the peak of a load that seals). Small chunks of many histories
// share their pages; the big ones of long histories give theirs back at
// once.
class TChunkPages {
 public:
  void Hold(const unsigned char* chunk, std::size_t bytes) { ForPages(chunk, bytes, [this](uintptr_t p) { pages_.push_back(p); }); }
  // After Hold of every chunk.
  void Count() {
    std::sort(pages_.begin(), pages_.end());
    for (std::size_t i = 0; i < pages_.size();) {
      std::size_t j = i;
      while (j < pages_.size() && pages_[j] == pages_[i]) ++j;
      counts_.push_back({pages_[i], static_cast<uint32_t>(j - i)});
      i = j;
    }
    std::vector<uintptr_t>().swap(pages_);
  }
  // A chunk copied: its pages that hold no other chunk to copy go back.
  void Let(const unsigned char* chunk, std::size_t bytes) {
    uintptr_t run = 0, run_end = 0;
    ForPages(chunk, bytes, [&](uintptr_t p) {
      const auto at = std::lower_bound(counts_.begin(), counts_.end(), std::pair<uintptr_t, uint32_t>{p, 0});
      if (at == counts_.end() || at->first != p || at->second == 0 || --at->second > 0) return;
      if (run_end != p) {
        Discard(run, run_end);
        run = p;
      }
      run_end = p + kPage;
    });
    Discard(run, run_end);
  }

 private:
  template <class F>
  static void ForPages(const unsigned char* chunk, std::size_t bytes, F f) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(chunk) / kPage * kPage;
    for (uintptr_t p = first; p < reinterpret_cast<uintptr_t>(chunk) + bytes; p += kPage) f(p);
  }
  static void Discard(uintptr_t from, uintptr_t to) {
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  }

  std::vector<uintptr_t> pages_;
  std::vector<std::pair<uintptr_t, uint32_t>> counts_;
};

bool SealInArenaOrder(TKxDumpHeads& heads, unsigned char*& to, TChunkPages& chunk_pages) {
  // Copied history by history, the chunks of many small histories, which
  // share their pages, free the pages only once the last of them is
  // copied, near the end: the copy needed nearly as much again as the
  // histories held (the 300 MB dump of 20000 nets peaked at 148 MB on one
  // thread, 96 MB after). Copied in the order they lie in the arena, each
  // page goes back as the copy passes it, and the sealed block fills as
  // fast as the old pages go: the bodies and lists first, then the chunks
  // one after the other, each a history's in any order.
  // A chunk to copy: 16 bytes each, made to measure (a dump of 20000 nets
  // has 600000 chunks).
  struct TJob {
    const unsigned char* from;
    uint32_t history;
    uint32_t chunk;
  };
  std::size_t count = 0;
  for (std::size_t i = 0; i < heads.Count(); ++i) count += heads.At(i).Chunks();
  std::vector<TJob> jobs;
  try {
    jobs.reserve(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0; i < heads.Count(); ++i)
    heads.At(i).ForEachChunkToSeal([&](std::size_t k, const unsigned char* chunk, std::size_t) {
      jobs.push_back({chunk, static_cast<uint32_t>(i), static_cast<uint32_t>(k)});
    });
  std::sort(jobs.begin(), jobs.end(), [](const TJob& a, const TJob& b) { return a.from < b.from; });
  for (std::size_t i = 0; i < heads.Count(); ++i) heads.At(i).SealBodyInto(to);
  for (const TJob& job : jobs) {
    TKxDumpBuffer& history = heads.At(job.history);
    const std::size_t bytes = history.ChunkBytes(job.chunk);
    history.SealChunkInto(job.chunk, to);
    chunk_pages.Let(job.from, bytes);
  }
  for (std::size_t i = 0; i < heads.Count(); ++i) heads.At(i).EndSeal();
  return true;
}

// Packs the chunks within the arena's own blocks instead of copying them
// to a block of their own: in the order they lie there, each sealed chunk
// is no longer than the chunk it came from, so the place it goes to is
// never past it, and the seal needs no memory beyond a list of chunks.
// (The copy held the old chunks and the new block at once: the 300 MB dump
// of 20000 nets peaked 12 MB above the end of its changes on one thread,
// 15 to 25 MB on five.) The bodies and chunk lists follow the last chunk,
// in the room the packing freed, where they fit; those that do not stay
// on the heap. The pages past what each block keeps go back. False, the
// histories unchanged (the arena carves no more from its blocks), where a
// chunk leaves no room for the readers' slack behind it or lies outside
// the arena's carved blocks.
bool SealInPlace(TKxDumpHeads& heads, TKxDumpArena& arena) {
  // A chunk to pack: 16 bytes each. A list of all of them in address order
  // would be held while the arena is whole, the load's peak (the 300 MB
  // dump of 20000 nets has 600000 chunks, 9.6 MB). The chunks are counted
  // per megabyte of the arena instead, and listed and sorted a window of
  // those megabytes at a time, each window a pass over the histories that
  // keeps only the chunks lying in it; a chunk already packed lies below
  // the window, where nothing is listed.
  struct TJob {
    const unsigned char* from;
    uint32_t history;
    uint32_t chunk;
  };
  constexpr std::size_t kBucketBytes = std::size_t{1} << 20;
  constexpr std::size_t kBatchJobs = std::size_t{1} << 16;
  std::vector<TJob> jobs;
  std::vector<std::pair<unsigned char*, std::size_t>> blocks;
  std::vector<std::size_t> order, used, first_bucket;
  std::vector<uint32_t> bucket_jobs;
  try {
    blocks = arena.OpenCarved();
    order.resize(blocks.size());
    used.assign(blocks.size(), 0);
    first_bucket.resize(blocks.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (blocks.empty()) return false;
  for (std::size_t b = 0; b < order.size(); ++b) order[b] = b;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return blocks[a].first < blocks[b].first; });
  const auto start = [&](std::size_t t) { return blocks[order[t]].first; };
  const auto end = [&](std::size_t t) { return blocks[order[t]].first + blocks[order[t]].second; };
  first_bucket[0] = 0;
  for (std::size_t t = 0; t < order.size(); ++t)
    first_bucket[t + 1] = first_bucket[t] + (blocks[order[t]].second + kBucketBytes - 1) / kBucketBytes;
  try {
    bucket_jobs.assign(first_bucket.back(), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The sorted block a chunk lies in, or order.size().
  const auto block_of = [&](const unsigned char* p) {
    const auto after = std::upper_bound(order.begin(), order.end(), p,
                                        [&](const unsigned char* q, std::size_t b) { return q < blocks[b].first; });
    if (after == order.begin()) return order.size();
    const std::size_t t = static_cast<std::size_t>(after - order.begin()) - 1;
    return p < end(t) ? t : order.size();
  };
  // Every chunk within a block and room for its slack, before anything
  // moves, each counted in its megabyte.
  bool fits = true;
  for (std::size_t i = 0; i < heads.Count() && fits; ++i) {
    const TKxDumpBuffer& history = heads.At(i);
    history.ForEachChunkToSeal([&](std::size_t k, const unsigned char* chunk, std::size_t bytes) {
      if (!fits) return;
      const std::size_t t = block_of(chunk);
      fits = history.SealedChunkBytesOf(k) + kDumpBitSlack <= bytes && t < order.size() &&
             bytes <= static_cast<std::size_t>(end(t) - chunk);
      if (fits) ++bucket_jobs[first_bucket[t] + static_cast<std::size_t>(chunk - start(t)) / kBucketBytes];
    });
  }
  if (!fits) return false;
  // A block is left for the next once a chunk and its slack do not fit
  // it: never past the block of the chunk itself, where the chunk fits.
  std::size_t t = 0;
  unsigned char* to = start(0);
  const auto next_block = [&] {
    used[order[t]] = static_cast<std::size_t>(to - start(t)) + kDumpBitSlack;
    to = ++t < order.size() ? start(t) : nullptr;
  };
  // The pages a chunk was copied from go back as the packing passes them,
  // a megabyte or a block at a time: a block's rest that was never carved
  // (the blocks are mapped from the top down, the newest, least filled one
  // lowest) is written as the chunks fill it, and without that the seal
  // would hold it besides the pages copied from.
  constexpr std::size_t kLetBytes = std::size_t{1} << 20;
  uintptr_t let_from = 0;
  std::size_t f = 0;
  const auto let = [&](uintptr_t below, std::size_t at_least) {
    const uintptr_t low = t == f ? reinterpret_cast<uintptr_t>(to) + kDumpBitSlack : reinterpret_cast<uintptr_t>(start(f));
    const uintptr_t from = std::max(let_from, (low + kPage - 1) / kPage * kPage);
    const uintptr_t to_page = below / kPage * kPage;
    if (to_page <= from || to_page - from < at_least) return;
    madvise(reinterpret_cast<void*>(from), to_page - from, MADV_DONTNEED);
    let_from = to_page;
  };
  const auto pack = [&](const TJob& job) {
    while (job.from >= end(f)) {
      let(reinterpret_cast<uintptr_t>(end(f)), 0);
      ++f;
      let_from = 0;
    }
    TKxDumpBuffer& history = heads.At(job.history);
    const std::size_t from_bytes = history.ChunkBytes(job.chunk);
    const std::size_t bytes = history.SealedChunkBytesOf(job.chunk);
    while (static_cast<std::size_t>(end(t) - to) < bytes + kDumpBitSlack) next_block();
    history.SealChunkInto(job.chunk, to);
    let(reinterpret_cast<uintptr_t>(job.from) + from_bytes, kLetBytes);
  };
  // The windows, each whole megabytes, [low, high) in addresses, up to
  // kBatchJobs chunks (or one megabyte that holds more), and the list for
  // the largest of them before anything moves.
  struct TWindow {
    const unsigned char* low;
    const unsigned char* high;  // nullptr: to the end
    std::size_t jobs;
  };
  std::vector<TWindow> windows;
  try {
    std::vector<const unsigned char*> bucket_at(bucket_jobs.size());
    for (std::size_t block = 0; block < order.size(); ++block)
      for (std::size_t bucket = first_bucket[block]; bucket < first_bucket[block + 1]; ++bucket)
        bucket_at[bucket] = start(block) + (bucket - first_bucket[block]) * kBucketBytes;
    std::size_t most = 0;
    for (std::size_t b = 0; b < bucket_jobs.size();) {
      std::size_t n = 0, e = b;
      while (e < bucket_jobs.size() && (e == b || n + bucket_jobs[e] <= kBatchJobs)) n += bucket_jobs[e++];
      if (n > 0) windows.push_back({bucket_at[b], e < bucket_jobs.size() ? bucket_at[e] : nullptr, n});
      most = std::max(most, n);
      b = e;
    }
    jobs.reserve(most);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::vector<uint32_t>().swap(bucket_jobs);
  for (const TWindow& window : windows) {
    jobs.clear();
    for (std::size_t i = 0; i < heads.Count(); ++i)
      heads.At(i).ForEachChunkToSeal([&](std::size_t k, const unsigned char* chunk, std::size_t) {
        if (chunk >= window.low && (!window.high || chunk < window.high) && jobs.size() < window.jobs)
          jobs.push_back({chunk, static_cast<uint32_t>(i), static_cast<uint32_t>(k)});
      });
    std::sort(jobs.begin(), jobs.end(), [](const TJob& x, const TJob& y) { return x.from < y.from; });
    for (const TJob& job : jobs) pack(job);
  }
  std::vector<TJob>().swap(jobs);
  let(reinterpret_cast<uintptr_t>(end(f)), 0);
  // The bodies and lists the heap gave back go back to the system every
  // few megabytes moved: the heap keeps freed pages, and the pages they
  // move to were given back by the packing above (the 300 MB dump of 20000
  // nets held 4 MB more by the end of the seal without it, its peak).
  constexpr std::size_t kTrimBytes = std::size_t{2} << 20;
  std::size_t moved = 0;
  for (std::size_t i = 0; i < heads.Count() && t < order.size(); ++i) {
    TKxDumpBuffer& history = heads.At(i);
    const std::size_t bytes = history.SealedBodyBytes();
    if (bytes == 0) continue;
    to = reinterpret_cast<unsigned char*>(RoundUp8(reinterpret_cast<uintptr_t>(to)));
    while (t < order.size() && (to > end(t) || static_cast<std::size_t>(end(t) - to) < bytes)) next_block();
    if (t < order.size()) history.SealBodyInto(to);
    if ((moved += bytes) >= kTrimBytes) {
      moved = 0;
#if defined(__GLIBC__)
      malloc_trim(0);
#endif
    }
  }
  if (t < order.size()) used[order[t]] = std::min(blocks[order[t]].second, static_cast<std::size_t>(to - start(t)) + kDumpBitSlack);
  arena.KeepCarved(used);
  for (std::size_t i = 0; i < heads.Count(); ++i) heads.At(i).EndSeal();
  return true;
}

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

void TKxDumpBuffer::SealChunkInto(std::size_t k, unsigned char*& to) {
  if (ChunkClass(k) == kInlineClass) return;
  const unsigned char* from = ChunkMemory(k);
  const std::size_t from_bytes = ChunkBytes(k);
  const uint64_t bits = ChunkBits(k);
  const std::size_t bytes = SealedChunkBytes(bits, ChunkRecords(k), SlotBytes(k));
  // The stream in whole bytes, and the checkpoints at the end, where
  // they are read from.
  const std::size_t stream = static_cast<std::size_t>((bits + 7) / 8);
  const std::size_t checkpoints = bytes - stream;
  // memmove: packed within the arena's blocks, a chunk may move onto
  // memory it overlaps (the stream never onto its own checkpoints, which
  // lie after it).
  std::memmove(to, from, stream);
  std::memmove(to + stream, from + from_bytes - checkpoints, checkpoints);
  if (Listed()) {
    body_->held_bytes = body_->held_bytes - std::min(body_->held_bytes, from_bytes) + bytes;
    body_->chunks[k].memory = to;
    body_->chunks[k].size_class = kSealedClass;
  } else {
    first_class_ = kSealedClass;
    std::memcpy(inline_, &to, sizeof to);
  }
  if (k + 1 == active_) tail_.memory = to;
  to += bytes;
}

void TKxDumpBuffer::SealChunksInto(std::size_t first, unsigned char*& to) {
  for (std::size_t k = first; k < active_; ++k) SealChunkInto(k, to);
  if (active_ > 0 && ChunkClass(active_ - 1) == kSealedClass) {
    // Nothing more goes into the open chunk.
    tail_.room = 0;
    tail_.fast_left = 0;
  }
}

std::size_t TKxDumpBuffer::SealedBodyBytes() const {
  return Listed() ? RoundUp8(sizeof(TBody)) + body_->chunks.Bytes() : 0;
}

void TKxDumpBuffer::SealBodyInto(unsigned char*& to) {
  // A history that keeps a list keeps a body, which moves here from the
  // heap: bodies made one by one during a load lie between the lists'
  // memory there, and would keep its pages.
  if (!Listed()) return;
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

void TKxDumpBuffer::EndSeal() {
  if (active_ > 0 && ChunkClass(active_ - 1) == kSealedClass) {
    tail_.room = 0;
    tail_.fast_left = 0;
  }
  if (Listed()) {
    body_->held_bytes = 0;
    for (std::size_t k = 0; k < active_; ++k) body_->held_bytes += ChunkBytes(k);
  }
  ++generation_;
}

void TKxDumpBuffer::SealInto(unsigned char*& to) {
  unsigned char* const start = to;
  SealBodyInto(to);
  SealChunksInto(0, to);
  EndSeal();
  to = start + RoundUp8(static_cast<std::size_t>(to - start));
}

std::size_t TKxDumpBuffer::NewSealedBytes() const {
  std::size_t bytes = 0;
  for (std::size_t k = FirstArenaChunk(); k < active_; ++k)
    bytes += SealedChunkBytes(ChunkBits(k), ChunkRecords(k), SlotBytes(k));
  return RoundUp8(bytes);
}

void TKxDumpBuffer::SealNewInto(unsigned char*& to) {
  const std::size_t from = FirstArenaChunk();
  if (from == active_) return;
  unsigned char* const start = to;
  SealChunksInto(from, to);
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
  // Worth the copy where it gives back a sixteenth of that or more, as in
  // a dump of many signals, also one whose last chunks were sized for the
  // rest of the input (the copy packs the chunks where they are and costs
  // no memory); a dump of a few long histories keeps its chunks, which
  // their records nearly fill.
  const std::size_t held = store_.arena.HandedOutBytes() + lists;
  if (bytes == 0 || held - std::min(held, bytes) < held / 16) return false;
  // The copy needs its memory while the chunks it copies are still held:
  // where the system has not that much available, the histories stay as
  // they are rather than push the machine into swapping. The page cache
  // counts as available: after a big dump was read it is most of memory.
  if (const std::optional<uint64_t> available = AvailableMemoryBytes(); available && bytes > *available / 2)
    return false;
  if (SealInPlace(heads_, store_.arena)) {
    sweep_.Forget();
    sealed_ = true;
    return true;
  }
  TKxDumpArena sealed;
  unsigned char* to = sealed.TakeBlock(bytes + kDumpBitSlack);
  if (!to) return false;
  TChunkPages chunk_pages;
  std::vector<std::pair<const unsigned char*, std::size_t>> chunks;
  try {
    for (std::size_t i = 0; i < heads_.Count(); ++i)
      heads_.At(i).ForEachArenaChunk([&](const unsigned char* chunk, std::size_t n) { chunk_pages.Hold(chunk, n); });
    chunk_pages.Count();
  } catch (const std::bad_alloc&) {
    // Without the count the pages go back with the arena, after the copy.
    chunk_pages = TChunkPages();
  }
  if (!SealInArenaOrder(heads_, to, chunk_pages)) {
    for (std::size_t i = 0; i < heads_.Count(); ++i) {
      TKxDumpBuffer& history = heads_.At(i);
      chunks.clear();
      try {
        history.ForEachArenaChunk([&](const unsigned char* chunk, std::size_t n) { chunks.emplace_back(chunk, n); });
      } catch (const std::bad_alloc&) {
        chunks.clear();  // its pages go back with the arena
      }
      history.SealInto(to);
      for (const auto& [chunk, n] : chunks) chunk_pages.Let(chunk, n);
    }
  }
  // Nothing points into the old blocks now.
  sweep_.Forget();
  store_.arena.ReplaceWith(sealed);
  sealed_ = true;
  return true;
}

bool TKxDumpControl::SealNew() {
  // Only the chunks opened since the last seal: the copy costs what was
  // recorded since, not all the records, so a reader that reads on in a
  // growing dump seals after every few megabytes and holds what one load
  // of the longer dump holds. Histories never sealed whole (a load that
  // skipped its seal) are sealed whole first, where that is worth it, the
  // pages of the chunks copied given back on the way.
  if (!sealed_) return Seal();
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < heads_.Count(); ++i) bytes += heads_.At(i).NewSealedBytes();
  if (bytes == 0) return false;
  if (const std::optional<uint64_t> available = AvailableMemoryBytes(); available && bytes > *available / 2)
    return false;
  // The new block joins the arena before a chunk moves into it; once
  // every new chunk is copied, no history uses a chunk the arena carved,
  // and those blocks go back to the system.
  // Its pages in one call rather than a fault each as the copy writes
  // them: the chunks copied give theirs back only after the copy, a few
  // megabytes.
  TKxDumpArena sealed;
  unsigned char* to = sealed.TakeBlock(bytes + kDumpBitSlack, true);
  if (!to || !store_.arena.Adopt(sealed)) return false;
  for (std::size_t i = 0; i < heads_.Count(); ++i) heads_.At(i).SealNewInto(to);
  sweep_.Forget();
  store_.arena.ReleaseCarved();
  return true;
}

}  // namespace Kelvox
