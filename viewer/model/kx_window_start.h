// The window's first minutes: where it opens, what its title says, and
// which page a finished load brings to the front.
#pragma once

#include <string>

namespace Kelvox {

struct TKxScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TKxScreenRect&) const = default;
};

// The window on a screen that has no saved place for it: three quarters of
// the screen's free area, centred there, never smaller than the window's
// minimum (nor, where the screen allows, larger than the screen).
TKxScreenRect FirstWindowGeometry(const TKxScreenRect& available, int minimum_width, int minimum_height);

// "example.vcd — Kelvox" for a loaded dump, "Kelvox Waveform Viewer" with
// none.
std::string WindowTitle(const std::string& dump_path);

// The width a dialog needs for its whole title in the title bar: the text
// (measured in the window's font, bold as title bars draw it) and room for
// the window manager's icon and buttons.
inline constexpr int kTitleBarButtons = 120;
int TitleFitWidth(int title_text_width);

// The pages in the window's order.
enum class TKxPage { kConsole = 0, kHierarchy = 1, kWaveform = 2, kHelp = 3 };

struct TKxLoadOutcome {
  bool loaded = false;       // the dump was read (perhaps broken off)
  bool reload = false;       // the same dump again: the user keeps their page
  int rows = 0;              // waveform rows after the list or the kept page
  TKxPage current = TKxPage::kConsole;
  // Not read because its writer has not written it yet: it loads by
  // itself once written, and the status bar says so meanwhile.
  bool not_written_yet = false;
};

// The page a finished load shows: a failed one the console with its
// message, a reload the page the user was on (also one that waits for the
// dump's writer), rows the waveform page, a dump alone the hierarchy page.
TKxPage PageAfterLoad(const TKxLoadOutcome& outcome);

}  // namespace Kelvox
