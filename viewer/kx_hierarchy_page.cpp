#include "viewer/kx_hierarchy_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "viewer/kx_module_tree_model.h"
#include "viewer/kx_signal_grid_model.h"

namespace Kelvox {

namespace {

// The labels in their order on the panel, with their filter bits.
struct TLabelDef {
  const char* text;
  unsigned bit;
  const char* hint;
};
constexpr TLabelDef kLabels[5] = {
    {" All Signals ", kFilterAll, "Display all signals"},
    {" Internal Signals ", kFilterInternal, "Display internal signals"},
    {" Inputs ", kFilterInputs, "Display inputs"},
    {" Outputs ", kFilterOutputs, "Display outputs"},
    {" Inouts ", kFilterInouts, "Display inouts"},
};

}  // namespace

TKxHierarchyPage::TKxHierarchyPage(TKxViewerHost& host, QWidget* parent)
    : QWidget(parent), host_(host), tree_(host) {
  tree_model_ = new TKxModuleTreeModel(tree_, this);
  grid_model_ = new TKxSignalGridModel(list_, this);

  tree_view_ = new QTreeView;
  tree_view_->setObjectName("TreeViewHierarchy");
  tree_view_->setModel(tree_model_);
  tree_view_->setHeaderHidden(true);
  tree_view_->setIndentation(19);
  tree_view_->setUniformRowHeights(true);
  tree_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_view_->setMinimumWidth(100);
  connect(tree_view_, &QTreeView::clicked, this, &TKxHierarchyPage::TreeViewHierarchyClick);
  connect(tree_view_, &QTreeView::activated, this, &TKxHierarchyPage::TreeViewHierarchyClick);

  grid_ = new QTableView;
  grid_->setObjectName("StringGridHierarchy");
  grid_->setModel(grid_model_);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setShowGrid(true);
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->setFrameShape(QFrame::NoFrame);
  grid_->setWordWrap(false);
  connect(grid_, &QTableView::doubleClicked, this, &TKxHierarchyPage::StringGridHierarchyDoubleClick);
  // The grid scrolls only sideways: a vertical scroll (by the keyboard)
  // is undone.
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value != 0) grid_->verticalScrollBar()->setValue(0);
  });

  auto* right = new QWidget;
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  right_layout->setSpacing(0);
  filter_panel_ = MakeFilterPanel();
  right_layout->addWidget(filter_panel_);
  right_layout->addWidget(MakeNameFilter());
  right_layout->addWidget(grid_, 1);

  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName("SplitterHierarchy");
  splitter_->addWidget(tree_view_);
  splitter_->addWidget(right);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({180, 400});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);
  ColourLabels();
}

TKxHierarchyPage::~TKxHierarchyPage() = default;

QWidget* TKxHierarchyPage::MakeFilterPanel() {
  auto* panel = new QWidget;
  panel->setObjectName("PanelHierarchyFilter");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(2);
  to_waveform_button_ = new QToolButton;
  to_waveform_button_->setObjectName("SpeedButtonToWaveform");
  to_waveform_button_->setText("To Waveform  ");
  to_waveform_button_->setToolTip("Add selected signals to waveform page");
  to_waveform_button_->setAutoRaise(true);
  QPalette blue = to_waveform_button_->palette();
  blue.setColor(QPalette::ButtonText, Qt::blue);
  to_waveform_button_->setPalette(blue);
  connect(to_waveform_button_, &QToolButton::clicked, this, &TKxHierarchyPage::SpeedButtonToWaveformClick);
  row->addWidget(to_waveform_button_);
  row->addSpacing(6);
  filters_label_ = new QLabel(" FILTERS:");
  filters_label_->setObjectName("LabelWireFilter");
  row->addWidget(filters_label_);
  for (int i = 0; i < 5; ++i) {
    labels_[i] = new TKxClickLabel(QString::fromLatin1(kLabels[i].text).trimmed());
    labels_[i]->setToolTip(kLabels[i].hint);
    labels_[i]->setCursor(Qt::PointingHandCursor);
    const unsigned bit = kLabels[i].bit;
    if (bit == kFilterAll) {
      connect(labels_[i], &TKxClickLabel::clicked, this, &TKxHierarchyPage::LabelAllSignalsClick);
    } else {
      connect(labels_[i], &TKxClickLabel::clicked, this, [this, bit] { ToggleFilter(bit); });
    }
    row->addWidget(labels_[i]);
  }
  row->addStretch(1);
  return panel;
}

QLineEdit* TKxHierarchyPage::MakeNameFilter() {
  auto* edit = new QLineEdit;
  name_filter_ = edit;
  name_filter_->setObjectName("EditNameFilter");
  name_filter_->setPlaceholderText("Filter names (* ?)");
  name_filter_->setToolTip("Show only signals whose names contain this text; * and ? make it a pattern");
  name_filter_->setClearButtonEnabled(true);
  connect(name_filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    list_.SetNameFilter(text.toStdString());
    FillSignalGrid();
  });
  return edit;
}

TKxClickLabel* TKxHierarchyPage::FilterLabel(unsigned bit_or_all) const {
  for (int i = 0; i < 5; ++i) {
    if (kLabels[i].bit == bit_or_all) return labels_[i];
  }
  return nullptr;
}

void TKxHierarchyPage::LayoutFromTextHeight(int h) {
  row_height_ = h + 3;
  grid_->verticalHeader()->setDefaultSectionSize(row_height_);
  grid_->verticalHeader()->setMinimumSectionSize(1);
  filter_panel_->setFixedHeight(h + 6);
  to_waveform_button_->setFixedHeight(h + 4);
  for (TKxClickLabel* label : labels_) label->setFixedHeight(h + 4);
  FillSignalGrid();
}

void TKxHierarchyPage::SetPageFont(const QFont& font) {
  filters_label_->setFont(font);
  for (TKxClickLabel* label : labels_) label->setFont(font);
  to_waveform_button_->setFont(font);
}

int TKxHierarchyPage::BuildHierarchyTree() {
  tree_model_->BeginReset();
  const int count = tree_.Build();
  tree_model_->EndReset();
  if (count) tree_view_->expand(tree_model_->IndexOf(tree_.Root()));
  return count;
}

void TKxHierarchyPage::Reset() {
  tree_model_->BeginReset();
  tree_.Clear();
  tree_model_->EndReset();
  list_.Clear();
  FillSignalGrid();
}

void TKxHierarchyPage::SelectModuleNode(int node) {
  if (node < 0) return;
  list_.SetModule(host_, tree_.Module(node));
  list_.SetNameFilter(name_filter_->text().toStdString());
  FillSignalGrid();
}

void TKxHierarchyPage::SelectTopModule() {
  const int node = tree_.DesignTopNode();
  if (node < 0) return;
  tree_view_->setCurrentIndex(tree_model_->IndexOf(node));
  SelectModuleNode(node);
}

void TKxHierarchyPage::TreeViewHierarchyClick(const QModelIndex& index) {
  const int node = tree_model_->Node(index);
  if (node < 0) return;
  SelectModuleNode(node);
}

void TKxHierarchyPage::LabelAllSignalsClick() {
  list_.ShowAll();
  FillSignalGrid();
}

void TKxHierarchyPage::ToggleFilter(unsigned bit) {
  list_.Toggle(bit);
  FillSignalGrid();
}

void TKxHierarchyPage::ColourLabels() {
  for (int i = 0; i < 5; ++i) {
    QPalette p = labels_[i]->palette();
    p.setColor(QPalette::WindowText,
               list_.LabelHighlighted(kLabels[i].bit) ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    labels_[i]->setPalette(p);
  }
}

void TKxHierarchyPage::FillSignalGrid() {
  ColourLabels();
  const QSize client = grid_->viewport()->size();
  const int column_width = grid_->horizontalHeader()->defaultSectionSize();
  const int rows = client.height() / row_height_ + 1;
  const int visible = std::max(1, client.height() / row_height_);
  const int c1 = client.width() / std::max(1, column_width) + 1;
  grid_model_->SetShape(rows, visible, list_.Columns(visible, c1));
  SetColumnWidths();
  grid_->horizontalScrollBar()->setValue(0);
}

void TKxHierarchyPage::SetColumnWidths() {
  const QFontMetrics metrics(grid_->font());
  const int column_width = grid_->horizontalHeader()->defaultSectionSize();
  const int visible = grid_model_->VisibleRows();
  for (int column = 0; column < grid_model_->columnCount(); ++column) {
    int widest = 0;
    for (int row = 0; row < visible; ++row) {
      const int i = list_.CellIndex(row, column, visible);
      if (i < 0) break;
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(list_.Shown(static_cast<std::size_t>(i)).name)));
    }
    grid_->setColumnWidth(column, std::max(column_width, widest + 6 + 2 * grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin)));
  }
}

void TKxHierarchyPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FillSignalGrid();
}

void TKxHierarchyPage::SpeedButtonToWaveformClick() {
  const QModelIndexList selected = grid_->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  int left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
  for (const QModelIndex& index : selected) {
    left = std::min(left, index.column());
    right = std::max(right, index.column());
    top = std::min(top, index.row());
    bottom = std::max(bottom, index.row());
  }
  const std::vector<TKxVar*> chosen = list_.Selection(left, right, top, bottom, grid_model_->VisibleRows());
  if (!chosen.empty() && to_waveform) to_waveform(chosen);
}

void TKxHierarchyPage::StringGridHierarchyDoubleClick(const QModelIndex& index) {
  const int i = grid_model_->SignalAt(index);
  if (i < 0 || !to_waveform) return;
  to_waveform({list_.Shown(static_cast<std::size_t>(i)).variable});
}

}  // namespace Kelvox
