// TKxDumpBuffer: the value history of one value object, kept as one
// contiguous array of records (two time words, then the plane words) so
// that a dump of millions of changes costs a few words per change, a walk
// reads memory in order and lookups by time are binary searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kelvox {

class TKxData;

// Index of "no record" in the answers of the lookups below.
inline constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

// Word count of a real-valued history.
inline constexpr int kRealWords = -1;

// Start values of the real limits: any recorded value moves them.
inline constexpr double kRealMaxStart = -1.7976931348623157e308;
inline constexpr double kRealMinStart = 1.7976931348623157e308;

class TKxDumpBuffer {
 public:
  // nw: words per plane (1 and above), or kRealWords for a real history.
  TKxDumpBuffer(int nw, bool has_strength, bool is_variable, uint32_t top_mask);
  ~TKxDumpBuffer();
  TKxDumpBuffer(const TKxDumpBuffer&) = delete;
  TKxDumpBuffer& operator=(const TKxDumpBuffer&) = delete;

  int nw;
  bool has_strength;
  // Unknown start value: x for variables, z for nets.
  bool is_variable;
  uint32_t top_mask;
  // A value of the history's type and width into which records are
  // extracted for reading; null until the owner gives it one.
  std::unique_ptr<TKxData> scratch;
  double real_max = kRealMaxStart;
  double real_min = kRealMinStart;

  std::size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // Plane words per record: 2 (A, B) or 4 (A, B, S0, S1) times nw; 2 for a
  // real, whose 8 bytes fill the A and B words.
  std::size_t Stride() const { return stride_; }

  // Appends a record at time and returns its Stride() plane words, which
  // the caller fills at once; null when memory ran out (reported, nothing
  // recorded). Amortised O(1): the one array grows geometrically.
  uint32_t* Append(uint64_t time) {
    if (used_ + record_ > capacity_ && !Grow()) return nullptr;
    if (sorted_ == count_ && time >= last_) ++sorted_;
    last_ = time;
    uint32_t* record = data_ + used_;
    used_ += record_;
    // Many histories grow side by side in a dump, each a stream of its
    // own; asking for the line ahead of the tail now means it is in cache
    // when this history's next change comes. A prefetch never faults, also
    // past the end of the array.
    __builtin_prefetch(record + 16, 1);
    ++count_;
    record[0] = static_cast<uint32_t>(time);
    record[1] = static_cast<uint32_t>(time >> 32);
    return record + 2;
  }

  // The record's time as two words, low then high.
  const uint32_t* TimeWords(std::size_t i) const { return data_ + record_ * i; }
  uint64_t Time(std::size_t i) const {
    const uint32_t* t = TimeWords(i);
    return static_cast<uint64_t>(t[1]) << 32 | t[0];
  }
  uint32_t* Words(std::size_t i) { return data_ + record_ * i + 2; }
  const uint32_t* Words(std::size_t i) const { return data_ + record_ * i + 2; }
  double Real(std::size_t i) const;
  void SetReal(std::size_t i, double value);

  // Lookups by time. Each gives exactly the answer of a walk from the first
  // record; the part of the history whose times never went backwards is
  // searched by bisection and only a disordered remainder is walked.
  //
  // The record in force at t: the first record at t, else the last record
  // before t reached before a record after t; kNoRecord when none.
  std::size_t RecordAt(uint64_t t) const;
  // The record nearest to t: a record at t, else the nearer of the records
  // around t (the earlier on a tie), else the last record; kNoRecord when
  // the history is empty.
  std::size_t NearestTo(uint64_t t) const;
  // Where a walk that only needs what is visible from t on may start: the
  // last record of the leading run of records before t, or the first record
  // when that one is not before t; kNoRecord when the history is empty. A
  // walk from there leaves a reader in the state a walk from the first
  // record would have at that point.
  std::size_t WalkStart(uint64_t t) const;

  // True while every record's time is at or after the one before.
  bool Ordered() const { return sorted_ == Count(); }

  // Moves the real limits when value lies outside them.
  void NoteReal(double value) {
    if (value > real_max) real_max = value;
    if (value < real_min) real_min = value;
  }

  // Forgets every record and puts the real limits back; the arrays keep
  // their capacity, so recording again allocates nothing.
  void Clear();

  // Turns the history into a real one. Earlier records are converted: a
  // record with an x or z bit becomes 0.0, others the unsigned value of
  // their A plane.
  void ChangeToReal();

  // Bytes held by the record array (capacity).
  std::size_t CapacityBytes() const { return capacity_ * sizeof(uint32_t); }

 private:
  // First index in [lo, hi) whose time is not before t, hi when none.
  std::size_t LowerBound(std::size_t lo, std::size_t hi, uint64_t t) const;
  std::size_t Nearer(std::size_t earlier, std::size_t later, uint64_t t) const;

  // Makes room for at least one more record; false when memory ran out.
  bool Grow();

  std::size_t stride_;
  // Words per record: the two time words, then the plane words.
  std::size_t record_;
  // Length of the leading run of records in time order.
  std::size_t sorted_ = 0;
  std::size_t count_ = 0;
  // Time of the last record (0 when there is none), so that the order check
  // reads no record memory.
  uint64_t last_ = 0;
  // Records, one after the other. Plain words grown with realloc, which
  // moves large blocks by remapping pages instead of copying them.
  uint32_t* data_ = nullptr;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};

// Word count of a history for a value of the given class and width.
int DumpWordCount(uint32_t type_word, uint32_t width);
// Mask of the valid bits of the top word of a value of this width.
uint32_t DumpTopMask(uint32_t width);

}  // namespace Kelvox
