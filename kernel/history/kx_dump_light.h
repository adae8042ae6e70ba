// TKxDumpLight and TKxDumpRef: a history without a history object.
//
// A netlist dump declares a million single-bit nets, and most of them
// change once or twice in the whole dump (their value at the start, and
// perhaps one toggle). A history object costs two cache lines; the records
// of such a net fit one word. So the history of a single bit starts as a
// light one, its records kept in a word beside its value object's entry in
// the lookup table, and becomes a history object (TKxDumpBuffer) when a
// third record comes, when a time's mark does not fit, or when somebody
// reads it. The history object made from a light one is the one its
// records would have made: the same records, appended in the same order.
//
// TKxDumpRef is what the lookup table and the VCD reader keep for a value
// object: a history object, a light history, or nothing.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxDumpBuffer;

class TKxDumpLight {
 public:
  // Records a light history holds at most, and the marks they may have.
  static constexpr unsigned kMaxRecords = 2;
  static constexpr uint64_t kMarkLimit = uint64_t{1} << 28;

  // An empty light history of a variable (unknown start value x) or of a
  // net (z).
  static constexpr TKxDumpLight Empty(bool is_variable) {
    return TKxDumpLight(kTag | (is_variable ? kVariable : 0));
  }
  static constexpr TKxDumpLight FromWord(uint64_t word) { return TKxDumpLight(word); }
  constexpr uint64_t Word() const { return word_; }

  constexpr bool IsVariable() const { return (word_ & kVariable) != 0; }
  constexpr unsigned Count() const { return static_cast<unsigned>(word_ >> kCountShift) & 3u; }
  // Record i (below Count()): its value A | B << 1 and its time's mark.
  constexpr unsigned Value(unsigned i) const { return static_cast<unsigned>(word_ >> (kValueShift + 2 * i)) & 3u; }
  constexpr uint64_t Mark(unsigned i) const { return (word_ >> (kMarkShift + kMarkBits * i)) & (kMarkLimit - 1); }
  // The records forgotten, the kind kept.
  constexpr TKxDumpLight Emptied() const { return Empty(IsVariable()); }

  // Adds a record of the value A | B << 1 at a mark; false, nothing
  // changed, when it does not fit: a record after kMaxRecords, or a mark
  // at or above kMarkLimit.
  constexpr bool Add(uint64_t mark, unsigned value) {
    const unsigned n = Count();
    if (n >= kMaxRecords || mark >= kMarkLimit) return false;
    word_ = (word_ & ~(uint64_t{3} << kCountShift)) | uint64_t{n + 1} << kCountShift |
            uint64_t{value & 3u} << (kValueShift + 2 * n) | mark << (kMarkShift + kMarkBits * n);
    return true;
  }

 private:
  friend class TKxDumpRef;
  // Bit 0 set: history objects are aligned, so their addresses never have it.
  static constexpr uint64_t kTag = 1;
  static constexpr uint64_t kVariable = 2;
  static constexpr unsigned kCountShift = 2;
  static constexpr unsigned kValueShift = 4;
  static constexpr unsigned kMarkShift = 8;
  static constexpr unsigned kMarkBits = 28;

  explicit constexpr TKxDumpLight(uint64_t word) : word_(word) {}

  uint64_t word_;
};

class TKxDumpRef {
 public:
  constexpr TKxDumpRef() = default;
  // A history object (aligned, never null here), or a light history.
  static TKxDumpRef Of(TKxDumpBuffer* buffer) { return TKxDumpRef(reinterpret_cast<uintptr_t>(buffer)); }
  static constexpr TKxDumpRef Of(TKxDumpLight light) { return TKxDumpRef(light.Word()); }

  constexpr bool IsNull() const { return bits_ == 0; }
  constexpr bool IsLight() const { return (bits_ & TKxDumpLight::kTag) != 0; }
  // The history object; null for a light history and for none.
  TKxDumpBuffer* Buffer() const {
    return IsLight() ? nullptr : reinterpret_cast<TKxDumpBuffer*>(static_cast<uintptr_t>(bits_));
  }
  // The light history (IsLight() only).
  constexpr TKxDumpLight Light() const { return TKxDumpLight::FromWord(bits_); }

  constexpr bool operator==(const TKxDumpRef&) const = default;

 private:
  explicit constexpr TKxDumpRef(uint64_t bits) : bits_(bits) {}

  uint64_t bits_ = 0;
};

}  // namespace Kelvox
