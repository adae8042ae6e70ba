// Text from a file shown to a user: control bytes other than tab and line
// feed become visible escapes ("\x1b"), so that no dump can drive the
// terminal (set its title, clear its screen) or garble the console page.
#pragma once

#include <string>
#include <string_view>

namespace Kelvox {

std::string VisibleControlBytes(std::string_view text);

}  // namespace Kelvox
