#include "kernel/vcd/kx_vcd_parser.h"

#include <cerrno>
#include <cstring>

#include "kernel/design/kx_var.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_design.h"
#include "kernel/vcd/kx_vcd_progress.h"

namespace Kelvox {

TKxVcdParser::TKxVcdParser(std::size_t block_bytes) : scanner_(block_bytes) {}

TKxVcdParser::~TKxVcdParser() {
  // While the design still lists this reader's variables, the tree and the
  // histories go first, so that nothing points at a deleted variable.
  for (TKxVar* variable : variables_) {
    if (!variable->holder) continue;
    VcdClearHistories();
    VcdClearDesign();
    break;
  }
  DeleteVariables();
}

int TKxVcdParser::Open(const char* path) {
  ResetReader();
  path_ = path ? path : "";
  if (!scanner_.OpenFile(path)) {
    const int reason = errno;
    print_message("VCD Parser: can't open %s\n", path ? path : "");
    // Why, on a line of its own: the line above stays as scripts know it.
    if (reason) print_message("VCD Parser: %s\n", std::strerror(reason));
    scanner_.CountError();
    return -1;
  }
  history_ = VcdHistory();
  TKxLoadProgress& progress = VcdLoadProgress();
  progress.running.store(true);
  int result = ReadDefinitions();
  if (result == 0) result = ReadValueChanges();
  scanner_.CloseFile();
  if (scanner_.Cancelled() || result == kLoadCancelled) {
    // A cancelled load leaves nothing half built: the kernel is as after
    // start-up, with the cancel counted as the load's one error.
    ResetReader();
    scanner_.CountError();
    result = kLoadCancelled;
  }
  progress.running.store(false);
  return result;
}

// The kernel as after start-up: no time, no histories, no design below the
// top, no variables of the last file.
void TKxVcdParser::ResetReader() {
  if (gKxSim) gKxSim->ResetSimulator();
  VcdClearHistories();
  VcdClearDesign();
  DeleteVariables();
  scanner_.Reset();
  history_ = nullptr;
  dump_mode_ = kDumpModeNone;
  value_changes_ = 0;
  now_ = 0;
  time_factor_ = 1;
  time_backwards_warned_ = false;
}

std::size_t TKxVcdParser::TableBytes() const {
  return codes_.Bytes() + slots_.capacity() * sizeof(Slot) + members_.capacity() * sizeof(Member) +
         fast_.capacity() * sizeof(FastTarget) + fast_wide_.capacity() * sizeof(FastWide) +
         (variables_.capacity() + events_.capacity()) * sizeof(TKxVar*) +
         member_numbers_.capacity() * sizeof(uint32_t) + slot_order_.capacity() +
         event_members_.capacity() * sizeof(int32_t);
}

void TKxVcdParser::DeleteVariables() {
  VcdReleaseTopVariables(variables_);
  for (TKxVar* variable : variables_) delete variable;
  variables_.clear();
  codes_.Clear();
  slots_.clear();
  members_.clear();
  fast_.clear();
  fast_wide_.clear();
  events_.clear();
  member_numbers_.clear();
  slot_order_.clear();
  event_members_.clear();
  zero_width_.clear();
}

}  // namespace Kelvox
