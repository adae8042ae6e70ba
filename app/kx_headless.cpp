#include "app/kx_headless.h"

#include <QApplication>
#include <clocale>
#include <cstdio>

#include "app/kx_load_messages.h"
#include "host/kx_host.h"

namespace Kelvox {

namespace {

// Qt's notes about the environment (no runtime folder, ...) are not the
// commands' to report; real failures come back as results.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "kelvox: %s\n", qPrintable(message));
}

void NoStatus(unsigned) {}
void NoAfterLoad(int) {}
const TFormOps kNoWindow = {NoStatus, KeepLoadMessage, NoAfterLoad};

THostWindow Windowless() {
  THostWindow window;
  window.form_open = [](const THostOps*) { return &kNoWindow; };
  window.form_close = [] {};
  window.terminate = [] {};
  return window;
}

}  // namespace

// The application takes its options out of the arguments it is given and
// keeps them, so each one has arguments of its own.
struct TKxHeadless::TApplication {
  char name[7] = "kelvox";
  char option[10] = "-platform";
  char platform[10] = "offscreen";
  char* argv[4] = {name, option, platform, nullptr};
  int argc = 3;
  QApplication app{argc, argv};
};

TKxHeadless::TKxHeadless() {
  if (!QCoreApplication::instance()) {
    qInstallMessageHandler(QuietMessages);
    app_ = std::make_unique<TApplication>();
    // The kernel reads and writes reals with the C library's decimal point.
    std::setlocale(LC_NUMERIC, "C");
  }
  ClearLoadMessages();
  started_ = HostStart(false, Windowless()) != nullptr;
}

TKxHeadless::~TKxHeadless() {
  if (started_) HostStop();
}

}  // namespace Kelvox
