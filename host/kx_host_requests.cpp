/*
 * Turns the window's coded requests into calls on the kernel facade, its design objects, its value
 * history and the worker. A query or command first goes through Kernel(); with no facade running
 * it ends at once with its failure number. HostQuery answers the codes it knows itself and hands
 * the rest to HistoryQuery. Selections move a cursor kept in the history and the fetch codes read
 * from that history, so a selection has to precede its fetches. The record's untyped pointers are
 * cast by request code alone, so code and objects must match.
 */
#include "host/kx_host_requests.h"

#include "host/kx_host.h"
#include "host/kx_worker.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/history/kx_row_sweep.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_progress.h"

namespace Kelvox {

namespace {

// A value query of a time without a value answers "unknown".
inline constexpr int kNoValue = 4;

// Null until HostStart has stored the facade in the host object, so a request the window makes
// while it is still being opened gets the failure answer instead of reaching a half-built kernel.
TKelvox* Kernel() {
  TKelvoxThread* host = Host();
  return host ? host->kernel : nullptr;
}

TKxDump* History(TKelvox& kernel) { return kernel.GetDumpControl(); }

// These casts check nothing. The pointer must have been stored as exactly this class, because a
// void pointer made from another base or derived type is not adjusted on the way back.
TKxVar* Var(void* object) { return static_cast<TKxVar*>(object); }
TKxModule* Module(void* object) { return static_cast<TKxModule*>(object); }
TKxProcessBase* Process(void* object) { return static_cast<TKxProcessBase*>(object); }
TKxData* Data(void* object) { return static_cast<TKxData*>(object); }

// A time passed as two 32-bit words, low word first.
uint64_t Time(const void* words) {
  // The words {1, 2} give 0x200000001. A null pointer reads as time 0, so callers for which a
  // missing time is an error test the pointer before they come here.
  const uint32_t* w = static_cast<const uint32_t*>(words);
  return w ? (static_cast<uint64_t>(w[1]) << 32 | w[0]) : 0;
}

intptr_t Pointer(const void* p) { return reinterpret_cast<intptr_t>(p); }

intptr_t VarText(TKxVar* variable, const THostRequest& r) {
  if (!variable) return 0;
  return Pointer(variable->GetString(static_cast<uint32_t>(r.code), static_cast<uint32_t>(r.arg)));
}

intptr_t Navigate(TKelvox& kernel, const THostRequest& r) {
  TKelvoxModule* top = TopModule();
  // Without a starting module the lookup goes through the kernel and needs no top module; a step
  // from a given module is made by the top module and answers 0 when there is none.
  if (!r.obj) return Pointer(kernel.FindModule(nullptr));
  return top ? Pointer(top->Navigate(Module(r.obj), r.code)) : 0;
}

// The cursor's first record time after a successful selection.
intptr_t SelectedTime(TKxDump& history, bool failed) {
  // The selection calls return true on failure. They run as the argument of this function, so the
  // cursor has already moved when its time is read here.
  return failed ? 0 : Pointer(history.TimePointer(kTimeCursor));
}

intptr_t FindValue(TKxDump& history, TKxVar* variable, const THostValueSearch& search) {
  TKxValuePattern pattern;
  pattern.a = search.a;
  pattern.b = search.b;
  pattern.mask = search.mask;
  pattern.words = search.words;
  pattern.differ = search.differ != 0;
  return Pointer(history.FindValue(variable, search.element, Time(search.from), Time(search.to), pattern,
                                   search.last != 0));
}

// Runs with an existing history, which HostQuery has checked. A missing required object gives 0
// before anything is cast or searched; an obj2 naming a value object is passed on even when null.
intptr_t HistoryQuery(TKxDump& history, int code, const THostRequest& r) {
  switch (code) {
    case kQuerySelect:
      return r.obj ? SelectedTime(history, history.Select(Var(r.obj))) : 0;
    case kQuerySelectData:
      return r.obj ? SelectedTime(history, history.SelectData(Var(r.obj), Data(r.obj2))) : 0;
    case kQuerySelectAt:
      // The time pointer is tested although Time() accepts null: a request without a time is
      // refused, not taken as a selection at time 0.
      return r.obj && r.obj2 ? SelectedTime(history, history.SelectAt(Var(r.obj), Time(r.obj2))) : 0;
    case kQuerySelectDataAt:
      if (!r.obj || !r.obj3) return 0;
      return SelectedTime(history, history.SelectDataAt(Var(r.obj), Data(r.obj2), Time(r.obj3)));
    case kQueryFetchText:
      return VarText(history.Fetch(true), r);
    case kQueryValueAtText:
      if (!r.obj || !r.obj2) return 0;
      return VarText(history.ValueAt(Var(r.obj), Time(r.obj2)), r);
    case kQueryValueAtDataText: {
      if (!r.obj || !r.obj3) return 0;
      TKxVar* value = history.ValueAtData(Var(r.obj), Data(r.obj2), Time(r.obj3));
      // The text kind is fixed here and r.code is ignored, unlike kQueryValueAtText, where r.code
      // chooses the kind.
      return value ? Pointer(value->GetString(kVarValueText, static_cast<uint32_t>(r.arg))) : 0;
    }
    case kQueryTimePointer:
      // Here r.code names which of the history's times is wanted; the selection codes use the
      // cursor's time instead.
      return Pointer(history.TimePointer(r.code));
    case kQueryNearestChange:
      if (!r.obj || !r.obj2) return 0;
      return Pointer(history.NearestChange(Var(r.obj), Time(r.obj2)));
    case kQueryFindValue:
      // For this code obj2 is a THostValueSearch, not a time or a value object; its two times are
      // word pairs inside that record.
      return r.obj && r.obj2 ? FindValue(history, Var(r.obj), *static_cast<const THostValueSearch*>(r.obj2)) : 0;
    default:
      return 0;
  }
}

int VarValue(TKxVar* variable, const THostRequest& r) {
  // This 0 cannot be told from a real value of 0, so a caller that needs the difference has to
  // test the variable first, as kCommandValueAtValue does.
  if (!variable) return 0;
  return static_cast<int>(variable->GetValue(static_cast<uint32_t>(r.code), r.arg));
}

// Answers 0 for known and unknown sub-codes alike and drops what the worker returns. Without a
// worker the run, step, pause, abort and reset codes do nothing.
int RunControl(int sub_code) {
  TKelvoxThreadReal* worker = HostWorker();
  switch (sub_code) {
    case kRunControlRun:
      if (worker) worker->Start();
      break;
    case kRunControlStep:
      if (worker) worker->Step();
      break;
    case kRunControlPause:
      if (worker) worker->Pause();
      break;
    case kRunControlAbort:
      if (worker) worker->Abort();
      break;
    case kRunControlReset:
      if (worker) worker->Reset(kResetStay, kReportNone, kResetThirdNone);
      break;
    case kRunControlExit:
      // The stop request goes out before the application is asked to terminate, and the exit works
      // without a worker too.
      if (worker) worker->Pause();
      HostRequestTerminate();
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

intptr_t HostQuery(int code, THostRequest* request) {
  TKelvox* kernel = Kernel();
  if (!kernel || !request) return 0;
  const THostRequest& r = *request;
  switch (code) {
    case kQueryFindVar:
      return r.text ? Pointer(kernel->FindVar(r.text)) : 0;
    case kQueryVarText:
      return VarText(Var(r.obj), r);
    case kQueryVarTextWith:
      if (!r.obj || !r.obj2) return 0;
      return Pointer(Var(r.obj)->GetStringWith(Data(r.obj2), static_cast<uint32_t>(r.code),
                                                static_cast<uint32_t>(r.arg)));
    case kQueryNextVar:
      return r.obj ? Pointer(Var(r.obj)->NextVariable(r.code)) : 0;
    case kQueryModuleText:
    case kQueryModuleText2:
      return r.obj ? Pointer(Module(r.obj)->GetString(r.code)) : 0;
    case kQueryNavigate:
      return Navigate(*kernel, r);
    case kQueryBuses:
    case kQueryBuses2:
      return r.obj ? Pointer(Module(r.obj)->Buses(r.code, nullptr)) : 0;
    case kQueryVariables:
      return r.obj ? Pointer(Module(r.obj)->Variables(r.code, nullptr)) : 0;
    case kQueryProcessText:
      // Process requests carry their object in obj2, not in obj.
      return r.obj2 ? Pointer(Process(r.obj2)->PropertyText(r.code)) : 0;
    case kQueryNextProcess:
      return r.obj2 ? Pointer(Process(r.obj2)->next_in_module) : 0;
    case kQueryLoadProgress:
      return Pointer(&VcdLoadProgress());
    case kQueryRowSweep: {
      // Asks the facade directly because SweepRow is called on TKxDumpControl, while History()
      // hands the same object out as a TKxDump.
      TKxDumpControl* control = kernel->GetDumpControl();
      if (!control || !r.obj || !r.obj3) return 0;
      return Pointer(control->SweepRow(Var(r.obj), Data(r.obj2), *static_cast<const TKxRowSweepRequest*>(r.obj3)));
    }
    default:
      break;
  }
  // Codes not answered above arrive here, so an unknown code ends as 0 either through HistoryQuery
  // or because there is no history.
  TKxDump* history = History(*kernel);
  return history ? HistoryQuery(*history, code, r) : 0;
}

int HostCommand(int code, THostRequest* request) {
  TKelvox* kernel = Kernel();
  if (!kernel || !request) return -1;
  const THostRequest& r = *request;
  // May be null. The history commands below test it themselves, so that precision, console and
  // load commands still work without a history.
  TKxDump* history = History(*kernel);
  switch (code) {
    case kCommandRunControl:
      return RunControl(r.code);
    case kCommandVarValue:
      return VarValue(Var(r.obj), r);
    case kCommandPrecision:
      return kernel->QueryState(kQueryStatePrecision);
    case kCommandModuleValue:
      return r.obj ? Module(r.obj)->GetValue(r.code) : 0;
    case kCommandFetchValue:
      return history ? VarValue(history->Fetch(true), r) : 0;
    case kCommandValueAtValue: {
      // A missing history, variable, time or value all end in a null value and so in kNoValue,
      // which keeps "nothing there" apart from a stored 0.
      TKxVar* value = history && r.obj && r.obj2 ? history->ValueAt(Var(r.obj), Time(r.obj2)) : nullptr;
      return value ? VarValue(value, r) : kNoValue;
    }
    case kCommandWatch:
      if (history && r.obj) history->Watch(Var(r.obj), true);
      return 0;
    case kCommandUnwatch:
      if (history && r.obj) history->Unwatch(Var(r.obj));
      return 0;
    case kCommandArrayRanges:
      return 1;  // no VCD declaration makes an array, so there are no ranges to set
    case kCommandConsoleLine:
      return kernel->ExecuteCommand(r.text);
    case kCommandLoadVcd:
      return kernel->LoadVcd(r.text ? r.text : "");  // a missing path cannot be opened
    case kCommandAppendVcd:
      return kernel->AppendVcd();
    default:
      return -1;
  }
}

long double HostQueryReal(int code, THostRequest* request) {
  TKelvox* kernel = Kernel();
  // A missing kernel becomes a missing history, so the one test below covers both.
  TKxDump* history = kernel ? History(*kernel) : nullptr;
  if (!history || !request) return -1.0L;
  switch (code) {
    case kQueryRealFetch: {
      TKxVar* value = history->Fetch(false);
      // A stored real of -1.0 looks the same to the caller as no value.
      return value ? value->GetReal() : -1.0L;
    }
    case kQueryRealLimit:
      return request->obj ? history->RealLimit(Var(request->obj), request->code) : -1.0L;
    default:
      return -1.0L;
  }
}

// The kernel keeps no array storage that a VCD file can reach, so both
// lists are always the host's own empty ones.
const std::vector<TKxData*>* HostArrayElements(TKxVar* /*array*/, int /*selection*/) {
  // Static, so the returned pointer stays valid after the call; all callers share this one list
  // and must not free it.
  static const std::vector<TKxData*> none;
  return &none;
}

const std::vector<int>* HostArrayIndexList(TKxVar* /*array*/, int /*key*/) {
  static const std::vector<int> none;
  return &none;
}

}  // namespace Kelvox
