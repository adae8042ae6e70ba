#include "viewer/model/kx_help_text.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

namespace Kelvox {

int HelpHalfPoints(double points, int percent) {
  return static_cast<int>(std::lround(points * percent / 100.0 * 2.0));
}

namespace {

std::string SpanOf(int half_points) {
  char text[64];
  if (half_points % 2) {
    std::snprintf(text, sizeof text, "<span style=\"font-size:%d.5pt\">", half_points / 2);
  } else {
    std::snprintf(text, sizeof text, "<span style=\"font-size:%dpt\">", half_points / 2);
  }
  return text;
}

bool Digits(std::string_view text, std::size_t at) {
  if (at + 3 > text.size()) return false;
  for (std::size_t i = at; i < at + 3; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

// A size marker opens a span; the next marker, of either kind, closes it,
// so spans never nest and every one is closed by the end of the text.
std::string ReplaceSizeMarkers(std::string_view text, double points) {
  std::string out;
  out.reserve(text.size() + 256);
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "$_F") == 0 && Digits(text, i + 3)) {
      const int percent = (text[i + 3] - '0') * 100 + (text[i + 4] - '0') * 10 + (text[i + 5] - '0');
      if (open) out += "</span>";
      out += SpanOf(HelpHalfPoints(points, percent));
      open = true;
      i += 5;
    } else if (text.compare(i, 3, "$_f") == 0) {
      if (open) out += "</span>";
      out += SpanOf(HelpHalfPoints(points, 100));
      open = true;
      i += 2;
    } else {
      out += text[i];
    }
  }
  if (open) out += "</span>";
  return out;
}

TKxHelpLayout HelpPageLayout(int page_width, int picture_width, int picture_height) {
  TKxHelpLayout layout;
  if (page_width <= 0) return layout;
  // The picture gets at most two fifths: the text is what is read.
  const int share = page_width * 2 / 5;
  const int room = std::max(share - 2 * kHelpPictureMargin, 0);
  if (picture_width <= 0 || picture_height <= 0) {
    layout.picture_pane = std::min(share, 2 * kHelpPictureMargin);
    return layout;
  }
  layout.picture_width = std::min(picture_width, room);
  layout.picture_height =
      static_cast<int>(static_cast<long long>(picture_height) * layout.picture_width / picture_width);
  layout.picture_pane = layout.picture_width + 2 * kHelpPictureMargin;
  return layout;
}

}  // namespace Kelvox
