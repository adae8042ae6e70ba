// TKxProcessExpr: keeps a port equal to the expression it is connected to
// (mode 0), or triggers an event whenever the expression becomes true
// (any other mode). It acts at the change itself: scheduling it does the
// work at once, it never waits in a scheduler set.
#pragma once

#include <cstdint>

#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_watched_expression.h"

namespace Kelvox {

class TKxVar;

class TKxProcessExpr : public TKxProcessBase {
 public:
  // Copies the expression and links to what it reads; the target stays
  // the caller's. The module under construction owns the process.
  TKxProcessExpr(TKxVar* expression, TKxVar* target, uint8_t mode = 0);

  void Schedule() override;
  // Lets go of the values it reads.
  void Disable() override;
  // At a start: a port takes the expression's value at once.
  void Initialise() override;

  TKxWatchedExpression watched;
  TKxVar* target = nullptr;
  uint8_t mode = 0;
};

}  // namespace Kelvox
