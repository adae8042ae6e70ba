/*
 * Builds design variables, gives them storage, a name and an index range, and moves values in and
 * out of them. A constructor shapes the variable first and then registers it with the module being
 * built, if there is one. The declaring operations go through Declare, which replaces the storage,
 * merges flag bits and settles whether storage and name are owned; ranged forms then fix lsb and
 * offset, on which BitPosition relies. Copies and real reads go through evaluation, whose pool
 * temporaries are released back to a mark once the result has been taken out. The ownership bits
 * in flags decide what the destructor, DropStorage and SetName may free, so they must change
 * together with the pointers they describe.
 */
#include "kernel/design/kx_var.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/design/kx_compound.h"
#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_pools.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_literal.h"
#include "kernel/text/kx_multiword.h"
#include "kernel/text/kx_radix_read.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_literal_value.h"
#include "kernel/values/kx_planes.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

// Starts with null pointers; the code below tests a hook before calling it, so variables work
// before any hook is installed.
TKxVarHooks gKxVarHooks;

namespace {

// Takes the length from the view because its text need not end in a zero byte. The result comes
// from new[], so it must be released with delete[], which the kVarOwnsName bit records.
char* CopyText(std::string_view text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// Scratch planes for literal values: sized once for the widest value.
uint32_t* ScratchPlane(int i) {
  // Each thread has its own pair, so literals can be read on several threads at once. The contents
  // last only until the next literal is set on the same thread.
  static thread_local std::vector<uint32_t> planes[2];
  if (planes[i].empty()) planes[i].resize(kKxTemporaryWords + 2);
  return planes[i].data();
}

}  // namespace

// ---- Construction and registration -------------------------------------------------

void TKxVar::Register(bool defaultConstructor) {
  TKxModule* building = nullptr;
  if (gKxSim && gKxSim->top_module) building = gKxSim->top_module->under_construction;
  // A module in this state keeps its variables on an intrusive list. The early return below keeps
  // such a variable out of the constructing module's set, so it is recorded in one place only.
  if (building && (building->flags & 0xF) == 1) {
    // Pushing at the head makes the list run from the newest variable to the oldest.
    next = building->variable_list;
    building->variable_list = this;
    holder = building;
    return;
  }
  TKxModule* constructing = gKxVarHooks.constructing_module ? gKxVarHooks.constructing_module() : nullptr;
  if (constructing) {
    constructing->VariableSet().insert(this);
    // This assigns the whole flags word, which is harmless only for the default constructor, where
    // flags is still 0. The other constructors have already set their bits and pass false to keep
    // them.
    if (defaultConstructor) flags = kVarRegistered;
  }
}

TKxVar::TKxVar() { Register(true); }

// The tag constructor skips Register, so neither the module list nor the set sees the object.
TKxVar* TKxVar::NewDetached() { return new TKxVar(TDetached{}); }

// Stores the magnitude and leaves the sign as a pending negation: -5 becomes planes holding 5 plus
// kVarNegate. Whoever reads the planes directly must take that bit into account.
TKxVar::TKxVar(int value) {
  flags = kVarOwnsData | kVarRegistered | kVarSigned | kVarKindUnsizedLiteral;
  if (value < 0) flags |= kVarNegate;
  width = 32;
  data = new TKxData(kDataLogic, 32);
  // Negating in unsigned arithmetic keeps the lowest int defined: -2147483648 gives 0x80000000,
  // where a signed negation would overflow.
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  data->SetPlanes(&magnitude, nullptr);
  data->SetStrengthPlanes(false, false);
  Register(false);
}

TKxVar::TKxVar(const char* literal) {
  data = new TKxData;
  flags =
      data->FromLiteral(literal ? literal : "", true) | kVarOwnsData | kVarRegistered | kVarKindSizedLiteral;
  if (!(data->type & (kDataLogic | kDataRealMask))) {
    // A conversion fault leaves nothing to read: the literal reads x.
    data->Reshape(kDataLogic, 32);
    data->Fill(6);
  }
  // Data that is not logic has no bit width to report, so the variable keeps width 1.
  width = data->IsLogic() ? data->Width() : 1;
  Register(false);
}

TKxVar::TKxVar(TKxVar& other, bool link) {
  if (link) {
    // A node is refused as a link target: the alias then has no storage, and data stays null.
    if (other.flags & kVarNode) {
      ReportFault(kErrLinkNonPrimary, "internal error: linking to non primary");
      flags = kVarRegistered;
    } else {
      // The mask keeps the signed, ranged, port, compound, ascending and kind bits and drops the
      // ownership and pool bits. The alias therefore frees neither storage nor name, and other's
      // storage must outlive it.
      flags = (other.flags & 0x0F087E00u) | kVarRegistered;
      width = other.width;
      offset = other.offset;
      lsb = other.lsb;
      data = other.data;
    }
  } else {
    CopyValueFrom(other);
  }
  Register(false);
}

TKxVar* TKxVar::NewCopyOf(TKxVar& other) {
  TKxVar* copy = NewDetached();
  copy->CopyValueFrom(other);
  return copy;
}

// A fresh variable shaped like `other` receiving its value.
void TKxVar::CopyValueFrom(TKxVar& other) {
  flags = (other.flags & (kVarSigned | kVarAscending)) | kVarOwnsData | kVarRegistered;
  width = other.width;
  if (width > 1) flags |= kVarRanged;
  // These sources get a fresh range based at index 0 instead of their own offset and lsb. With
  // width 8 an ascending copy is [0:7], offset and lsb both 7, so index 7 maps to position 0; a
  // descending copy is [7:0] with both 0.
  if (other.flags & (kVarPortRef | kVarCompound | kVarNode)) {
    const bool ascending = other.flags & kVarAscending;
    offset = ascending ? static_cast<int32_t>(width - 1) : 0;
    lsb = offset;
    flags |= kVarKindReg;
  } else {
    offset = other.offset;
    lsb = other.lsb;
    flags |= other.flags & kVarKindMask;
  }
  TKxVarPool& pool = VarPool();
  // Evaluation may take temporaries from the pool. The mark lets the release at the end return
  // just those made here, leaving an enclosing evaluation's temporaries alone.
  const std::size_t mark = pool.EvaluationMark();
  TKxVar* value = Evaluate(&other);
  TKxData* t = value->data;
  // The class comes from the evaluated value, the width from the source variable, so the planes
  // are extended to the new storage's width before they are copied.
  data = new TKxSimValue(t->Class(), width);
  if (t->IsLogic()) {
    ExtendPlanes(t->A(), t->B(), value->width, data->Width(), TKxExtend::kZero);
    data->SetPlanes(t->A(), t->B());
    // Without strengths, S0 and S1 serve as the previous value, as Trigger also treats them.
    // Making them equal to A and B lets the copy start with no apparent change.
    if (!data->HasStrength()) {
      std::memcpy(data->S0(), data->A(), data->Words() * sizeof(uint32_t));
      std::memcpy(data->S1(), data->B(), data->Words() * sizeof(uint32_t));
    }
  } else {
    data->SetRealSlot(0, t->TemporaryReal());
    data->SetRealSlot(1, t->TemporaryReal());
  }
  // Releasing must wait until the last read of t, which may belong to the pool.
  pool.ReleaseEvaluationsTo(mark);
}

TKxVar::TKxVar(const char* name, unsigned kindFlags) {
  flags = (kindFlags & kVarSigned) | kVarOwnsData | kVarRegistered;
  if (name) {
    this->name = CopyText(name);
    flags |= kVarOwnsName;
  }
  switch (kindFlags & kVarKindMask) {
    // The wire kind code is 0, so no kind bit needs to be added to flags.
    case kVarKindWire:
      data = new TKxSimValue(kDataLogic, 1);
      break;
    case kVarKindEvent:
      flags |= kVarKindEvent;
      data = new TKxSimValue(kDataLogic | kKindEvent, 1);
      break;
    case kVarKindInteger:
      flags |= kVarSigned | kVarKindInteger;
      width = 32;
      data = new TKxSimValue(kDataLogic | kKindVariable, 32);
      data->Fill(4);
      break;
    case kVarKindTime:
      flags |= kVarKindTime;
      width = 64;
      data = new TKxSimValue(kDataLogic | kKindVariable, 64);
      data->Fill(4);
      break;
    case kVarKindReal:
    case kVarKindRealtime:
      flags |= kindFlags & kVarKindMask;
      width = 64;
      data = new TKxSimValue(kDataDouble | kKindVariable, 64);
      break;
    // Kinds without a case of their own, such as wand or tri, also become a one-bit reg here;
    // DeclareNet is the way to get those nets.
    default:
      flags |= kVarKindReg;
      data = new TKxSimValue(kDataLogic | kKindVariable, 1);
      break;
  }
  Register(false);
}

TKxVar::~TKxVar() {
  if (flags & kVarOwnsName) delete[] name;
  // Removes the pointer from the set Register put it in, so that the module under construction
  // keeps no dangling entry.
  if ((flags & kVarRegistered) && gKxVarHooks.constructing_module) {
    if (TKxModule* m = gKxVarHooks.constructing_module()) m->VariableSet().erase(this);
  }
  // A pool temporary's storage stays with the pool.
  if ((flags & kVarOwnsData) && !(flags & kVarPooled)) {
    if ((flags & kVarCompound) && data) {
      if (std::vector<TKxVar*>* members = CompoundMembers(data)) {
        // The member list is looked up by the storage pointer, so it is moved out and its entry
        // dropped before the members are freed, and all of this happens before the storage itself
        // is deleted.
        const std::vector<TKxVar*> owned = std::move(*members);
        DropCompoundMembers(data);
        for (TKxVar* m : owned) FreePersisted(m);
      }
    }
    delete data;
  }
}

// Frees only storage that is owned and not pooled; borrowed storage is just let go. Clearing both
// the pointer and the ownership bit keeps a later destructor from freeing it again.
void TKxVar::DropStorage() {
  if ((flags & kVarOwnsData) && !(flags & kVarPooled)) delete data;
  data = nullptr;
  flags &= ~kVarOwnsData;
}

void TKxVar::ShareStorage(TKxVar& owner) {
  // Without this test, sharing with itself would drop the storage and then copy back a null
  // pointer.
  if (&owner == this) return;
  DropStorage();
  // Only the pointer is taken over: width, range and flags stay as declared, and the ownership bit
  // stays clear, so owner must keep the storage alive.
  data = owner.data;
}

void TKxVar::SetName(const char* text) {
  if (flags & kVarOwnsName) delete[] name;
  name = nullptr;
  flags &= ~kVarOwnsName;
  if (text) {
    name = CopyText(text);
    flags |= kVarOwnsName;
  }
}

// Unlike the pointer form with null, an empty view still gives an owned, empty name.
void TKxVar::SetName(std::string_view text) {
  if (flags & kVarOwnsName) delete[] name;
  name = CopyText(text);
  flags |= kVarOwnsName;
}

// ---- Declaring operations -------------------------------------------------------------

TKxVar& TKxVar::Declare(const char* text, uint32_t flagBits, uint32_t typeWord, uint32_t bits) {
  // Releasing first also clears kVarOwnsData, so the bit is set again below only when storage is
  // made here.
  DropStorage();
  width = bits;
  TKxSimData* storage = gKxVarHooks.declared_value ? gKxVarHooks.declared_value(typeWord, bits) : nullptr;
  if (storage) {
    // Storage from the hook belongs to its maker; stripping the bit keeps the destructor from
    // deleting it. Flag bits are merged, not replaced, so the kind comes out right only if the old
    // kind bits were 0: 0x0200 merged with 0x0400 would read as 0x0600, a tri.
    flags |= flagBits & ~kVarOwnsData;
  } else {
    flags |= flagBits;
    storage = new TKxSimValue(typeWord, bits);
  }
  data = storage;
  // A null text leaves the present name untouched.
  if (text) {
    if (char* name_kept = gKxVarHooks.declared_name ? gKxVarHooks.declared_name(text) : nullptr) {
      if (flags & kVarOwnsName) delete[] name;
      name = name_kept;
      flags &= ~kVarOwnsName;
    } else {
      SetName(text);
    }
  }
  // Done last, because the process is given this variable and its storage, name and flags are in
  // place by now.
  if (typeWord & kDataWiredMask) data->CreateWiredProcess(this);
  return *this;
}

TKxVar& TKxVar::DeclareRanged(const char* text, uint32_t flagBits, uint32_t typeWord, int32_t msb,
                              int32_t lsbIndex) {
  const bool ascending = msb < lsbIndex;
  // The difference is taken in 64 bits, since two 32-bit bounds can lie further apart than an
  // int32_t holds. Both [7:0] and [0:7] give a span of 7 and a width of 8.
  int64_t span = static_cast<int64_t>(msb) - lsbIndex;
  if (span < 0) span = -span;
  if (span >= static_cast<int64_t>(kKxMaxWidth)) {
    // A range wider than any value the kernel holds keeps its lsb side.
    const std::string limit = std::to_string(kKxMaxWidth);
    ReportFault(kWarnInputMsbBound,
                "declared range [" + std::to_string(msb) + ":" + std::to_string(lsbIndex) + "] wider than " +
                    limit + " bits",
                " width limited to " + limit);
    span = kKxMaxWidth - 1;
  }
  Declare(text, flagBits | (ascending ? kVarAscending : 0u), typeWord, static_cast<uint32_t>(span + 1));
  lsb = lsbIndex;
  // Chosen so that BitPosition puts the lsb at 0. For [7:4] the offset is -4 and index 6 maps to
  // 2; for [0:7] it is 7 and index 0 maps to 7. The unsigned negation avoids overflow for the
  // lowest int.
  offset = ascending ? lsbIndex : static_cast<int32_t>(0u - static_cast<uint32_t>(lsbIndex));
  return *this;
}

TKxVar& TKxVar::DeclareRanged(const char* text, uint32_t flagBits, uint32_t typeWord, TKxVar& msbVar,
                              TKxVar& lsbVar) {
  TKxVarPool& pool = VarPool();
  const std::size_t mark = pool.EvaluationMark();
  int32_t bounds[2] = {0, 0};
  TKxVar* sources[2] = {&msbVar, &lsbVar};
  for (int i = 0; i < 2; ++i) {
    TKxVar* value = Evaluate(sources[i]);
    // ToSignedInt answers true when the value does not fit, and real values are refused before it
    // is asked.
    const bool bad = !value->data->IsLogic() || value->data->ToSignedInt(bounds[i]);
    if (bad) {
      bounds[i] = 0;
      if (i == 0) {
        ReportFault(kWarnInputMsbBound, "input msb out of integer bound, 0", " msb set to 0");
      } else {
        ReportFault(kWarnInputLsbBound, "input lsb out of integer bound, 0", " lsb set to 0");
      }
    }
  }
  // Both bounds are plain integers by now, so the temporaries can go before the declaration
  // begins.
  pool.ReleaseEvaluationsTo(mark);
  return DeclareRanged(text, flagBits, typeWord, bounds[0], bounds[1]);
}

namespace {

// What a net or reg of each TKxNetKind is: its kind among the variable's
// flags and its value's class and kind.
struct TNetDeclaration {
  uint32_t kind_flags;
  uint32_t type_word;
};
// Rows are looked up by the enumerator's number, so they must stay in the order of TKxNetKind, and
// a new enumerator needs its row here.
constexpr TNetDeclaration kNetDeclarations[] = {
    {kVarKindWire, kDataLogic},              // kWire
    {kVarKindWand, kDataLogic | kKindWand},  // kWand
    {kVarKindWor, kDataLogic | kKindWor},    // kWor
    {kVarKindTri, kDataLogic | kKindTri},    // kTri
    {kVarKindReg, kDataLogic | kKindReg},    // kReg
};

const TNetDeclaration& DeclarationOf(TKxNetKind kind) { return kNetDeclarations[static_cast<std::size_t>(kind)]; }

}  // namespace

TKxVar& TKxVar::DeclareNet(const char* n, TKxNetKind kind) {
  const TNetDeclaration& d = DeclarationOf(kind);
  return Declare(n, kVarOwnsData | d.kind_flags, d.type_word, 1);
}

TKxVar& TKxVar::DeclareNet(const char* n, TKxNetKind kind, int32_t m, int32_t l) {
  const TNetDeclaration& d = DeclarationOf(kind);
  // kVarRanged is set for any declared range, even [0:0], which sets a one-bit vector apart from a
  // scalar.
  return DeclareRanged(n, kVarOwnsData | kVarRanged | d.kind_flags, d.type_word, m, l);
}

TKxVar& TKxVar::DeclareNet(const char* n, TKxNetKind kind, TKxVar& m, TKxVar& l) {
  const TNetDeclaration& d = DeclarationOf(kind);
  return DeclareRanged(n, kVarOwnsData | kVarRanged | d.kind_flags, d.type_word, m, l);
}

TKxVar& TKxVar::DeclareInteger(const char* n) {
  Declare(n, kVarOwnsData | kVarSigned | kVarRanged | kVarKindInteger, kDataLogic | kKindVariable, 32);
  // Declare does not touch lsb and offset, so they are reset here in case an earlier declaration
  // left a range; the integer is then indexed [31:0].
  lsb = 0;
  offset = 0;
  return *this;
}

TKxVar& TKxVar::DeclareTime(const char* n) {
  Declare(n, kVarOwnsData | kVarRanged | kVarKindTime, kDataLogic | kKindVariable, 64);
  lsb = 0;
  offset = 0;
  return *this;
}

// A real has no bit range: GetValue answers 0 for its width, msb and lsb.
TKxVar& TKxVar::DeclareReal(const char* n) { return Declare(n, kVarOwnsData | kVarKindReal, kDataDouble | kKindVariable, 1); }

TKxVar& TKxVar::DeclareSupply0(const char* n) {
  Declare(n, kVarOwnsData | kVarKindSupply0, kDataLogic | kKindSupply0, 1);
  data->A()[0] = 0;
  data->B()[0] = 0;
  // Requests the same strengths as drive code 15 in SetValue.
  data->SetStrengthPlanes(true, true);
  return *this;
}

TKxVar& TKxVar::DeclareSupply1(const char* n) {
  Declare(n, kVarOwnsData | kVarKindSupply1, kDataLogic | kKindSupply1, 1);
  data->A()[0] = 1;
  data->B()[0] = 0;
  data->SetStrengthPlanes(true, true);
  return *this;
}

TKxVar& TKxVar::DeclareEvent(const char* n) {
  // Declare says whether the storage is owned: storage from the
  // declarations' blocks is not.
  Declare(n, kVarOwnsData, kDataLogic | kKindEvent, 1);
  // Replaces the merged word: only ownership and registration survive, so signed, ranged or kind
  // bits from an earlier declaration cannot mix with the event kind.
  flags = (flags & (kVarOwnsName | kVarRegistered | kVarOwnsData)) | kVarKindEvent;
  return *this;
}

// ---- Index mapping ------------------------------------------------------------------------

uint32_t TKxVar::BitPosition(int32_t index) const {
  const bool ascending = flags & kVarAscending;
  // Computed in 64 bits so that extreme indexes cannot wrap into a valid position. For [7:4],
  // index 3 gives -1, which is reported and answered with 0, while index 9 gives 5: only the low
  // side is checked here.
  const int64_t p = ascending ? static_cast<int64_t>(offset) - index : static_cast<int64_t>(offset) + index;
  if (p < 0) {
    ReportFault(ascending ? kFatalBitIndexing2 : kFatalBitIndexing1, "fault in bit indexing", "abort");
    return 0;
  }
  return p > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(p);
}

int32_t TKxVar::Msb() const {
  // Width 0 counts as a span of 0, and the sum is done unsigned so that it wraps instead of
  // overflowing. For [7:4], lsb 4 plus span 3 gives 7.
  const uint32_t span = width == 0 ? 0 : width - 1;
  const uint32_t l = static_cast<uint32_t>(lsb);
  return static_cast<int32_t>((flags & kVarAscending) ? l - span : l + span);
}

uint32_t TKxVar::LsbPosition() const {
  const int64_t p =
      (flags & kVarAscending) ? static_cast<int64_t>(offset) - lsb : static_cast<int64_t>(offset) + lsb;
  // Unlike BitPosition, a negative position is quietly raised to 0 without a report.
  return p < 0 ? 0u : p > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(p);
}

// ---- Numbers ------------------------------------------------------------------------------

uint32_t TKxVar::GetValue(uint32_t what, int32_t argument) {
  const bool logic = data && data->IsLogic();
  switch (what) {
    case kVarBitValue:
    case kVarBitWithStrength:
      // Tested before the index is mapped, so a variable without a value answers 4 and reports no
      // index fault.
      if (!data || (data->type & kDataNotAvailable)) return 4;
      return what == kVarBitValue ? data->GetBit(BitPosition(argument))
                                  : data->GetBitWithStrength(BitPosition(argument));
    case kVarWidth:
      return logic ? width : 0;
    case kVarMsb:
      return logic ? static_cast<uint32_t>(Msb()) : 0;
    case kVarLsb:
      return logic ? static_cast<uint32_t>(lsb) : 0;
    case kVarDimensions:
      return data ? (data->type & kDataDimensionMask) : 0;
    case kVarClassWord:
      // The two masks share no bit, so the variable's flags and the storage's type bits fit in one
      // word without disturbing each other.
      return (flags & 0x0FF8FE00u) | (data ? (data->type & 0xF007001Fu) : 0u);
    default:
      return 0;
  }
}

double TKxVar::GetReal() {
  TKxVarPool& pool = VarPool();
  const std::size_t mark = pool.EvaluationMark();
  // The result is copied into a plain double before the temporaries it came from are released.
  const double value = ResultAsDouble(EvaluateDouble(this), true);
  pool.ReleaseEvaluationsTo(mark);
  return value;
}

// ---- Setters ------------------------------------------------------------------------------

void TKxVar::SetValue(uint32_t what, uint32_t value) {
  switch (what) {
    case kVarSetDrive:
      if (data && data->IsLogic() && !data->IsTemporary()) {
        switch (value) {
          case 12:
          case 13:
            data->SetStrengthPlanes(true, false);
            break;
          case 14:
            data->SetStrengthPlanes(false, true);
            break;
          case 15:
            data->SetStrengthPlanes(true, true);
            break;
          default:
            data->SetStrengthPlanes(false, false);
            break;
        }
      }
      break;
    case kVarWidth:
      // Only the declared width changes; the storage keeps its size. The two can therefore differ,
      // which SetLiteralText allows for.
      width = value == 0 ? 1 : value;
      break;
    case kVarSetKind:
      flags = (flags & ~kVarKindMask) | (value & kVarKindMask);
      break;
    case kVarSetClass:
      // The change goes one way, from plain logic storage to real; other class values, arrays and
      // temporaries are ignored.
      if (value == kDataDouble && data && data->IsLogic() && !data->IsTemporary() && !data->IsArray())
        data->ChangeToReal();
      break;
    default:
      break;
  }
}

void TKxVar::SetString(uint32_t what, const char* text) {
  SetString(what, std::string_view(text ? text : ""));
}

void TKxVar::SetString(uint32_t what, std::string_view text) {
  if (what == kVarValueText)
    SetLiteralText(text);
  else if (what == kVarName)
    SetName(text);
}

// Scans the text, reads its digits into scratch planes, fits them to the variable's width and
// stores them in one step. The early exits for unsuitable storage leave the value unchanged
// without a report.
void TKxVar::SetLiteralText(std::string_view text) {
  if (flags & kVarCompound) return;
  TKxData* d = data;
  if (!d || !d->IsLogic() || d->IsArray()) return;
  static thread_local TKxLiteral literal;
  ScanLiteral(text, literal);
  const uint32_t storageWidth = d->Width();
  // The scratch planes hold no more than a temporary's width, so wider storage is left alone.
  if (storageWidth > kKxTemporaryWidth) return;
  if (literal.kind == kKxLiteralReal) {
    RealToPlanes(LiteralReal(literal), storageWidth, d->A(), d->B());
    return;
  }
  // The range test relies on the string to hex kinds being consecutive in their numbering.
  if (literal.kind < kKxLiteralString || literal.kind > kKxLiteralHex) {
    ReportFault(kFatalStringToNumber, "fault in string-to-number conversion", "abort");
    return;
  }
  const uint32_t f = literal.flags;
  const bool basedUnsignedUnsized =
      (f & kKxLiteralBased) && !(f & (kKxLiteralSignedBase | kKxLiteralSized | kKxLiteralMinus));
  // Both widths must agree, because the digits are written straight into the storage with no later
  // step to clear bits above the variable's width.
  if (basedUnsignedUnsized && width == storageWidth && literal.kind != kKxLiteralString &&
      literal.kind != kKxLiteralDecimal) {
    // The value changes of a dump: reading the digits at the variable's
    // width gives what extending the 32-bit literal would (missing digits
    // 0, a leading x or z repeated), without a temporary.
    ReadLiteralPlanes(literal, storageWidth, d->A(), d->B());
    return;
  }
  const uint32_t literalWidth = LiteralValueWidth(literal);
  const uint32_t literalFlags = LiteralVarFlags(literal, true);
  // Working at the wider of the two widths keeps the literal whole until the final cut. For 8'hA5
  // into a 4-bit reg this is 8, and the cut below leaves 5.
  const uint32_t valueWidth = std::min(std::max(literalWidth, width), kKxTemporaryWidth);
  uint32_t* a = ScratchPlane(0);
  uint32_t* b = ScratchPlane(1);
  ReadLiteralPlanes(literal, literalWidth, a, b);
  TKxExtend mode = TKxExtend::kZero;
  // Signed is tested first, so a literal that is both signed and unsized is sign-extended.
  if (literalFlags & kDataSigned)
    mode = TKxExtend::kSign;
  else if (literalFlags & kLiteralFlagUnsized)
    mode = TKxExtend::kUnknown;
  if (valueWidth > literalWidth) ExtendPlanes(a, b, literalWidth, valueWidth, mode);
  // Negation must follow the extension. For -5 into 40 bits, 5 is widened first and then negated
  // to 0xFFFFFFFFFB; negating at 32 bits and filling with 0 would lose the upper ones.
  if (literalFlags & kLiteralFlagNegate) NegateKnownBits(a, b, valueWidth);
  // The value at the variable's width, then 0 up to the storage's width.
  ExtendPlanes(a, b, std::min(width, valueWidth), storageWidth, TKxExtend::kZero);
  d->SetPlanes(a, b);
}

void TKxVar::SetPlanesFromWords(const uint32_t* a, const uint32_t* b) {
  // Storage of the wrong sort is skipped silently, with the same conditions SetLiteralText uses
  // apart from its width limit.
  if ((flags & kVarCompound) || !data || !data->IsLogic() || data->IsArray()) return;
  data->SetPlanes(a, b);
}

TKxVar& TKxVar::operator=(double value) {
  // Only slot 0 is written; slot 1 keeps what it held.
  if (data && data->IsReal() && !data->IsTemporary()) data->SetRealSlot(0, value);
  return *this;
}

void TKxVar::Trigger() {
  if (!data || !data->IsLogic() || data->Kind() != kKindEvent) {
    ReportFault(kErrEventTypeRequired, "event type required", "trigger() ignored");
    return;
  }
  data->A()[0] = 1;
  data->B()[0] = 0;
  // Listeners see the new value against the previous one (edge tests).
  if (auto* sim = data->SimData()) {
    // The loop runs over a copy, so a process that attaches or detaches while being told cannot
    // upset the iteration.
    const std::vector<TKxProcessBase*> listeners = sim->Attached();
    for (TKxProcessBase* p : listeners)
      if (p) p->ValueChanged(*data);
  }
  if (flags & kVarDumped) MarkVariableChanged(this);
  // The history gets a pulse: the value is recorded as 1, then reset and recorded as 0. Without
  // that reset, a later trigger would show no change in the history.
  if ((data->type & kDataHistory) && gKxVarHooks.record) {
    gKxVarHooks.record(this);
    data->A()[0] = 0;
    gKxVarHooks.record(this);
  }
  // The previous value is brought up to date only now, because the listeners above had to compare
  // against the old one. After a history pulse it becomes 0, matching A.
  if (!data->HasStrength()) {
    data->S0()[0] = data->A()[0];
    data->S1()[0] = data->B()[0];
  }
}

}  // namespace Kelvox
