#include "viewer/kx_viewer_start.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <clocale>
#include <string>

#include "host/kx_host.h"
#include "kernel/kelvox.h"
#include "viewer/kx_main_window.h"

namespace Kelvox {

namespace {

// The hidden main form's part of the start: two lines on the console.
void PrintBanner(TKelvox& kernel) {
  const char* version = kernel.GetInfoText(2);
  const std::string banner = std::string("Kelvox VCD Waveform Viewer (VCD Parser, ") + (version ? version : "") + ")\n";
  kernel.Print(banner.c_str());
  if (const char* notice = kernel.GetInfoText(1)) kernel.Print(notice);
}

}  // namespace

TFormKelvoxDLL* StartViewer() {
  THostWindow window;
  window.form_open = FormOpen;
  window.form_close = FormClose;
  window.terminate = [] { QCoreApplication::quit(); };
  TKelvoxThread* host = HostStart(false, std::move(window));
  if (!host || !host->kernel) return nullptr;
  PrintBanner(*host->kernel);
  return FormWindow();
}

void StopViewer() { HostStop(); }

int RunViewer(int argc, char** argv, const std::string& dump, const std::string& view_file,
              const TKxViewChoice& choice) {
  QApplication app(argc, argv);
  // Qt takes the numeric locale from the environment; the kernel reads and
  // writes reals with the C library, which must keep the decimal point.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("kelvox");
  QApplication::setOrganizationName("kelvox");
  // Ties the window to the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName("kelvox");
  QApplication::setWindowIcon(QIcon::fromTheme("kelvox", QIcon(":/kelvox/icon.png")));
  TFormKelvoxDLL* window = StartViewer();
  if (!window) {
    QMessageBox::critical(nullptr, "Kelvox", "failed to start host application");
    StopViewer();
    return 1;
  }
  window->RestoreSession();
  window->SetPendingView(choice);
  const QString view = QString::fromLocal8Bit(view_file.c_str());
  if (dump.empty() && !view.isEmpty()) {
    window->OpenViewFile(view);
  } else {
    if (!view.isEmpty()) window->SetPendingViewFile(view);
    if (!dump.empty()) window->OpenVcdFile(QString::fromLocal8Bit(dump.c_str()));
  }
  const int status = QApplication::exec();
  StopViewer();
  return status;
}

}  // namespace Kelvox
