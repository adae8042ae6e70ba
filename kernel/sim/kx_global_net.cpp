/*
 * Resolves a net that is spread over several modules: Run makes its value from the driving parts,
 * stores it and hands the reading parts their ranges. For a wired net, the wired process of each
 * driving part first combines its own drivers, these results are merged in `result`, and the
 * merged value is then written back into those processes. Another net takes its value from a
 * single driving part. This process and the wired ones point at each other, so whichever goes
 * first must be taken out of the other's records.
 */
#include "kernel/sim/kx_global_net.h"

#include <algorithm>

#include "kernel/design/kx_assign.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_process_wired.h"
#include "kernel/sim/kx_wired_logic.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// to[toPos ..) := from[fromPos ..) over width bits of all four planes,
// clipped to both sets.
void CopyRange(TKxPlaneSet& to, uint32_t toPos, const TKxPlaneSet& from, uint32_t fromPos, uint32_t width) {
  if (toPos >= to.Width() || fromPos >= from.Width()) return;
  // The early return keeps these unsigned differences from wrapping. Eight bits copied to position
  // 28 of a 32-bit set shrink to 4.
  width = std::min({width, to.Width() - toPos, from.Width() - fromPos});
  for (int p = 0; p < 4; ++p) PlaceBits(to.Plane(p), toPos, from.Plane(p), fromPos, width);
}

// Bits [position, position + width) of a logic storage's A and B planes,
// from bit 0 of a and b.
void ReadBits(const TKxData* data, uint32_t position, uint32_t width, std::vector<uint32_t>& a,
              std::vector<uint32_t>& b) {
  // Both buffers are sized for the full width and zeroed before the range check, so bits past the
  // end of the storage read as 0 in both planes and the caller can still use `width` bits.
  a.assign(MwWordCount(width), 0u);
  b.assign(MwWordCount(width), 0u);
  if (position >= data->Width()) return;
  width = std::min(width, data->Width() - position);
  PlaceBits(a.data(), 0, data->A(), position, width);
  PlaceBits(b.data(), 0, data->B(), position, width);
}

TKxProcessWired* WiredOf(const TKxVar* v) {
  return v && v->data ? dynamic_cast<TKxProcessWired*>(v->data->WiredProcess()) : nullptr;
}

}  // namespace

TKxProcessGlobalNet::TKxProcessGlobalNet(TKxVar* globalNet)
    : TKxProcessBase(kProcessInternal), net(globalNet) {
  const uint32_t width = net && net->data && net->data->IsLogic() ? net->data->Width() : 1;
  result = NewPlaneSet(width);
  scratch = NewPlaneSet(width);
  if (TKelvoxModule* top = TopModule()) top->global_nets[net] = this;
}

TKxProcessGlobalNet::~TKxProcessGlobalNet() {
  // This net leaves the lists of its wired processes here; otherwise they would keep a pointer to
  // a deleted process. Entries cleared by ForgetPart are passed over.
  for (TKxGlobalNetPart& part : driving) {
    if (part.wired) std::erase(part.wired->global_nets, this);
  }
  FreePlaneSet(result);
  FreePlaneSet(scratch);
}

TKxGlobalNetPart TKxProcessGlobalNet::MakePart(TKxVar* part, uint32_t globalPosition, uint32_t partPosition,
                                               uint32_t width, bool ranged) const {
  TKxGlobalNetPart made;
  made.part = part;
  made.ranged = ranged;
  if (ranged) {
    made.global_position = globalPosition;
    made.part_position = partPosition;
    made.width = width;
  } else {
    // A whole part is lined up by least significant bits and covers the narrower of the two: a
    // 4-bit part of an 8-bit net gets width 4.
    made.global_position = net ? net->LsbPosition() : 0;
    made.part_position = part->LsbPosition();
    made.width = std::min(net ? net->width : 1u, part->width);
  }
  return made;
}

void TKxProcessGlobalNet::AddDrivingPart(TKxVar* part) { AddDrivingPart(part, 0, 0, 0); }

void TKxProcessGlobalNet::AddDrivingPart(TKxVar* part, uint32_t globalPosition, uint32_t partPosition,
                                         uint32_t width) {
  if (!part) return;
  TKxGlobalNetPart made = MakePart(part, globalPosition, partPosition, width, width != 0);
  made.wired = WiredOf(part);
  // One wired process may stand behind several ranges of this net, but it lists the net once.
  if (made.wired && std::find(made.wired->global_nets.begin(), made.wired->global_nets.end(), this) ==
                        made.wired->global_nets.end())
    made.wired->global_nets.push_back(this);
  driving.push_back(made);
}

void TKxProcessGlobalNet::AddReadingPart(TKxVar* part) { AddReadingPart(part, 0, 0, 0); }

void TKxProcessGlobalNet::AddReadingPart(TKxVar* part, uint32_t globalPosition, uint32_t partPosition,
                                         uint32_t width) {
  if (part) reading.push_back(MakePart(part, globalPosition, partPosition, width, width != 0));
}

void TKxProcessGlobalNet::ForgetPart(const TKxProcessWired* wired) {
  // The loop runs on after a match because one process can serve several ranges. A wired net that
  // resolves with such a cleared entry ends in a fault.
  for (TKxGlobalNetPart& part : driving) {
    if (part.wired == wired) part.wired = nullptr;
  }
}

void TKxProcessGlobalNet::ReportInconsistent(uint32_t code) {
  ReportFault(code, "inconsistent global net data structure", "abort");
}

void TKxProcessGlobalNet::Run() {
  // A resolution that comes back to this net (a part resolving again) has
  // nothing to add.
  if (pending || !net || !net->data) return;
  if (driving.empty()) {
    ReportInconsistent(kFatalGlobalNet1);
    return;
  }
  pending = 1;
  TRunningProcessScope asDriver(this);
  if (net->data->type & kDataWiredMask) {
    ResolveWired();
  } else {
    ResolvePlain();
  }
  // The early returns in both resolvers lead here too, so a failed resolution does not block the
  // next one.
  pending = 0;
  flags &= ~kProcessScheduled;
}

void TKxProcessGlobalNet::PassToReaders() {
  for (const TKxGlobalNetPart& part : reading) PassRange(part);
}

void TKxProcessGlobalNet::PassRange(const TKxGlobalNetPart& part) {
  // The range is read from the net's storage, not from `result`, so that plain nets can use this
  // too. The storage must therefore be up to date before the readers are served.
  std::vector<uint32_t> a, b;
  ReadBits(net->data, part.global_position, part.width, a, b);
  ApplyBits(part.part, part.part_position, part.width, a.data(), b.data(), this);
}

void TKxProcessGlobalNet::ResolveWired() {
  TKxData* data = net->data;
  const TKxWiredKind kind = WiredKindOf(data->type);
  if (kind == TKxWiredKind::kUnknown) {
    ReportFault(kFatalUnknownWiredType, "unknown wired-logic type", "abort");
    return;
  }
  result->SetAllHighZ();
  for (TKxGlobalNetPart& part : driving) {
    if (!part.wired) {
      ReportInconsistent(kFatalGlobalNet3);
      return;
    }
    part.wired->CombineDrivers();
    // High impedance yields to whatever it is combined with, so the bits outside this part's range
    // leave `result` unchanged. The reset also clears what the previous part left in `scratch`.
    scratch->SetAllHighZ();
    CopyRange(*scratch, part.global_position, *part.wired->result, part.part_position, part.width);
    CombineWired(kind, *result, *scratch);
  }
  TKxProcessWired* own = WiredOf(net);
  if (own) own->CombineInto(*result, kind);
  const uint32_t words = data->Words();
  // The old value is saved before CopyPlanes overwrites it, as the A words followed by the B
  // words: for a 40-bit net, entries 0 and 1 are A, 2 and 3 are B.
  std::vector<uint32_t> previous(data->A(), data->A() + words);
  previous.insert(previous.end(), data->B(), data->B() + words);
  if (data->CopyPlanes(*result)) {
    PassToReaders();
    if (own) {
      for (TKxProcessBase* p : own->follow_ups) p->Schedule();
    }
    WakeValueReaders(data, previous.data(), previous.data() + words, own);
    MarkVariableChanged(net);
    MarkDataChanged(data);
  }
  // This runs even when the net's value stayed the same, because a part's result so far holds only
  // what its own drivers make. If one part contributes high impedance and another 1, both end up
  // with the 1.
  for (TKxGlobalNetPart& part : driving) {
    CopyRange(*part.wired->result, part.part_position, *result, part.global_position, part.width);
    part.wired->Recompute(true);
  }
}

void TKxProcessGlobalNet::ResolvePlain() {
  if (driving.size() > 1) {
    ReportInconsistent(kFatalGlobalNet2);
    return;
  }
  const TKxGlobalNetPart& part = driving.front();
  if (net->data->IsLogic() && part.ranged) {
    std::vector<uint32_t> a, b;
    // Only the driven range of the net is written. A driver without logic data leaves the net as
    // it is, and the readers still get its present value.
    if (part.part->data && part.part->data->IsLogic()) {
      ReadBits(part.part->data, part.part_position, part.width, a, b);
      ApplyBits(net, part.global_position, part.width, a.data(), b.data(), this);
    }
    PassToReaders();
    return;
  }
  // A net whose storage has kDataVariableBit is not assigned here, but its readers are still
  // brought up to its value.
  if (!(net->data->type & kDataVariableBit)) Assign(net, part.part);
  // A reading part given a range takes that range, whatever the driver.
  for (const TKxGlobalNetPart& r : reading) {
    if (r.ranged && net->data->IsLogic()) {
      PassRange(r);
    } else {
      Assign(r.part, net);
    }
  }
}

}  // namespace Kelvox
