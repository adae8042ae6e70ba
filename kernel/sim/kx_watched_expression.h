// An expression that a process keeps current: a copy of it that outlives
// the pools, and the sensitivity variables (aliases of the values it
// reads) through which the process is linked to those values.
#pragma once

#include <vector>

namespace Kelvox {

class TKxProcessBase;
class TKxVar;

struct TKxWatchedExpression {
  // Copies the expression and links the process to what it reads.
  TKxWatchedExpression(TKxProcessBase* process, TKxVar* source);
  ~TKxWatchedExpression();
  TKxWatchedExpression(const TKxWatchedExpression&) = delete;
  TKxWatchedExpression& operator=(const TKxWatchedExpression&) = delete;

  // Takes the process out of the values it reads.
  void Unlink(TKxProcessBase* process);

  TKxVar* expression = nullptr;
  std::vector<TKxVar*> sensitivity;
};

}  // namespace Kelvox
