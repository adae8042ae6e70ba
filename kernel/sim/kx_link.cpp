/*
 * Connects processes to the values whose changes wake them, and takes them off again. Link walks
 * an expression down to its variables and picks a way for each: an edge listener, a range
 * listener, or an entry in the value's own process list. Both kinds of listener hang on a
 * bit-event process that the value supplies. BuildSensitivity collects the variables of an
 * expression, makes an alias of each one that can change and links the process through it. The
 * aliases share the storage of their variables, so Unlink reaches the same data through either.
 */
#include "kernel/sim/kx_link.h"

#include <algorithm>

#include "kernel/design/kx_compound.h"
#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_bit_event.h"
#include "kernel/sim/kx_process.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

namespace {

void ReportCantCreate(uint32_t code) { ReportFault(code, "can't create a process", "abort"); }

// Falling is what remains when the rising bit is missing, so a reference with both bits set counts
// as rising.
uint32_t EdgeMaskOf(const TKxVar* reference) {
  return (reference->flags & kVarEdgeRising) ? kEventRising : kEventFalling;
}

bool LinkEdgeMask(TKxProcessBase* process, TKxVar* variable, uint32_t mask, uint32_t failureCode) {
  if (variable->width > 1)
    ReportFault(kWarnEdgeNotScalar, "argument to edge specifier not a scalar", "lsb used");
  // A vector gets only the warning, and linking goes on with the bit at LsbPosition. A variable
  // without data ends in the same fault as a value that yields no event.
  TKxProcessBase* event =
      variable->data ? variable->data->BitEvent(mask, 1, static_cast<int>(variable->LsbPosition())) : nullptr;
  if (!event) {
    ReportCantCreate(failureCode);
    return false;
  }
  static_cast<TKxProcessBitEvent*>(event)->AddListener(process);
  return true;
}

// A slice of a wider storage wakes the process on any change of its bits.
bool LinkRange(TKxProcessBase* process, TKxVar* slice, uint32_t failureCode) {
  // A 4-bit slice at position 8 listens to bits 11 down to 8. Width 0 is treated as one bit, since
  // subtracting 1 from it would wrap.
  const uint32_t low = slice->LsbPosition();
  const uint32_t high = low + (slice->width ? slice->width - 1 : 0);
  TKxProcessBase* event = slice->data->BitEvent(kEventRange, static_cast<int>(high), static_cast<int>(low));
  if (!event) {
    ReportCantCreate(failureCode);
    return false;
  }
  static_cast<TKxProcessBitEvent*>(event)->AddListener(process);
  return true;
}

// A process linked twice to one value would only be woken twice for one
// change; every start and every join links again, so it is added once.
void AddOnce(TKxData* data, TKxProcessBase* process) {
  if (auto* sim = data->SimData()) {
    TKxAttached attached = sim->Attached();
    if (std::find(attached.begin(), attached.end(), process) != attached.end()) return;
  }
  data->AddProcess(process);
}

bool LinkMembers(TKxProcessBase* process, TKxVar* bus, const std::vector<TKxVar*>& members) {
  const bool edge = (bus->flags & kVarEdgeMask) != 0;
  // Members without data are passed over and do not count as failures. The first failure ends the
  // walk, and members linked before it stay linked.
  for (TKxVar* m : members) {
    if (!m->data) continue;
    bool linked = true;
    if (edge) {
      linked = LinkEdgeMask(process, m, EdgeMaskOf(bus), kFatalCreateProcess2);
    } else if (m->flags & kVarPortRef) {
      linked = LinkRange(process, m, kFatalCreateProcess2);
    } else if (!(m->flags & kVarPooled)) {
      AddOnce(m->data, process);
    }
    if (!linked) return false;
  }
  return true;
}

}  // namespace

bool Link(TKxProcessBase* process, TKxVar* variable) {
  if (variable && (variable->flags & kVarNode)) {
    // Both operands are linked before the results are joined, so a failure on the left does not
    // keep the right from being linked. A missing operand counts as success.
    const bool left = variable->left ? Link(process, variable->left) : true;
    const bool right = variable->next ? Link(process, variable->next) : true;
    return left && right;
  }
  if (!variable || !variable->data) {
    ReportFault(kFatalBadLinkType, "bad var type to Link()", "abort");
    return false;
  }
  // The edge test has to come before the slice test: an edge reference to a slice would otherwise
  // wake on any change of its bits.
  if (variable->flags & kVarEdgeMask) return LinkEdge(process, variable);
  if (variable->flags & kVarCompound) {
    if (const std::vector<TKxVar*>* members = CompoundMembers(variable->data))
      return LinkMembers(process, variable, *members);
  }
  if (variable->flags & kVarPortRef) return LinkRange(process, variable, kFatalCreateProcess3);
  AddOnce(variable->data, process);
  return true;
}

bool LinkEdge(TKxProcessBase* process, TKxVar* variable) {
  return LinkEdgeMask(process, variable, EdgeMaskOf(variable), kFatalCreateProcess1);
}

// Works from the storage, not from the flags that chose the kind of link. Detach gets the process
// alone, so entries made for it through other variables on the same storage go as well. Null is
// accepted, which lets the recursion pass `left` and `next` unchecked.
void Unlink(TKxProcessBase* process, TKxVar* variable) {
  if (!variable) return;
  if (variable->flags & kVarNode) {
    Unlink(process, variable->left);
    Unlink(process, variable->next);
    return;
  }
  if (!variable->data) return;
  if (variable->flags & kVarCompound) {
    if (const std::vector<TKxVar*>* members = CompoundMembers(variable->data)) {
      for (TKxVar* m : *members) Unlink(process, m);
      return;
    }
  }
  // Each call detaches one entry; false says there may be more.
  while (!variable->data->Detach(process)) {
  }
}

namespace {

// Visits `left` before `next` and replaces a bus by its members, nested ones included. A variable
// read twice is listed twice, and a compound without a member list stays a single leaf.
void CollectLeaves(TKxVar* e, std::vector<TKxVar*>& out) {
  if (!e) return;
  if (e->flags & kVarNode) {
    CollectLeaves(e->left, out);
    CollectLeaves(e->next, out);
    return;
  }
  if ((e->flags & kVarCompound) && e->data) {
    if (const std::vector<TKxVar*>* members = CompoundMembers(e->data)) {
      for (TKxVar* m : *members) CollectLeaves(m, out);
      return;
    }
  }
  out.push_back(e);
}

// Literals (every literal kind code has this bit), parameters and other
// read-only values never change: they yield nothing.
inline constexpr uint32_t kLiteralKindBit = kVarKindSizedLiteral;

// Leaves without data are turned away here as well, since Link would report a fault for them.
bool CanChange(const TKxVar* leaf) {
  return leaf->data && !(leaf->flags & (kLiteralKindBit | kVarKindParameter)) &&
         !(leaf->data->type & kDataReadOnly);
}

// An alias of a variable's storage with a name of its own: it outlives
// both the pools and the variable's name.
TKxVar* NewAlias(const TKxVar* v, uint32_t extraFlags) {
  TKxVar* alias = TKxVar::NewDetached();
  // The alias shares the data without owning it, so the ownership bits are cleared and the storage
  // has to outlive the alias. Edge and slice bits stay, so Link treats the alias like the variable
  // itself.
  alias->flags = (v->flags & ~(kVarOwnsData | kVarOwnsName | kVarPooled | kVarRegistered)) | extraFlags;
  alias->width = v->width;
  alias->lsb = v->lsb;
  alias->offset = v->offset;
  alias->data = v->data;
  if (v->name) alias->SetName(v->name);
  return alias;
}

}  // namespace

TKxVar* NewEdgeReference(TKxVar* variable, bool rising) {
  if (!variable) return nullptr;
  TKxVar* reference = NewAlias(variable, rising ? kVarEdgeRising : kVarEdgeFalling);
  // A falling reference made from a rising one would otherwise keep both bits, and EdgeMaskOf
  // would read it as rising.
  reference->flags &= ~(rising ? kVarEdgeFalling : kVarEdgeRising);
  return reference;
}

void BuildSensitivity(TKxProcessBase* process, TKxVar* expression, std::vector<TKxVar*>& into) {
  std::vector<TKxVar*> leaves;
  CollectLeaves(expression, leaves);
  for (TKxVar* leaf : leaves) {
    if (!CanChange(leaf)) continue;
    TKxVar* sensitivity = NewAlias(leaf, 0);
    // Only linked aliases reach the caller, who can hand them to Unlink later; one that failed is
    // freed here. A plain variable read twice gets two aliases, but AddOnce still lists the
    // process once.
    if (Link(process, sensitivity)) {
      into.push_back(sensitivity);
    } else {
      FreePersisted(sensitivity);
    }
  }
}

}  // namespace Kelvox
