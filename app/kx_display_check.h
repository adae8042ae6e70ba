// Whether the window can be shown: a display that is set must also answer.
// A stale DISPLAY (an ssh -X session that is gone) would make Qt abort at
// its start; the program instead says so and runs the terminal front-end.
#pragma once

#include <functional>
#include <string>

namespace Kelvox {

struct TDisplayEnvironment {
  std::string display;          // DISPLAY
  std::string wayland_display;  // WAYLAND_DISPLAY
  std::string qpa_platform;     // QT_QPA_PLATFORM
};

enum class TDisplayVerdict {
  kWindow,       // show the window
  kNoDisplay,    // nothing names a display
  kUnreachable,  // DISPLAY names one that does not answer
};

// `x_opens` tries an X display by name; it is asked only where Qt would
// use X: no platform chosen (or xcb chosen) and no Wayland display.
TDisplayVerdict JudgeDisplay(const TDisplayEnvironment& env, const std::function<bool(const std::string&)>& x_opens);
// The one line on standard error for a verdict other than kWindow.
std::string DisplayMessage(TDisplayVerdict verdict, const TDisplayEnvironment& env);

// The process's environment.
TDisplayEnvironment DisplayEnvironment();
// Connects to the X display and closes again, through the X client library
// Qt itself loads; true where that library cannot be found (Qt decides).
bool XDisplayOpens(const std::string& display);

}  // namespace Kelvox
