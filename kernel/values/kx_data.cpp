/*
 * Stores one value as logic planes, real slots, a temporary block or an array of elements, with
 * the type word telling which part of the layout is in use. Wide logic and temporaries keep a head
 * with planes A and B behind it; a wide value's S0 and S1 stay two fill words in the head until
 * UpperPlanes allocates them. Shape changes release the old storage while the type still describes
 * it. Resize writes no bits, so a writer such as Reset or SetPlanes has to follow. The writers
 * mask the bits above the width, which lets the copies compare whole words.
 */
#include "kernel/values/kx_data.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"

namespace Kelvox {

// Called by ResetArray just before it deletes an element of a one-dimensional array; null means
// nobody is told. ReleaseStorage deletes elements without calling it.
void (*gKxDataElementGone)(TKxData* element) = nullptr;

namespace {

// Two planes of n words each, in one block.
uint32_t* NewBlock(uint32_t words) { return new uint32_t[static_cast<std::size_t>(words) * 2]; }

// words must be at least 1. At width 40 the second word keeps only 8 bits, so an all-ones fill
// ends in 0x000000FF.
void FillPlane(uint32_t* plane, uint32_t words, uint32_t value, uint32_t topMask) {
  std::fill(plane, plane + words, value);
  plane[words - 1] &= topMask;
}

}  // namespace

// ---- Free helpers on planes ---------------------------------------------------

void NegatePlane(uint32_t* a, uint32_t width) {
  const uint32_t words = MwWordCount(width);
  uint32_t carry = 1;
  for (uint32_t i = 0; i < words; ++i) {
    // The complement is taken in 32 bits and widened after, so that bit 32 of the sum is the carry
    // alone. Words {0, 1} at width 40 give 0 with carry 1, then 0xFFFFFFFF, which the mask cuts to
    // 0xFF.
    const uint64_t sum = static_cast<uint64_t>(~a[i]) + carry;
    a[i] = static_cast<uint32_t>(sum);
    carry = static_cast<uint32_t>(sum >> 32);
  }
  a[words - 1] &= MwTopMask(width);
}

// Returns true when no int32 results: an unknown bit, or a magnitude out of range; out is then
// left as it was. A negative value is turned into its magnitude in a itself, so the caller's plane
// changes. 0xFE at width 8 becomes 2 and yields -2.
bool PlanesToSignedInt(uint32_t* a, const uint32_t* b, uint32_t width, int32_t& out) {
  if (width == 0) width = 32;
  const uint32_t words = MwWordCount(width);
  if (b) {
    for (uint32_t i = 0; i < words; ++i)
      if (b[i]) return true;
  }
  const uint32_t top = width - 1;
  const bool negative = (a[top >> 5] >> (top & 31)) & 1u;
  if (negative) NegatePlane(a, width);
  for (uint32_t i = 1; i < words; ++i)
    if (a[i]) return true;
  const uint32_t magnitude = a[0];
  // Only -2^31 may use bit 31 of the magnitude, and only at widths up to 32.
  if (magnitude > 0x80000000u) return true;
  if (magnitude == 0x80000000u && (width > 32 || !negative)) return true;
  out = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
  return false;
}

// ---- Construction ----------------------------------------------------------------

TKxData::TKxData(uint32_t typeWord, uint32_t width, int32_t firstBound, int32_t secondBound) : type(typeWord) {
  if (width == 0) width = 32;
  const uint32_t words = MwWordCount(width);
  width_ = width;
  // Tested first, here and in ReleaseStorage: a temporary has a heap block at every width, even
  // for one word.
  if (type & kDataTemporary) {
    NewHeapBlock(words);
    return;
  }
  if (type & kDataDimensionMask) {
    layout_.array.store = new TArrayStore;
    layout_.array.lower = std::min(firstBound, secondBound);
    layout_.array.upper = std::max(firstBound, secondBound);
    if (firstBound < secondBound)
      type |= kDataAscending;
    else
      type &= ~kDataAscending;
    return;
  }
  if (!(type & kDataLogic) && !(type & kDataRealMask)) {
    ReportFault(kErrUnknownDataType, "unknown data type", "forced to bitvector");
    type |= kDataLogic;
  }
  if ((type & kDataLogic) && words >= 2) NewLogicBlock(words);
}

// The head and the planes A and B in one allocation, the head first.
void TKxData::NewHeapBlock(uint32_t words) {
  // The planes start right behind the head and are not initialised. Capacity counts words per
  // plane, so a 64-bit value has capacity 2 and 16 bytes of planes.
  void* raw = ::operator new(sizeof(THeapHead) + std::size_t{words} * 2 * sizeof(uint32_t));
  THeapHead* head = new (raw) THeapHead;
  layout_.heap.block = reinterpret_cast<uint32_t*>(head + 1);
  layout_.heap.capacity = words;
}

void TKxData::FreeHeapBlock() {
  if (!layout_.heap.block) return;
  THeapHead* head = Head();
  // The head was built by placement new in raw memory, so it is destroyed by hand before the
  // memory is given back. The null block afterwards makes a second call do nothing.
  delete[] head->upper;
  head->~THeapHead();
  ::operator delete(head);
  layout_.heap.block = nullptr;
}

void TKxData::NewLogicBlock(uint32_t words) { NewHeapBlock(words); }

// True while a value wider than 32 bits has S0 and S1 only as the head's fill words, each standing
// for all words of its plane.
bool TKxData::UpperPending() const { return HasStatePlanes() && width_ > 32 && !Head()->upper; }

uint32_t* TKxData::UpperPlanes() {
  // Both planes are sized by capacity, not by the current width, so that they still fit when
  // Resize keeps the block for a wider value. Call this only while the planes are pending:
  // head->upper is overwritten without being freed.
  const uint32_t capacity = layout_.heap.capacity;
  uint32_t* upper = NewBlock(capacity);
  const uint32_t words = Words();
  const uint32_t mask = MwTopMask(width_);
  THeapHead* head = Head();
  FillPlane(upper, words, head->fill[0], mask);
  FillPlane(upper + capacity, words, head->fill[1], mask);
  head->upper = upper;
  return upper;
}

void TKxData::FillUpper(uint32_t s0, uint32_t s1) {
  if (UpperPending()) {
    Head()->fill[0] = s0;
    Head()->fill[1] = s1;
    return;
  }
  const uint32_t words = Words();
  const uint32_t mask = MwTopMask(width_);
  FillPlane(S0(), words, s0, mask);
  FillPlane(S1(), words, s1, mask);
}

TKxData::~TKxData() { ReleaseStorage(); }

// Leaves the layout all zeros, so that whatever the value becomes next
// finds no stale pointer in it.
void TKxData::ReleaseStorage() {
  // The type must still be the one the storage was made under, so callers change it after this
  // call.
  if (type & kDataTemporary) {
    FreeHeapBlock();
  } else if (type & kDataDimensionMask) {
    if (TArrayStore* store = layout_.array.store) {
      for (auto& [index, element] : store->elements) delete element;
      delete store;
    }
  } else if (type & kDataLogic) {
    if (width_ > 32) ReleaseLogicBlock();
  } else if (HoldsExtended()) {
    delete[] layout_.extended;
  }
  layout_ = Layout{};
}

void TKxData::ReleaseLogicBlock() { FreeHeapBlock(); }

void TKxData::Resize(uint32_t width) {
  if (type & kDataTemporary) {
    SetTemporaryWidth(width);
    return;
  }
  if (!(type & kDataLogic) || (type & kDataDimensionMask)) return;
  if (width == 0) width = 32;
  if (width == width_) return;
  const uint32_t words = MwWordCount(width);
  if (width_ > 32) {
    // A block big enough is kept: literal temporaries change width often.
    if (words >= 2 && words <= layout_.heap.capacity) {
      width_ = width;
      return;
    }
    ReleaseLogicBlock();
  }
  if (words >= 2) NewLogicBlock(words);
  width_ = width;
}

void TKxData::BecomeLogic() {
  // A plain logic value keeps its planes and width. Anything else ends at width 0 with no block,
  // so that the next Resize sees a change and allocates what it needs.
  if ((type & kDataLogic) && !(type & (kDataTemporary | kDataDimensionMask))) return;
  ReleaseStorage();
  width_ = 0;
  type = (type & ~(kDataClassMask | kDataTemporary | kDataDimensionMask | kDataAscending)) | kDataLogic;
}

void TKxData::BecomeDouble() {
  if ((type & kDataLogic) && !(type & (kDataTemporary | kDataDimensionMask))) {
    ChangeToReal();
    return;
  }
  ReleaseStorage();
  width_ = 0;
  type = (type & ~(kDataClassMask | kDataTemporary | kDataDimensionMask | kDataAscending)) | kDataDouble;
  layout_.double_slot[0] = layout_.double_slot[1] = 0.0;
}

void TKxData::Reshape(uint32_t typeWord, uint32_t width) {
  // Whether a process list is kept for the value is not the new shape's.
  typeWord = (typeWord & ~(kDataDimensionMask | kDataAscending | kDataAttached)) | (type & kDataAttached);
  if (typeWord & kDataTemporary) {
    if ((type & kDataTemporary) && MwWordCount(width == 0 ? 32 : width) <= layout_.heap.capacity) {
      type = typeWord;
      SetTemporaryWidth(width);
      return;
    }
    ReleaseStorage();
    type = typeWord;
    NewHeapBlock(MwWordCount(width == 0 ? 32 : width));
    width_ = width == 0 ? 32 : width;
    return;
  }
  if (typeWord & kDataLogic) {
    BecomeLogic();
    type = typeWord;
    Resize(width);
    return;
  }
  ReleaseStorage();
  width_ = width == 0 ? 32 : width;
  type = typeWord;
  if (!(type & kDataRealMask)) {
    type |= kDataLogic;
    // Width 0 tells Resize that there is no block to keep or free; with the new width already
    // stored it would return early as unchanged.
    width_ = 0;
    Resize(width);
  }
}

void TKxData::ChangeToReal() {
  if (!(type & kDataLogic) || (type & (kDataTemporary | kDataDimensionMask))) return;
  if (width_ > 32) ReleaseLogicBlock();
  type = (type & ~kDataClassMask) | kDataDouble;
  width_ = 0;
  layout_.double_slot[0] = 0.0;
  layout_.double_slot[1] = 0.0;
}

uint32_t TKxData::Capacity() const {
  if (type & kDataTemporary) return layout_.heap.capacity;
  if (!(type & kDataLogic) || (type & kDataDimensionMask)) return 0;
  return width_ <= 32 ? 1 : layout_.heap.capacity;
}

void TKxData::SetTemporaryWidth(uint32_t width) {
  if (!(type & kDataTemporary)) return;
  if (width == 0) width = 32;
  // A temporary does not grow here: 100 bits asked of a capacity of 2 words give 64. Reshape is
  // the way to a larger block.
  width_ = std::min(width, layout_.heap.capacity * 32);
}

// ---- Reset ------------------------------------------------------------------------

void TKxData::InitialLogic(uint32_t a, uint32_t b, uint32_t s0, uint32_t s1) {
  const uint32_t words = Words();
  const uint32_t mask = MwTopMask(width_);
  FillPlane(A(), words, a, mask);
  FillPlane(B(), words, b, mask);
  FillUpper(s0, s1);
}

void TKxData::ResetArray() {
  TElementMap& elements = layout_.array.store->elements;
  const bool multi = (type & kDataDimensionMask) >= 2;
  TKxData* kept = nullptr;
  for (auto& [index, element] : elements) {
    if (!element) {
      ReportFault(kFatalArrayData, "fault in arra data structure", "abort");
      continue;
    }
    // Reset comes before the delete so that an array nested here runs its own ResetArray, hook
    // included.
    element->Reset();
    // With two or more dimensions element 0 survives, reset, and goes back into the cleared map.
    if (multi && index == 0) {
      kept = element;
      continue;
    }
    if (!multi && gKxDataElementGone) gKxDataElementGone(element);
    delete element;
  }
  elements.clear();
  layout_.array.store->indices.clear();
  if (kept) elements.emplace(0, kept);
}

void TKxData::Reset() {
  if (type & kDataDimensionMask) {
    ResetArray();
  } else if (type & kDataTemporary) {
    // Temporaries are written before every use.
  } else if (type & kDataLogic) {
    const uint32_t kind = type & kDataKindMask;
    // An event starts at 0, a kind with the variable bit at x (A 0, B 1) and the rest at z (A and
    // B 1).
    if (kind == kKindEvent)
      InitialLogic(0, 0, 0, 0);
    else if (kind & kDataVariableBit)
      InitialLogic(0, ~0u, 0, ~0u);
    else
      InitialLogic(~0u, ~0u, ~0u, ~0u);
  } else if (type & kDataSingle) {
    layout_.single_slot[0] = layout_.single_slot[1] = 0.0f;
  } else if (type & kDataDouble) {
    layout_.double_slot[0] = layout_.double_slot[1] = 0.0;
  } else if (type & kDataExtended) {
    SetRealSlot(0, 0.0L);
    SetRealSlot(1, 0.0L);
  }
  type &= ~kDataStatusMask;
}

// ---- Bits -----------------------------------------------------------------------

unsigned TKxData::GetBit(uint32_t i) const {
  // Bit 0 of the result is A and bit 1 is B, so 2 is x and 3 is z; 4 means not available. Past the
  // width the answer is x, but a value without planes gives 0 for any index. Index 35 is bit 3 of
  // word 1.
  if (type & kDataNotAvailable) return 4;
  const uint32_t* a = A();
  if (!a) return 0;
  if (i >= width_) return 2;
  const uint32_t shift = i & 31;
  const uint32_t word = i >> 5;
  return ((a[word] >> shift) & 1u) | (((B()[word] >> shift) & 1u) << 1);
}

unsigned TKxData::GetBitStrengthCode(uint32_t i) const {
  if (i >= width_) return 0;
  const uint32_t shift = i & 31;
  if (UpperPending()) {
    const uint32_t* fill = Head()->fill;
    return ((fill[0] >> shift) & 1u) | (((fill[1] >> shift) & 1u) << 1);
  }
  const uint32_t* s0 = S0();
  if (!s0) return 0;
  const uint32_t word = i >> 5;
  return ((s0[word] >> shift) & 1u) | (((S1()[word] >> shift) & 1u) << 1);
}

uint32_t TKxData::GetBitWithStrength(uint32_t i) const {
  const unsigned bit = GetBit(i);
  if (bit == 4) return 4;
  if (!HasStrength() || !IsLogic() || IsTemporary()) return bit | (kStrengthByte[2] << 16);
  return bit | (kStrengthByte[GetBitStrengthCode(i)] << 16);
}

// ---- Plane writers ----------------------------------------------------------------

void TKxData::Fill(int code, uint32_t width) {
  uint32_t* a = A();
  if (!a) return;
  uint32_t fillA;
  uint32_t fillB;
  // 4 fills with 0, 6 with x and 7 with z; any other code leaves the value as it is.
  switch (code) {
    case 4: fillA = 0; fillB = 0; break;
    case 6: fillA = 0; fillB = ~0u; break;
    case 7: fillA = ~0u; fillB = ~0u; break;
    default: return;
  }
  if (width == 0 || width > width_) width = width_;
  const uint32_t words = MwWordCount(width);
  const uint32_t mask = MwTopMask(width);
  FillPlane(a, words, fillA, mask);
  FillPlane(B(), words, fillB, mask);
  // Two fill words can only describe whole planes, so a partial fill goes through S0 and S1
  // themselves.
  if (width == width_ && UpperPending()) {
    FillUpper(0, 0);
  } else if (uint32_t* s0 = S0()) {
    std::fill(s0, s0 + words, 0u);
    std::fill(S1(), S1() + words, 0u);
  }
}

void TKxData::SetPlanes(const uint32_t* a, const uint32_t* b) {
  uint32_t* ta = A();
  if (!ta || !a) return;
  const uint32_t words = Words();
  uint32_t* tb = B();
  std::memcpy(ta, a, words * sizeof(uint32_t));
  // Without b every bit becomes known. Whole words are copied, so the bits above the width are
  // masked afterwards.
  if (b)
    std::memcpy(tb, b, words * sizeof(uint32_t));
  else
    std::fill(tb, tb + words, 0u);
  const uint32_t mask = MwTopMask(width_);
  ta[words - 1] &= mask;
  tb[words - 1] &= mask;
}

void TKxData::SetStrengthPlanes(bool s0, bool s1) {
  if (!HasStatePlanes()) return;
  FillUpper(s0 ? ~0u : 0u, s1 ? ~0u : 0u);
}

namespace {

// Compares four planes of n words and copies them when any word differs.
bool CopyFourPlanes(uint32_t* const dst[4], const uint32_t* const src[4], uint32_t words) {
  bool differ = false;
  for (int p = 0; p < 4 && !differ; ++p) differ = std::memcmp(dst[p], src[p], words * sizeof(uint32_t)) != 0;
  if (!differ) return false;
  for (int p = 0; p < 4; ++p) std::memcpy(dst[p], src[p], words * sizeof(uint32_t));
  return true;
}

}  // namespace

bool TKxData::CopyPlanes(const TKxData& other) {
  // False means that nothing was copied: the planes were equal already, or the widths or kinds do
  // not match. It is no proof of equality.
  if (!HasStatePlanes() || !other.HasStatePlanes() || other.width_ != width_) return false;
  if (UpperPending() && other.UpperPending()) return CopyPendingPlanes(other);
  uint32_t* const dst[4] = {A(), B(), S0(), S1()};
  const uint32_t* const src[4] = {other.A(), other.B(), other.S0(), other.S1()};
  return CopyFourPlanes(dst, src, Words());
}

// Both values wide with S0 and S1 still fill words: A and B are compared
// and copied as planes, S0 and S1 as the words.
bool TKxData::CopyPendingPlanes(const TKxData& other) {
  const std::size_t bytes = std::size_t{Words()} * sizeof(uint32_t);
  uint32_t* fill = Head()->fill;
  const uint32_t* from = other.Head()->fill;
  // A pending value is wider than 32 bits, so all bits of a fill word show in word 0 of its plane,
  // and comparing the unmasked words is exact.
  const bool differ = fill[0] != from[0] || fill[1] != from[1] || std::memcmp(A(), other.A(), bytes) != 0 ||
                      std::memcmp(B(), other.B(), bytes) != 0;
  if (!differ) return false;
  std::memcpy(A(), other.A(), bytes);
  std::memcpy(B(), other.B(), bytes);
  fill[0] = from[0];
  fill[1] = from[1];
  return true;
}

bool TKxData::CopyPlanes(const TKxPlaneSet& other) {
  if (!HasStatePlanes() || other.Width() != width_) return false;
  uint32_t* const dst[4] = {A(), B(), S0(), S1()};
  const uint32_t* const src[4] = {other.Plane(0), other.Plane(1), other.Plane(2), other.Plane(3)};
  return CopyFourPlanes(dst, src, Words());
}

bool TKxData::ToSignedInt(int32_t& out) {
  uint32_t* a = A();
  if (!a) return true;
  // Works on the value's own A plane: after a negative value A holds the magnitude.
  return PlanesToSignedInt(a, B(), width_, out);
}

// ---- Reals ----------------------------------------------------------------------

double TKxData::RealSlot(int slot) const {
  if (type & (kDataLogic | kDataTemporary | kDataDimensionMask)) return 0.0;
  if (type & kDataSingle) return layout_.single_slot[slot & 1];
  if (type & kDataDouble) return layout_.double_slot[slot & 1];
  if (type & kDataExtended) return static_cast<double>(ExtendedSlot(slot));
  return 0.0;
}

long double TKxData::ExtendedSlot(int slot) const {
  // RealSlot and this function call each other, so HoldsExtended() has to be true whenever
  // RealSlot reaches its extended case; otherwise the two would recurse without end.
  if (!HoldsExtended()) return static_cast<long double>(RealSlot(slot));
  return layout_.extended ? layout_.extended[slot & 1] : 0.0L;
}

long double* TKxData::ExtendedSlots() {
  // Allocated zeroed on the first write; until then ExtendedSlot reads the null pointer as 0.0.
  // ReleaseStorage frees it.
  if (!layout_.extended) layout_.extended = new long double[2]{};
  return layout_.extended;
}

void TKxData::SetRealSlot(int slot, long double value) {
  if (type & (kDataLogic | kDataTemporary | kDataDimensionMask)) return;
  if (type & kDataSingle)
    layout_.single_slot[slot & 1] = static_cast<float>(value);
  else if (type & kDataDouble)
    layout_.double_slot[slot & 1] = static_cast<double>(value);
  else if (type & kDataExtended)
    ExtendedSlots()[slot & 1] = value;
}

long double TKxData::TemporaryReal() const {
  if (!(type & kDataTemporary)) return ExtendedSlot(0);
  // The slot is raw bytes in the format the type's real class names, so the type must be the same
  // for writing and reading. memcpy makes no demand on alignment or aliasing.
  const unsigned char* slot = Head()->real;
  if (type & kDataSingle) {
    float f;
    std::memcpy(&f, slot, sizeof f);
    return f;
  }
  if (type & kDataDouble) {
    double d;
    std::memcpy(&d, slot, sizeof d);
    return d;
  }
  long double e;
  std::memcpy(&e, slot, sizeof e);
  return e;
}

void TKxData::SetTemporaryReal(long double value) {
  if (!(type & kDataTemporary)) return;
  unsigned char* slot = Head()->real;
  if (type & kDataSingle) {
    const float f = static_cast<float>(value);
    std::memcpy(slot, &f, sizeof f);
  } else if (type & kDataDouble) {
    const double d = static_cast<double>(value);
    std::memcpy(slot, &d, sizeof d);
  } else {
    std::memcpy(slot, &value, sizeof value);
  }
}

// ---- Virtual slots of a plain value ---------------------------------------------

TKxProcessBase* TKxData::AttachPortLink(TKxVar*) { return nullptr; }
TKxProcessBase* TKxData::BitEvent(uint32_t, int, int) { return nullptr; }
TKxProcessBase* TKxData::WiredProcess() { return nullptr; }
void TKxData::CreateWiredProcess(TKxVar*) {}
// Adding a process to a plain value is reported, while the other slots quietly answer null, true
// or nothing.
void TKxData::AddProcess(TKxProcessBase*) { ReportFault(kFatalIllegalCall, "illegal call", "ignored"); }
void TKxData::AddDriver(TKxProcessBase*) {}
void TKxData::RemoveProcess(TKxProcessBase*) {}
bool TKxData::Detach(TKxProcessBase*) { return true; }

// ---- Plane sets -------------------------------------------------------------------

TKxPlaneSet::TKxPlaneSet(uint32_t width) : width_(width == 0 ? 32 : width) {
  if (width_ > 32) block_ = new uint32_t[static_cast<std::size_t>(Words()) * 4]();
}

TKxPlaneSet::~TKxPlaneSet() { delete[] block_; }

void TKxPlaneSet::SetAllHighZ() {
  const uint32_t words = Words();
  const uint32_t mask = MwTopMask(width_);
  FillPlane(Plane(0), words, ~0u, mask);
  FillPlane(Plane(1), words, ~0u, mask);
  FillPlane(Plane(2), words, 0u, mask);
  FillPlane(Plane(3), words, 0u, mask);
}

bool TKxPlaneSet::CopyPlanes(const TKxPlaneSet& other) {
  if (other.width_ != width_) return false;
  uint32_t* const dst[4] = {Plane(0), Plane(1), Plane(2), Plane(3)};
  const uint32_t* const src[4] = {other.Plane(0), other.Plane(1), other.Plane(2), other.Plane(3)};
  return CopyFourPlanes(dst, src, Words());
}

// The caller owns the set and gives it back through FreePlaneSet, which accepts null.
TKxPlaneSet* NewPlaneSet(uint32_t width) { return new TKxPlaneSet(width); }
void FreePlaneSet(TKxPlaneSet* set) { delete set; }

}  // namespace Kelvox
