#include "kernel/vcd/kx_vcd_parser.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_design.h"
#include "kernel/vcd/kx_vcd_progress.h"

namespace Kelvox {

namespace {

// The reader's tables of a big dump are freed when it has read it, and the
// last design when it starts the next; the C library keeps such memory for
// later allocations unless told to give it back, and a viewer that loaded
// a dump of a million signals would hold on to it for good.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Seconds since the last lap.
class TStopwatch {
 public:
  double Lap() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return seconds;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

TKxVcdParser::TKxVcdParser(std::size_t block_bytes) : scanner_(block_bytes) {}

TKxVcdParser::~TKxVcdParser() {
  // While the design still lists this reader's variables, the tree and the
  // histories go first, so that nothing points at a deleted variable.
  for (std::size_t i = 0; i < declared_.VariableCount(); ++i) {
    if (!declared_.Variable(i)->holder) continue;
    VcdClearHistories();
    VcdClearDesign();
    break;
  }
  DeleteVariables();
}

int TKxVcdParser::Open(const char* path) {
  int result;
  bool reported = true;
  try {
    result = Load(path);
  } catch (const std::bad_alloc&) {
    result = kLoadOutOfMemory;
    // Said once, also when a history had run out before.
    reported = MemoryRanOut();
  }
  return result == kLoadOutOfMemory ? AbandonForMemory(!reported) : result;
}

int TKxVcdParser::OpenStream(const char* path, std::FILE* stream, uint64_t total,
                             const std::atomic<uint64_t>* progress) {
  int result;
  bool reported = true;
  try {
    ResetReader();
    result = LoadOpened(path, scanner_.OpenStream(stream, total, progress));
  } catch (const std::bad_alloc&) {
    result = kLoadOutOfMemory;
    reported = MemoryRanOut();
  }
  return result == kLoadOutOfMemory ? AbandonForMemory(!reported) : result;
}

int TKxVcdParser::Load(const char* path) {
  ResetReader();
  const bool opened = scanner_.OpenFile(path);
  // Only a file of its own can be cut into parts.
  path_ = path ? path : "";
  return LoadOpened(path, opened);
}

int TKxVcdParser::LoadOpened(const char* path, bool opened) {
  if (!opened) {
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
  load_times_ = {};
  TStopwatch watch;
  int result = ReadDefinitions();
  load_times_.definitions = watch.Lap();
  const bool changes_read = result == 0;
  if (changes_read) result = ReadValueChanges();
  load_times_.changes = watch.Lap();
  FinishSlots(changes_read);
  // The histories of what was read are done: a cancelled load keeps none.
  if (history_ && !MemoryRanOut() && !scanner_.Cancelled() && result != kLoadCancelled) {
    history_->Seal();
    history_->ReleaseUnused();
    declared_.ReleaseUnused();
  }
  // (FinishSlots may have given back the biggest tables already.)
  table_bytes_at_end_ = std::max(table_bytes_at_end_, TableBytes());
  KeepForAppend(result, changes_read);
  resume_.sealed_at = resume_.offset;  // sealed above
  if (resume_.valid) PrepareAppend();
  scanner_.CloseFile();
  ReturnFreedMemory();
  load_times_.filing = watch.Lap();
  // A history that missed a change makes the whole load incomplete, at
  // whatever point the reading stopped, the filing of the last values too.
  if (MemoryRanOut()) return kLoadOutOfMemory;
  // The last dump is told once every variable holds its last value; a
  // cancelled load keeps nothing to tell of, also when the reader saw the
  // cancel as the end of its input.
  const bool cancelled = scanner_.Cancelled() || result == kLoadCancelled;
  if (changes_read && !cancelled && (result == 0 || result == kLoadBrokenOff)) PrintLastDump();
  if (cancelled) {
    // A cancelled load leaves nothing half built: the kernel is as after
    // start-up, with the cancel counted as the load's one error.
    ResetReader();
    scanner_.CountError();
    result = kLoadCancelled;
  }
  progress.running.store(false);
  return result;
}

bool TKxVcdParser::MemoryRanOut() const { return history_ && history_->MemoryRanOut(); }

// A load that ran out of memory is given up as a cancelled one is: what
// it built goes first, which also gives back the memory that the report
// and the messages need, and the kernel is as after start-up.
int TKxVcdParser::AbandonForMemory(bool report) {
  ResetReader();
  if (report) {
    ReportFault(kFatalCantAllocate, "can't allocate memory", "abort");
    // The report finished the simulation; the reset state stands.
    if (gKxSim) gKxSim->ResetSimulator();
  }
  print_message("VCD Parser: loading failed: out of memory\n");
  scanner_.CountError();
  VcdLoadProgress().running.store(false);
  return kLoadOutOfMemory;
}

// The kernel as after start-up: no time, no histories, no design below the
// top, no variables of the last file.
void TKxVcdParser::ResetReader() {
  if (gKxSim) gKxSim->ResetSimulator();
  VcdClearHistories();
  VcdClearDesign();
  DeleteVariables();
  ReturnFreedMemory();
  scanner_.Reset();
  history_ = nullptr;
  path_.clear();
  dump_mode_ = kDumpModeNone;
  value_changes_ = 0;
  table_bytes_at_end_ = 0;
  now_ = 0;
  time_factor_ = 1;
  time_backwards_warned_ = false;
  fraction_warned_ = false;
  input_end_ = {};
  resume_ = {};
}

std::size_t TKxVcdParser::TableBytes() const {
  return codes_.Bytes() + slots_.Bytes() + slot_last_.Bytes() + members_.Bytes() +
         fast_.Bytes() + fast_wide_.capacity() * sizeof(FastWide) +
         events_.capacity() * sizeof(TKxVar*) + member_slots_.capacity() * sizeof(int32_t) +
         member_shapes_.capacity() * sizeof(TPartShape) + slot_order_.capacity() + slot_light_.capacity() / 8 +
         event_members_.capacity() * sizeof(int32_t);
}

// The memory goes back, not only the entries.
void TKxVcdParser::DropTables() {
  codes_.Clear();
  slots_.clear();
  slot_last_.clear();
  members_.clear();
  warned_members_.clear();
  fast_.Release();
  std::vector<FastWide>().swap(fast_wide_);
  std::vector<TKxVar*>().swap(events_);
  std::vector<int32_t>().swap(member_slots_);
  std::vector<TPartShape>().swap(member_shapes_);
  std::vector<uint8_t>().swap(slot_order_);
  std::vector<bool>().swap(slot_light_);
  std::vector<int32_t>().swap(event_members_);
  std::vector<uint8_t>().swap(touch_state_);
  std::vector<uint32_t>().swap(touched_);
  std::vector<uint32_t>().swap(last_touched_);
}

void TKxVcdParser::DeleteVariables() {
  DropTables();
  unfiled_ = 0;
  zero_width_.clear();
  // The top module keeps the variables a dump declared outside any scope
  // in its own list, which must not show them once they are gone; the
  // other modules, gone first, let go of theirs.
  std::vector<TKxVar*> held;
  for (std::size_t i = 0; i < declared_.VariableCount(); ++i)
    if (TKxVar* v = declared_.Variable(i); v->holder) held.push_back(v);
  VcdReleaseTopVariables(held);
  declared_.Clear();
}

}  // namespace Kelvox
