// The two colour dialogs: "Kelvox Waveform Settings" and "Kelvox Console
// Colors". Both edit the main window's settings record: "Update" stores
// what differs and sets the record's changed flag, "Restore" shows the
// stored values again, "Cancel" closes leaving the record as it was.
#pragma once

#include <QDialog>

#include <vector>

#include "viewer/model/kx_display_settings.h"

class QCheckBox;

namespace Kelvox {

class TKxColourBox;

class TKxSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  TKxSettingsDialog(TKxDisplaySettings& settings, const QString& caption, QWidget* parent);
  TKxColourBox* Box(const QString& label) const;

 public slots:
  void ButtonUpdateClick();
  void ButtonRestoreClick();
  void ButtonCancelClick();

 protected:
  struct TEntry {
    QString label;
    int32_t TKxDisplaySettings::*field = nullptr;
    int32_t* (*slot)(TKxDisplaySettings&) = nullptr;  // for array members
    TKxColourBox* box = nullptr;
  };
  int32_t& Field(const TEntry& entry) const;
  void AddColour(const QString& label, int32_t TKxDisplaySettings::*field);
  void AddCursor(int i);
  // The boxes and buttons placed; call once the colours are added.
  void Finish(int columns, const std::vector<QCheckBox*>& checks);
  virtual void RestoreExtras() {}
  virtual void UpdateExtras() {}

  TKxDisplaySettings& settings_;
  std::vector<TEntry> entries_;
};

class TFormWfSettings : public TKxSettingsDialog {
  Q_OBJECT
 public:
  TFormWfSettings(TKxDisplaySettings& settings, QWidget* parent);
  QCheckBox* LockRowSizes() const { return lock_rows_; }
  QCheckBox* DirectionalMarkers() const { return markers_; }

 protected:
  void RestoreExtras() override;
  void UpdateExtras() override;

 private:
  QCheckBox* markers_;
  QCheckBox* lock_rows_;
};

class TFormCosoleColors : public TKxSettingsDialog {
  Q_OBJECT
 public:
  TFormCosoleColors(TKxDisplaySettings& settings, QWidget* parent);
};

}  // namespace Kelvox
