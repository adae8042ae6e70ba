// Object pools: evaluation and assignment make many short-lived objects
// (expression nodes, literals, evaluation temporaries of up to 102464 bits,
// target descriptors, update records). The pools keep them preallocated,
// hand them out by counters or free lists, and take a whole batch back at
// once, so value work allocates nothing in the steady state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace Kelvox {

class TKxVar;
class TKxProcessBase;

// Batch sizes and the number each sub-pool keeps after a full release.
inline constexpr std::size_t kPoolBareBatch = 8;
inline constexpr std::size_t kPoolBareKeep = 32;
inline constexpr std::size_t kPoolNodeBatch = 256;
inline constexpr std::size_t kPoolNodeKeep = 8192;
inline constexpr std::size_t kPoolLiteralBatch = 2;
inline constexpr std::size_t kPoolLiteralKeep = 32;
inline constexpr std::size_t kPoolEvaluationBatch = 2;
inline constexpr std::size_t kPoolEvaluationKeep = 64;

// Temporary variables of four kinds.
class TKxVarPool {
 public:
  TKxVarPool();
  ~TKxVarPool();
  TKxVarPool(const TKxVarPool&) = delete;
  TKxVarPool& operator=(const TKxVarPool&) = delete;

  // A variable without storage (slices of variables).
  TKxVar* TakeBare();
  // A variable with 32-bit logic storage (expression nodes, small
  // literals); flags 0xA0000000, width 32.
  TKxVar* TakeNode();
  // A variable with 102464-bit logic storage, kept in the in-use set.
  TKxVar* TakeLiteral();
  // Puts a literal in use back on the free stack (once).
  void ReturnLiteral(TKxVar* variable);
  // A variable with a 102464-bit evaluation temporary.
  TKxVar* TakeEvaluation();

  void ReleaseEvaluations() { evaluation_.used = 0; }
  void ReleaseNodes() { node_.used = 0; }
  // Bare and node counters to 0, literals back to the free stack. With
  // full: every sub-pool trimmed to its keep count, evaluations to 0.
  void Release(bool full);

  // Nested users (a text query inside an evaluation) rewind the evaluation
  // counter to where they found it instead of to 0.
  std::size_t EvaluationMark() const { return evaluation_.used; }
  void ReleaseEvaluationsTo(std::size_t mark) {
    if (mark < evaluation_.used) evaluation_.used = mark;
  }

  // Sizes, for trimming checks and statistics.
  std::size_t BareSize() const { return bare_.objects.size(); }
  std::size_t NodeSize() const { return node_.objects.size(); }
  std::size_t EvaluationSize() const { return evaluation_.objects.size(); }
  std::size_t LiteralSize() const { return literal_free_.size() + literal_used_.size(); }
  std::size_t NodeUsed() const { return node_.used; }
  std::size_t EvaluationUsed() const { return evaluation_.used; }
  std::size_t LiteralUsed() const { return literal_used_.size(); }

 private:
  enum class TShape { kBare, kNode, kLiteral, kEvaluation };
  struct TCounted {
    std::vector<TKxVar*> objects;
    std::size_t used = 0;
  };

  static TKxVar* Make(TShape shape);
  static void Normalise(TKxVar* variable, TShape shape);
  static void Destroy(TKxVar* variable, TShape shape);
  TKxVar* TakeCounted(TCounted& pool, TShape shape, std::size_t batch);
  static void Trim(TCounted& pool, TShape shape, std::size_t keep);

  TCounted bare_;
  TCounted node_;
  TCounted evaluation_;
  std::vector<TKxVar*> literal_free_;
  std::set<TKxVar*> literal_used_;
};

// The program's one variable pool.
TKxVarPool& VarPool();

// Assignment target descriptor: one contiguous piece of storage written.
struct TKxVarDesc {
  TKxVarDesc* next = nullptr;
  TKxVar* variable = nullptr;
  uint32_t flags = 0;       // the variable's flags, 0x02000000 for a slice
  uint32_t word_width = 0;  // width rounded up to a multiple of 32
  uint32_t width = 0;
  uint32_t position = 0;    // bit position of the first written bit
  uint32_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
};

inline constexpr std::size_t kDescPoolStart = 16;

class TKxVarDescPool {
 public:
  TKxVarDescPool();
  ~TKxVarDescPool();
  TKxVarDescPool(const TKxVarDescPool&) = delete;
  TKxVarDescPool& operator=(const TKxVarDescPool&) = delete;

  // The first free descriptor (a new one when none is free), cleared and
  // appended to the in-use list.
  TKxVarDesc* Take();
  // Puts the whole in-use list in front of the free list. 0xA2012050 when
  // there is no descriptor at all.
  void Reset();
  TKxVarDesc* InUse() const { return used_head_; }

  std::size_t FreeCount() const;

 private:
  TKxVarDesc* used_head_ = nullptr;
  TKxVarDesc* used_tail_ = nullptr;
  TKxVarDesc* free_head_ = nullptr;
  TKxVarDesc* free_tail_ = nullptr;
};

TKxVarDescPool& VarDescPool();

// Update record: a value waiting to be written into a target.
struct TKxUpdateRecord {
  TKxUpdateRecord() = default;
  TKxUpdateRecord(const TKxUpdateRecord&) = delete;
  TKxUpdateRecord& operator=(const TKxUpdateRecord&) = delete;
  ~TKxUpdateRecord();

  uint32_t reserved = 0;
  uint32_t type = 0;              // class of the value
  TKxVar* target = nullptr;
  uint32_t width = 0;
  uint32_t capacity = 0;          // words each plane holds
  uint32_t* a = nullptr;          // plane A (the in-place word up to 32 bits)
  uint32_t* b = nullptr;
  TKxProcessBase* process = nullptr;  // the driving process
  long double real = 0;               // real values
  uint32_t word_a = 0;
  uint32_t word_b = 0;
};

// Size classes of update records, in words.
inline constexpr uint32_t kUpdateClassWords[6] = {1, 2, 4, 8, 16, 32};
inline constexpr uint32_t kDataPoolScratchWords = 3201;

class TKxDataPool {
 public:
  TKxDataPool();
  ~TKxDataPool();
  TKxDataPool(const TKxDataPool&) = delete;
  TKxDataPool& operator=(const TKxDataPool&) = delete;

  // A record for width bits from the matching class stack, or a new one
  // (exactly the words needed above 1024 bits).
  TKxUpdateRecord* Take(uint32_t width);
  // Back onto its class stack; a record above 1024 bits is destroyed.
  void Give(TKxUpdateRecord* record);
  // One of the four scratch arrays of 3201 words.
  uint32_t* Scratch(int i) { return scratch_[i & 3]; }

  std::size_t StackSize(int sizeClass) const { return stacks_[sizeClass].size(); }

 private:
  std::vector<TKxUpdateRecord*> stacks_[6];
  uint32_t* scratch_[4];
};

}  // namespace Kelvox
