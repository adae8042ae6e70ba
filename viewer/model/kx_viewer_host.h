// TKxViewerHost: the viewer's one way to the kernel. Typed calls over the
// host's operation table and the one request record the window owns; the
// texts the kernel answers live in its buffers until the next query of the
// same kind, so every text is copied out here.
#pragma once

#include <cstdint>
#include <string>

#include "host/kx_host_protocol.h"

namespace Kelvox {

class TKxModule;
struct TKxLoadProgress;

// Navigation codes of modules.
inline constexpr int kNavigateTop = 0x700;
inline constexpr int kNavigateOutermost = 0x701;
inline constexpr int kNavigateParent = 0x702;
inline constexpr int kNavigateFirstChild = 0x703;
inline constexpr int kNavigateNextSibling = 0x704;

// Module text codes.
inline constexpr int kModuleName = 128;
inline constexpr int kModulePath = 130;
inline constexpr int kModuleKind = 0x10000000;

class TKxViewerHost {
 public:
  explicit TKxViewerHost(const THostOps* ops = nullptr) : ops_(ops) {}
  void SetOps(const THostOps* ops) { ops_ = ops; }
  const THostOps* Ops() const { return ops_; }
  bool Connected() const { return ops_ != nullptr; }

  // The design tree.
  TKxModule* TopModule();
  TKxModule* Navigate(TKxModule* module, int code);
  std::string ModuleText(TKxModule* module, int code);
  TKxVar* FirstVariable(TKxModule* module);
  TKxVar* NextVariable(TKxVar* variable);

  // Variables. VarText answers false for a null text.
  bool VarText(TKxVar* variable, int code, int format, std::string& text);
  std::string VarName(TKxVar* variable);
  int VarValue(TKxVar* variable, int code, int arg = 0);
  TKxVar* FindVar(const std::string& name);

  // The design's time precision exponent (-9 for 1 ns).
  int Precision();
  // One console command line; the interpreter answers through the console.
  int ConsoleLine(const std::string& line);
  // Loads a VCD file: 0 on success. The whole load runs inside this call.
  int LoadVcd(const std::string& path);
  // A run-control command (the exit command among them).
  void RunControl(int sub_code);
  // The running load's progress record; null without a host.
  TKxLoadProgress* LoadProgress();

 private:
  intptr_t Query(int code);
  int Command(int code);
  void Clear() { request_ = THostRequest{}; }

  const THostOps* ops_;
  THostRequest request_;
  std::string text_;  // the text word points here while a request runs
};

}  // namespace Kelvox
