/*
 * Asks how the picture of the window is to be scaled and paints it on a printer's page. The dialog
 * and its caller share one int: the constructor reads it to preselect a radio button, then
 * overwrites it with kPrintCancelled, and OK writes 0, 1 or 2 over that. The int must therefore
 * outlive the dialog. PrintImage takes such a number and turns it into the target rectangle on the
 * page.
 */
#include "viewer/waveform/kx_print_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "viewer/kx_dialog_title.h"
#include "viewer/waveform/model/kx_print_layout.h"

namespace Kelvox {

TFormPrint::TFormPrint(QWidget* owner, int* choice, QPrinter* printer)
    : QDialog(owner), choice_(choice), printer_(printer) {
  setObjectName("TFormPrint");
  setWindowTitle("Kelvox Print");
  auto* group = new QGroupBox("Scaling options");
  group->setObjectName("RadioGroupScale");
  auto* items = new QVBoxLayout(group);
  const char* texts[3] = {"Print to fit page", "WYSIWYG", "No scaling"};
  for (int i = 0; i < 3; ++i) {
    items_[i] = new QRadioButton(texts[i]);
    items->addWidget(items_[i]);
  }
  // Read before the line below overwrites it. Any number but 1 and 2 selects the first item.
  const int preselect = *choice_ == 2 ? 2 : *choice_ == 1 ? 1 : 0;
  items_[preselect]->setChecked(true);
  *choice_ = kPrintCancelled;
  auto* setup = new QPushButton("Printer Setup");
  auto* ok = new QPushButton("OK");
  auto* cancel = new QPushButton("Cancel");
  ok->setDefault(true);
  connect(setup, &QPushButton::clicked, this, &TFormPrint::ButtonPrinterSetupClick);
  connect(ok, &QPushButton::clicked, this, &TFormPrint::ButtonOkClick);
  connect(cancel, &QPushButton::clicked, this, &TFormPrint::ButtonCancelClick);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {setup, ok, cancel}) buttons->addWidget(b);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  FitTitle(this);
  if (owner) move(owner->geometry().topLeft() + QPoint(120, 120));
}

void TFormPrint::ButtonOkClick() {
  *choice_ = items_[2]->isChecked() ? 2 : items_[1]->isChecked() ? 1 : 0;
  accept();
}

void TFormPrint::ButtonCancelClick() { reject(); }

void TFormPrint::ButtonPrinterSetupClick() {
  if (!printer_) return;
  QPageSetupDialog dialog(printer_, this);
  // The page setup dialog writes accepted settings into the printer itself, so its result needs no
  // handling here.
  dialog.exec();
}

bool PrintImage(const QImage& image, double screen_dpi, QPrinter& printer, int scaling, QString& error) {
  if (image.isNull()) {
    error = "There is nothing to print.";
    return false;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    error = printer.outputFileName().isEmpty()
                ? "No printer is available. Choose \"Print to File (PDF)\" in the print dialog to save the waveforms as a PDF file."
                : "Can't write " + printer.outputFileName();
    return false;
  }
  // Read after begin(), when the viewport is the page in the printer's own pixels. PrintRectOf
  // gets the screen's resolution as well, because the image is measured in screen pixels.
  const QRect page = painter.viewport();
  const TKxPrintRect r = PrintRectOf(PrintScalingOf(scaling), image.width(), image.height(), screen_dpi,
                                     printer.resolution(), page.width(), page.height());
  painter.drawImage(QRectF(r.x, r.y, r.width, r.height), image);
  painter.end();
  return true;
}

}  // namespace Kelvox
