// The about box: the program's icon, name, version and notice.
#pragma once

#include <QDialog>

namespace Kelvox {

class TFormKelvoxDLLAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKelvoxDLLAboutBox(QWidget* parent = nullptr);
};

}  // namespace Kelvox
