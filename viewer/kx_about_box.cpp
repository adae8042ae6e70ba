/*
 * Builds a fixed-size dialog with a white panel of icon and texts above an OK button, which closes
 * it through accept. The widgets are created without a parent and get one when the layouts take
 * them in, so they are destroyed with the dialog.
 */
#include "viewer/kx_about_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Kelvox {

TFormKelvoxDLLAboutBox::TFormKelvoxDLLAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormKelvoxDLLAboutBox");
  setWindowTitle("About Kelvox Waveform Viewer");
  auto* panel = new QWidget;
  // A plain child widget does not paint its Window colour by itself; without this the white set
  // below would not show.
  panel->setAutoFillBackground(true);
  QPalette white = panel->palette();
  white.setColor(QPalette::Window, Qt::white);
  panel->setPalette(white);
  auto* icon = new QLabel;
  icon->setPixmap(QPixmap(":/kelvox/icon.png").scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel("Kelvox Waveform Viewer");
  QFont bold = name->font();
  bold.setBold(true);
  // Scales the default size and does not fix one, so the name follows the system font: 10 points
  // become 13.
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  name->setFont(bold);
  texts->addWidget(name);
  texts->addWidget(new QLabel("Version 0.3.1"));
  texts->addWidget(new QLabel("A viewer for value change dumps.\nFree software, without any warranty."));
  auto* row = new QHBoxLayout(panel);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(texts);
  auto* ok = new QPushButton("OK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace Kelvox
