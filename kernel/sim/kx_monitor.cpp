/*
 * Formats a monitor's line on each run and hands it to one kind of destination: the file first,
 * then the channels, then the message output. The held flag gates this path: the constructor sets
 * it, Run returns while it stands, and Activate clears it before its own first Run.
 */
#include "kernel/sim/kx_monitor.h"

#include <string>
#include <string_view>

#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_monitor_text.h"
#include "kernel/sim/kx_sim.h"

namespace Kelvox {

namespace {

inline constexpr int kChannelCount = 31;

// The message output takes text, not bytes: it ends at a NUL byte.
void WriteToOutput(std::string_view text) { KxOutput().Write(std::string(text).c_str()); }

}  // namespace

TKxProcessMonitor::TKxProcessMonitor(const char* processName, TKxVar* format, uint32_t f)
    : TKxProcess(processName, f | kProcessWireEvents | kProcessHeld), format_(format) {
  SensitiveTo(format);
}

void TKxProcessMonitor::Run() {
  if (flags & kProcessHeld) return;
  const std::string_view text = MonitorText(MonitoredText(), module);
  if (file) {
    std::fwrite(text.data(), 1, text.size(), file);
  } else if (channel_mask) {
    WriteToChannels(text.data(), text.size());
  } else {
    WriteToOutput(text);
  }
}

void TKxProcessMonitor::WriteToChannels(const char* text, std::size_t length) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // Mask 5 has bits 0 and 2 set, so the line goes to the message output and to channel 2.
    if (!(channel_mask & (1u << channel))) continue;
    if (channel == 0) {
      WriteToOutput(std::string_view(text, length));
      continue;
    }
    std::FILE* out = gKxSim ? gKxSim->channels[static_cast<std::size_t>(channel)] : nullptr;
    if (!out) {
      ReportFault(kErrWriteClosedChannel, "trying to write to a closed channel", "ignored");
      continue;
    }
    std::fwrite(text, 1, length, out);
  }
}

// The state bits are cleared after the base call, the held bit among them, so a later Activate
// returns false until something holds the monitor again.
void TKxProcessMonitor::Disable() {
  flags |= kProcessWireEvents;
  TKxProcess::Disable();
  flags &= ~(kProcessWireEvents | kProcessStateMask);
}

bool TKxProcessMonitor::Activate() {
  if (!(flags & kProcessHeld)) return false;
  flags &= ~kProcessHeld;
  if (!TKxProcess::Activate()) return false;
  Run();
  return true;
}

}  // namespace Kelvox
