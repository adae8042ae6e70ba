/*
 * Fills a combo box with named colours, each entry carrying its colour word as item data.
 * SetColour and Colour work through that data and not through the text, so the names can change
 * without affecting stored values.
 */
#include "viewer/dialogs/kx_colour_box.h"

#include <QPainter>
#include <QPixmap>

#include "viewer/kx_colour.h"

namespace Kelvox {

namespace {

struct TStandardColour {
  const char* name;
  int32_t value;  // 0x00BBGGRR
};

constexpr TStandardColour kStandard[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
};

QIcon Swatch(int32_t colour) {
  QPixmap pixmap(16, 12);
  pixmap.fill(QtColour(colour));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // A one pixel pen draws the right and bottom edges at x + width and y + height, so 15 by 11
  // lands on the last column and row of the 16 by 12 pixmap.
  painter.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

}  // namespace

TKxColourBox::TKxColourBox(QWidget* parent) : QComboBox(parent) {
  for (const TStandardColour& c : kStandard) addItem(Swatch(c.value), c.name, QVariant(c.value));
}

void TKxColourBox::SetColour(int32_t colour) {
  // A custom colour added earlier is found here too, so setting it again adds no second entry.
  int index = findData(QVariant(colour));
  if (index < 0) {
    addItem(Swatch(colour), QString("Custom %1").arg(QtColour(colour).name()), QVariant(colour));
    index = count() - 1;
  }
  setCurrentIndex(index);
}

int32_t TKxColourBox::Colour() const { return currentData().toInt(); }

}  // namespace Kelvox
