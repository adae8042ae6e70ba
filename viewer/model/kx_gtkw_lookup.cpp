/*
 * Connects the save file code to the loaded design: two lookups ask the host for a variable and
 * describe it as a TKxGtkwaveSignal. One takes GTKWave's name and keeps Kelvox's full name in the
 * result, the other goes the opposite way.
 */
#include "viewer/model/kx_gtkw_lookup.h"

#include "kernel/design/kx_var.h"
#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

namespace {

constexpr char kTopPrefix[] = "Kelvox.";
constexpr int kTypeWordCode = 0x10000000;
constexpr uint32_t kTypeRanged = 0x04000000;
constexpr uint32_t kTypeClassMask = 0xF0000000;
constexpr uint32_t kTypeClassRealFirst = 0x20000000;

std::optional<TKxGtkwaveSignal> SignalOf(TKxViewerHost& host, TKxVar* var) {
  if (!var) return std::nullopt;
  TKxGtkwaveSignal signal;
  host.VarText(var, static_cast<int>(kVarFullName), 0, signal.name);
  const auto type = static_cast<uint32_t>(host.VarValue(var, kTypeWordCode));
  signal.vector = (type & kTypeRanged) != 0;
  // The class bits are compared as a number, so this class and those above it count as real.
  signal.real = (type & kTypeClassMask) >= kTypeClassRealFirst;
  signal.msb = host.VarValue(var, static_cast<int>(kVarMsb));
  signal.lsb = host.VarValue(var, static_cast<int>(kVarLsb));
  return signal;
}

}  // namespace

// The precision is read once, here, while the lookups ask the host at each call.
TKxGtkwaveNames GtkwaveNamesOf(TKxViewerHost& host) {
  TKxGtkwaveNames names;
  names.precision = host.Precision();
  names.find = [&host](const std::string& name) -> std::optional<TKxGtkwaveSignal> {
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    return SignalOf(host, host.FindVar(kTopPrefix + name));
  };
  names.of = [&host](const std::string& full_name) -> std::optional<TKxGtkwaveSignal> {
    if (full_name.find('\0') != std::string::npos) return std::nullopt;
    std::optional<TKxGtkwaveSignal> signal = SignalOf(host, host.FindVar(full_name));
    if (!signal) return std::nullopt;
    // sizeof counts the closing zero, hence the - 1. "Kelvox.top.data" with msb 7 and lsb 0
    // becomes "top.data[7:0]".
    std::string name = full_name.rfind(kTopPrefix, 0) == 0 ? full_name.substr(sizeof(kTopPrefix) - 1) : full_name;
    if (signal->vector) name += "[" + std::to_string(signal->msb) + ":" + std::to_string(signal->lsb) + "]";
    signal->name = std::move(name);
    return signal;
  };
  return names;
}

}  // namespace Kelvox
