// The help topics' texts: HTML with size markers of our own. "$_F" and
// three digits p set the font size to p percent of the help box's font
// size; "$_f" returns to that size; a "$" followed by anything else stays.
#pragma once

#include <string>
#include <string_view>

namespace Kelvox {

struct TKxHelpTopic {
  const char* menu_text;  // the Help menu's item
  const char* caption;    // the page's caption while the topic is shown
};

inline constexpr int kHelpTopics = 4;
inline constexpr TKxHelpTopic kHelpTopic[kHelpTopics] = {
    {"Quick Start", "Quick Start"},
    {"Console Window", "Help|Console"},
    {"Hierarchy Window", "Help|Hierarchy"},
    {"Waveform Window", "Help|Waveform"},
};

// Half points of p percent of a font of `points`, rounded: the unit in
// which sizes are counted (26 for p = 130 at 10 points).
int HelpHalfPoints(double points, int percent);

// How the help page shares its width: the picture, scaled down to fit its
// share (never up, keeping its proportions) inside a frame, and the text
// in all the rest.
struct TKxHelpLayout {
  int picture_pane = 0;  // width of the picture's side, frame and margins included
  int picture_width = 0, picture_height = 0;  // the picture as drawn
};
inline constexpr int kHelpPictureMargin = 12;  // around the framed picture
TKxHelpLayout HelpPageLayout(int page_width, int picture_width, int picture_height);

// The topic text with its markers made into HTML spans of those sizes.
std::string ReplaceSizeMarkers(std::string_view text, double points);

}  // namespace Kelvox
