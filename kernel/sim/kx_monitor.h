// TKxProcessMonitor: a process that prints a formatted line whenever one
// of the values its format reads changes (the $monitor of a design). It is
// made switched off (held); Activate switches it on and prints at once.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/sim/kx_user_process.h"

namespace Kelvox {

class TKxVar;

class TKxProcessMonitor : public TKxProcess {
 public:
  // Sensitive to every variable the format reads; the format variable
  // stays the caller's.
  TKxProcessMonitor(const char* name, TKxVar* format, uint32_t flags = 0);

  // Prints the formatted line unless switched off: to the file when there
  // is one, else to every channel of the mask, else to the message output.
  void Run() override;
  void Disable() override;
  // False unless the monitor was switched off; otherwise it is switched on
  // and prints at once.
  bool Activate() override;
  // Switches it off.
  void Hold() override { flags |= kProcessHeld; }
  virtual TKxVar* MonitoredText() { return format_; }

  std::FILE* file = nullptr;  // not owned
  // Bit 0 the message output, bits 1 to 30 the simulator's open files.
  uint32_t channel_mask = 0;

 private:
  void WriteToChannels(const char* text, std::size_t length);
  TKxVar* format_;
};

}  // namespace Kelvox
