// "Kelvox Print": the scaling of a print of the window, and the printer
// setup. The choice is shared with the window: the scaling's number on
// OK, kPrintCancelled otherwise.
#pragma once

#include <QDialog>

class QPrinter;
class QRadioButton;

namespace Kelvox {

class TFormPrint : public QDialog {
  Q_OBJECT
 public:
  TFormPrint(QWidget* owner, int* choice, QPrinter* printer);
  QRadioButton* Item(int i) const { return items_[i]; }

 public slots:
  void ButtonOkClick();
  void ButtonCancelClick();
  void ButtonPrinterSetupClick();

 private:
  int* choice_;
  QPrinter* printer_;
  QRadioButton* items_[3] = {};
};

// Prints `image` (the window as painted) on `printer` with a scaling; false
// (with the reason in `error`) when nothing could be printed.
bool PrintImage(const QImage& image, double screen_dpi, QPrinter& printer, int scaling, QString& error);

}  // namespace Kelvox
