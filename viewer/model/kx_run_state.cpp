#include "viewer/model/kx_run_state.h"

namespace Kelvox {

namespace {

bool Has(unsigned flags, unsigned bits) { return (flags & bits) != 0; }

// In VCD mode the kernel is only read, never run: the run controls stay
// hidden and the text tells how far the load has come.
std::string VcdStateText(unsigned flags, TKxRunStateView& view) {
  if (Has(flags, kStateClosing)) return " Closing...";
  if (Has(flags, kStateReady)) return " Ready";
  if (Has(flags, kStateBusy)) return " Busy";
  if (Has(flags, kStateStopped)) return " Stopped";
  if (Has(flags, kStateFinished)) return " Finished";
  if (Has(flags, kStateVcdMode)) {
    view.show_open_vcd = true;
    if (Has(flags, kStateLoading)) return " Loading";
    if (Has(flags, kStateNoDesign)) return " No Design";
    // A dump that broke off shows what was read before the break, and
    // says that the reader reported errors.
    if (Has(flags, kStateErrorReported)) return " Error Reported";
    return " Ready";
  }
  if (Has(flags, kStateErrorReported)) return " Error Reported";
  return " No Design";
}

void SimulationState(unsigned flags, TKxRunStateView& view) {
  TKxRunControls& c = view.controls;
  c.visible = true;
  view.resize_panel0 = true;
  if (Has(flags, kStateBusy)) {
    c.pause = c.abort = true;
    view.text = " Running";
  } else if (Has(flags, kStateStopped | kStateReady | kStateReset)) {
    c.run = c.step = true;
    if (Has(flags, kStateStopped)) {
      c.reset = true;
      view.text = " Stopped";
    } else {
      view.text = " Ready";
      view.remake_rows = true;
    }
    view.refresh_after_run = true;
  } else if (Has(flags, kStateFinished)) {
    view.refresh_after_run = true;
    c.reset = true;
    view.text = " Finished";
  } else {
    c.pause = c.abort = c.reset = true;
    view.text = Has(flags, kStateErrorReported) ? " Error Reported" : " Unknown State";
  }
}

}  // namespace

TKxRunStateView RunStateOf(unsigned flags) {
  TKxRunStateView view;
  if (Has(flags, kStateNoDesign | kStateClosing | kStateVcdMode)) {
    view.text = VcdStateText(flags, view);
  } else {
    SimulationState(flags, view);
  }
  return view;
}

}  // namespace Kelvox
