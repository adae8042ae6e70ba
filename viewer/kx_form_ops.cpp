// The window's side of the host protocol: its callback table, and the
// creation and destruction of the one window.
#include <atomic>

#include "viewer/kx_main_window.h"

namespace Kelvox {

namespace {

// Read by the load's thread when it prints, written by the window's.
std::atomic<TFormKelvoxDLL*> gWindow{nullptr};

void FormStatus(unsigned flags) {
  if (TFormKelvoxDLL* window = gWindow) window->ShowState(flags);
}

void FormConsoleText(const char* text) {
  if (TFormKelvoxDLL* window = gWindow) window->ConsoleText(text);
}

void FormAfterLoad(int with_config) {
  if (TFormKelvoxDLL* window = gWindow) window->AfterLoad(with_config);
}

const TFormOps kFormOps = {FormStatus, FormConsoleText, FormAfterLoad};

}  // namespace

const TFormOps* FormOpen(const THostOps* host) {
  if (!gWindow) gWindow = new TFormKelvoxDLL(host);
  TFormKelvoxDLL* window = gWindow;
  window->ResetViews();
  window->show();
  return &kFormOps;
}

void FormClose() {
  // The pointer goes first: text a cancelled load still prints while the
  // window waits for it is dropped, not sent to a window half destroyed.
  delete gWindow.exchange(nullptr);
}

TFormKelvoxDLL* FormWindow() { return gWindow; }

}  // namespace Kelvox
