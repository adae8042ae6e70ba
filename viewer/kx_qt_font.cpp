/*
 * Converts a stored font description to a QFont and back, starting from a base font or the
 * previous description so that whatever is not set survives.
 */
#include "viewer/kx_qt_font.h"

#include <QFontInfo>

namespace Kelvox {

QFont QtFont(const TKxFontDescription& description, const QFont& base) {
  QFont font = base;
  // An empty name keeps the base font's family.
  if (!description.name.empty()) font.setFamily(QString::fromStdString(description.name));
  const TKxFontSizing sizing = FontSizing(description);
  if (sizing.unit == TKxFontUnit::kPoints) font.setPointSize(sizing.value);
  if (sizing.unit == TKxFontUnit::kPixels) font.setPixelSize(sizing.value);
  if (description.pitch == kPitchFixed) font.setFixedPitch(true);
  if (description.pitch == kPitchVariable) font.setFixedPitch(false);
  return font;
}

TKxFontDescription FontDescription(const QFont& font, const TKxFontDescription& previous) {
  TKxFontDescription description = previous;
  description.name = font.family().toStdString();
  if (font.pointSize() > 0) {
    description.size = font.pointSize();
    // The toolkit's convention: a negative height is the character height
    // in pixels, which a reader without the size would use.
    description.height = -QFontInfo(font).pixelSize();
  } else {
    // Qt gives a point size of -1 for a font set in pixels, so the size is 0 and the negative
    // height carries it.
    description.size = 0;
    description.height = -font.pixelSize();
  }
  // A previous pitch other than fixed is kept for a font that is not fixed.
  description.pitch = font.fixedPitch() ? kPitchFixed : (previous.pitch == kPitchFixed ? kPitchVariable : previous.pitch);
  return description;
}

}  // namespace Kelvox
