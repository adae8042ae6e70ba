// The colour dialogs: Update, Restore, Cancel on the settings record.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "viewer/dialogs/kx_colour_box.h"
#include "viewer/dialogs/kx_settings_dialogs.h"

using namespace Kelvox;

namespace {

TEST(SettingsDialogsTest, UpdateWithNothingChangedLeavesTheFlagClear) {
  TKxDisplaySettings settings;
  // Set beforehand, so the check below proves that Update writes false and doesn't merely leave
  // the default.
  settings.changed = true;
  TFormWfSettings dialog(settings, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Kelvox Waveform Settings");
  dialog.ButtonUpdateClick();
  EXPECT_FALSE(settings.changed);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(SettingsDialogsTest, LockRowSizesAloneIsStoredWithoutAChange) {
  TKxDisplaySettings settings;
  TFormWfSettings dialog(settings, nullptr);
  dialog.LockRowSizes()->setChecked(true);
  dialog.ButtonUpdateClick();
  EXPECT_TRUE(settings.lock_row_sizes);
  EXPECT_FALSE(settings.changed);
  // The dialog is never shown, so isVisible() would be false for any child; isVisibleTo() tells
  // whether the box itself is hidden within the dialog.
  EXPECT_FALSE(dialog.DirectionalMarkers()->isVisibleTo(&dialog));
}

// Unknown is edited only before Restore and must end at its stored colour, while Cursor 2 is
// edited again afterwards and must reach the record. Edits stay in the boxes until Update.
TEST(SettingsDialogsTest, EditsStoreOnUpdateAndRestoreUndoesThem) {
  TKxDisplaySettings settings;
  TFormWfSettings dialog(settings, nullptr);
  dialog.Box("Unknown")->SetColour(0x00FF00);
  dialog.Box("Cursor 2")->SetColour(0xFF00FF);
  dialog.ButtonRestoreClick();  // the stored colours again, dialog still open
  EXPECT_EQ(dialog.Box("Unknown")->Colour(), 0x0000FF);
  EXPECT_EQ(dialog.Box("Cursor 2")->Colour(), 0x008000);
  dialog.Box("Cursor 2")->SetColour(0xFF00FF);
  dialog.Box("Background")->SetColour(0xC0C0C0);
  dialog.ButtonUpdateClick();
  EXPECT_TRUE(settings.changed);
  EXPECT_EQ(settings.cursor[2], 0xFF00FF);
  EXPECT_EQ(settings.background, 0xC0C0C0);
  EXPECT_EQ(settings.unknown, 0x0000FF);
}

TEST(SettingsDialogsTest, OtherOpensThePickerForAnyColour) {
  TKxDisplaySettings settings;
  TFormWfSettings dialog(settings, nullptr);
  TKxColourBox* box = dialog.Box("Unknown");
  const int other = box->findText("Other...");
  ASSERT_EQ(other, box->count() - 1);
  QColor offered;
  // Stands in for the modal colour picker: the argument brings in the colour shown and takes out
  // the chosen one, and the return value tells whether the user accepted.
  box->pick_colour = [&](QColor& colour) {
    offered = colour;
    colour = QColor(0x12, 0x34, 0x56);
    return true;
  };
  box->setCurrentIndex(other);
  // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the test emits it
  // itself.
  emit box->activated(other);
  EXPECT_EQ(offered, QColor(Qt::red));  // the picker starts at the colour shown
  // Stored colours keep red in the low byte: 0x12, 0x34, 0x56 become 0x563412, while the entry's
  // text reads in the usual red, green, blue order.
  EXPECT_EQ(box->Colour(), 0x563412);
  EXPECT_EQ(box->currentText(), "Custom #123456");
  EXPECT_EQ(box->findText("Other..."), box->count() - 1);  // still last
  // Cancelled: the colour before stays.
  box->pick_colour = [](QColor&) { return false; };
  // The entry is looked up again because the custom colour now has an entry of its own, which can
  // move "Other..." from the index found earlier.
  box->setCurrentIndex(box->findText("Other..."));
  emit box->activated(box->currentIndex());
  EXPECT_EQ(box->Colour(), 0x563412);
  EXPECT_NE(box->currentText(), "Other...");
  dialog.ButtonUpdateClick();
  EXPECT_EQ(settings.unknown, 0x563412);
}

TEST(SettingsDialogsTest, CancelLeavesTheRecordAndKeepsACustomColour) {
  TKxDisplaySettings settings;  // the console background is no standard colour
  TFormCosoleColors dialog(settings, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Kelvox Console Colors");
  EXPECT_EQ(dialog.Box("Background Color")->Colour(), 0xF0FBFF);
  dialog.Box("Font Color")->SetColour(0x0000FF);
  dialog.ButtonCancelClick();
  EXPECT_EQ(settings.console_text, 0x000000);
  EXPECT_FALSE(settings.changed);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // A second dialog on the same record, updated without an edit: a colour outside the standard
  // list must survive the trip through its box, or the flag would report a change nobody made.
  TFormCosoleColors again(settings, nullptr);
  again.ButtonUpdateClick();
  EXPECT_FALSE(settings.changed);  // the custom colour reads back unchanged
}

}  // namespace
