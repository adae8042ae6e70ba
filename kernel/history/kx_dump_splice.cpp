// Joining histories recorded apart: the load of a dump in parts records
// each part into histories of its own, which are then appended to the
// part before, chunk list after chunk list.
#include <algorithm>
#include <new>

#include "kernel/history/kx_dump_buffer.h"
#include "kernel/history/kx_dump_control.h"

namespace Kelvox {

bool TKxDumpBuffer::Splice(TKxDumpBuffer& later, uint64_t mark_offset) {
  if (later.Empty()) return true;
  try {
    // Room first, as a push_back would grow it: a history joined from
    // many parts must not copy its list at every one.
    const std::size_t need = active_ + later.active_;
    if (need > chunks_.capacity()) chunks_.reserve(std::max(need, 2 * chunks_.capacity()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Chunks kept from before a Clear would stand between the two parts.
  for (std::size_t k = active_; k < chunks_.size(); ++k)
    store_->arena.Give(chunks_[k].memory, chunks_[k].size_class);
  chunks_.resize(active_);
  const std::size_t before = Count();
  if (before == 0) {
    sorted_ = later.sorted_;
  } else if (sorted_ == kAllOrdered) {
    // The parts are in order each; where they meet the times may go back.
    if (later.chunks_[0].first_time < store_->marks.Time(last_mark_))
      sorted_ = before;
    else if (later.sorted_ != kAllOrdered)
      sorted_ = before + later.sorted_;
  }
  CloseTail();
  // Each chunk starts with its own mark, and its records and checkpoints
  // count from that: moving the chunk moves only its first mark and the
  // number of its first record.
  for (std::size_t k = 0; k < later.active_; ++k) {
    TChunk chunk = later.chunks_[k];
    chunk.first_mark += mark_offset;
    chunk.first += closed_;
    chunks_.push_back(chunk);
  }
  active_ = chunks_.size();
  closed_ += later.closed_;
  // Later's open chunk is this history's open chunk now.
  tail_ = later.tail_;
  last_mark_ = later.last_mark_ + mark_offset;
  tail_fast_distance_ = later.tail_fast_distance_;
  tail_rice_mask_ = later.tail_rice_mask_;
  tail_word_ = later.tail_word_;
  tail_bits_ = later.tail_bits_;
  tail_used_ = later.tail_used_;
  tail_room_ = later.tail_room_;
  tail_fast_left_ = later.tail_fast_left_;
  tail_value_bits_ = later.tail_value_bits_;
  tail_value_mask_ = later.tail_value_mask_;
  tail_check_ = later.tail_check_;
  tail_expect_ = later.tail_expect_;
  tail_rice_ = later.tail_rice_;
  next_rice_ = later.next_rice_;
  next_code_ = later.next_code_;
  if (later.real_max >= later.real_min) {
    NoteReal(later.real_max);
    NoteReal(later.real_min);
  }
  ++generation_;
  later.chunks_.clear();
  later.ForgetRecords();
  return true;
}

TKxDumpBuffer* TKxDumpControl::MakeLike(const TKxDumpBuffer& model) {
  return heads_.Make(model.Nw(), model.HasStrength(), model.is_variable, model.TopMask(), &store_);
}

bool TKxDumpControl::JoinFrom(TKxDumpControl& later, const std::vector<TKxDumpBuffer*>& into) {
  // What later could not record is reported where a load on one thread
  // would have reported it: with the part's records.
  for (uint64_t i = 0; i < later.deferred_faults_; ++i) NoMemory();
  later.deferred_faults_ = 0;
  const std::vector<TKxDumpBuffer*>& parts = later.heads_.All();
  if (parts.size() != into.size()) return false;
  const uint64_t offset = store_.marks.Append(later.store_.marks);
  if (offset == TKxDumpMarks::kNoMark || !store_.arena.Adopt(later.store_.arena)) return NoMemory();
  bool joined = true;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!into[i]->Splice(*parts[i], offset)) joined = false;
  if (!later.first_pending_) {
    if (first_pending_) {
      first_time_[0] = later.first_time_[0];
      first_time_[1] = later.first_time_[1];
      first_pending_ = false;
    }
    last_time_[0] = later.last_time_[0];
    last_time_[1] = later.last_time_[1];
  }
  return joined || NoMemory();
}

}  // namespace Kelvox
