// Joining histories recorded apart: the load of a dump in parts records
// each part into histories of its own, which are then appended to the
// part before, chunk list after chunk list.
#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/history/kx_dump_buffer.h"
#include "kernel/history/kx_dump_control.h"

namespace Kelvox {

bool TKxDumpBuffer::Splice(TKxDumpBuffer& later, uint64_t mark_offset) {
  if (later.Empty()) return true;
  TBody* body = Body();
  if (!body) return false;
  const std::size_t count = later.active_;
  try {
    // Room first, as a push_back would grow it: a history joined from
    // many parts must not copy its list at every one.
    const std::size_t need = active_ + count + 1;
    if (need > body->chunks.capacity()) body->chunks.reserve(std::max(need, 2 * body->chunks.capacity()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // An inline first chunk of later lives in its history object, which goes:
  // its bytes move to a chunk of the arena, which this history's arena
  // then holds too.
  TChunk first = later.Listed() ? later.body_->chunks[0] : TChunk{0,
                                                                  later.first_mark_,
                                                                  0,
                                                                  later.FirstMemory(),
                                                                  0,
                                                                  later.first_class_,
                                                                  later.first_rice_,
                                                                  later.first_code_};
  const bool moved = first.size_class == kInlineClass;
  if (moved) {
    unsigned char* memory = store_->arena.Take(TKxDumpArena::kMinClass);
    if (!memory) return false;
    std::memcpy(memory, later.inline_, kInlineBytes);
    first.memory = memory;
    first.size_class = static_cast<uint8_t>(TKxDumpArena::kMinClass);
  }
  const std::size_t before = Count();
  // The second record's time is kept only for a list made by OpenChunk.
  if (second_known_ && before == 0) second_known_ = false;
  if (before == 0) {
    sorted_ = later.sorted_;
    first_time_ = store_->marks.Time(first.first_mark + mark_offset);
  } else if (sorted_ == kAllOrdered) {
    // The parts are in order each; where they meet the times may go back.
    if (store_->marks.Time(first.first_mark + mark_offset) < store_->marks.Time(tail_.last_mark))
      sorted_ = before;
    else if (later.sorted_ != kAllOrdered)
      sorted_ = before + later.sorted_;
  }
  if (active_ > 0) {
    // This history's chunks in the list, the first one's entry made from
    // what the object kept of it, as OpenChunk makes it.
    if (body->chunks.empty()) {
      body->held_bytes = ChunkBytes(0);
      body->chunks.push_back({store_->marks.Time(first_mark_), first_mark_, 0, FirstMemory(), 0, first_class_,
                              first_rice_, first_code_});
    }
    CloseTail();
  }
  // Each chunk starts with its own mark, and its records and checkpoints
  // count from that: moving the chunk moves only its first mark and the
  // number of its first record.
  for (std::size_t k = 0; k < count; ++k) {
    TChunk chunk = k == 0 ? first : later.body_->chunks[k];
    chunk.first_mark += mark_offset;
    chunk.first_time = store_->marks.Time(chunk.first_mark);
    chunk.first += before;
    body->chunks.push_back(chunk);
    body->held_bytes += std::size_t{1} << chunk.size_class;
  }
  active_ = static_cast<uint32_t>(body->chunks.size());
  // Later's open chunk is this history's open chunk now.
  const TOpenChunk open = later.tail_;
  tail_ = open;
  tail_.memory = count == 1 && moved ? first.memory : open.memory;
  tail_.last_mark = open.last_mark + mark_offset;
  tail_.room = count == 1 && moved ? RoomFor(0) : open.room;
  next_rice_ = later.next_rice_;
  next_code_ = later.next_code_;
  if (later.RealMax() >= later.RealMin() && !(NoteReal(later.RealMax()) && NoteReal(later.RealMin())))
    return false;
  ++generation_;
  // Later keeps nothing: its chunks are this history's now.
  if (later.body_) later.body_->chunks.clear();
  later.active_ = 0;
  later.tail_.used = 0;
  later.tail_.memory = nullptr;
  later.first_class_ = kInlineClass;
  return true;
}

TKxDumpBuffer* TKxDumpControl::MakeShaped(int nw, bool has_strength, bool is_variable, uint32_t top_mask) {
  return heads_.Make(nw, has_strength, is_variable, top_mask, &store_);
}

uint64_t TKxDumpControl::JoinFrom(TKxDumpControl& later, const std::vector<TKxDumpBuffer*>& into) {
  // What later could not record is reported here, where the part's
  // messages are: a load on one thread reports it with them.
  if (later.memory_ran_out_) NoMemory();
  if (later.heads_.Count() != into.size()) return TKxDumpMarks::kNoMark;
  const uint64_t offset = store_.marks.Append(later.store_.marks);
  if (offset == TKxDumpMarks::kNoMark || !store_.arena.Adopt(later.store_.arena)) {
    NoMemory();
    return TKxDumpMarks::kNoMark;
  }
  for (std::size_t i = 0; i < into.size(); ++i)
    if (!into[i] || !into[i]->Splice(later.heads_.At(i), offset)) NoMemory();
  if (!later.first_pending_) {
    if (first_pending_) {
      first_time_[0] = later.first_time_[0];
      first_time_[1] = later.first_time_[1];
      first_pending_ = false;
    }
    last_time_[0] = later.last_time_[0];
    last_time_[1] = later.last_time_[1];
  }
  return offset;
}

}  // namespace Kelvox
