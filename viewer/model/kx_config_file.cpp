/*
 * Reads and writes the configuration as lines of text in a fixed order: header, window sizes, two
 * fonts of two lines each, then colours and options. Reading starts from the current configuration
 * and replaces it part by part, stopping at the first bad line, so later parts keep their current
 * values. The result's status and flags tell the caller how far it got. ColourSlots gives the
 * reader, the writer and the comparison one shared order of colours, so the three must be changed
 * with it in mind.
 */
#include "viewer/model/kx_config_file.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "viewer/model/kx_file_header.h"
#include "viewer/model/kx_line_fields.h"

namespace Kelvox {

namespace {

// The colours in file order: four on each of lines 10 to 13, then line
// 14's background and its two console colours (its options sit between),
// then line 15's colours, which files of earlier versions lack.
template <typename Settings>
auto ColourSlots(Settings& s) {
  return std::array{&s.unknown,
                    &s.high_z,
                    &s.small,
                    &s.medium,
                    &s.weak,
                    &s.large,
                    &s.pull,
                    &s.strong,
                    &s.supply,
                    &s.disconnected,
                    &s.cursor[0],
                    &s.cursor[1],
                    &s.cursor[2],
                    &s.cursor[3],
                    &s.text_frame,
                    &s.text_color,
                    &s.background,
                    &s.console_text,
                    &s.console_background,
                    &s.bus_z};
}
constexpr int kLineColours = 4;  // on each of lines 10 to 13

std::string Join(const int* values, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += std::to_string(values[i]);
  }
  return text;
}

// The next line; a file that ends early reads as an empty line, which no
// part accepts.
std::string NextLine(TKxLineReader& reader) {
  std::string line;
  if (!reader.Next(line)) line.clear();
  return line;
}

bool ReadWindowLine(TKxLineReader& reader, TKxConfigRead& read) {
  const std::string line = NextLine(reader);
  int v[5];
  if (!TKxLineFields(line).Ints(v, 5)) {
    read.messages.push_back("Can't get configuration info: " + QuotedLine(line));
    return false;
  }
  bool clamped = false;
  for (int& size : v) {
    // A size of -5 becomes 0. However many of the five are changed, the line gets one message.
    const int taken = std::clamp(size, 0, kWindowSideMax);
    clamped = clamped || taken != size;
    size = taken;
  }
  if (clamped)
    read.messages.push_back("Window sizes outside 0 to " + std::to_string(kWindowSideMax) +
                            " pixels taken as the nearest of them");
  // Filled by position: the members of TKxWindowLayout must be declared in the order
  // ConfigurationText writes them, height first.
  read.configuration.window = {v[0], v[1], v[2], v[3], v[4]};
  return true;
}

// A font's size past what the window draws with is written down as that
// size, so that the file says what is shown.
bool ClampFontSize(TKxFontDescription& font) {
  bool clamped = false;
  if (font.size > kLargestFont) {
    font.size = kLargestFont;
    clamped = true;
  }
  // The sign is kept, because a negative height means pixels of character height: one below
  // -kLargestFont becomes -kLargestFont, not the positive limit.
  if (font.height > kLargestFont || font.height < -kLargestFont) {
    font.height = font.height > 0 ? kLargestFont : -kLargestFont;
    clamped = true;
  }
  return clamped;
}

// Five numbers, then the name on a line of its own; the font changes only
// when both lines are good.
bool ReadFont(TKxLineReader& reader, TKxFontDescription& font, TKxConfigRead& read) {
  const std::string numbers = NextLine(reader);
  int v[5];
  // Filled in on a copy, so that a good first line followed by a missing name leaves `font`
  // untouched.
  TKxFontDescription next = font;
  bool good = TKxLineFields(numbers).Ints(v, 5);
  if (good) {
    next.charset = v[0];
    next.colour = v[1];
    next.height = v[2];
    next.pitch = v[3];
    next.size = v[4];
    good = ValidFontNumbers(next);
  }
  if (!good) {
    read.messages.push_back("Can't get font info: " + QuotedLine(numbers));
    return false;
  }
  // Reads from the reader itself, not through NextLine: an empty name is accepted here, while the
  // end of the file is an error.
  if (!reader.Next(next.name)) {
    read.messages.push_back("Can't get font info: ");
    return false;
  }
  if (ClampFontSize(next))
    read.messages.push_back("Font size of " + QuotedLine(next.name) + " beyond " +
                            std::to_string(kLargestFont) + " taken as " + std::to_string(kLargestFont));
  font = next;
  return true;
}

// One colour line of `count` numbers; a bad one ends the colours.
bool ReadColourLine(TKxLineReader& reader, int* values, int count, TKxConfigRead& read) {
  const std::string line = NextLine(reader);
  if (TKxLineFields(line).Ints(values, count)) return true;
  read.messages.push_back("Can't get configuration info: " + QuotedLine(line));
  read.status = TKxConfigStatus::kBadColours;
  return false;
}

// Lines 10 to 14; a bad line stops the colours there, the lines before it
// stay applied.
void ReadColours(TKxLineReader& reader, TKxConfigRead& read) {
  TKxDisplaySettings& colours = read.configuration.colours;
  auto slots = ColourSlots(colours);
  // `first` is 0, 4, 8 and 12. On the third line first is 8, so its third number goes to slot 10,
  // cursor[0]. A line's values are stored after all four have been read.
  for (int first = 0; first < 4 * kLineColours; first += kLineColours) {
    int v[kLineColours];
    if (!ReadColourLine(reader, v, kLineColours, read)) return;
    for (int i = 0; i < kLineColours; ++i) *slots[first + i] = v[i];
  }
  int v[5];
  if (!ReadColourLine(reader, v, 5, read)) return;
  // The options sit between the colours, so this line is taken apart by hand; any number but 0
  // turns an option on.
  colours.background = v[0];
  colours.directional_markers = v[1] != 0;
  colours.lock_row_sizes = v[2] != 0;
  colours.console_text = v[3];
  colours.console_background = v[4];
  read.status = TKxConfigStatus::kLoaded;
  // Line 15 came later: a file without it keeps the colours it does not name.
  std::string line;
  if (!reader.Next(line) || line.empty()) return;
  int z = 0;
  if (!TKxLineFields(line).Ints(&z, 1)) {
    read.messages.push_back("Can't get configuration info: " + QuotedLine(line));
    // Takes back kLoaded, though the colours of the lines before stay applied.
    read.status = TKxConfigStatus::kBadColours;
    return;
  }
  colours.bus_z = z;
}

std::string FontLines(const TKxFontDescription& font) {
  const int v[5] = {font.charset, font.colour, font.height, font.pitch, font.size};
  // The name must take exactly one line, or the lines after it would be read as the wrong parts.
  return Join(v, 5) + "\n" + StorableFontName(font.name) + "\n";
}

std::string ColourLines(const TKxDisplaySettings& colours) {
  const auto slots = ColourSlots(colours);
  std::string text;
  for (int first = 0; first < 4 * kLineColours; first += kLineColours) {
    const int v[kLineColours] = {*slots[first], *slots[first + 1], *slots[first + 2], *slots[first + 3]};
    text += Join(v, kLineColours) + "\n";
  }
  // The same order as ReadColours takes them in, with the options written as 1 or 0.
  const int last[5] = {colours.background, colours.directional_markers ? 1 : 0,
                       colours.lock_row_sizes ? 1 : 0, colours.console_text, colours.console_background};
  return text + " " + Join(last, 5) + "\n" + std::to_string(colours.bus_z) + "\n";
}

}  // namespace

// Shrinks the window to the screen and answers whether anything changed. The tree is limited last,
// by the width already fitted: a window of 1920 with a tree of 1500 on a screen of 1280 gets 1280
// for both. A negative screen size counts as 0, since std::clamp needs its upper bound not below
// the lower.
bool FitWindowToScreen(TKxWindowLayout& window, int screen_width, int screen_height) {
  const TKxWindowLayout before = window;
  window.width = std::clamp(window.width, 0, std::max(screen_width, 0));
  window.height = std::clamp(window.height, 0, std::max(screen_height, 0));
  window.tree_width = std::min(window.tree_width, window.width);
  return !(window == before);
}

namespace {

// Where a relative path is looked for when it does not open as it is.
std::string UnderSavedDirectory(const std::string& path, const std::string& saved_directory) {
  // An empty answer means there is no second place to look, as for an absolute path. Otherwise
  // "a.cfg" under "/work" gives "/work/a.cfg", with one slash whether or not the folder ends in
  // one.
  if (saved_directory.empty() || path.empty() || path.front() == '/') return {};
  if (saved_directory.back() == '/') return saved_directory + path;
  return saved_directory + "/" + path;
}

}  // namespace

// Compares what the file stores, so a setting that is not written does not count as a change. The
// two options are compared apart because the slots hold colours alone.
bool SameInFile(const TKxConfiguration& a, const TKxConfiguration& b) {
  const auto ca = ColourSlots(a.colours), cb = ColourSlots(b.colours);
  for (std::size_t i = 0; i < ca.size(); ++i) {
    if (*ca[i] != *cb[i]) return false;
  }
  return a.window == b.window && a.window_font == b.window_font && a.waveform_font == b.waveform_font &&
         a.colours.directional_markers == b.colours.directional_markers &&
         a.colours.lock_row_sizes == b.colours.lock_row_sizes;
}

TKxConfigRead ReadConfiguration(std::istream& in, const std::string& opened_path,
                                const TKxConfiguration& current) {
  TKxConfigRead read;
  read.opened_path = opened_path;
  read.configuration = current;
  read.messages.push_back("Configuration loaded from " + opened_path);
  TKxLineReader reader(in);
  if (!CheckFileHeader(reader)) {
    read.status = TKxConfigStatus::kForeign;
    read.messages.push_back("File does not appear to be a Kelvox configuration file");
    return read;
  }
  // The status is set to the failure of the step ahead, so that an early return already carries
  // the right one.
  read.status = TKxConfigStatus::kBadWindowLine;
  if (!ReadWindowLine(reader, read)) return read;
  read.window_size = true;
  read.status = TKxConfigStatus::kBadFont;
  if (!ReadFont(reader, read.configuration.window_font, read)) return read;
  read.window_font = true;
  if (!ReadFont(reader, read.configuration.waveform_font, read)) return read;
  read.waveform_font = true;
  ReadColours(reader, read);
  // Reached once both fonts are read, even when the colours then turned out bad.
  read.relayout = true;
  return read;
}

TKxConfigRead ReadConfigurationFile(const std::string& path, const std::string& saved_directory,
                                    const TKxConfiguration& current) {
  std::ifstream in;
  std::string opened = path;
  TKxReadOpen result = OpenForRead(path, in);
  // Just a path that cannot be opened gets the second try; one that opens as something other than
  // a file is reported as it is.
  if (result == TKxReadOpen::kCannotOpen) {
    // A name that is not there may be one of the saved folder's.
    opened = UnderSavedDirectory(path, saved_directory);
    if (!opened.empty()) result = OpenForRead(opened, in);
  }
  if (result != TKxReadOpen::kOpened) {
    TKxConfigRead read;
    read.configuration = current;
    // The message names the path the user gave, unless the one under the saved folder exists but
    // is not a file.
    read.messages =
        CannotReadMessages(result == TKxReadOpen::kNotAFile && !opened.empty() ? opened : path, result);
    return read;
  }
  return ReadConfiguration(in, opened, current);
}

std::string StorableFontName(const std::string& name) {
  // Cuts at the first line break; without one, find gives npos and the whole name stays.
  // "Mono\r\nBold" becomes "Mono" once the loop below has dropped the carriage return.
  std::string stored = name.substr(0, name.find('\n'));
  while (!stored.empty() && stored.back() == '\r') stored.pop_back();
  return stored;
}

// The parts must follow the order in which ReadConfiguration takes them, as the lines carry no
// names.
std::string ConfigurationText(const TKxConfiguration& c) {
  const int window[5] = {c.window.height, c.window.width, c.window.tree_width, c.window.column1_width,
                         c.window.column2_width};
  return FileHeader() + Join(window, 5) + "\n" + FontLines(c.window_font) + FontLines(c.waveform_font) +
         ColourLines(c.colours);
}

TKxFileSave SaveConfigurationFile(const std::string& path, const TKxConfiguration& configuration) {
  return SaveFileReported(path, ConfigurationText(configuration));
}

}  // namespace Kelvox
