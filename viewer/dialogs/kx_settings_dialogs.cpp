/*
 * Builds the two modal colour dialogs on one shared base. A derived constructor lists its entries,
 * each tying a label to a field of the settings, and then calls Finish, which makes the boxes and
 * loads them. The settings are edited in place through a reference: the boxes hold the user's
 * choices until Update writes back those that differ, while Restore and Cancel load the stored
 * values again. Check boxes go through RestoreExtras and UpdateExtras, called at the same points.
 */
#include "viewer/dialogs/kx_settings_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewer/dialogs/kx_colour_box.h"
#include "viewer/kx_dialog_title.h"

namespace Kelvox {

namespace {

// A pointer to member can name the array cursor but not one element of it, so each cursor colour
// gets a small function instead.
int32_t* CursorSlot0(TKxDisplaySettings& s) { return &s.cursor[0]; }
int32_t* CursorSlot1(TKxDisplaySettings& s) { return &s.cursor[1]; }
int32_t* CursorSlot2(TKxDisplaySettings& s) { return &s.cursor[2]; }
int32_t* CursorSlot3(TKxDisplaySettings& s) { return &s.cursor[3]; }
int32_t* (*const kCursorSlots[4])(TKxDisplaySettings&) = {CursorSlot0, CursorSlot1, CursorSlot2, CursorSlot3};

}  // namespace

// The settings are kept by reference and must outlive the dialog.
TKxSettingsDialog::TKxSettingsDialog(TKxDisplaySettings& settings, const QString& caption, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle(caption);
  setModal(true);
  // Placed 120 pixels right of and below the window's top-left corner.
  if (parent) move(parent->geometry().topLeft() + QPoint(120, 120));
}

// An entry has either a field or a slot: AddColour sets the first, AddCursor the second.
int32_t& TKxSettingsDialog::Field(const TEntry& entry) const {
  return entry.field ? settings_.*(entry.field) : *entry.slot(settings_);
}

void TKxSettingsDialog::AddColour(const QString& label, int32_t TKxDisplaySettings::*field) {
  TEntry entry;
  entry.label = label;
  entry.field = field;
  entries_.push_back(entry);
}

// i must be 0 to 3, as it indexes kCursorSlots unchecked.
void TKxSettingsDialog::AddCursor(int i) {
  TEntry entry;
  entry.label = QString("Cursor %1").arg(i);
  entry.slot = kCursorSlots[i];
  entries_.push_back(entry);
}

// Call it once, after the last entry is added and the check boxes exist. columns must be at least
// 1.
void TKxSettingsDialog::Finish(int columns, const std::vector<QCheckBox*>& checks) {
  auto* grid = new QGridLayout;
  // Rounded up, so that no entry needs an extra column: 18 entries in 2 columns give (18 + 1) / 2
  // = 9 rows, and entry 9 starts the second column at row 0.
  const int per_column = static_cast<int>((entries_.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    TEntry& entry = entries_[i];
    entry.box = new TKxColourBox;
    entry.box->setObjectName(entry.label);
    const int column = static_cast<int>(i) / per_column;
    const int row = static_cast<int>(i) % per_column;
    // Each column of entries takes two grid columns, the label and its box.
    grid->addWidget(new QLabel(entry.label), row, 2 * column);
    grid->addWidget(entry.box, row, 2 * column + 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* update = new QPushButton("Update");
  auto* restore = new QPushButton("Restore");
  auto* cancel = new QPushButton("Cancel");
  update->setDefault(true);
  connect(update, &QPushButton::clicked, this, &TKxSettingsDialog::ButtonUpdateClick);
  connect(restore, &QPushButton::clicked, this, &TKxSettingsDialog::ButtonRestoreClick);
  connect(cancel, &QPushButton::clicked, this, &TKxSettingsDialog::ButtonCancelClick);
  for (QPushButton* b : {update, restore, cancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  for (QCheckBox* check : checks) layout->addWidget(check);
  layout->addLayout(buttons);
  // Loads the stored values into the new boxes. It runs from the derived constructor's body, so
  // that class's RestoreExtras is already in force; from the base constructor it would not be.
  ButtonRestoreClick();
  // Not resizable, and wide enough for the title.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  FitTitle(this);
}

// Gives nullptr for an unknown label, and for every label before Finish has made the boxes.
TKxColourBox* TKxSettingsDialog::Box(const QString& label) const {
  for (const TEntry& entry : entries_) {
    if (entry.label == label) return entry.box;
  }
  return nullptr;
}

void TKxSettingsDialog::ButtonRestoreClick() {
  for (const TEntry& entry : entries_) entry.box->SetColour(Field(entry));
  RestoreExtras();
}

void TKxSettingsDialog::ButtonUpdateClick() {
  // Cleared first, so afterwards it tells whether this Update changed something that counts.
  // Restore and Cancel leave it alone.
  settings_.changed = false;
  for (const TEntry& entry : entries_) {
    int32_t& stored = Field(entry);
    // Only a real difference counts, so Update on untouched boxes leaves changed false.
    if (entry.box->Colour() != stored) {
      stored = entry.box->Colour();
      settings_.changed = true;
    }
  }
  UpdateExtras();
  accept();
}

void TKxSettingsDialog::ButtonCancelClick() {
  // The dialog object can be shown again, so the boxes must not keep the abandoned choices.
  ButtonRestoreClick();
  reject();
}

TFormWfSettings::TFormWfSettings(TKxDisplaySettings& settings, QWidget* parent)
    : TKxSettingsDialog(settings, "Kelvox Waveform Settings", parent) {
  setObjectName("TFormWfSettings");
  AddColour("Unknown", &TKxDisplaySettings::unknown);
  AddColour("High Z", &TKxDisplaySettings::high_z);
  AddColour("Small", &TKxDisplaySettings::small);
  AddColour("Medium", &TKxDisplaySettings::medium);
  AddColour("Weak", &TKxDisplaySettings::weak);
  AddColour("Large", &TKxDisplaySettings::large);
  AddColour("Pull", &TKxDisplaySettings::pull);
  AddColour("Strong", &TKxDisplaySettings::strong);
  AddColour("Text Frame", &TKxDisplaySettings::text_frame);
  AddColour("Supply", &TKxDisplaySettings::supply);
  AddColour("Disconnected", &TKxDisplaySettings::disconnected);
  AddColour("Bus Z", &TKxDisplaySettings::bus_z);
  for (int i = 0; i < 4; ++i) AddCursor(i);
  AddColour("Text Color", &TKxDisplaySettings::text_color);
  AddColour("Background", &TKxDisplaySettings::background);
  markers_ = new QCheckBox("Use directional markers");
  // Hidden and disabled, so the user can't alter it: the stored value is loaded into it and
  // compares equal on Update.
  markers_->setVisible(false);
  markers_->setEnabled(false);
  lock_rows_ = new QCheckBox("Lock row sizes");
  // Comes last because Finish calls RestoreExtras, which uses both check boxes. The 18 entries
  // fill two columns of nine.
  Finish(2, {markers_, lock_rows_});
}

void TFormWfSettings::RestoreExtras() {
  markers_->setChecked(settings_.directional_markers);
  lock_rows_->setChecked(settings_.lock_row_sizes);
}

// "Lock row sizes" is always stored, without counting as a change: it
// needs no repaint.
void TFormWfSettings::UpdateExtras() {
  if (markers_->isChecked() != settings_.directional_markers) {
    settings_.directional_markers = markers_->isChecked();
    settings_.changed = true;
  }
  settings_.lock_row_sizes = lock_rows_->isChecked();
}

TFormCosoleColors::TFormCosoleColors(TKxDisplaySettings& settings, QWidget* parent)
    : TKxSettingsDialog(settings, "Kelvox Console Colors", parent) {
  setObjectName("TFormCosoleColors");
  AddColour("Font Color", &TKxDisplaySettings::console_text);
  AddColour("Background Color", &TKxDisplaySettings::console_background);
  Finish(1, {});
}

}  // namespace Kelvox
