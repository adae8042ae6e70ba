/*
 * Reads variables and expression nodes into pool temporaries and converts between logic planes and
 * real values. The evaluation entry points set the shared context gContext and call Dispatch,
 * which sends plain variables to Primary and operator nodes to Node. AddNode evaluates its
 * operands under the context it was given, while CompareNode re-enters through EvaluateDouble or
 * EvaluateAtWidth. Results belong to the evaluation pool, so callers must read them before
 * releasing it. The later parts build nodes from the node pool, make heap copies of them that
 * outlive the pools, and hold the conversions the evaluator relies on.
 */
#include "kernel/design/kx_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/design/kx_assign.h"
#include "kernel/design/kx_compound.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_process.h"
#include "kernel/text/kx_multiword.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_planes.h"

namespace Kelvox {

namespace {

// A class of 0 means that no evaluation is in force. EvaluateAtWidth tests for this to decide
// whether to inherit the class or take the variable's own.
TKxEvalContext gContext;

// Restores the context in force when an entry point returns.
class TContextScope {
 public:
  TContextScope() : saved_(gContext) {}
  // CompareNode relies on this: after evaluating its operands through nested entry points, it
  // tests gContext again to choose the form of its own result.
  ~TContextScope() { gContext = saved_; }
  TContextScope(const TContextScope&) = delete;
  TContextScope& operator=(const TContextScope&) = delete;

 private:
  TKxEvalContext saved_;
};

void ReportProgrammingFault() { ReportFault(kFatalProgrammingFault, "programming fault", "abort"); }

// A variable without storage counts as logic, so Evaluate still gets a usable class for it.
uint32_t StorageClass(const TKxVar* v) { return v->data ? v->data->Class() : kDataLogic; }

bool HasRealStorage(const TKxVar* v) { return v->data && v->data->IsReal(); }

uint32_t ClampWidth(uint32_t width) { return std::clamp<uint32_t>(width, 1, kKxTemporaryWidth); }

// A logic result of `width` bits, every bit x (storage that cannot be read)
// or 0.
TKxVar* ConstantResult(uint32_t width, bool unknown) {
  TKxVar* t = VarPool().TakeEvaluation();
  TKxData* d = t->data;
  width = ClampWidth(width);
  d->type = kDataTemporary | kDataLogic;
  d->SetTemporaryWidth(width);
  // Fill code 6 sets every bit to x and code 4 sets every bit to 0.
  d->Fill(unknown ? 6 : 4);
  t->width = width;
  return t;
}

TKxVar* RealResult(long double value, uint32_t cls, uint32_t width) {
  TKxVar* t = VarPool().TakeEvaluation();
  t->data->type = kDataTemporary | cls;
  t->data->SetTemporaryReal(value);
  t->width = width;
  return t;
}

TKxVar* Dispatch(TKxVar* v);

// A compound variable reads its pieces in descriptor order, the first at
// bit 0; the rest of the width is 0.
TKxVar* CompoundPrimary(TKxVar* v) {
  // Only a logic context dictates the result width. In a real context the variable is read at its
  // own width and then converted.
  const uint32_t width = (gContext.cls & kDataLogic) ? gContext.width : v->width;
  TKxVarDesc* piece = DescribeTarget(v);
  TKxVar* t = ConstantResult(width, false);
  if (!piece) {
    ReportProgrammingFault();
    return t;
  }
  uint32_t* a = t->data->A();
  uint32_t* b = t->data->B();
  // Stops when the pieces or the result bits run out. With pieces of 8 and 4 bits and a width of
  // 10, the first fills bits 0 to 7 and the second gives only min(4, 2) = 2 bits, at 8 and 9.
  for (uint32_t at = 0; piece && at < t->width; piece = piece->next) {
    const uint32_t words = piece->variable && piece->variable->data ? piece->variable->data->Words() : 1;
    const uint32_t n = std::min(piece->width, t->width - at);
    InsertBits(a, at, piece->planes[0], words, piece->position, n);
    InsertBits(b, at, piece->planes[1], words, piece->position, n);
    at += n;
  }
  if (gContext.cls & kDataDouble) LogicToReal(t->data, t->width, v->IsSigned());
  return t;
}

// A variable that is not an expression node.
TKxVar* Primary(TKxVar* v) {
  TKxData* s = v->data;
  const uint32_t ctx = gContext.cls;
  if (!s || s->IsArray()) return ConstantResult((ctx & kDataLogic) ? gContext.width : v->width, true);
  if (s->IsLogic()) {
    if (v->flags & kVarCompound) return CompoundPrimary(v);
    const uint32_t n = ClampWidth(v->width);
    // Here n is the stored width and rw the result width. A 4-bit variable in an 8-bit logic
    // context has n = 4 and rw = 8, so four bits are copied and bits 4 to 7 come from the
    // extension below.
    const uint32_t rw = ClampWidth((ctx & kDataLogic) ? gContext.width : n);
    TKxVar* t = VarPool().TakeEvaluation();
    TKxData* d = t->data;
    d->type = kDataTemporary | kDataLogic;
    d->SetTemporaryWidth(rw);
    uint32_t* a = d->A();
    uint32_t* b = d->B();
    const uint32_t pos = v->LsbPosition();
    const uint32_t copy = std::min(n, rw);
    CopyBits(a, s->A(), s->Words(), pos, copy);
    CopyBits(b, s->B(), s->Words(), pos, copy);
    if (rw > n) {
      // The sign of the context decides, not that of the variable, so a signed variable read in an
      // unsigned context is zero-extended. A signed context also takes precedence over the unsized
      // literal rule.
      TKxExtend mode = TKxExtend::kZero;
      if (ctx & kDataSigned)
        mode = TKxExtend::kSign;
      else if ((v->flags & kVarKindMask) == kVarKindUnsizedLiteral)
        mode = TKxExtend::kUnknown;
      ExtendPlanes(a, b, n, rw, mode);
    }
    // Negation comes after the extension so that it covers all rw bits and not just the n stored
    // ones.
    if (v->flags & kVarNegate) NegateKnownBits(a, b, rw);
    t->width = rw;
    if (ctx & kDataDouble) LogicToReal(d, rw, v->IsSigned());
    return t;
  }
  // Reals: widened to the context's class where it is wider.
  const long double value = s->IsTemporary() ? s->TemporaryReal() : s->ExtendedSlot(0);
  // The class never drops below the stored one, except that extended storage is labelled double
  // when the context asks for double. A logic context does not turn a real into logic, so callers
  // can receive a real result from it.
  uint32_t cls = s->Class();
  if (cls & kDataSingle)
    cls = (ctx & kDataDouble) ? kDataDouble : (ctx & kDataExtended) ? kDataExtended : kDataSingle;
  else if (cls & kDataDouble)
    cls = (ctx & kDataExtended) ? kDataExtended : kDataDouble;
  else
    cls = (ctx & kDataDouble) ? kDataDouble : kDataExtended;
  return RealResult(value, cls, v->width);
}

bool IsRealResult(const TKxVar* t) { return t->data->IsReal(); }

// The sum of two operands: a real sum when either is real, else the
// logic sum at the context width (x when any bit is unknown).
TKxVar* AddNode(TKxVar* node) {
  // Both operands are evaluated in the context already in force, so in a logic context they arrive
  // extended to its width before the addition.
  TKxVar* a = Dispatch(node->left);
  TKxVar* b = Dispatch(node->next);
  if (IsRealResult(a) || IsRealResult(b) || (gContext.cls & kDataRealMask)) {
    // Each operand is read with its own sign, so an unsigned 8-bit 0xFF adds 255 and a signed one
    // adds -1.
    const long double sum = ResultAsDouble(a, node->left->IsSigned()) + ResultAsDouble(b, node->next->IsSigned());
    return RealResult(sum, (gContext.cls & kDataExtended) ? kDataExtended : kDataDouble, node->width);
  }
  const uint32_t width = std::max(a->width, b->width);
  TKxVar* t = ConstantResult(width, false);
  const uint32_t words = MwWordCount(width);
  uint32_t* ra = t->data->A();
  uint32_t* rb = t->data->B();
  if (AnyUnknown(a->data->B(), a->data->Words()) || AnyUnknown(b->data->B(), b->data->Words())) {
    t->data->Fill(6);
    return t;
  }
  // Operands narrower than the sum read 0 above their words.
  auto word = [](TKxVar* x, uint32_t i) { return i < x->data->Words() ? x->data->A()[i] : 0u; };
  // The carry travels between words in the high half of a 64-bit sum. 0xFFFFFFFF + 1 gives
  // 0x100000000, which stores 0 and carries 1 into the next word.
  uint32_t carry = 0;
  for (uint32_t i = 0; i < words; ++i) {
    const uint64_t s = static_cast<uint64_t>(word(a, i)) + word(b, i) + carry;
    ra[i] = static_cast<uint32_t>(s);
    carry = static_cast<uint32_t>(s >> 32);
    rb[i] = 0;
  }
  // Clears the bits above the width, so the sum wraps: 255 + 1 at 8 bits leaves 0.
  ra[words - 1] &= MwTopMask(width);
  return t;
}

// Compares k words from the top: 2 when a word holding unknown bits
// differs, else 1, 0 or -1 (signed when signPos is set). unknown tells
// whether any unknown bit was seen.
int CompareWords(const uint32_t* aa, const uint32_t* ab, const uint32_t* ba, const uint32_t* bb, uint32_t k,
                 bool isSigned, uint32_t signPos, bool& unknown) {
  // The unknown bits are checked over all words before any ordering. Identical operands such as
  // 1x01 and 1x01 pass this loop and return 0 with unknown set, which case equality reads as a
  // match and plain equality as an unknown result.
  unknown = false;
  for (uint32_t i = k; i-- > 0;) {
    if (ab[i] | bb[i]) {
      unknown = true;
      if (aa[i] != ba[i] || ab[i] != bb[i]) return 2;
    }
  }
  if (isSigned) {
    // Different signs decide at once; equal signs order as unsigned.
    const uint32_t sa = (aa[signPos >> 5] >> (signPos & 31)) & 1u;
    const uint32_t sb = (ba[signPos >> 5] >> (signPos & 31)) & 1u;
    // For signed 8-bit values signPos is 7. 0xFF against 0x01 has sa = 1 and sb = 0 and returns
    // -1, where the unsigned loop below would return 1.
    if (sa != sb) return sa ? -1 : 1;
  }
  for (uint32_t i = k; i-- > 0;)
    if (aa[i] != ba[i]) return aa[i] > ba[i] ? 1 : -1;
  return 0;
}

// 1 when some bit is 1, -1 when none is but some is x or z, else 0.
int Truth(const TKxVar* t) {
  const uint32_t words = t->data->Words();
  if (AnyOne(t->data->A(), t->data->B(), words)) return 1;
  return AnyUnknown(t->data->B(), words) ? -1 : 0;
}

// A missing operand gives an unknown result, a real operand on either side makes the comparison
// one of doubles, and otherwise both sides are compared as logic at the larger width. bitA and
// bitB collect the outcome as bit 0 of the two planes.
TKxVar* CompareNode(TKxVar* node, uint32_t op) {
  TKxVar* left = node->left;
  TKxVar* right = node->next;
  uint32_t bitA = 0;
  uint32_t bitB = 0;
  if (!left || !right) {
    ReportProgrammingFault();
    bitB = 1;
  } else if (HasRealStorage(left) || HasRealStorage(right)) {
    // A sum built by Add also comes here, because its node carries real storage.
    const double x = ResultAsDouble(EvaluateDouble(left), true);
    const double y = ResultAsDouble(EvaluateDouble(right), true);
    switch (op) {
      case kOpGreater: bitA = x > y; break;
      case kOpGreaterEqual: bitA = x >= y; break;
      case kOpEqual:
      case kOpCaseEqual: bitA = x == y; break;
      // Node passes in only the five comparison operators, so the one left here is kOpLogicalAnd.
      default: bitA = x != 0.0 && y != 0.0; break;
    }
  } else {
    // Both sides take the class in force. Under Evaluate that is the node's class, which
    // BinaryNode marks signed only when both operands are, so one unsigned operand makes both
    // sides compare as unsigned.
    const uint32_t width = std::max(left->width, right->width);
    TKxVar* ta = EvaluateAtWidth(left, width);
    TKxVar* tb = EvaluateAtWidth(right, width);
    const uint32_t L = std::min(ta->width, tb->width);
    if (op == kOpLogicalAnd) {
      // Three-valued logic: 1 with an unknown gives an unknown, but 0 with an unknown gives 0,
      // because a false side settles the result.
      const int p = Truth(ta);
      const int q = Truth(tb);
      if (p == 1 && q == 1)
        bitA = 1;
      else if (p != 0 && q != 0)
        bitB = 1;
    } else {
      bool unknown = false;
      const bool isSigned = (gContext.cls & kDataSigned) != 0;
      const int r = CompareWords(ta->data->A(), ta->data->B(), tb->data->A(), tb->data->B(), MwWordCount(L),
                                 isSigned, L - 1, unknown);
      switch (op) {
        // CompareWords can return an order even when unknown bits were seen, if the words holding
        // them match. These three operators therefore test unknown before trusting r.
        case kOpGreater: bitA = !unknown && r == 1; bitB = unknown; break;
        case kOpGreaterEqual: bitA = !unknown && (r == 0 || r == 1); bitB = unknown; break;
        case kOpEqual: bitA = !unknown && r == 0; bitB = unknown; break;
        // This is kOpCaseEqual, which ignores unknown because x and z bits take part in the match
        // like any others.
        default: bitA = r == 0; break;
      }
    }
  }
  if (gContext.cls & kDataRealMask) {
    // A comparison read as a number is 1.0 or 0.0 (x reads 0.0).
    return RealResult((bitA && !bitB) ? 1.0L : 0.0L, (gContext.cls & kDataExtended) ? kDataExtended : kDataDouble, 1);
  }
  // The result starts as all zeros at the context width, so setting bit 0 alone leaves a
  // zero-extended one-bit value.
  TKxVar* t = ConstantResult((gContext.cls & kDataLogic) ? gContext.width : 1, false);
  t->data->A()[0] |= bitA;
  t->data->B()[0] |= bitB;
  return t;
}

TKxVar* Node(TKxVar* node) {
  const uint32_t op = node->flags & kVarOperatorMask;
  switch (op) {
    case kOpAdd:
      return AddNode(node);
    case kOpGreater:
    case kOpGreaterEqual:
    case kOpEqual:
    case kOpCaseEqual:
    case kOpLogicalAnd:
      return CompareNode(node, op);
    default:
      ReportProgrammingFault();
      return ConstantResult((gContext.cls & kDataLogic) ? gContext.width : node->width, true);
  }
}

TKxVar* Dispatch(TKxVar* v) {
  // A missing operand reads as x at the context width, or as a single x bit when that width is 0.
  if (!v) return ConstantResult(gContext.width ? gContext.width : 1, true);
  return (v->flags & kVarNode) ? Node(v) : Primary(v);
}

uint32_t ClassOf(const TKxVar* v) { return StorageClass(v) | (v->IsSigned() ? kDataSigned : 0u); }

}  // namespace

TKxVar* Evaluate(TKxVar* variable, TKxVar* target) {
  if (!variable) return ConstantResult(target ? target->width : 1, true);
  TContextScope scope;
  // The target only contributes width. A 4-bit variable with an 8-bit target gives 8 bits, but a
  // 16-bit variable with that target still gives 16, so the result can be wider than the target.
  gContext.width = std::max(variable->width, target ? target->width : 0u);
  gContext.cls = ClassOf(variable);
  return Dispatch(variable);
}

TKxVar* EvaluateAtWidth(TKxVar* variable, uint32_t width) {
  if (!variable) return ConstantResult(width, true);
  TContextScope scope;
  // Inside a comparison the class is inherited, which gives both operands the same sign rule. A
  // call from outside any evaluation finds 0 and uses the variable's own class.
  if (gContext.cls == 0) gContext.cls = ClassOf(variable);
  gContext.width = std::max(variable->width, width);
  return Dispatch(variable);
}

TKxVar* EvaluateLogic(TKxVar* variable) {
  if (!variable) return ConstantResult(1, true);
  TContextScope scope;
  // Replaces any class in force. Real storage still comes back as a real temporary, since Primary
  // does not convert it.
  gContext.cls = kDataLogic;
  gContext.width = variable->width;
  return Dispatch(variable);
}

TKxVar* EvaluateDouble(TKxVar* variable) {
  if (!variable) return RealResult(0.0L, kDataDouble, 1);
  TContextScope scope;
  gContext.cls = kDataDouble | kDataSigned;
  gContext.width = variable->width;
  TKxVar* t = Dispatch(variable);
  // Every path yields a double here, extended storage included.
  if (!(t->data->type & kDataDouble)) {
    // The value must be read before the type changes, because ResultAsDouble uses the type to
    // choose between the planes and the real slot.
    const long double value = ResultAsDouble(t, variable->IsSigned());
    t->data->type = kDataTemporary | kDataDouble;
    t->data->SetTemporaryReal(value);
  }
  return t;
}

bool IsTrue(TKxVar* variable) {
  TKxVarPool& pool = VarPool();
  const std::size_t mark = pool.EvaluationMark();
  TKxVar* t = Evaluate(variable);
  // An unknown is not true: Truth returns -1 for it. The result has to be read before the release
  // below gives its temporary back.
  const bool truth = IsRealResult(t) ? t->data->TemporaryReal() != 0.0L : Truth(t) == 1;
  pool.ReleaseEvaluationsTo(mark);
  return truth;
}

double ResultAsDouble(TKxVar* result, bool isSigned) {
  TKxData* d = result->data;
  if (!d) return 0.0;
  if (d->IsReal()) return static_cast<double>(d->IsTemporary() ? d->TemporaryReal() : d->ExtendedSlot(0));
  if (!d->A()) return 0.0;
  // Only plane A is passed on, so x and z bits count as whatever plane A holds for them.
  return static_cast<double>(PlanesToReal(d->A(), std::min(result->width, d->Width()), isSigned));
}

// ---- Expression nodes ------------------------------------------------------------

namespace {

// The operands are stored and not copied, so they must live as long as the node does. The right
// operand sits in next, the field that links variables in a module's list. The width of 1 suits
// comparisons, and Add overrides it.
TKxVar* BinaryNode(uint32_t op, TKxVar* a, TKxVar* b) {
  TKxVar* node = VarPool().TakeNode();
  node->flags = kVarOwnsData | kVarPooled | kVarNode | op;
  if (a && b && a->IsSigned() && b->IsSigned()) node->flags |= kVarSigned;
  node->width = 1;
  node->left = a;
  node->next = b;
  return node;
}

}  // namespace

TKxVar* Add(TKxVar* variable, uint32_t delayLow, uint32_t delayHigh) {
  // Joins the two halves of an IEEE double. A low word of 0 and a high word of 0x3FF00000 give a
  // delay of 1.0.
  const uint64_t bits = (static_cast<uint64_t>(delayHigh) << 32) | delayLow;
  double delay;
  std::memcpy(&delay, &bits, sizeof delay);
  return Add(variable, delay);
}

TKxVar* Add(TKxVar* variable, double delay) {
  TKxVarPool& pool = VarPool();
  TKxVar* constant = pool.TakeNode();
  // kVarRegistered makes PersistOne copy this constant by value. Without it the persisted sum
  // would alias storage that the pool reuses.
  constant->flags = kVarOwnsData | kVarPooled | kVarRegistered | kVarSigned | kVarKindSizedLiteral;
  constant->data->ChangeToReal();
  constant->data->SetRealSlot(0, delay);
  constant->width = 1;
  TKxVar* node = BinaryNode(kOpAdd, variable, constant);
  // A real delay makes the sum a double; the node's storage says so.
  node->data->ChangeToReal();
  // A width of 0 adds nothing to the maximum widths that callers compute. The sum is real, so
  // Primary reads a logic operand at its own width.
  node->width = 0;
  return node;
}

TKxVar* Greater(TKxVar* a, TKxVar* b) { return BinaryNode(kOpGreater, a, b); }
TKxVar* GreaterEqual(TKxVar* a, TKxVar* b) { return BinaryNode(kOpGreaterEqual, a, b); }
TKxVar* Equal(TKxVar* a, TKxVar* b) { return BinaryNode(kOpEqual, a, b); }
TKxVar* CaseEqual(TKxVar* a, TKxVar* b) { return BinaryNode(kOpCaseEqual, a, b); }

TKxVar* LogicalAnd(int bit, TKxVar* b) {
  TKxVar* constant = VarPool().TakeNode();
  constant->flags = kVarOwnsData | kVarPooled | kVarKindSizedLiteral;
  constant->width = 1;
  // With bit 0 the node evaluates to 0 whatever b holds, even when b is unknown.
  constant->data->A()[0] = bit ? 1u : 0u;
  constant->data->B()[0] = 0;
  return BinaryNode(kOpLogicalAnd, constant, b);
}

// ---- Persisted copies ------------------------------------------------------------

namespace {


// Nodes are copied along with their operands, registered variables are copied by value, and other
// variables become aliases sharing the original storage, so a later evaluation of the copy sees
// their current values.
TKxVar* PersistOne(TKxVar* e, std::vector<TKxVar*>* sensitivity) {
  if (!e) return nullptr;
  if (e->flags & kVarNode) {
    TKxVar* copy = TKxVar::NewDetached();
    copy->flags = (e->flags & ~kVarPooled) | kVarOwnsData;
    copy->width = e->width;
    // The node's storage only names the result class and width; the pool
    // object it came from is reused, so the copy gets storage of its own.
    if (e->data) {
      const uint32_t cls = e->data->Class();
      copy->data = new TKxData(cls, cls & kDataLogic ? e->data->Width() : 0);
      if (cls & kDataLogic)
        copy->data->Fill(4);
      else
        copy->data->SetRealSlot(0, e->data->RealValue());
    } else {
      copy->flags &= ~kVarOwnsData;
    }
    // This tests a bit, not equality. Every operator code declared here contains 0x040, for
    // example 0x060 and 0x06A, so both operands of each are persisted. A node without that bit has
    // only its left operand copied and shares next.
    if (e->flags & kOpAdd) {
      copy->left = PersistOne(e->left, sensitivity);
      copy->next = PersistOne(e->next, sensitivity);
    } else {
      copy->lsb = e->lsb;
      copy->left = PersistOne(e->left, sensitivity);
      copy->next = e->next;
    }
    return copy;
  }
  if (e->flags & kVarRegistered) {
    TKxVar* copy = TKxVar::NewCopyOf(*e);
    if (copy->data) copy->data->type |= kDataReadOnly;
    return copy;
  }
  TKxVar* alias = TKxVar::NewDetached();
  // The alias borrows its name and storage, so the ownership flags are cleared to keep them with
  // the original.
  alias->flags = e->flags & ~(kVarOwnsData | kVarOwnsName | kVarPooled);
  alias->name = e->name;
  alias->width = e->width;
  alias->lsb = e->lsb;
  alias->offset = e->offset;
  alias->data = e->data;
  const std::vector<TKxVar*>* members = (e->flags & kVarCompound) && e->data ? CompoundMembers(e->data) : nullptr;
  if (members) {
    // A member list of its own, owned with the storage that keys it.
    const std::vector<TKxVar*> from = *members;
    alias->data = new TKxData(kDataLogic, e->data->Width());
    alias->data->Fill(4);
    alias->flags |= kVarOwnsData;
    // The recursion below may add more lists to the same table. The reference stays valid because
    // unordered_map does not move its elements when it rehashes.
    std::vector<TKxVar*>& own = MakeCompoundMembers(alias->data);
    for (TKxVar* m : from) own.push_back(PersistOne(m, sensitivity));
    return alias;
  }
  // Read-only storage is left out because a reader has no change to wait for there.
  if (sensitivity && alias->data && !(alias->data->type & kDataReadOnly)) sensitivity->push_back(alias);
  return alias;
}

}  // namespace

TKxVar* Persist(TKxVar* expression, std::vector<TKxVar*>* sensitivity) {
  TNoProcessScope scope;
  return PersistOne(expression, sensitivity);
}

void FreePersisted(TKxVar* copy) {
  if (!copy) return;
  if (copy->flags & kVarNode) {
    FreePersisted(copy->left);
    // Must use the same test as PersistOne: for other nodes next is shared with the original
    // expression and must not be destroyed here.
    if (copy->flags & kOpAdd) FreePersisted(copy->next);
    copy->left = nullptr;
    copy->next = nullptr;
  }
  delete copy;
}

// ---- Class conversions -------------------------------------------------------------

void RealToPlanes(long double value, uint32_t width, uint32_t* a, uint32_t* b) {
  if (width == 0) width = 32;
  const uint32_t words = MwWordCount(width);
  std::fill(a, a + words, 0u);
  if (b) std::fill(b, b + words, 0u);
  // Infinities and NaN leave the planes at 0.
  if (!std::isfinite(value)) return;
  // Rounds half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  const long double r = value >= 0 ? std::floor(value + 0.5L) : std::ceil(value - 0.5L);
  const bool negative = r < 0;
  const long double m = std::fabs(r);
  // The magnitude as a 64-bit mantissa placed at bit `shift`.
  uint64_t mantissa;
  int shift = 0;
  if (m < 18446744073709551616.0L) {
    mantissa = static_cast<uint64_t>(m);
  } else {
    int exponent = 0;
    // For 2^70, frexp gives 0.5 and exponent 71, so the mantissa is 2^63 and shift is 7. The code
    // below then sets bit 6 of word 2, which is bit 70.
    const long double fraction = std::frexp(m, &exponent);
    mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
    shift = exponent - 64;
  }
  const uint32_t first = static_cast<uint32_t>(shift) >> 5;
  const uint32_t offset = static_cast<uint32_t>(shift) & 31;
  const uint32_t part0 = static_cast<uint32_t>(mantissa);
  const uint32_t part1 = static_cast<uint32_t>(mantissa >> 32);
  uint32_t spread[3] = {part0, part1, 0};
  // The test is needed because with an offset of 0 the right shifts would be by 32, which is
  // undefined for a 32-bit word.
  if (offset) {
    spread[0] = part0 << offset;
    spread[1] = (part1 << offset) | (part0 >> (32 - offset));
    spread[2] = part1 >> (32 - offset);
  }
  for (uint32_t i = 0; i < 3; ++i)
    if (first + i < words) a[first + i] = spread[i];
  // Parts beyond the width are dropped, so the value wraps: 300 at 8 bits leaves 44.
  a[words - 1] &= MwTopMask(width);
  // Negating within the width gives two's complement, so -1 at 8 bits becomes 0xFF.
  if (negative) NegatePlane(a, width);
}

long double PlanesToReal(const uint32_t* a, uint32_t width, bool isSigned) {
  if (width == 0) width = 32;
  const uint32_t words = MwWordCount(width);
  const uint32_t top = width - 1;
  const bool negative = isSigned && ((a[top >> 5] >> (top & 31)) & 1u);
  if (width <= 64) {
    uint64_t u = a[0];
    if (words > 1) u |= static_cast<uint64_t>(a[1]) << 32;
    // Width 64 is handled apart because shifting a 64-bit value by 64 is undefined.
    const uint64_t mask = width == 64 ? ~0ull : (1ull << width) - 1;
    u &= mask;
    // Takes the magnitude first: a signed 8-bit 0xFE becomes 2 and is returned as -2.
    if (negative) u = (~u + 1) & mask;
    const long double value = static_cast<long double>(u);
    return negative ? -value : value;
  }
  static thread_local std::vector<uint32_t> scratch;
  const uint32_t* src = a;
  if (negative) {
    // Negates a copy so that the caller's plane stays unchanged. The buffer is kept per thread and
    // reused between calls.
    scratch.assign(a, a + words);
    NegatePlane(scratch.data(), width);
    src = scratch.data();
  }
  uint32_t significant = words;
  while (significant > 0 && src[significant - 1] == 0) --significant;
  if (significant == 0) return 0.0L;
  long double value;
  if (significant <= 2) {
    value = static_cast<long double>(src[0] | (significant > 1 ? static_cast<uint64_t>(src[1]) << 32 : 0ull));
  } else {
    // The top 64 significant bits, scaled by the power of two of their place.
    const uint32_t msb = (significant - 1) * 32 + 31 - static_cast<uint32_t>(__builtin_clz(src[significant - 1]));
    // At least three words are significant here, so msb is 64 or more and low cannot underflow.
    // With only bit 70 set, low is 7, the mantissa is 2^63 and ldexp restores 2^70. Bits below low
    // are dropped.
    const uint32_t low = msb - 63;
    uint32_t bits[2];
    CopyBits(bits, src, words, low, 64);
    const uint64_t mantissa = bits[0] | (static_cast<uint64_t>(bits[1]) << 32);
    value = std::ldexp(static_cast<long double>(mantissa), static_cast<int>(low));
  }
  return negative ? -value : value;
}

void LogicToReal(TKxData* temporary, uint32_t width, bool isSigned) {
  // Anything but a logic temporary is left as it is, so a result that is already real can be
  // passed in.
  if (!temporary || !temporary->IsTemporary() || !temporary->IsLogic()) return;
  const long double value = PlanesToReal(temporary->A(), std::min(width, temporary->Width()), isSigned);
  temporary->type = (temporary->type & ~kDataClassMask) | kDataDouble;
  temporary->SetTemporaryReal(value);
}

void RealToLogic(TKxData* temporary, uint32_t width) {
  if (!temporary || !temporary->IsTemporary() || temporary->IsLogic()) return;
  const long double value = temporary->TemporaryReal();
  temporary->type = (temporary->type & ~kDataClassMask) | kDataLogic;
  // The width is set before the conversion because RealToPlanes takes its word count from Width().
  // The value was saved above, before the class changed.
  temporary->SetTemporaryWidth(width);
  RealToPlanes(value, temporary->Width(), temporary->A(), temporary->B());
}

}  // namespace Kelvox
