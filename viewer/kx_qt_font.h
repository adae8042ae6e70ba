// Fonts between the configuration file's description and Qt. The window
// keeps the description beside each of its fonts: what Qt cannot express
// (the character set, the font colour) is saved again as it was read.
#pragma once

#include <QFont>

#include "viewer/model/kx_font_description.h"

namespace Kelvox {

// The Qt font a description asks for. An unknown name falls back on Qt's
// own match without failing.
QFont QtFont(const TKxFontDescription& description, const QFont& base);
// The description of a Qt font, keeping what `previous` held that Qt has
// no word for.
TKxFontDescription FontDescription(const QFont& font, const TKxFontDescription& previous);

}  // namespace Kelvox
