// The evaluator: copies a variable's bits into an evaluation temporary at
// the width the reader asks for, applies the extension rules of four-state
// values (zero, sign, or x/z extension of unsized literals), converts
// between the logic and real classes, and computes the few expression nodes
// the kernel builds for itself (time addition and comparisons).
//
// Results are variables of the pool's evaluation sub-pool: their storage is
// a temporary whose A and B planes hold the result width (var->width bits)
// or whose real slot holds the value. They stay valid until the evaluation
// counter of the pool is released.
#pragma once

#include <cstdint>
#include <vector>

namespace Kelvox {

class TKxVar;
class TKxData;

// Operator codes of the expression nodes.
inline constexpr uint32_t kOpAdd = 0x040;
inline constexpr uint32_t kOpGreater = 0x060;
inline constexpr uint32_t kOpGreaterEqual = 0x061;
inline constexpr uint32_t kOpEqual = 0x064;
inline constexpr uint32_t kOpCaseEqual = 0x066;
inline constexpr uint32_t kOpLogicalAnd = 0x06A;

// Width W and class word C in force (class nibble, plus 0x08000000 for a
// signed context); saved and restored by every entry point.
struct TKxEvalContext {
  uint32_t width = 0;
  uint32_t cls = 0;
};

// W := the larger of the variable's and the target's width; C := the
// variable's storage class, signed when the variable is.
TKxVar* Evaluate(TKxVar* variable, TKxVar* target = nullptr);
// W := the larger of the variable's width and width; C := the variable's
// class unless a class is in force.
TKxVar* EvaluateAtWidth(TKxVar* variable, uint32_t width);
// Unsigned logic at the variable's width.
TKxVar* EvaluateLogic(TKxVar* variable);
// Signed double; the temporary's real slot holds the value.
TKxVar* EvaluateDouble(TKxVar* variable);
// A real is true when not 0.0, a logic value when some bit is 1.
bool IsTrue(TKxVar* variable);

// The value of an evaluation result as a double (logic read as an
// integer, signed when isSigned).
double ResultAsDouble(TKxVar* result, bool isSigned);

// Expression nodes, taken from the node sub-pool.
TKxVar* Add(TKxVar* variable, uint32_t delayLow, uint32_t delayHigh);
TKxVar* Add(TKxVar* variable, double delay);
TKxVar* Greater(TKxVar* a, TKxVar* b);
TKxVar* GreaterEqual(TKxVar* a, TKxVar* b);
TKxVar* Equal(TKxVar* a, TKxVar* b);
TKxVar* CaseEqual(TKxVar* a, TKxVar* b);
TKxVar* LogicalAnd(int bit, TKxVar* b);

// A copy of an expression or variable made of heap objects that survive
// the release of the pools; sensitivity, when given, receives the aliases
// of the writable variables the copy reads.
TKxVar* Persist(TKxVar* expression, std::vector<TKxVar*>* sensitivity);
// Destroys such a copy, operands first.
void FreePersisted(TKxVar* copy);

// Class conversions of an evaluation temporary. RealToLogic rounds half
// away from zero and writes the integer in two's complement over width
// bits; LogicToReal reads plane A as an integer of width bits.
void RealToLogic(TKxData* temporary, uint32_t width);
void LogicToReal(TKxData* temporary, uint32_t width, bool isSigned);
// The same conversions on plain word arrays (a and b hold words(width)).
void RealToPlanes(long double value, uint32_t width, uint32_t* a, uint32_t* b);
long double PlanesToReal(const uint32_t* a, uint32_t width, bool isSigned);

}  // namespace Kelvox
