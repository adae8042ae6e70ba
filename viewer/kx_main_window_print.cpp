// The main window's help topics and printing.
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTabWidget>

#include "viewer/kx_help_page.h"
#include "viewer/kx_main_window.h"
#include "viewer/model/kx_help_text.h"
#include "viewer/waveform/kx_print_dialog.h"
#include "viewer/waveform/model/kx_print_layout.h"

namespace Kelvox {

void TFormKelvoxDLL::ShowHelpTopic(int topic) {
  help_page_->ShowTopic(topic);
  const int index = pages_->indexOf(help_page_);
  pages_->setTabText(index, kHelpTopic[help_page_->Topic()].caption);
  pages_->setCurrentIndex(index);
}

bool TFormKelvoxDLL::PrintWindow(QPrinter& printer, int scaling) {
  const QImage image = grab().toImage();
  const double screen_dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
  QString error;
  if (PrintImage(image, screen_dpi, printer, scaling, error)) return true;
  AddConsoleLine(error);
  return false;
}

// What is printed is the window as painted: the scaling is chosen first,
// then the printer (or a PDF file, which needs no printer).
void TFormKelvoxDLL::PopupMenuPrintClick() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  int choice = print_scaling_;
  {
    TFormPrint dialog(this, &choice, printer_.get());
    dialog.exec();
  }
  if (choice > 2) return;
  print_scaling_ = choice;
  QPrintDialog dialog(printer_.get(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!printer_->isValid() && printer_->outputFileName().isEmpty()) {
    QMessageBox::information(this, "Kelvox Print",
                             "No printer is available. Choose \"Print to File (PDF)\" to save the waveforms as a PDF file.");
    return;
  }
  PrintWindow(*printer_, print_scaling_);
}

}  // namespace Kelvox
