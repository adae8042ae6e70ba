// The run-state display: what the status word from the host means for the
// window (the state text, which run controls show and which are enabled,
// and what the waveform page must do).
#pragma once

#include <string>

namespace Kelvox {

inline constexpr unsigned kStateVcdMode = 0x10000;
inline constexpr unsigned kStateLoading = 0x20000;
inline constexpr unsigned kStateNoDesign = 0x40000000;
inline constexpr unsigned kStateClosing = 0x20000000;
inline constexpr unsigned kStateReady = 0x1000000;
inline constexpr unsigned kStateBusy = 0x2000000;
inline constexpr unsigned kStateStopped = 0x4000000;
inline constexpr unsigned kStateFinished = 0x8000000;
inline constexpr unsigned kStateReset = 0x100;
inline constexpr unsigned kStateErrorReported = 0x80000000;

struct TKxRunControls {
  bool visible = false;
  bool run = false, step = false, pause = false, reset = false, abort = false;
};

struct TKxRunStateView {
  std::string text;          // for status panel 2
  TKxRunControls controls;
  bool show_open_vcd = false;  // "Open VCD File..." becomes visible
  bool remake_rows = false;    // the waveform rows are made anew
  bool refresh_after_run = false;
  bool resize_panel0 = false;  // simulation mode resizes status panel 0
};

TKxRunStateView RunStateOf(unsigned flags);

// A dump whose load broke off at a cut line was read on past it: its
// writer was only in the middle of that line, the dump is not broken.
inline unsigned StateAfterReadOn(unsigned flags) { return flags & ~kStateErrorReported; }

}  // namespace Kelvox
