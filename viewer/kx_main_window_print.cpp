// The main window's help topics and printing.
#include <QMessageBox>
#include <QPrintDialog>
#include <QPageLayout>
#include <QPrinter>
#include <QScreen>
#include <QTabWidget>

#include "viewer/kx_help_page.h"
#include "viewer/kx_main_window.h"
#include "viewer/model/kx_help_text.h"
#include "viewer/waveform/kx_print_dialog.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/kx_waveform_print.h"
#include "viewer/waveform/model/kx_print_layout.h"

namespace Kelvox {

void TFormKelvoxDLL::ShowHelpTopic(int topic) {
  help_page_->ShowTopic(topic);
  const int index = pages_->indexOf(help_page_);
  pages_->setTabText(index, kHelpTopic[help_page_->Topic()].caption);
  pages_->setCurrentIndex(index);
}

// The waveform page with rows is drawn onto the printer by its own painter;
// the other pages print as the window shows them.
bool TFormKelvoxDLL::PrintWindow(QPrinter& printer, int scaling) {
  const double screen_dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
  QString error;
  if (pages_->currentWidget() == waveform_ && !waveform_->Model().rows.Empty()) {
    if (PrintWaveformPage(*waveform_->Grid(), waveform_->Model(), settings_, printer, scaling, screen_dpi, error))
      return true;
    AddConsoleLine(error);
    return false;
  }
  const QImage image = grab().toImage();
  if (PrintImage(image, screen_dpi, printer, scaling, error)) return true;
  AddConsoleLine(error);
  return false;
}

// The scaling is chosen first, then the printer (or a PDF file, which
// needs no printer).
void TFormKelvoxDLL::PopupMenuPrintClick() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // A waveform is wide: across the page, until the user turns it.
    printer_->setPageOrientation(QPageLayout::Landscape);
  }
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
