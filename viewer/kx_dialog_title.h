// Dialogs as wide as their titles need, so the window manager shows the
// whole title instead of cutting it.
#pragma once

class QWidget;

namespace Kelvox {

// Raises the dialog's minimum width to what its current title needs.
void FitTitle(QWidget* dialog);

}  // namespace Kelvox
