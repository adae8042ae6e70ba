// TKxProcessCa: a continuous assignment. It keeps its target equal to an
// expression: woken by every change of a value the expression reads, it
// assigns the expression to the target, driving wired targets with its own
// strengths.
#pragma once

#include <cstdint>

#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_strength.h"
#include "kernel/sim/kx_watched_expression.h"

namespace Kelvox {

class TKxVar;

class TKxProcessCa : public TKxProcessBase {
 public:
  // Copies the expression (it must outlive the pools) and links to what it
  // reads; the target stays the caller's. flags are added to wire events
  // and own strengths. The module under construction owns the process.
  TKxProcessCa(TKxVar* expression, TKxVar* target, uint32_t flags = 0, uint16_t strength1 = kDefaultStrength1,
               uint16_t strength0 = kDefaultStrength0);

  // Assigns the expression to the target as the running process.
  void Run() override;
  // At a start: the target gets its value in the first step.
  void Initialise() override;
  TKxDriveStrengths DriveStrengths() const override { return {strength1, strength0}; }

  // The expression and what it reads. The evaluator computes the whole
  // expression on every run, so no sub-expression is cached.
  TKxWatchedExpression watched;
  TKxVar* target = nullptr;
  uint16_t strength1;
  uint16_t strength0;
};

}  // namespace Kelvox
