#include "viewer/model/kx_window_start.h"

#include <algorithm>

namespace Kelvox {

namespace {

// A side three quarters long, between the minimum and the whole side; a
// screen smaller than the minimum still gets the minimum.
int Side(int available, int minimum) {
  const int wanted = static_cast<int>(static_cast<long long>(available) * 3 / 4);
  return std::max(minimum, std::min(wanted, std::max(available, 0)));
}

}  // namespace

TKxScreenRect FirstWindowGeometry(const TKxScreenRect& available, int minimum_width, int minimum_height) {
  TKxScreenRect r;
  r.width = Side(available.width, minimum_width);
  r.height = Side(available.height, minimum_height);
  // Too large for the screen: its top left corner stays on the screen.
  r.x = available.x + std::max(0, (available.width - r.width) / 2);
  r.y = available.y + std::max(0, (available.height - r.height) / 2);
  return r;
}

std::string WindowTitle(const std::string& dump_path) {
  const std::size_t slash = dump_path.find_last_of('/');
  const std::string name = slash == std::string::npos ? dump_path : dump_path.substr(slash + 1);
  if (name.empty()) return "Kelvox Waveform Viewer";
  return name + " \u2014 Kelvox";
}

int TitleFitWidth(int title_text_width) {
  // A title bar's font is often a little larger than the window's.
  return std::max(title_text_width, 0) * 6 / 5 + kTitleBarButtons;
}

TKxPage PageAfterLoad(const TKxLoadOutcome& outcome) {
  if (!outcome.loaded) return outcome.reload && outcome.not_written_yet ? outcome.current : TKxPage::kConsole;
  if (outcome.reload) return outcome.current;
  return outcome.rows > 0 ? TKxPage::kWaveform : TKxPage::kHierarchy;
}

}  // namespace Kelvox
