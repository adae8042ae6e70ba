/*
 * Fills a combo box with sixteen named colours and a last entry that opens a picker. The colour
 * travels as the data of each entry, so reading, finding and setting it all work on indexes.
 * Whatever is chosen passes through SetColour, and the last real colour is remembered for when the
 * picker is cancelled.
 */
#include "viewer/dialogs/kx_colour_box.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "viewer/kx_colour.h"

namespace Kelvox {

namespace {

struct TStandardColour {
  const char* name;
  int32_t value;  // 0x00BBGGRR
};

// Red is the low byte: Maroon, a dark red, is 0x000080 and Navy is 0x800000.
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
  // The outline reaches one pixel beyond the given width and height, so 15 by 11 frames all of the
  // 16 by 12 pixmap.
  painter.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

}  // namespace

TKxColourBox::TKxColourBox(QWidget* parent) : QComboBox(parent) {
  for (const TStandardColour& c : kStandard) addItem(Swatch(c.value), c.name, QVariant(c.value));
  addItem("Other...");  // no value of its own
  setCurrentIndex(0);
  pick_colour = [this](QColor& colour) {
    const QColor chosen = QColorDialog::getColor(colour, this, "Choose a Colour");
    // The dialog returns an invalid colour when cancelled; colour is then left as it was.
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
  };
  // activated comes only from the user's choice, so setting the index from code never opens the
  // picker.
  connect(this, &QComboBox::activated, this, &TKxColourBox::Picked);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && index != OtherIndex()) last_index_ = index;
  });
}

void TKxColourBox::SetColour(int32_t colour) {
  // An own colour added earlier is found here too and not added twice.
  int index = findData(QVariant(colour));
  if (index < 0) {
    // Own colours go in before "Other...".
    index = OtherIndex();
    insertItem(index, Swatch(colour), QString("Custom %1").arg(QtColour(colour).name()), QVariant(colour));
  }
  setCurrentIndex(index);
}

int32_t TKxColourBox::Colour() const {
  // "Other..." has no data and would read as 0, which is black.
  const int index = currentIndex() == OtherIndex() ? last_index_ : currentIndex();
  return itemData(index).toInt();
}

void TKxColourBox::Picked(int index) {
  if (index != OtherIndex()) return;
  QColor colour = QtColour(itemData(last_index_).toInt());
  if (pick_colour && pick_colour(colour)) {
    SetColour(ColourWord(colour));
  } else {
    // Cancelled: the box goes back from "Other..." to the colour it had.
    setCurrentIndex(last_index_);
  }
}

}  // namespace Kelvox
