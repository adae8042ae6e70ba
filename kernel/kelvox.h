// TKelvox: the one surface through which a front-end drives the kernel.
#pragma once

#include <cstdint>

#include "kernel/kx_output.h"

namespace Kelvox {

class TKxVar;
class TKxModule;
class TKxDumpControl;

class TKelvox {
 public:
  TKelvox(TKxSink sink, bool wrap);
  ~TKelvox();
  TKelvox(const TKelvox&) = delete;
  TKelvox& operator=(const TKelvox&) = delete;

  bool Run();
  bool Step();
  void Pause(int kind);
  void Stop();
  bool Reset(int a, int b, int c);

  TKxDumpControl* GetDumpControl();
  TKxVar* FindVar(const char* name);
  TKxModule* FindModule(const char* name);

  // Texts by kind; the text lives in a buffer the next call overwrites.
  const char* GetInfoText(unsigned kind, bool flag = false);
  void Print(const char* text);
  int LoadVcd(const char* path);
  int ExecuteCommand(const char* line);
  int QueryState(int code);
};

// The maker's one-line notice of the info texts 0 and 1.
inline constexpr const char* kKelvoxNotice =
    "Copyright (c) 2026 the Kelvox developers. Free software, no warranty";

}  // namespace Kelvox
