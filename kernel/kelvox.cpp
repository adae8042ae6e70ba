/*
 * Drives one simulator for the whole process, held in gKxSim, on behalf of whichever facade object
 * was made last. The constructor makes the simulator and elaborates its top module; Run, Step and
 * Reset then enter Simulate, while Pause and Stop only leave requests in its fields. Loads fill a
 * reader that the simulator keeps, and AppendVcd reads on through that same reader. The run
 * controls and QueryState need a simulator to exist, whereas the lookups, loads and commands
 * answer null or a failure code without one.
 */
#include "kernel/kelvox.h"

#include <cstdio>
#include <new>

#include "kernel/design/kx_module.h"
#include "kernel/fst/kx_fst_file.h"
#include "kernel/fst/kx_fst_reader.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_report_hooks.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_time_units.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace Kelvox {

namespace {

// One buffer shared by all facades, so a caller that keeps a text must copy it before asking for
// another. snprintf cuts a longer text at 255 characters and still terminates it.
char info_text[256];

// Shared by the constructor and both load paths, so a failed allocation is reported under the same
// code wherever it occurs.
void ReportAllocationFailure() { ReportFault(kFatalCantAllocate, "can't allocate memory", "abort"); }

// Does nothing without a simulator. The hooks come off last, once gKxSim is null, as the
// counterpart of the constructor, which sets gKxSim first and the hooks after it.
void DestroySimulator() {
  if (!gKxSim) return;
  delete gKxSim->top_module;
  gKxSim->top_module = nullptr;
  // The reader owns the variables the modules listed: it goes after them.
  delete gKxSim->vcd_reader;
  gKxSim->vcd_reader = nullptr;
  delete gKxSim;
  gKxSim = nullptr;
  SetReportHooks(nullptr);
}

// A state query code as the unsigned word it is compared as.
constexpr uint32_t Code(int code) { return static_cast<uint32_t>(code); }


}  // namespace

TKelvox::TKelvox(TKxSink sink, bool wrap) {
  KxOutput().Configure(sink, wrap, 80);
  if (gKxSim) {
    print_message("TKelvox:Warning: A TKelvox object already instantiated will be deleted\n");
    DestroySimulator();
  }
  TKxSim* sim = new (std::nothrow) TKxSim;
  if (!sim) {
    ReportAllocationFailure();
    return;
  }
  gKxSim = sim;
  // Reports reach the simulator exactly while gKxSim names it.
  SetReportHooks(&kSimReportHooks);
  // The destructor compares this mark: if facade B replaced A's simulator, deleting A finds B as
  // owner and leaves the simulator running for B.
  sim->owner = this;
  sim->top_module = new TKelvoxModule;
  sim->top_module->Elaborate(false);
}

TKelvox::~TKelvox() {
  // A later facade may have replaced the simulator; only the owner ends it.
  if (gKxSim && gKxSim->owner == this) DestroySimulator();
}

bool TKelvox::Run() { return gKxSim->Simulate(); }

bool TKelvox::Step() {
  // The request is set before Simulate is entered, so the run starts with the stop already
  // pending.
  gKxSim->external_request = kRequestStop;
  return gKxSim->Simulate();
}

void TKelvox::Pause(int kind) {
  gKxSim->stop_report_kind = kind;
  gKxSim->external_request = kRequestStop;
}

void TKelvox::Stop() {
  gKxSim->finish_report_kind = kReportNone;
  gKxSim->external_request = kRequestFinish;
  gKxSim->run_state = kStateAborted;
  gKxSim->stop_request = 1;
}

// True only if Simulate succeeded and no warning or error code stands counted, including codes
// counted before this call. One warning thus gives false even after a successful run.
bool TKelvox::Reset(int restart, int report_kind, int third) {
  gKxSim->reset_restart = restart;
  gKxSim->reset_report_kind = report_kind;
  gKxSim->reset_third = third;
  gKxSim->external_request = kRequestReset;
  gKxSim->run_state = kStateResetCheck;
  const bool result = gKxSim->Simulate();
  // Read before the counts are cleared, or the result could never show a report.
  const bool had_reports = ErrorCodeCount() != 0 || WarningCodeCount() != 0;
  ClearExceptionCounts();
  return result && !had_reports;
}

// The control is a member of the simulator, so the pointer is good only until the simulator is
// destroyed or replaced.
TKxDumpControl* TKelvox::GetDumpControl() { return gKxSim ? &gKxSim->dump_control : nullptr; }

TKxVar* TKelvox::FindVar(const char* name) {
  if (!gKxSim || !gKxSim->top_module) return nullptr;
  return gKxSim->top_module->FindVariable(name);
}

TKxModule* TKelvox::FindModule(const char* name) {
  if (!gKxSim || !gKxSim->top_module) return nullptr;
  return gKxSim->top_module->FindModule(name);
}

const char* TKelvox::GetInfoText(unsigned kind, bool flag) {
  // Without a simulator the version falls back to the built-in one, so the texts can be asked for
  // at any time.
  const uint32_t v = gKxSim ? gKxSim->version : kKelvoxVersion;
  switch (kind) {
    case kInfoTextBanner:
      std::snprintf(info_text, sizeof info_text, "%s\nKelvox Simulator (version %s)\n\n", kKelvoxNotice,
                    VersionNumberText(v).c_str());
      return info_text;
    case kInfoTextNotice:
      std::snprintf(info_text, sizeof info_text, "%s\n", kKelvoxNotice);
      return info_text;
    case kInfoTextVersion:
      std::snprintf(info_text, sizeof info_text, "version %s", VersionNumberText(v).c_str());
      return info_text;
    case kInfoTextDefaultUnit:
      std::snprintf(info_text, sizeof info_text, "%s", UnitTextSpaced(gKxSim ? gKxSim->default_unit : -9, true));
      return info_text;
    case kInfoTextDate:
      std::snprintf(info_text, sizeof info_text, "%s", DateText(flag));
      return info_text;
    default:
      return nullptr;
  }
}

void TKelvox::Print(const char* text) { KxOutput().Write(text); }

int TKelvox::LoadVcd(const char* path) {
  if (!gKxSim) return static_cast<int>(0x80000000u);
  // The reader ends a load that runs out of memory itself; what reaches
  // here is the making of the reader, or a reset that failed as well.
  try {
    // Made at the first load and reused by later ones, whether the file is VCD or FST.
    if (!gKxSim->vcd_reader) gKxSim->vcd_reader = new TKxVcdParser;
    // The content decides: a VCD named .fst is still a VCD.
    if (IsFstFile(path)) {
      gKxSim->fst_follow.Loading(path);
      const int result = LoadFst(*gKxSim->vcd_reader, path);
      // Following gets true only when the load returned 0 and the reader can append; either one
      // alone is not enough.
      gKxSim->fst_follow.Loaded(result == 0 && gKxSim->vcd_reader->CanAppend(), gKxSim->Now());
      return result;
    }
    // AppendVcd asks fst_follow first, so the state of an earlier FST load must go before a plain
    // VCD is opened.
    gKxSim->fst_follow.Forget();
    return gKxSim->vcd_reader->Open(path);
  } catch (const std::bad_alloc&) {
    ReportAllocationFailure();
    return kLoadOutOfMemory;
  }
}

int TKelvox::AppendVcd() {
  if (!gKxSim || !gKxSim->vcd_reader) return kAppendReload;
  try {
    if (gKxSim->fst_follow.Active()) return gKxSim->fst_follow.Append(*gKxSim->vcd_reader);
    return gKxSim->vcd_reader->Append();
  } catch (const std::bad_alloc&) {
    ReportAllocationFailure();
    // The same answer as for a missing reader: the caller has to load the dump afresh.
    return kAppendReload;
  }
}

int TKelvox::ExecuteCommand(const char* line) {
  if (!gKxSim) return -1;
  // Made at the first command and kept; when none could be made, the next command tries again.
  if (!gKxSim->debugger) gKxSim->debugger = MakeCommandInterpreter();
  if (!gKxSim->debugger) {
    print_message("console commands are not available in this program\n");
    return -1;
  }
  return gKxSim->debugger->Execute(line);
}

int TKelvox::QueryState(int code) {
  // Codes with the top bit set are negative as int: kQueryStateErrorCodes is -2147483648, and
  // matches here as 0x80000000.
  switch (static_cast<uint32_t>(code)) {
    case Code(kQueryStatePrecision):
      return gKxSim->time_precision;
    case Code(kQueryStateReaderErrors):
      return gKxSim->vcd_reader ? gKxSim->vcd_reader->ErrorCount() : 0;
    case Code(kQueryStateReaderWarnings):
      return gKxSim->vcd_reader ? gKxSim->vcd_reader->WarningCount() : 0;
    case Code(kQueryStateWarningCodes):
      return static_cast<int>(WarningCodeCount());
    case Code(kQueryStateErrorCodes):
      return static_cast<int>(ErrorCodeCount());
    case Code(kQueryStateRunState):
      return static_cast<int>(gKxSim->run_state);
    default:
      return static_cast<int>(gKxSim->version);
  }
}

}  // namespace Kelvox
