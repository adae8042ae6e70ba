/*
 * Keeps a persisted copy of an expression together with the aliases that tie a process to its
 * values. Unlink needs those aliases, so call it before destruction frees them.
 */
#include "kernel/sim/kx_watched_expression.h"

#include "kernel/design/kx_eval.h"
#include "kernel/sim/kx_link.h"

namespace Kelvox {

TKxWatchedExpression::TKxWatchedExpression(TKxProcessBase* process, TKxVar* source)
    : expression(Persist(source, nullptr)) {
  BuildSensitivity(process, expression, sensitivity);
}

TKxWatchedExpression::~TKxWatchedExpression() {
  for (TKxVar* v : sensitivity) FreePersisted(v);
  FreePersisted(expression);
}

void TKxWatchedExpression::Unlink(TKxProcessBase* process) {
  for (TKxVar* v : sensitivity) Kelvox::Unlink(process, v);
}

}  // namespace Kelvox
