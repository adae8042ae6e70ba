// TKxData: the storage of one value. A four-state logic vector keeps four
// bit planes (A value, B unknown, S0 and S1 strength or previous value), a
// real keeps its value and its previous value, an evaluation temporary keeps
// two planes and a real slot, an array keeps its elements by index.
//
// Logic value of a bit from (A, B): (0,0) 0, (1,0) 1, (0,1) x, (1,1) z.
// Bit i of a plane lies at bit i mod 32 of word i / 32; bits above the width
// in the top word are kept 0 by every writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "kernel/text/kx_multiword.h"

namespace Kelvox {

class TKxVar;
class TKxProcessBase;
class TKxSimData;
class TKxPlaneSet;

// ---- Type word ------------------------------------------------------------
inline constexpr uint32_t kDataDimensionMask = 0x0000000F;  // array dimensions
inline constexpr uint32_t kDataAscending = 0x00000010;      // array: first bound smaller
inline constexpr uint32_t kDataNotAvailable = 0x00000040;   // texts "?", bits 4
inline constexpr uint32_t kDataStatusMask = 0x00000BC0;     // cleared by Reset
inline constexpr uint32_t kDataChangedMark = 0x00000200;    // in the changed-data list
inline constexpr uint32_t kDataHistory = 0x00000400;        // the history records it
inline constexpr uint32_t kDataPortLink = 0x00001000;       // a port-link process is attached
inline constexpr uint32_t kDataAttached = 0x00008000;       // a process list in TKxAttached's table
inline constexpr uint32_t kDataKindMask = 0x007F0000;
inline constexpr uint32_t kDataWiredMask = 0x00070000;      // wired logic / strength bits
inline constexpr uint32_t kDataVariableBit = 0x00200000;    // any variable kind
inline constexpr uint32_t kDataReadOnly = 0x00400000;       // supplies, parameters
inline constexpr uint32_t kDataTemporary = 0x02000000;
inline constexpr uint32_t kDataSigned = 0x08000000;
inline constexpr uint32_t kDataLogic = 0x10000000;
inline constexpr uint32_t kDataSingle = 0x20000000;
inline constexpr uint32_t kDataDouble = 0x40000000;
inline constexpr uint32_t kDataExtended = 0x80000000;
inline constexpr uint32_t kDataClassMask = 0xF0000000;
inline constexpr uint32_t kDataRealMask = 0xE0000000;

// Net and variable kinds (type word bits 16-22).
inline constexpr uint32_t kKindWire = 0x000000;
inline constexpr uint32_t kKindTri = 0x010000;
inline constexpr uint32_t kKindWand = 0x020000;
inline constexpr uint32_t kKindWor = 0x040000;
inline constexpr uint32_t kKindTrireg = 0x090000;
inline constexpr uint32_t kKindTri0 = 0x110000;
inline constexpr uint32_t kKindTri1 = 0x190000;
inline constexpr uint32_t kKindVariable = 0x200000;
inline constexpr uint32_t kKindEvent = 0x280000;
inline constexpr uint32_t kKindReg = 0x300000;
inline constexpr uint32_t kKindSupply0 = 0x400000;
inline constexpr uint32_t kKindSupply1 = 0x480000;

// Width of evaluation temporaries and of the pool's literals (3202 words).
inline constexpr uint32_t kKxTemporaryWidth = 102464;
inline constexpr uint32_t kKxTemporaryWords = kKxTemporaryWidth / 32;

// Strength bytes by strength code c = S0 + 2 S1 (weak, pull, strong, supply).
inline constexpr uint32_t kStrengthByte[4] = {0xB3, 0xD5, 0xE6, 0xF7};

// Variable flags a literal implies (see FromLiteral).
inline constexpr uint32_t kLiteralFlagNegate = 0x20;      // magnitude of a negative number
inline constexpr uint32_t kLiteralFlagUnsized = 0x200;
inline constexpr uint32_t kLiteralFlagString = 0x800;
inline constexpr uint32_t kLiteralFlagReal = 0x08000A00;  // signed real constant

// Signed 32-bit value of the planes (a, b, width). True when it is not
// representable: a B bit set, a magnitude above 32 bits, or -2^31 and 2^31
// at a width above 32. A negative value leaves a negated over the width.
bool PlanesToSignedInt(uint32_t* a, const uint32_t* b, uint32_t width, int32_t& out);
// a := -a over the width (two's complement), top word masked.
void NegatePlane(uint32_t* a, uint32_t width);

class TKxData {
 public:
  using TElementMap = std::map<int32_t, TKxData*>;

  // Empty value: type word 0, no storage. The type is set right afterwards.
  TKxData() = default;
  // A value of the given type word and width (0 means 32); arrays take the
  // two declared bounds. Plane contents are left undefined.
  TKxData(uint32_t typeWord, uint32_t width, int32_t firstBound = 0, int32_t secondBound = 0);
  virtual ~TKxData();
  TKxData(const TKxData&) = delete;
  TKxData& operator=(const TKxData&) = delete;

  // ---- Attached processes: no-ops here, TKxSimData keeps them -------------
  // The value as the simulator's storage (null here): cheaper than a
  // dynamic_cast at every change, now that the simulator's values derive
  // further.
  virtual TKxSimData* SimData() { return nullptr; }
  virtual TKxProcessBase* AttachPortLink(TKxVar* variable);
  virtual TKxProcessBase* BitEvent(uint32_t eventMask, int highBit, int lowBit);
  virtual TKxProcessBase* WiredProcess();
  virtual void CreateWiredProcess(TKxVar* variable);
  // Reports 0xA20040B0 (a plain value keeps no process list).
  virtual void AddProcess(TKxProcessBase* process);
  virtual void AddDriver(TKxProcessBase* driver);
  virtual void RemoveProcess(TKxProcessBase* entry);
  // True when nothing was detached.
  virtual bool Detach(TKxProcessBase* process);

  // ---- Shape ----------------------------------------------------------------
  uint32_t Class() const { return type & kDataClassMask; }
  bool IsLogic() const { return (type & kDataLogic) != 0; }
  bool IsReal() const { return (type & kDataLogic) == 0 && (type & kDataRealMask) != 0; }
  bool IsArray() const { return (type & kDataDimensionMask) != 0; }
  bool IsTemporary() const { return (type & kDataTemporary) != 0; }
  bool HasStrength() const { return (type & kDataWiredMask) != 0; }
  uint32_t Kind() const { return type & kDataKindMask; }
  uint32_t Width() const { return width_; }
  uint32_t Words() const { return MwWordCount(width_); }

  // Makes the value a fresh non-array value of the given type word and
  // width, keeping a plane block that is big enough (pools reuse objects
  // this way). Contents are undefined afterwards.
  void Reshape(uint32_t typeWord, uint32_t width);
  // New width of a logic vector; planes undefined afterwards unless the
  // word count stayed the same. Keeps a wide block when it is big enough.
  void Resize(uint32_t width);
  // Logic vector -> double real (value 0.0, width 0).
  void ChangeToReal();
  // The initial value by kind: events 0, variables x, nets z, reals 0.0;
  // arrays drop their elements. Clears the status flags.
  void Reset();

  // ---- Planes (logic vectors and temporaries) -----------------------------
  // Null for values that have no such plane (reals, arrays; S0/S1 of
  // temporaries).
  uint32_t* A() { return PlanePtr(0); }
  uint32_t* B() { return PlanePtr(1); }
  uint32_t* S0() { return PlanePtr(2); }
  uint32_t* S1() { return PlanePtr(3); }
  const uint32_t* A() const { return const_cast<TKxData*>(this)->PlanePtr(0); }
  const uint32_t* B() const { return const_cast<TKxData*>(this)->PlanePtr(1); }
  const uint32_t* S0() const { return const_cast<TKxData*>(this)->PlanePtr(2); }
  const uint32_t* S1() const { return const_cast<TKxData*>(this)->PlanePtr(3); }
  // A, B, S0 and S1 one after another, for a writer that sets all four at
  // once (the VCD reader, at every change): the planes of a logic vector of
  // at most 32 bits, which are kept in place. Null for every other value.
  uint32_t* InPlacePlanes();
  // Words a temporary can hold (its width may be set up to 32 times this).
  uint32_t Capacity() const;
  // Temporaries only: the result width, at most 32 * Capacity().
  void SetTemporaryWidth(uint32_t width);

  // 0, 1, 2 (x), 3 (z); 4 when the value is not available; bits at or
  // above the width read x; non-logic values read 0.
  unsigned GetBit(uint32_t i) const;
  // S0 + 2 S1 of bit i (0 above the width).
  unsigned GetBitStrengthCode(uint32_t i) const;
  // GetBit in bits 0-1 with the strength byte in bits 16-23 (0xE6 strong
  // for values without strength).
  uint32_t GetBitWithStrength(uint32_t i) const;

  // A and B := 0 (code 4), x (6) or z (7) over width bits (0: own width,
  // at most own width); S0 and S1 := 0. Other codes change nothing.
  void Fill(int code, uint32_t width = 0);
  // A and B from word arrays of Words() words (b null: B := 0), top masked.
  // S0 and S1 are left alone.
  void SetPlanes(const uint32_t* a, const uint32_t* b);
  // S0 and S1 of every bit := (s0 ? 1 : 0, s1 ? 1 : 0), top masked.
  void SetStrengthPlanes(bool s0, bool s1);
  // Copies all four planes from a value of the same width when any word
  // differs; false (nothing changed) otherwise.
  bool CopyPlanes(const TKxData& other);
  bool CopyPlanes(const TKxPlaneSet& other);
  // Signed 32-bit value of planes A and B (see PlanesToSignedInt).
  bool ToSignedInt(int32_t& out);

  // ---- Reals (single, double, extended; slot 0 value, 1 previous) --------
  // The current value of any real class as double; 0.0 for logic values.
  double RealValue() const { return RealSlot(0); }
  double RealSlot(int slot) const;
  long double ExtendedSlot(int slot) const;
  // Writes slot 0 (or 1) in the value's own precision; logic unchanged.
  void SetRealSlot(int slot, long double value);
  // Temporaries: the real result slot, read and written as the class says.
  long double TemporaryReal() const;
  void SetTemporaryReal(long double value);

  // ---- Literals ---------------------------------------------------------------
  // Builds the value from literal text (8'hFF, -4'sd3, 'bx, 2.5, abc).
  // Returns the variable flags the literal implies: kLiteralFlagString,
  // kLiteralFlagReal, signed 0x08000000, unsized 0x200 and, with
  // keepNegative, the pending negation 0x20 (otherwise a negative literal is
  // negated in place). 0 after a conversion fault.
  uint32_t FromLiteral(std::string_view text, bool keepNegative);

  // ---- Arrays ---------------------------------------------------------------
  TElementMap* Elements() { return IsArray() && layout_.array.store ? &layout_.array.store->elements : nullptr; }
  int32_t LowerBound() const { return IsArray() ? layout_.array.lower : 0; }
  int32_t UpperBound() const { return IsArray() ? layout_.array.upper : 0; }
  std::vector<int32_t>* ArrayIndices() {
    return IsArray() && layout_.array.store ? &layout_.array.store->indices : nullptr;
  }

  // Type word: class, kind, status flags (see the constants above).
  uint32_t type = 0;

 private:
  uint32_t* PlanePtr(int plane);
  // A wide logic vector's S0 and S1, made from the fill words on first use.
  uint32_t* UpperPlanes();
  // A wide logic vector whose S0 and S1 are not made yet.
  bool UpperPending() const;
  // A logic vector that is not a temporary: it has all four planes.
  bool HasStatePlanes() const {
    return (type & (kDataLogic | kDataTemporary | kDataDimensionMask)) == kDataLogic;
  }
  bool CopyPendingPlanes(const TKxData& other);
  void ReleaseLogicBlock();
  // A wide logic vector's planes: A and B of `words` words, S0 and S1 to
  // come, filled with (s0, s1).
  void NewLogicBlock(uint32_t words);
  // S0 := s0 and S1 := s1 over the width (top masked), kept as fill words
  // while the planes are not made.
  void FillUpper(uint32_t s0, uint32_t s1);
  void ReleaseStorage();
  // Turns any value into an empty logic vector (width 0 until Resize) or a
  // double real, releasing what it held.
  void BecomeLogic();
  void BecomeDouble();
  void ResetArray();
  void InitialLogic(uint32_t a, uint32_t b, uint32_t s0, uint32_t s1);

  // What a wide logic vector or a temporary keeps in front of its planes,
  // in the same block: the few bytes only such values need stay out of
  // every value object (a dump has millions of single bits).
  struct THeapHead {
    // S0 and S1 of a wide logic vector: a block of 2 planes of `capacity`
    // words, made when something first asks for them. A dump's values are
    // written as A and B with a uniform S0 and S1 (strong drive, or the
    // initial value), so until then the two fill words stand for every
    // word of those planes.
    uint32_t* upper = nullptr;
    uint32_t fill[2] = {0, 0};
    // A temporary's real result slot.
    unsigned char real[sizeof(long double)] = {};
  };
  // An array's elements by index and the indices in use.
  struct TArrayStore {
    TElementMap elements;
    std::vector<int32_t> indices;
  };

  THeapHead* Head() { return reinterpret_cast<THeapHead*>(layout_.heap.block) - 1; }
  const THeapHead* Head() const { return reinterpret_cast<const THeapHead*>(layout_.heap.block) - 1; }
  // An extended real (the class bits read as RealSlot reads them).
  bool HoldsExtended() const {
    return (type & (kDataLogic | kDataTemporary | kDataDimensionMask | kDataSingle | kDataDouble)) == 0 &&
           (type & kDataExtended) != 0;
  }
  // The two slots of an extended real, made on first write.
  long double* ExtendedSlots();
  void NewHeapBlock(uint32_t words);
  void FreeHeapBlock();

  uint32_t width_ = 0;
  union Layout {
    // Logic vector of at most 32 bits: A, B, S0, S1 in place.
    uint32_t word[4];
    // Logic vector above 32 bits and temporaries: A at block, B at block +
    // capacity, the block's head (THeapHead) just before A.
    struct {
      uint32_t* block;
      uint32_t capacity;
      uint32_t spare;
    } heap;
    float single_slot[2];
    double double_slot[2];
    // Extended reals: value and previous value in a block of their own.
    long double* extended;
    struct {
      TArrayStore* store;
      int32_t lower;
      int32_t upper;
    } array;
  } layout_{};
};
static_assert(sizeof(void*) != 8 || sizeof(TKxData) == 32, "a value is 32 bytes");

inline uint32_t* TKxData::InPlacePlanes() {
  const bool plain_logic = (type & (kDataLogic | kDataTemporary | kDataDimensionMask)) == kDataLogic;
  return plain_logic && width_ <= 32 ? layout_.word : nullptr;
}

inline uint32_t* TKxData::PlanePtr(int plane) {
  if (type & kDataTemporary) return plane < 2 ? layout_.heap.block + plane * layout_.heap.capacity : nullptr;
  if (!(type & kDataLogic) || (type & kDataDimensionMask)) return nullptr;
  if (width_ <= 32) return &layout_.word[plane];
  if (plane < 2) return layout_.heap.block + plane * layout_.heap.capacity;
  uint32_t* upper = Head()->upper;
  if (!upper) [[unlikely]]
    upper = UpperPlanes();
  return upper + (plane - 2) * layout_.heap.capacity;
}

// One driver's contribution to a wired net: a width and four planes laid
// out as in a logic vector.
class TKxPlaneSet {
 public:
  explicit TKxPlaneSet(uint32_t width);
  ~TKxPlaneSet();
  TKxPlaneSet(const TKxPlaneSet&) = delete;
  TKxPlaneSet& operator=(const TKxPlaneSet&) = delete;

  uint32_t Width() const { return width_; }
  uint32_t Words() const { return MwWordCount(width_); }
  uint32_t* Plane(int i) { return width_ <= 32 ? &word_[i] : block_ + i * Words(); }
  const uint32_t* Plane(int i) const { return const_cast<TKxPlaneSet*>(this)->Plane(i); }

  // A and B all ones, S0 and S1 0: every bit z, weak.
  void SetAllHighZ();
  // Copies all four planes from a set of the same width when any word
  // differs; false otherwise.
  bool CopyPlanes(const TKxPlaneSet& other);

 private:
  uint32_t width_;
  uint32_t word_[4] = {0, 0, 0, 0};
  uint32_t* block_ = nullptr;
};

TKxPlaneSet* NewPlaneSet(uint32_t width);
void FreePlaneSet(TKxPlaneSet* set);

// Hook the value history fills in: an array element went away.
extern void (*gKxDataElementGone)(TKxData* element);

}  // namespace Kelvox
