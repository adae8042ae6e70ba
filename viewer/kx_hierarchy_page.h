// The "Hierarchy" page: the module tree on the left; on the right the
// signals of the chosen module in columns, the direction filters, a name
// filter and "To Waveform".
#pragma once

#include <QAbstractItemModel>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <vector>

#include "viewer/model/kx_module_tree.h"
#include "viewer/model/kx_signal_list.h"

class QLineEdit;
class QMimeData;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeView;

namespace Kelvox {

class TKxModuleTreeModel;
class TKxSignalGridModel;

class TKxHierarchyPage : public QWidget {
  Q_OBJECT
 public:
  TKxHierarchyPage(TKxViewerHost& host, QWidget* parent = nullptr);
  ~TKxHierarchyPage() override;

  // Signals chosen for the waveform page ("To Waveform", a double click).
  std::function<void(const std::vector<TKxVar*>&)> to_waveform;
  // Typing on the signal grid: finding signals in the whole design,
  // starting with the text typed.
  std::function<void(const QString&)> find_signals;

  // The tree of the loaded design; the number of modules (0: no design).
  int BuildHierarchyTree();
  // The status text of the design's top modules.
  std::string TopModuleNames() { return tree_.TopModuleNames(); }
  // Empties the tree and the grid; every direction shown again.
  void Reset();
  void FillSignalGrid();
  void LayoutFromTextHeight(int h);
  void SetPageFont(const QFont& font);

  // For tests and the window.
  QTreeView* TreeViewHierarchy() const { return tree_view_; }
  QTableView* StringGridHierarchy() const { return grid_; }
  QToolButton* SpeedButtonToWaveform() const { return to_waveform_button_; }
  // The direction filters: checkable buttons, pressed while on.
  QToolButton* FilterLabel(unsigned bit_or_all) const;
  QLineEdit* NameFilterEdit() const { return name_filter_; }
  const TKxSignalList& Signals() const { return list_; }
  TKxSignalGridModel* GridModel() const { return grid_model_; }
  // Chooses a module's node as a click would.
  void SelectModuleNode(int node);
  // Chooses the design's top module, in the tree and in the grid.
  void SelectTopModule();
  TKxModuleTree& Tree() { return tree_; }
  TKxModuleTreeModel* TreeModel() const { return tree_model_; }
  QSplitter* Splitter() const { return splitter_; }

 public slots:
  void SpeedButtonToWaveformClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void TreeViewHierarchyClick(const QModelIndex& index);
  void LabelAllSignalsClick();
  void StringGridHierarchyDoubleClick(const QModelIndex& index);

 private:
  QWidget* MakeFilterPanel();
  QLineEdit* MakeNameFilter();
  void ToggleFilter(unsigned bit);
  // The buttons pressed as the filter stands.
  void ShowFilterState();
  std::vector<int> ColumnWidths(int visible, int available) const;
  // The signals of a block of cells, in column order.
  std::vector<TKxVar*> SignalsOf(const QModelIndexList& cells) const;
  QMimeData* DragData(const QModelIndexList& cells);

  TKxViewerHost& host_;
  TKxModuleTree tree_;
  TKxSignalList list_;
  TKxModuleTreeModel* tree_model_;
  TKxSignalGridModel* grid_model_;
  QSplitter* splitter_;
  QTreeView* tree_view_;
  QTableView* grid_;
  QToolButton* to_waveform_button_ = nullptr;
  QLabel* filters_label_ = nullptr;
  QToolButton* labels_[5] = {};
  QLineEdit* name_filter_ = nullptr;
  QWidget* filter_panel_ = nullptr;
  int row_height_ = 18;
};

}  // namespace Kelvox
