// Configuration files (".cfg"): the look of the viewer after the common
// header. Line by line: the window's size with the tree and two waveform
// column widths; the window font (five numbers, then the name); the
// waveform font; four lines of four colours and one line of the
// background, the two options and the console colours (that last line
// begins with a blank, written after the fourth colour line).
//
// Reading and writing work on a plain TKxConfiguration. A read starts from
// the window's current configuration and changes it part by part, in file
// order; where it stops, the parts before stay read and the rest as they
// were. The window then applies the parts the read reports and prints the
// messages, one console line each.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_font_description.h"
#include "viewer/model/kx_text_file.h"

namespace Kelvox {

// The file dialogs' settings (the filter texts are the program's own,
// spelling included), and the file the window may read at start-up.
inline constexpr char kConfigFileDefaultName[] = "kelvox.cfg";
inline constexpr char kConfigFileSaveFilter[] = "Configuation Files (*.cfg)";
inline constexpr char kConfigFileOpenFilter[] = "Configuation files (*.cfg)";
inline constexpr char kConfigFileSuffix[] = "cfg";

// The largest size of the window a file can give (pixels); the window
// then takes at most the screen (FitWindowToScreen).
inline constexpr int kWindowSideMax = 16384;

// Pixels.
struct TKxWindowLayout {
  int height = 600;
  int width = 800;
  int tree_width = 200;
  int column1_width = 120;
  int column2_width = 80;
  bool operator==(const TKxWindowLayout&) const = default;
};

struct TKxConfiguration {
  TKxWindowLayout window;
  TKxFontDescription window_font;
  TKxFontDescription waveform_font;
  TKxDisplaySettings colours;  // every colour and the two options
};

// The window's size within the screen's (its available area): true when
// the layout changed.
bool FitWindowToScreen(TKxWindowLayout& window, int screen_width, int screen_height);

// Equal in everything the file holds (the colours' "changed" flag is not).
bool SameInFile(const TKxConfiguration& a, const TKxConfiguration& b);

enum class TKxConfigStatus {
  kCannotOpen,
  kForeign,
  kBadWindowLine,  // nothing applied
  kBadFont,        // the window size (and the window font when the waveform font failed) applied
  kBadColours,     // all but the colours from the failing line on applied; laid out again
  kLoaded,
};

struct TKxConfigRead {
  TKxConfigStatus status = TKxConfigStatus::kCannotOpen;
  // The path that was opened: the one asked for, or the one joined to the
  // saved directory.
  std::string opened_path;
  // The current configuration with what the file set.
  TKxConfiguration configuration;
  // The parts to apply.
  bool window_size = false;
  bool window_font = false;
  bool waveform_font = false;
  // The colours and options are applied, and the window laid out again
  // with everything repainted, as after a resize. A failure before the
  // colour lines skips this; a failure within them does not.
  bool relayout = false;
  std::vector<std::string> messages;
};

// Reads a configuration from `in`, opened as `opened_path`.
TKxConfigRead ReadConfiguration(std::istream& in, const std::string& opened_path,
                                const TKxConfiguration& current);

// Opens `path` and reads it. A relative path that does not open as it is
// is tried under `saved_directory` (the folder the file dialogs start in),
// joined with "/". The window makes the saved directory the working one
// after either, as after its file dialogs.
TKxConfigRead ReadConfigurationFile(const std::string& path, const std::string& saved_directory,
                                    const TKxConfiguration& current);

// The name of a font as line 7 or 9 can hold it: up to its first line
// feed, without carriage returns at its end (a reader drops one).
std::string StorableFontName(const std::string& name);

// The file's text, and the save ("Save Configuration...").
std::string ConfigurationText(const TKxConfiguration& configuration);
TKxFileSave SaveConfigurationFile(const std::string& path, const TKxConfiguration& configuration);

}  // namespace Kelvox
