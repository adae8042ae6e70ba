/*
 * Runs a signal search as the user types and fills the list in batches. A change of text, mode or
 * index restarts the search, and a timer then takes new matches until the search has finished.
 * List rows and shown_ run in the same order, which lets a row number lead back to a signal in the
 * index.
 */
#include "viewer/kx_signal_search_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Kelvox {

namespace {

// The list shows at most this many; the status says how many there are.
constexpr int kListed = 5000;
constexpr int kPollMs = 40;

}  // namespace

TKxSignalSearchDialog::TKxSignalSearchDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Find Signals");
  setObjectName("FormFindSignals");
  field_ = new QLineEdit;
  field_->setObjectName("EditFindSignals");
  field_->setPlaceholderText("Part of a name, a pattern (cpu*.pc) or a regular expression");
  field_->setClearButtonEnabled(true);
  mode_ = new QComboBox;
  mode_->setObjectName("ComboBoxFindMode");
  mode_->addItems({"Contains", "Wildcard", "Regular expression"});
  list_ = new QListWidget;
  list_->setObjectName("ListFoundSignals");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setUniformItemSizes(true);
  status_ = new QLabel(" ");
  add_ = new QPushButton("To Waveform");
  add_->setObjectName("ButtonFoundToWaveform");
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
  auto* top = new QHBoxLayout;
  top->addWidget(field_, 1);
  top->addWidget(mode_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(add_);
  bottom->addWidget(close);
  auto* column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(list_, 1);
  column->addLayout(bottom);
  resize(560, 420);

  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &TKxSignalSearchDialog::Poll);
  connect(field_, &QLineEdit::textChanged, this, &TKxSignalSearchDialog::Search);
  connect(mode_, &QComboBox::currentIndexChanged, this, &TKxSignalSearchDialog::Search);
  connect(add_, &QPushButton::clicked, this, &TKxSignalSearchDialog::AddChosen);
  connect(list_, &QListWidget::itemActivated, this, &TKxSignalSearchDialog::AddChosen);
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TKxSignalSearchDialog::~TKxSignalSearchDialog() { search_.Stop(); }

void TKxSignalSearchDialog::SetIndex(std::shared_ptr<const TKxSignalIndex> index) {
  // The search is stopped before its index is exchanged, and started again on the new one.
  search_.Stop();
  index_ = std::move(index);
  Search();
}

void TKxSignalSearchDialog::Search() {
  list_->clear();
  shown_.clear();
  std::string error;
  // The mode box's entries must stand in the order of TKxSignalSearchMode, as the position is cast
  // to it. Without a current entry, -1 is taken as 0.
  const auto mode = static_cast<TKxSignalSearchMode>(std::max(0, mode_->currentIndex()));
  if (!search_.Start(index_, mode, field_->text().toStdString(), error)) {
    status_->setText(QString::fromStdString(error));
    return;
  }
  poll_.start();
  // Polls at once, so that early matches need not wait for the first tick.
  Poll();
}

void TKxSignalSearchDialog::Poll() {
  // Asked before Take(): matches that arrive between the two calls then wait for another poll. The
  // other way round, the timer could stop with some not taken.
  const bool done = search_.Finished();
  const std::vector<std::size_t> found = search_.Take();
  if (index_) {
    list_->setUpdatesEnabled(false);
    for (std::size_t i : found) {
      // shown_ takes every match while the list stops at kListed. With 7000 matches the list has
      // 5000 rows, and the status counts 7000 and says the first 5000 are listed.
      shown_.push_back(i);
      if (list_->count() < kListed) list_->addItem(QString::fromUtf8(index_->Name(i).data(), static_cast<int>(index_->Name(i).size())));
    }
    list_->setUpdatesEnabled(true);
  }
  if (done) poll_.stop();
  ShowStatus(done);
}

void TKxSignalSearchDialog::ShowStatus(bool done) {
  QString text;
  if (!index_) {
    text = "No design loaded";
  } else if (field_->text().isEmpty()) {
    text = QString("%1 signals in the design").arg(index_->Count());
  } else {
    text = QString("%1%2 match(es)").arg(shown_.size()).arg(search_.Truncated() ? "+" : "");
    if (static_cast<int>(shown_.size()) > list_->count()) text += QString(", the first %1 listed").arg(list_->count());
    if (!done) text += ", searching...";
  }
  status_->setText(text);
  add_->setEnabled(!shown_.empty());
}

void TKxSignalSearchDialog::AddChosen() {
  if (!index_ || !add_to_waveform) return;
  std::vector<TKxVar*> chosen;
  const QList<QListWidgetItem*> picked = list_->selectedItems();
  // With nothing selected the listed rows are sent, not the matches beyond them.
  if (picked.isEmpty()) {
    for (int row = 0; row < list_->count(); ++row) chosen.push_back(index_->Var(shown_[static_cast<std::size_t>(row)]));
  } else {
    // Goes through the rows instead of `picked`, so that the signals arrive in list order whatever
    // order they were selected in.
    for (int row = 0; row < list_->count(); ++row) {
      if (list_->item(row)->isSelected()) chosen.push_back(index_->Var(shown_[static_cast<std::size_t>(row)]));
    }
  }
  if (!chosen.empty()) add_to_waveform(chosen);
}

}  // namespace Kelvox
