/*
 * Lets the user pick a module in a tree, narrow down its signals and send some of them to the
 * waveform page. Choosing a node loads the module into list_, which also holds the direction and
 * name filters. A change to list_ is followed by FillSignalGrid, which brings the buttons, the
 * grid's shape and the column widths into line with it. Chosen cells are turned back into
 * variables by SignalsOf, for the button, Enter and dragging alike. The callbacks to_waveform and
 * find_signals may be left unset; the actions that need them then do nothing here.
 */
#include "viewer/kx_hierarchy_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "kernel/design/kx_var.h"
#include "viewer/kx_hierarchy_tree_view.h"
#include "viewer/kx_module_tree_model.h"
#include "viewer/kx_signal_grid_model.h"
#include "viewer/model/kx_send_signals.h"

namespace Kelvox {

namespace {

// The labels in their order on the panel, with their filter bits.
struct TLabelDef {
  const char* text;
  // Also the key FilterLabel looks a button up by. kFilterAll is set apart: its button calls
  // LabelAllSignalsClick, the others toggle their bit.
  unsigned bit;
  const char* hint;
};
// The position here is the index into labels_, and the loops over both count to 5, so a new entry
// means changing the array in the header and those loops too.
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

  auto* tree_view = new TKxHierarchyTreeView;
  // Run by the tree view when the asterisk key is pressed. The nodes are returned as a list, not
  // expanded here, so that the view can schedule its layout once before it expands them all.
  tree_view->expand_all = [this](const QModelIndex& current) {
    bool cut = false;
    std::vector<QModelIndex> indexes;
    for (const int node : tree_.ExpandAllNodes(tree_model_->Node(current), kExpandAllDepth, cut))
      indexes.push_back(tree_model_->IndexOf(node));
    return indexes;
  };
  tree_view_ = tree_view;
  tree_view_->setObjectName("TreeViewHierarchy");
  tree_view_->setModel(tree_model_);
  tree_view_->setHeaderHidden(true);
  tree_view_->setIndentation(19);
  tree_view_->setUniformRowHeights(true);
  tree_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_view_->setMinimumWidth(100);
  connect(tree_view_, &QTreeView::clicked, this, &TKxHierarchyPage::TreeViewHierarchyClick);
  // Clicks alone would leave out the keyboard: Enter on a node arrives as activated. Where the
  // platform activates on a single click, the same node is simply chosen twice.
  connect(tree_view_, &QTreeView::activated, this, &TKxHierarchyPage::TreeViewHierarchyClick);

  grid_ = new QTableView;
  grid_->setObjectName("StringGridHierarchy");
  grid_->setModel(grid_model_);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setShowGrid(true);
  // SignalsOf reduces the chosen cells to one rectangle, which matches the selection only while
  // that is a single block.
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Kept on even when the columns fit: a bar that came and went would change the viewport's
  // height, and with it the row count from which the columns are worked out.
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->setFrameShape(QFrame::NoFrame);
  grid_->setWordWrap(false);
  grid_->viewport()->installEventFilter(this);
  grid_->installEventFilter(this);
  // Signals can be dragged onto the waveform page.
  grid_->setDragEnabled(true);
  grid_->setDragDropMode(QAbstractItemView::DragOnly);
  grid_model_->make_mime = [this](const QModelIndexList& cells) { return DragData(cells); };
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
  // At the narrowest window the last buttons are cut off rather than the
  // window made wider than the waveform page needs.
  filter_panel_->setMinimumWidth(1);
  filter_panel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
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
  ShowFilterState();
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
    labels_[i] = new QToolButton;
    labels_[i]->setText(QString::fromLatin1(kLabels[i].text).trimmed());
    labels_[i]->setToolTip(kLabels[i].hint);
    // Qt flips a checkable button by itself on a click. The handlers end in FillSignalGrid, whose
    // ShowFilterState sets the buttons from list_ again, so a click on "All Signals" while it is
    // down leaves it down.
    labels_[i]->setCheckable(true);
    // Reached with Tab, but a click does not take the focus away from the grid.
    labels_[i]->setFocusPolicy(Qt::TabFocus);
    const unsigned bit = kLabels[i].bit;
    if (bit == kFilterAll) {
      connect(labels_[i], &QToolButton::clicked, this, &TKxHierarchyPage::LabelAllSignalsClick);
    } else {
      connect(labels_[i], &QToolButton::clicked, this, [this, bit] { ToggleFilter(bit); });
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

// Finds only exact entries of kLabels; a combination of bits that is not listed gives null.
QToolButton* TKxHierarchyPage::FilterLabel(unsigned bit_or_all) const {
  for (int i = 0; i < 5; ++i) {
    if (kLabels[i].bit == bit_or_all) return labels_[i];
  }
  return nullptr;
}

// The rows must be drawn at row_height_, because FillSignalGrid divides the viewport by it. With h
// = 15 a row is 18, the buttons are 19 and the panel is 21: the buttons plus its margins of 1
// above and below.
void TKxHierarchyPage::LayoutFromTextHeight(int h) {
  row_height_ = h + 3;
  grid_->verticalHeader()->setDefaultSectionSize(row_height_);
  grid_->verticalHeader()->setMinimumSectionSize(1);
  filter_panel_->setFixedHeight(h + 6);
  to_waveform_button_->setFixedHeight(h + 4);
  for (QToolButton* label : labels_) label->setFixedHeight(h + 4);
  FillSignalGrid();
}

void TKxHierarchyPage::SetPageFont(const QFont& font) {
  filters_label_->setFont(font);
  for (QToolButton* label : labels_) label->setFont(font);
  to_waveform_button_->setFont(font);
}

// The model is told before and after tree_ changes, so the view drops indexes that point into the
// old tree. The signal list is not touched here: Reset empties it and SelectTopModule fills it for
// the new design.
int TKxHierarchyPage::BuildHierarchyTree() {
  tree_model_->BeginReset();
  const int count = tree_.Build();
  tree_model_->EndReset();
  if (count) tree_view_->expand(tree_model_->IndexOf(tree_.DesignTopNode()));
  return count;
}

void TKxHierarchyPage::Reset() {
  tree_model_->BeginReset();
  tree_.Clear();
  tree_model_->EndReset();
  list_.Clear();
  FillSignalGrid();
}

// A negative node leaves the grid as it is. The name box keeps its text across modules and Reset,
// so its pattern is handed to list_ again for the new module.
void TKxHierarchyPage::SelectModuleNode(int node) {
  if (node < 0) return;
  list_.SetModule(host_, tree_.Module(node));
  list_.SetNameFilter(name_filter_->text().toStdString());
  FillSignalGrid();
}

void TKxHierarchyPage::SelectTopModule() {
  const int node = tree_.DesignTopNode();
  if (node < 0) return;
  // This only moves the highlight; it emits neither clicked nor activated, so the signals are
  // loaded by the call below.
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

// A button is pressed where its label would be highlighted: with every
// direction on all five, otherwise each one whose direction is on.
void TKxHierarchyPage::ShowFilterState() {
  for (int i = 0; i < 5; ++i) labels_[i]->setChecked(list_.LabelHighlighted(kLabels[i].bit));
}

void TKxHierarchyPage::FillSignalGrid() {
  ShowFilterState();
  const QSize client = grid_->viewport()->size();
  // A viewport 100 high with rows of 18 has 5 whole rows. The model gets 6, the last one covering
  // the strip left at the bottom, while signals are placed by the 5.
  const int rows = client.height() / row_height_ + 1;
  // At least 1, so that a viewport lower than one row still has a row to place signals in.
  const int visible = std::max(1, client.height() / row_height_);
  const std::vector<int> widths = ColumnWidths(visible, client.width());
  grid_model_->SetShape(rows, visible, static_cast<int>(widths.size()));
  // Only after SetShape, since the columns must exist before they can be given a width.
  for (std::size_t column = 0; column < widths.size(); ++column) grid_->setColumnWidth(static_cast<int>(column), widths[column]);
  grid_->horizontalScrollBar()->setValue(0);
}

// Each column of signals as wide as its widest text, then filled to the
// page's edge.
std::vector<int> TKxHierarchyPage::ColumnWidths(int visible, int available) const {
  const QFontMetrics metrics(grid_->font());
  const int column_width = grid_->horizontalHeader()->defaultSectionSize();
  // Room around the text: with a focus margin of 2 this is 10, so a text 120 wide asks for 130.
  // One 40 wide asks for 50 and is raised to the header's default width if that is larger.
  const int margin = 6 + 2 * grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
  std::vector<int> widths;
  const int columns = list_.ShownCount() == 0 ? 0 : list_.Columns(visible, 1);
  for (int column = 0; column < columns; ++column) {
    int widest = 0;
    for (int row = 0; row < visible; ++row) {
      const int i = list_.CellIndex(row, column, visible);
      if (i < 0) break;
      const TKxSignal& signal = list_.Shown(static_cast<std::size_t>(i));
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(SignalCellText(signal))));
    }
    if (widest == 0) break;  // an exact multiple of the rows leaves no signal for the last
    widths.push_back(std::max(column_width, widest + margin));
  }
  return FillPageColumns(std::move(widths), column_width, available);
}

// The grid's own size decides its rows and columns; the page's resize
// comes before the grid has its new size.
bool TKxHierarchyPage::eventFilter(QObject* watched, QEvent* event) {
  // The viewport already has its new size when this event arrives. The event is not consumed, so
  // the grid handles it as well.
  if (watched == grid_->viewport() && event->type() == QEvent::Resize) FillSignalGrid();
  // Enter sends the chosen signals, as "To Waveform" does.
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SpeedButtonToWaveformClick();
      return true;
    }
    const auto* press = static_cast<QKeyEvent*>(event);
    const bool plain = !(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Printable text opens the search instead of the table's own jump to a matching cell. Shift is
    // allowed for capitals; Ctrl, Alt and Meta combinations and the space bar stay with the table.
    if (find_signals && plain && !press->text().isEmpty() && press->text().at(0).isPrint() &&
        !press->text().at(0).isSpace()) {
      find_signals(press->text());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

std::vector<TKxVar*> TKxHierarchyPage::SignalsOf(const QModelIndexList& cells) const {
  if (cells.isEmpty()) return {};
  // Started so that the first cell sets all four bounds. Cells at row 1, column 0 and row 3,
  // column 2 give columns 0 to 2 and rows 1 to 3.
  int left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
  for (const QModelIndex& index : cells) {
    left = std::min(left, index.column());
    right = std::max(right, index.column());
    top = std::min(top, index.row());
    bottom = std::max(bottom, index.row());
  }
  // The row count must be the one the grid was last filled with, or the cells would map to other
  // signals.
  return list_.Selection(left, right, top, bottom, grid_model_->VisibleRows());
}

void TKxHierarchyPage::SpeedButtonToWaveformClick() {
  const std::vector<TKxVar*> chosen = SignalsOf(grid_->selectionModel()->selectedIndexes());
  if (!chosen.empty() && to_waveform) to_waveform(chosen);
}

// A drag carries the chosen signals by full name, as text for other
// programs too.
QMimeData* TKxHierarchyPage::DragData(const QModelIndexList& cells) {
  std::vector<std::string> names;
  for (TKxVar* v : SignalsOf(cells)) {
    std::string name;
    // A variable without a full name is left out. If none is left the result is null, for which Qt
    // starts no drag.
    if (host_.VarText(v, static_cast<int>(kVarFullName), 0, name)) names.push_back(name);
  }
  if (names.empty()) return nullptr;
  auto* data = new QMimeData;
  const QByteArray text = QByteArray::fromStdString(JoinSignalNames(names));
  data->setData(kSignalNamesMime, text);
  data->setText(QString::fromUtf8(text));
  return data;
}

void TKxHierarchyPage::StringGridHierarchyDoubleClick(const QModelIndex& index) {
  const int i = grid_model_->SignalAt(index);
  // An empty cell has no signal. Otherwise the clicked signal alone is sent, whatever else is
  // selected.
  if (i < 0 || !to_waveform) return;
  to_waveform({list_.Shown(static_cast<std::size_t>(i)).variable});
}

}  // namespace Kelvox
