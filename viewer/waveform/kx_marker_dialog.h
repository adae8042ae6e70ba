// The list of named markers (Ctrl+J): each marker's name and time; a
// double click or "Jump" moves the cursor there, "Rename..." and "Delete"
// change the marker chosen, "Add at Cursor" makes a new one.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace Kelvox {

class TKxAsker;
class TKxWaveformModel;

class TKxMarkerDialog : public QDialog {
  Q_OBJECT
 public:
  TKxMarkerDialog(TKxWaveformModel& model, TKxAsker& asker, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  // The buttons, for tests: Jump, Rename, Delete, Add.
  QPushButton* Button(int i) const { return buttons_[i]; }
  void Jump();
  void Rename();
  void Delete();
  void Add();

 signals:
  // The markers changed (added, renamed, deleted).
  void Changed();
  // The cursor moved to marker `index`.
  void Jumped(int index);

 private:
  void Fill(int chosen);
  int Chosen() const;

  TKxWaveformModel& model_;
  TKxAsker& asker_;
  QListWidget* list_ = nullptr;
  QPushButton* buttons_[4] = {};
};

}  // namespace Kelvox
