// The two cursor choosers under the grid (ComboBoxCursor1, ComboBoxCursor2)
// with their value labels: each shows a cursor's time or the distance
// between two cursors.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace Kelvox {

class TKxCursorChoosers : public QWidget {
  Q_OBJECT
 public:
  explicit TKxCursorChoosers(QWidget* parent = nullptr);

  // New entries; each chooser keeps its choice when that is still there.
  void Fill(const std::vector<std::string>& items);
  // Chooser i shows `entry` where it has one, else its first entry.
  void Choose(int i, const std::string& entry);
  std::string Choice(int i) const;
  // Each label gets the text of its chooser's entry.
  void ShowValues(const std::function<std::string(const std::string&)>& text_of);
  // The lists stacked at the left, each label right of its list. The panel
  // is as wide as the longest time needs, and gives up label width before
  // the strip beside it gets too narrow for its legend.
  void LayoutFromTextHeight(int h);
  QSize sizeHint() const override { return hint_; }
  QSize minimumSizeHint() const override { return minimum_; }

  QComboBox* Chooser(int i) const { return choosers_[i]; }
  QLabel* ValueLabel(int i) const { return labels_[i]; }

 signals:
  void Changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceLabels();

  QSize hint_, minimum_;
  int labelLeft_ = 0;
  int labelHeight_ = 0;
  int listHeight_ = 0;
  QComboBox* choosers_[2] = {};
  QLabel* labels_[2] = {};
};

}  // namespace Kelvox
