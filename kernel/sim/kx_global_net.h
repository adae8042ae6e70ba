// TKxProcessGlobalNet: a net assembled from parts in several modules. The
// driving parts make its value (a wired global net combines what each
// part's own drivers make, by its rule); the reading parts are kept equal
// to their range of it. A wired part resolves through its global nets.
//
// Ranges are bit positions in the storages: a part covers `width` bits
// from part_position of its own storage and from global_position of the
// global net's.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/sim/kx_process.h"

namespace Kelvox {

class TKxVar;
class TKxPlaneSet;
class TKxProcessWired;

struct TKxGlobalNetPart {
  TKxVar* part = nullptr;
  uint32_t global_position = 0;
  uint32_t part_position = 0;
  uint32_t width = 0;
  bool ranged = false;               // a range rather than the whole net
  TKxProcessWired* wired = nullptr;  // the part's wired process (driving parts)
};

class TKxProcessGlobalNet : public TKxProcessBase {
 public:
  // Registers itself with the top module, which owns it and the net from
  // then on.
  explicit TKxProcessGlobalNet(TKxVar* net);
  ~TKxProcessGlobalNet() override;

  // The whole part, or `width` bits of it.
  void AddDrivingPart(TKxVar* part);
  void AddDrivingPart(TKxVar* part, uint32_t globalPosition, uint32_t partPosition, uint32_t width);
  void AddReadingPart(TKxVar* part);
  void AddReadingPart(TKxVar* part, uint32_t globalPosition, uint32_t partPosition, uint32_t width);
  // A part's wired process went away.
  void ForgetPart(const TKxProcessWired* wired);

  // Resolves the net from its driving parts and passes the value on.
  void Run() override;

  TKxVar* net = nullptr;
  TKxPlaneSet* result = nullptr;
  TKxPlaneSet* scratch = nullptr;
  std::vector<TKxGlobalNetPart> driving;
  std::vector<TKxGlobalNetPart> reading;
  uint8_t pending = 0;  // set while the net resolves

 private:
  TKxGlobalNetPart MakePart(TKxVar* part, uint32_t globalPosition, uint32_t partPosition, uint32_t width,
                            bool ranged) const;
  void ResolveWired();
  void ResolvePlain();
  void PassToReaders();
  void PassRange(const TKxGlobalNetPart& part);
  void ReportInconsistent(uint32_t code);
};

}  // namespace Kelvox
