/*
 * Keeps the short-lived objects of evaluation and assignment allocated between uses. Bare, node
 * and evaluation variables lie in vectors with a used counter: taking one advances the counter,
 * releasing rewinds it, and the same objects are handed out again in the same order. Literals move
 * between a free stack and an in-use set, descriptors between two linked lists, and update records
 * on and off stacks by size class. Counted variables and descriptors go back in batches, so a
 * pointer to one must not be used after its batch is released.
 */
#include "kernel/design/kx_pools.h"

#include <algorithm>

#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_process.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

// ---- TKxVarPool ---------------------------------------------------------------

TKxVarPool::TKxVarPool() = default;

TKxVarPool::~TKxVarPool() {
  // Each vector holds used and unused objects alike, so the counters do not matter here; literals
  // are split over two containers and need both loops.
  for (TKxVar* v : bare_.objects) Destroy(v, TShape::kBare);
  for (TKxVar* v : node_.objects) Destroy(v, TShape::kNode);
  for (TKxVar* v : evaluation_.objects) Destroy(v, TShape::kEvaluation);
  for (TKxVar* v : literal_free_) Destroy(v, TShape::kLiteral);
  for (TKxVar* v : literal_used_) Destroy(v, TShape::kLiteral);
}

TKxVarPool& VarPool() {
  static TKxVarPool pool;
  return pool;
}

TKxVar* TKxVarPool::Make(TShape shape) {
  TKxVar* v = TKxVar::NewDetached();
  switch (shape) {
    case TShape::kBare:
      break;
    case TShape::kNode:
      v->data = new TKxData(kDataLogic, 32);
      break;
    case TShape::kLiteral:
      v->data = new TKxData(kDataLogic, kKxTemporaryWidth);
      break;
    case TShape::kEvaluation:
      v->data = new TKxData(kDataTemporary | kDataLogic, kKxTemporaryWidth);
      break;
  }
  // Storage has to be attached first, because for nodes and literals Normalise reads the type and
  // width of v->data.
  Normalise(v, shape);
  return v;
}

// Puts a pool object back into the shape its sub-pool hands out: users set
// flags, widths and operands, and expression nodes turn their storage into
// a real or resize it.
void TKxVarPool::Normalise(TKxVar* v, TShape shape) {
  v->name = nullptr;
  v->next = nullptr;
  v->left = nullptr;
  v->offset = 0;
  v->lsb = 0;
  switch (shape) {
    case TShape::kBare:
      v->flags = kVarPooled;
      v->width = 1;
      // Dropped without a delete: the storage is borrowed from another variable.
      v->data = nullptr;
      break;
    case TShape::kNode:
      v->flags = kVarOwnsData | kVarPooled;
      v->width = 32;
      // Storage still in shape is left alone, bits included, so a reused node can show its former
      // value until it is written.
      if (v->data->type != kDataLogic || v->data->Width() != 32) v->data->Reshape(kDataLogic, 32);
      break;
    case TShape::kLiteral:
      v->flags = kVarOwnsData | kVarPooled;
      v->width = kKxTemporaryWidth;
      if (v->data->type != kDataLogic || v->data->Width() != kKxTemporaryWidth)
        v->data->Reshape(kDataLogic, kKxTemporaryWidth);
      break;
    case TShape::kEvaluation:
      v->flags = kVarOwnsData | kVarPooled;
      v->width = kKxTemporaryWidth;
      break;
  }
}

void TKxVarPool::Destroy(TKxVar* v, TShape shape) {
  // The storage a bare variable points at belongs to someone else.
  if (shape == TShape::kBare) v->data = nullptr;
  if (v->flags & kVarOwnsName) delete[] v->name;
  v->name = nullptr;
  // Ownership is worked out afresh from whether storage is left, whatever flags the last user set;
  // a bare variable goes with flags 0.
  v->flags = v->data ? kVarOwnsData : 0;
  delete v;
}

TKxVar* TKxVarPool::TakeCounted(TCounted& pool, TShape shape, std::size_t batch) {
  // Grows only when every object is out. With 256 nodes all in use, the next call makes 256 more
  // and returns objects[256]; variables handed out earlier stay where they are, as the vector
  // holds pointers.
  if (pool.used == pool.objects.size()) {
    pool.objects.reserve(pool.objects.size() + batch);
    for (std::size_t i = 0; i < batch; ++i) pool.objects.push_back(Make(shape));
  }
  TKxVar* v = pool.objects[pool.used++];
  // Evaluation variables skip this, so width, offset and links stay as the last user left them,
  // and TakeEvaluation resets just the flags.
  if (shape != TShape::kEvaluation) Normalise(v, shape);
  return v;
}

TKxVar* TKxVarPool::TakeBare() { return TakeCounted(bare_, TShape::kBare, kPoolBareBatch); }

TKxVar* TKxVarPool::TakeNode() { return TakeCounted(node_, TShape::kNode, kPoolNodeBatch); }

TKxVar* TKxVarPool::TakeEvaluation() {
  TKxVar* v = TakeCounted(evaluation_, TShape::kEvaluation, kPoolEvaluationBatch);
  v->flags = kVarOwnsData | kVarPooled;
  return v;
}

TKxVar* TKxVarPool::TakeLiteral() {
  if (literal_free_.empty()) {
    for (std::size_t i = 0; i < kPoolLiteralBatch; ++i) literal_free_.push_back(Make(TShape::kLiteral));
  }
  // No normalising is needed here: Make, ReturnLiteral and Release each do it before a literal
  // reaches the free stack.
  TKxVar* v = literal_free_.back();
  literal_free_.pop_back();
  literal_used_.insert(v);
  return v;
}

void TKxVarPool::ReturnLiteral(TKxVar* v) {
  auto it = literal_used_.find(v);
  // A literal returned twice, or one that is not from this pool, stops here; a second entry on the
  // free stack would hand one object to two users.
  if (it == literal_used_.end()) return;
  literal_used_.erase(it);
  Normalise(v, TShape::kLiteral);
  literal_free_.push_back(v);
}

// Destroys from the back until keep objects remain, then pulls the counter down so that it never
// points past the vector.
void TKxVarPool::Trim(TCounted& pool, TShape shape, std::size_t keep) {
  while (pool.objects.size() > keep) {
    Destroy(pool.objects.back(), shape);
    pool.objects.pop_back();
  }
  pool.used = std::min(pool.used, pool.objects.size());
}

void TKxVarPool::Release(bool full) {
  bare_.used = 0;
  node_.used = 0;
  for (TKxVar* v : literal_used_) {
    Normalise(v, TShape::kLiteral);
    literal_free_.push_back(v);
  }
  literal_used_.clear();
  // A partial release leaves the evaluation counter alone, so evaluation temporaries still in use
  // survive it.
  if (!full) return;
  evaluation_.used = 0;
  Trim(bare_, TShape::kBare, kPoolBareKeep);
  Trim(node_, TShape::kNode, kPoolNodeKeep);
  Trim(evaluation_, TShape::kEvaluation, kPoolEvaluationKeep);
  // The in-use set has just been emptied into this stack, so the limit covers all literals: of 40,
  // 8 are destroyed.
  while (literal_free_.size() > kPoolLiteralKeep) {
    Destroy(literal_free_.back(), TShape::kLiteral);
    literal_free_.pop_back();
  }
}

// ---- TKxVarDescPool ---------------------------------------------------------------

TKxVarDescPool::TKxVarDescPool() {
  for (std::size_t i = 0; i < kDescPoolStart; ++i) {
    auto* d = new TKxVarDesc;
    if (free_tail_)
      free_tail_->next = d;
    else
      free_head_ = d;
    free_tail_ = d;
  }
}

TKxVarDescPool::~TKxVarDescPool() {
  for (TKxVarDesc* list : {used_head_, free_head_}) {
    while (list) {
      TKxVarDesc* next = list->next;
      delete list;
      list = next;
    }
  }
}

TKxVarDescPool& VarDescPool() {
  static TKxVarDescPool pool;
  return pool;
}

TKxVarDesc* TKxVarDescPool::Take() {
  TKxVarDesc* d = free_head_;
  // Unlinks the head of the free list. Clearing the descriptor also cuts its old next link, which
  // would otherwise tie the in-use list to the free one.
  if (d) {
    free_head_ = d->next;
    if (!free_head_) free_tail_ = nullptr;
    *d = TKxVarDesc{};
  } else {
    d = new TKxVarDesc;
  }
  if (used_tail_)
    used_tail_->next = d;
  else
    used_head_ = d;
  used_tail_ = d;
  return d;
}

void TKxVarDescPool::Reset() {
  if (!used_head_ && !free_head_) {
    ReportFault(kFatalInconsistentData, "inconsistent data structure", "abort");
    return;
  }
  if (!used_head_) return;
  // Splices the lists with one link, however long they are. The link must be set before free_head_
  // is overwritten, and when nothing was free the in-use tail becomes the tail of the joined list.
  used_tail_->next = free_head_;
  if (!free_head_) free_tail_ = used_tail_;
  free_head_ = used_head_;
  used_head_ = used_tail_ = nullptr;
}

std::size_t TKxVarDescPool::FreeCount() const {
  std::size_t n = 0;
  for (const TKxVarDesc* d = free_head_; d; d = d->next) ++n;
  return n;
}

// ---- TKxDataPool --------------------------------------------------------------------

TKxUpdateRecord::~TKxUpdateRecord() {
  // The planes of a one-word record point at its own word_a and word_b, which must not be deleted.
  if (a != &word_a) delete[] a;
  if (b != &word_b) delete[] b;
}

namespace {

// The size class of a word count, or -1 above 32 words.
int SizeClass(uint32_t words) {
  // Picks the smallest class that fits: 5 words give class 3, which holds 8.
  for (int c = 0; c < 6; ++c)
    if (words <= kUpdateClassWords[c]) return c;
  return -1;
}

TKxUpdateRecord* NewRecord(uint32_t words) {
  auto* r = new TKxUpdateRecord;
  r->capacity = words;
  if (words == 1) {
    // The record now points into itself, so it must stay at its address; copying is deleted for
    // that reason.
    r->a = &r->word_a;
    r->b = &r->word_b;
  } else {
    r->a = new uint32_t[words]();
    r->b = new uint32_t[words]();
  }
  return r;
}

}  // namespace

TKxDataPool::TKxDataPool() {
  for (uint32_t*& s : scratch_) s = new uint32_t[kDataPoolScratchWords]();
}

TKxDataPool::~TKxDataPool() {
  for (auto& stack : stacks_)
    for (TKxUpdateRecord* r : stack) delete r;
  for (uint32_t* s : scratch_) delete[] s;
}

TKxUpdateRecord* TKxDataPool::Take(uint32_t width) {
  const uint32_t words = MwWordCount(width);
  const int c = SizeClass(words);
  TKxUpdateRecord* r;
  if (c >= 0 && !stacks_[c].empty()) {
    r = stacks_[c].back();
    stacks_[c].pop_back();
  } else {
    // A new record gets the full capacity of its class, 4 words for a need of 3, so that it can
    // later serve any width of that class.
    r = NewRecord(c >= 0 ? kUpdateClassWords[c] : words);
  }
  // Just these three fields are set on reuse; plane bits, type and real value remain from the
  // previous use.
  r->width = width;
  r->target = nullptr;
  r->process = nullptr;
  return r;
}

void TKxDataPool::Give(TKxUpdateRecord* r) {
  if (!r) return;
  // By capacity: a record always returns to the class its arrays fit.
  const int c = SizeClass(r->capacity);
  // Sizes above the largest class, 40 words for example, have no stack and are freed.
  if (c < 0 || kUpdateClassWords[c] != r->capacity) {
    delete r;
    return;
  }
  stacks_[c].push_back(r);
}

}  // namespace Kelvox
