// TKxProcessLPorts: the port-link process of a value shared by a port and
// the nets connected to it. When it runs, every linked variable is marked
// changed for the VCD writer and the value for the history.
#pragma once

#include <vector>

#include "kernel/sim/kx_process.h"

namespace Kelvox {

class TKxVar;
class TKxData;

class TKxProcessLPorts : public TKxProcessBase {
 public:
  explicit TKxProcessLPorts(TKxVar* first);
  void Run() override;

  std::vector<TKxVar*> variables;
};

}  // namespace Kelvox
