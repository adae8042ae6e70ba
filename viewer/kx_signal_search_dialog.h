// "Find Signals" (Ctrl+Shift+F): a field that finds signals anywhere in
// the design as the user types, by a part of the full name, a wildcard
// pattern or a regular expression, lists the matches with their paths,
// and sends the chosen ones to the waveform page. The search runs on its
// own thread over the design's signal index; the list takes its matches
// a few times a second.
#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "viewer/model/kx_signal_search.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Kelvox {

class TKxVar;

class TKxSignalSearchDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TKxSignalSearchDialog(QWidget* parent = nullptr);
  ~TKxSignalSearchDialog() override;

  // The design's signals (none: a new design is coming, nothing to find).
  void SetIndex(std::shared_ptr<const TKxSignalIndex> index);
  bool HasIndex() const { return index_ != nullptr; }
  // The chosen signals go to the waveform page.
  std::function<void(const std::vector<TKxVar*>&)> add_to_waveform;

  QLineEdit* Field() const { return field_; }
  QComboBox* Mode() const { return mode_; }
  QListWidget* Matches() const { return list_; }
  QPushButton* AddButton() const { return add_; }
  QLabel* Status() const { return status_; }
  // Until the matches of the search that finished are in the list: the
  // threads may be done a moment before the next poll takes what they found.
  bool Searching() const { return poll_.isActive(); }
  // Restarts the search with the field's text.
  void Search();
  // Sends the chosen matches (all of them when none is chosen).
  void AddChosen();

 private:
  void Poll();
  // done: the matches are all taken (the search itself may end sooner).
  void ShowStatus(bool done);

  std::shared_ptr<const TKxSignalIndex> index_;
  TKxSignalSearch search_;
  std::vector<std::size_t> shown_;
  QTimer poll_;
  QLineEdit* field_ = nullptr;
  QComboBox* mode_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* add_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace Kelvox
