// TKelvox: the one surface through which a front-end drives the kernel.
#pragma once

#include <cstdint>

#include "kernel/kx_output.h"

namespace Kelvox {

class TKxVar;
class TKxModule;
class TKxDumpControl;

// Kinds of GetInfoText; any other kind answers null.
inline constexpr unsigned kInfoTextBanner = 0;       // the notice, then "Kelvox Simulator (version ...)"
inline constexpr unsigned kInfoTextNotice = 1;       // the notice line alone
inline constexpr unsigned kInfoTextVersion = 2;      // "version 0.4.275"
inline constexpr unsigned kInfoTextDefaultUnit = 4;  // the simulator's default time unit, "1 ns"
inline constexpr unsigned kInfoTextDate = 6;         // the local date and time

// Codes of QueryState, compared as unsigned 32-bit words; any other code
// answers the version word.
inline constexpr int kQueryStatePrecision = 4;  // the design's time precision exponent
inline constexpr int kQueryStateReaderErrors = 0x10001;
inline constexpr int kQueryStateReaderWarnings = 0x10002;
inline constexpr int kQueryStateWarningCodes = 0x40000000;  // distinct warning codes reported
inline constexpr int kQueryStateErrorCodes = static_cast<int>(0x80000000u);
inline constexpr int kQueryStateRunState = static_cast<int>(0xFF000000u);

class TKelvox {
 public:
  TKelvox(TKxSink sink, bool wrap);
  ~TKelvox();
  TKelvox(const TKelvox&) = delete;
  TKelvox& operator=(const TKelvox&) = delete;

  bool Run();
  bool Step();
  // kind: the report kind of the stop (kReportNone ..., kx_sim.h).
  void Pause(int kind);
  void Stop();
  // restart: kResetStay or kResetRestart; report_kind as for Pause; third:
  // kept, read by nothing.
  bool Reset(int restart, int report_kind, int third);

  TKxDumpControl* GetDumpControl();
  TKxVar* FindVar(const char* name);
  TKxModule* FindModule(const char* name);

  // Texts by kind (kInfoText...); the text lives in a buffer the next call
  // overwrites.
  const char* GetInfoText(unsigned kind, bool flag = false);
  void Print(const char* text);
  // The reader's Open result; 0x80000000 without a simulator. A load that
  // runs out of memory answers kLoadOutOfMemory (0xA200E000) and leaves
  // the kernel without a design, whichever allocation failed.
  int LoadVcd(const char* path);
  // Reads on in the dump of the last LoadVcd while it is being written
  // (TKxVcdParser::Append): kAppendNothingNew, kAppendRead or
  // kAppendReload (kx_vcd_load_result.h).
  int AppendVcd();
  int ExecuteCommand(const char* line);
  // One status value by code (kQueryState...).
  int QueryState(int code);
};

// The maker's one-line notice of the info texts kInfoTextBanner and
// kInfoTextNotice.
inline constexpr const char* kKelvoxNotice =
    "Copyright (c) 2026 the Kelvox developers. Free software, no warranty";

}  // namespace Kelvox
