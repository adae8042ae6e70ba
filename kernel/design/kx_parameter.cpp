#include "kernel/design/kx_parameter.h"

#include <cstdlib>
#include <string>

#include "kernel/design/kx_assign.h"
#include "kernel/design/kx_compound.h"
#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_continuous_assign.h"
#include "kernel/sim/kx_port_expression.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

namespace {

bool ModuleUnderConstruction() {
  return gKxSim && gKxSim->top_module && gKxSim->top_module->under_construction;
}

void ReportNoModule() {
  ReportFault(kFatalParameterOutsideModule, "parameter must be called within module constructor", "ignored");
}

// A declared bound read as a 32-bit integer; a value that is not one warns
// and counts as 0.
int32_t Bound(TKxVar& v, bool msb) {
  const std::size_t mark = VarPool().EvaluationMark();
  TKxVar* result = EvaluateLogic(&v);
  int32_t out = 0;
  const bool bad = PlanesToSignedInt(result->data->A(), result->data->B(), result->width, out);
  VarPool().ReleaseEvaluationsTo(mark);
  if (!bad) return out;
  ReportFault(
      msb ? kWarnInputMsbBound : kWarnInputLsbBound,
      (msb ? "input msb out of integer bound, " : "input lsb out of integer bound, ") + std::to_string(out),
      "assumed 0");
  return 0;
}

// Frees the storage a variable owns and clears the ownership, so that
// storage it takes over from another variable is never freed through it.
void DropOwnedStorage(TKxVar& v) {
  if ((v.flags & kVarOwnsData) && v.data) delete v.data;
  v.data = nullptr;
  v.flags &= ~kVarOwnsData;
}

TKxVar& FinishParameter(TKxVar& variable, TKxVar& value) {
  const uint32_t cls = value.data ? (value.data->type & kDataClassMask) : kDataLogic;
  variable.data = new TKxData(cls | kDataVariableBit, cls & kDataLogic ? variable.width : 0);
  if (variable.data->IsLogic()) variable.data->Fill(4);
  Assign(&variable, &value);
  variable.data->type |= kDataReadOnly;
  return variable;
}

void StartParameter(TKxVar& variable, const char* name) {
  DropOwnedStorage(variable);
  variable.SetName(static_cast<const char*>(nullptr));
  variable.flags = kVarOwnsData;
  if (name) variable.SetName(name);  // sets the name-ownership flag
  variable.flags |= kVarKindParameter;
}

}  // namespace

TKxVar& DeclareParameter(TKxVar& variable, const char* name, TKxVar& value) {
  if (!ModuleUnderConstruction()) {
    ReportNoModule();
    return variable;
  }
  StartParameter(variable, name);
  variable.width = value.width;
  variable.lsb = 0;
  variable.offset = 0;
  return FinishParameter(variable, value);
}

TKxVar& DeclareParameter(TKxVar& variable, const char* name, TKxVar& msb, TKxVar& lsb, TKxVar& value) {
  if (!ModuleUnderConstruction()) {
    ReportNoModule();
    return variable;
  }
  const int32_t high = Bound(msb, true);
  const int32_t low = Bound(lsb, false);
  StartParameter(variable, name);
  variable.flags |= kVarRanged;
  if (high < low) variable.flags |= kVarAscending;
  variable.width = static_cast<uint32_t>(std::llabs(static_cast<long long>(high) - low)) + 1;
  variable.lsb = low;
  variable.offset = high < low ? low : -low;
  return FinishParameter(variable, value);
}

namespace {

bool Ascending(const TKxVar* v) { return (v->flags & kVarAscending) != 0; }

// Re-bases a declared port's offset so that its lsb maps onto the actual's
// bits.
void Rebase(TKxVar* port, const TKxVar* actual) {
  const bool logic = actual->data && actual->data->IsLogic();
  const bool actual_up = logic && Ascending(actual);
  const bool port_up = logic && Ascending(port);
  if (actual_up && port_up) {
    port->offset = port->lsb + actual->offset - actual->lsb;
  } else if (actual_up) {
    port->offset = actual->offset - actual->lsb - port->lsb;
  } else if (port_up) {
    port->offset = actual->offset + actual->lsb + port->lsb;
  } else {
    port->offset = actual->offset + actual->lsb - port->lsb;
  }
}

void ConnectCompound(TKxVar* port, TKxVar* actual) {
  std::vector<TKxVar*> pieces;
  for (TKxVarDesc* d = DescribeTarget(actual); d; d = d->next) pieces.push_back(d->variable);
  TKxData* storage = new TKxData(kDataLogic, static_cast<uint32_t>(32 * (pieces.empty() ? 1 : pieces.size())));
  storage->Fill(4);
  DropOwnedStorage(*port);
  port->data = storage;
  port->flags |= kVarOwnsData | kVarCompound;
  std::vector<TKxVar*>& members = MakeCompoundMembers(storage);
  for (TKxVar* piece : pieces) members.push_back(Persist(piece, nullptr));
  if (pieces.empty()) ReportFault(kFatalConnectNets, "failed to connect nets", "abort");
}

}  // namespace

TKxProcessBase* Connect(TKxVar* port, TKxVar* actual) {
  if (actual->flags & kVarRegistered) {
    DropOwnedStorage(*port);
    port->data = new TKxData(kDataLogic, port->width);
    port->data->Fill(4);
    port->flags |= kVarOwnsData;
    Assign(port, actual);
    return nullptr;
  }
  const bool declared = port->flags != 0 || port->data != nullptr;
  if (declared) {
    Rebase(port, actual);
  } else {
    port->width = actual->width;
    port->lsb = actual->lsb;
    port->offset = actual->offset;
    port->flags = actual->flags & 0x06087E00u;
  }
  if (actual->flags & kVarNode) {
    // The port gets storage of its own and a process that keeps it equal
    // to the expression: a port expression when the port took its shape
    // from it, else a continuous assignment to the declared port.
    port->offset = Ascending(port) ? port->lsb : -port->lsb;
    const uint32_t cls = actual->data ? (actual->data->type & kDataClassMask) : kDataLogic;
    DropOwnedStorage(*port);
    auto* storage = new TKxSimValue(cls, cls & kDataLogic ? actual->width : 0);
    port->data = storage;
    port->flags |= kVarOwnsData;
    if (!declared) return new TKxProcessExpr(actual, port, 0);
    return new TKxProcessCa(actual, port, kProcessAlways, kDefaultStrength1, kDefaultStrength0);
  }
  if (actual->flags & kVarCompound) {
    ConnectCompound(port, actual);
    return nullptr;
  }
  // The port now shares the actual's storage: its own goes (unless it is
  // that storage already), and it owns nothing, so deleting either
  // variable leaves the other whole.
  if (port->data != actual->data) DropOwnedStorage(*port);
  port->flags &= ~kVarOwnsData;
  port->data = actual->data;
  if (!port->data) return nullptr;
  if (port->width < port->data->Width()) port->flags |= kVarPortRef;
  if (port->data->Width() < port->width)
    ReportFault(kWarnPortNarrow, "port reference bit size smaller than the port");
  return nullptr;
}

}  // namespace Kelvox
