#include "kernel/values/kx_sim_data.h"

#include <algorithm>
#include <unordered_map>

#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_bit_event.h"
#include "kernel/sim/kx_port_link.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_process_wired.h"
#include "kernel/sim/kx_sim.h"

namespace Kelvox {

namespace {

void ReportWiredFault(uint32_t code) { ReportFault(code, "fault in wired-logic data structure", "abort"); }

// The class is a number, not a set of bits: compare it for equality, since port link (3) also
// contains the bit of bit event (2).
uint32_t ProcessClass(const TKxProcessBase* p) { return p->flags & kProcessInternalKindMask; }

// Never destroyed: values may outlive every static at exit. A map's nodes
// stay where they are as it grows, so a handle's list does too.
std::unordered_map<const TKxSimData*, TKxAttached::TList>& ListTable() {
  static auto* table = new std::unordered_map<const TKxSimData*, TKxAttached::TList>;
  return *table;
}


}  // namespace

void TKxAttached::push_back(TKxProcessBase* process) {
  if (!list_) {
    list_ = &owner_.MakeList();
    owner_.type |= kDataAttached;
  }
  list_->push_back(process);
}

TKxAttached::TList TKxAttached::Take() {
  if (!list_) return TList();
  TList taken = std::move(*list_);
  owner_.DropList();
  owner_.type &= ~kDataAttached;
  list_ = nullptr;
  return taken;
}

TKxAttached::TList* TKxSimData::FindList() {
  auto& table = ListTable();
  const auto it = table.find(this);
  return it == table.end() ? nullptr : &it->second;
}

TKxAttached::TList& TKxSimData::MakeList() { return ListTable()[this]; }

void TKxSimData::DropList() { ListTable().erase(this); }

TKxAttached::TList& TKxSimValue::MakeList() {
  if (!list_) list_ = std::make_unique<TKxAttached::TList>();
  return *list_;
}

// The base constructor leaves the planes undefined; Reset gives them the initial value of their
// kind.
TKxSimData::TKxSimData(uint32_t typeWord, uint32_t width, int /*tag*/) : TKxData(typeWord, width) { Reset(); }

// The bit-event, port-link and wired processes made for this value die
// with it; otherwise every reload of a dump would leave them behind,
// pointing at freed variables. Only processes the running simulator still
// keeps are deleted, so none is deleted twice; the others (processes of a
// design, which may be gone already) are not even looked at.
TKxSimData::~TKxSimData() { ReleaseProcesses(); }

// The list goes whatever happens: a value made later at this address must
// not find it. A TKxSimValue releases its own before its list is gone, and
// this one then finds none.
void TKxSimData::ReleaseProcesses() {
  const std::vector<TKxProcessBase*> held = Attached().Take();
  if (!gKxSim) return;
  for (TKxProcessBase* p : held) {
    if (!gKxSim->dynamic_processes.count(p)) continue;
    const uint32_t cls = ProcessClass(p);
    if (cls == kAttachedBitEvent || cls == kAttachedPortLink || cls == kAttachedWired) delete p;
  }
}

TKxProcessBase* TKxSimData::AttachPortLink(TKxVar* variable) {
  TKxAttached attached = Attached();
  if (type & kDataPortLink) {
    for (TKxProcessBase* p : attached) {
      if (ProcessClass(p) != kAttachedPortLink) continue;
      if (auto* link = dynamic_cast<TKxProcessLPorts*>(p)) {
        link->variables.push_back(variable);
        return link;
      }
    }
    ReportWiredFault(kFatalWiredData1);
    return nullptr;
  }
  type |= kDataPortLink;
  TKxProcessLPorts* link;
  {
    TNoProcessScope scope;
    link = new TKxProcessLPorts(variable);
  }
  attached.push_back(link);
  if (gKxSim) gKxSim->dynamic_processes.insert(link);
  return link;
}

TKxProcessBase* TKxSimData::BitEvent(uint32_t eventMask, int highBit, int lowBit) {
  TKxAttached attached = Attached();
  for (TKxProcessBase* p : attached) {
    if (ProcessClass(p) != kAttachedBitEvent) continue;
    auto* event = dynamic_cast<TKxProcessBitEvent*>(p);
    if (!event || !(event->flags & eventMask & kEventMaskAll)) continue;
    if ((highBit < 0 || event->high_bit == highBit) && (lowBit < 0 || event->low_bit == lowBit)) return event;
  }
  TKxProcessBitEvent* event;
  {
    TNoProcessScope scope;
    event = new TKxProcessBitEvent(eventMask, this);
  }
  if (highBit >= 0) event->high_bit = highBit;
  if (lowBit >= 0) event->low_bit = lowBit;
  attached.push_back(event);
  if (gKxSim) {
    gKxSim->dynamic_processes.insert(event);
    gKxSim->bit_event_processes.insert(event);
  }
  return event;
}

TKxProcessBase* TKxSimData::WiredProcess() {
  TKxAttached attached = Attached();
  for (TKxProcessBase* p : attached)
    if (ProcessClass(p) == kAttachedWired) return p;
  return nullptr;
}

void TKxSimData::CreateWiredProcess(TKxVar* variable) {
  if (WiredProcess()) {
    ReportWiredFault(kFatalWiredData3);
    return;
  }
  auto* wired = new TKxProcessWired(variable);
  Attached().push_back(wired);
  if (gKxSim) gKxSim->dynamic_processes.insert(wired);
}

void TKxSimData::AddProcess(TKxProcessBase* process) { Attached().push_back(process); }

void TKxSimData::AddDriver(TKxProcessBase* driver) {
  if (HasStrength()) {
    if (auto* wired = dynamic_cast<TKxProcessWired*>(WiredProcess())) wired->drivers.push_back(driver);
    return;
  }
  Attached().push_back(driver);
}

void TKxSimData::RemoveProcess(TKxProcessBase* entry) {
  if (HasStrength()) {
    auto* wired = dynamic_cast<TKxProcessWired*>(WiredProcess());
    // Without a wired process there is no driver list to change.
    if (!wired) {
      ReportWiredFault(kFatalWiredData2);
      return;
    }
    wired->RemoveDriver(entry);
    return;
  }
  TKxAttached attached = Attached();
  auto it = std::find(attached.begin(), attached.end(), entry);
  if (it != attached.end()) attached.erase(it);
}

bool TKxSimData::Detach(TKxProcessBase* process) {
  TKxAttached attached = Attached();
  for (auto it = attached.begin(); it != attached.end(); ++it) {
    if (*it == process) {
      attached.erase(it);
      return false;
    }
    if (ProcessClass(*it) == kAttachedBitEvent) {
      auto* event = dynamic_cast<TKxProcessBitEvent*>(*it);
      if (event && event->RemoveListener(process)) return false;
    }
  }
  return true;
}

// ---- Edge and range tests -----------------------------------------------------------

int EdgeTest(const uint32_t* a, const uint32_t* b, const uint32_t* prevA, const uint32_t* prevB, uint32_t bit) {
  // Rows: previous state 0, 1, x, z; columns: current state.
  static constexpr int kEdge[4][4] = {{0, 1, 1, 1}, {-1, 0, -1, -1}, {-1, 1, 0, 0}, {-1, 1, 0, 0}};
  const uint32_t word = bit >> 5;
  const uint32_t shift = bit & 31;
  // State index from (A, B): 0 -> 0, 1 -> 1, x (0,1) -> 2, z (1,1) -> 3.
  const unsigned now = ((a[word] >> shift) & 1u) | (((b[word] >> shift) & 1u) << 1);
  const unsigned before = ((prevA[word] >> shift) & 1u) | (((prevB[word] >> shift) & 1u) << 1);
  // From 1 to z is row 1, column 3, giving -1; from x to 1 is row 2, column 1, giving 1. An
  // unchanged state lies on the diagonal and gives 0.
  return kEdge[before][now];
}

bool RangeChanged(const uint32_t* a, const uint32_t* b, const uint32_t* prevA, const uint32_t* prevB,
                  uint32_t highBit, uint32_t lowBit) {
  if (lowBit > highBit) return false;
  const uint32_t first = lowBit >> 5;
  const uint32_t last = highBit >> 5;
  const uint32_t firstMask = ~0u << (lowBit & 31);
  // Bits 30 to 33 use 0xC0000000 in word 0 and 0x3 in word 1. When both ends lie in one word both
  // masks apply, so bits 4 to 7 leave 0xF0.
  const uint32_t lastMask = MwTopMask(highBit + 1);
  for (uint32_t w = first; w <= last; ++w) {
    // Comparing both planes makes x to z count as a change, although EdgeTest reports no edge for
    // it.
    uint32_t diff = (a[w] ^ prevA[w]) | (b[w] ^ prevB[w]);
    if (w == first) diff &= firstMask;
    if (w == last) diff &= lastMask;
    if (diff) return true;
  }
  return false;
}

}  // namespace Kelvox
