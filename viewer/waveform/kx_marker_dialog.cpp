/*
 * Lists the model's markers by name and time and lets the user jump to, rename, delete or add one.
 * Row i of the list stands for marker i, so the current row serves directly as the index into the
 * model's markers. For that reason each edit refills the list before it emits Changed. Jump edits
 * nothing and only passes the row on.
 */
#include "viewer/waveform/kx_marker_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewer/waveform/model/kx_markers.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

TKxMarkerDialog::TKxMarkerDialog(TKxWaveformModel& model, TKxAsker& asker, QWidget* parent)
    : QDialog(parent), model_(model), asker_(asker) {
  setWindowTitle("Markers");
  setObjectName("FormMarkers");
  list_ = new QListWidget;
  list_->setObjectName("ListMarkers");
  auto* side = new QVBoxLayout;
  const char* texts[4] = {"Jump", "Rename...", "Delete", "Add at Cursor"};
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new QPushButton(texts[i]);
    side->addWidget(buttons_[i]);
  }
  side->addStretch(1);
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
  side->addWidget(close);
  auto* row = new QHBoxLayout(this);
  row->addWidget(list_, 1);
  row->addLayout(side);
  connect(buttons_[0], &QPushButton::clicked, this, &TKxMarkerDialog::Jump);
  connect(buttons_[1], &QPushButton::clicked, this, &TKxMarkerDialog::Rename);
  connect(buttons_[2], &QPushButton::clicked, this, &TKxMarkerDialog::Delete);
  connect(buttons_[3], &QPushButton::clicked, this, &TKxMarkerDialog::Add);
  connect(list_, &QListWidget::itemActivated, this, &TKxMarkerDialog::Jump);
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Fill(0);
}

void TKxMarkerDialog::Fill(int chosen) {
  list_->clear();
  for (const TKxMarker& marker : model_.markers.All()) {
    list_->addItem(QString::fromStdString(marker.name + "\t" + model_.TimeText(marker.time)));
  }
  const bool any = list_->count() > 0;
  // After a delete the old row may be past the end: with three markers, deleting row 2 leaves two,
  // and the choice moves to row 1. An empty list is skipped because clamp needs an upper bound
  // that is not below the lower one.
  if (any) list_->setCurrentRow(std::clamp(chosen, 0, list_->count() - 1));
  // The first three buttons act on a chosen row; the fourth, which adds, stays enabled on an empty
  // list.
  for (int i = 0; i < 3; ++i) buttons_[i]->setEnabled(any);
}

int TKxMarkerDialog::Chosen() const { return list_->currentRow(); }

void TKxMarkerDialog::Jump() {
  const int i = Chosen();
  // The current row is -1 when nothing is chosen, which must not become an index.
  if (i < 0) return;
  emit Jumped(i);
}

void TKxMarkerDialog::Rename() {
  const int i = Chosen();
  if (i < 0 || !AskMarkerName(asker_, model_.markers, static_cast<std::size_t>(i))) return;
  Fill(i);
  emit Changed();
}

void TKxMarkerDialog::Delete() {
  const int i = Chosen();
  if (i < 0) return;
  model_.markers.Remove(static_cast<std::size_t>(i));
  Fill(i);
  emit Changed();
}

void TKxMarkerDialog::Add() {
  const std::optional<std::size_t> added = model_.AddMarker();
  if (!added) return;
  // The new marker's index becomes the chosen row, so it can be renamed at once.
  Fill(static_cast<int>(*added));
  emit Changed();
}

}  // namespace Kelvox
