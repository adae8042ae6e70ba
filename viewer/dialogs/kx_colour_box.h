// A drop-down list of the standard colours with a swatch each; its value
// is a 0x00BBGGRR word. A value that is no standard colour is kept as one
// more entry, so a configuration's own colours survive an edit.
#pragma once

#include <QComboBox>

#include <cstdint>

namespace Kelvox {

class TKxColourBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TKxColourBox(QWidget* parent = nullptr);

  void SetColour(int32_t colour);
  int32_t Colour() const;
};

}  // namespace Kelvox
