// A drop-down list of the standard colours with a swatch each; its value
// is a 0x00BBGGRR word. A value that is no standard colour is kept as one
// more entry, so a configuration's own colours survive an edit. The last
// entry, "Other...", opens the colour picker for any colour.
#pragma once

#include <QColor>
#include <QComboBox>

#include <cstdint>
#include <functional>

namespace Kelvox {

class TKxColourBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TKxColourBox(QWidget* parent = nullptr);

  void SetColour(int32_t colour);
  int32_t Colour() const;
  // The picker "Other..." opens: false when cancelled. Qt's colour dialog
  // unless a test puts in its own.
  std::function<bool(QColor& colour)> pick_colour;

 private:
  void Picked(int index);
  int OtherIndex() const { return count() - 1; }

  int last_index_ = 0;  // the colour shown before "Other..." was chosen
};

}  // namespace Kelvox
