// Colours are kept as 0x00BBGGRR words (as the configuration file stores
// them) and turned into Qt colours only where Qt paints.
#pragma once

#include <QColor>

#include "viewer/model/kx_display_settings.h"

namespace Kelvox {

inline QColor QtColour(int32_t c) { return QColor(ColourRed(c), ColourGreen(c), ColourBlue(c)); }
inline int32_t ColourWord(const QColor& c) { return ColourOf(c.red(), c.green(), c.blue()); }

}  // namespace Kelvox
