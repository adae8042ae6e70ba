// The waveform page's named markers: added at the cursor, listed to jump
// to, rename and delete, and jumped between with the keys.
#include "viewer/waveform/kx_cursor_strip.h"
#include "viewer/waveform/kx_marker_dialog.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_wave_prompts.h"

namespace Kelvox {

void TKxWaveformPage::MarkerCommand(TKxGridAction command) {
  bool view_moved = false;
  switch (command) {
    case TKxGridAction::AddMarker:
      if (model_.AddMarker()) {
        MarkersChanged();
      } else {
        asker_->Tell("At most " + std::to_string(kMarkerLimit) + " named markers");
      }
      return;
    case TKxGridAction::MarkerList:
      ShowMarkerList();
      return;
    case TKxGridAction::NextMarker:
    case TKxGridAction::PreviousMarker:
      // A failed jump returns before anything is refreshed; after a good one, view_moved chooses
      // between the two notifications below.
      if (!model_.JumpToNextMarker(command == TKxGridAction::NextMarker, view_moved)) return;
      FillCursorChoosers();
      strip_->update();
      if (view_moved) {
        RangeChanged(false);
      } else {
        CursorsChanged();
      }
      return;
    default:
      return;
  }
}

// Runs after a marker is added by command and on the dialog's Changed signal, so both routes
// refresh the choosers and the grid before the checkpoint.
void TKxWaveformPage::MarkersChanged() {
  FillCursorChoosers();
  grid_->RepaintGrid();
  Checkpoint();
}

void TKxWaveformPage::ShowMarkerList() {
  TKxMarkerDialog dialog(model_, *asker_, this);
  connect(&dialog, &TKxMarkerDialog::Changed, this, &TKxWaveformPage::MarkersChanged);
  // A jump from the list is followed up as one from the keys is, while the dialog is still open.
  connect(&dialog, &TKxMarkerDialog::Jumped, this, [this](int i) {
    const bool view_moved = model_.JumpToMarker(static_cast<std::size_t>(i));
    FillCursorChoosers();
    strip_->update();
    if (view_moved) {
      RangeChanged(false);
    } else {
      CursorsChanged();
    }
  });
  // The hook gets the dialog with its signals already connected, in place of exec. The dialog is a
  // local, so the reference ends with this call.
  if (marker_list_shown) {
    marker_list_shown(dialog);
    return;
  }
  dialog.exec();
}

}  // namespace Kelvox
