/*
 * Builds two stacked combo boxes, each with a label to its right, and keeps the labels placed as
 * the widget's width changes. A change of entry goes out as Changed, except when Fill or Choose
 * makes it; those work silently, so the labels keep their old texts until ShowValues runs.
 * LayoutFromTextHeight takes the measures from the current font, and PlaceLabels reuses them at
 * every later resize.
 */
#include "viewer/waveform/kx_cursor_choosers.h"

#include <QComboBox>
#include <QLabel>

namespace Kelvox {

namespace {

// The widest entry, the widest time a label shows, and what a label keeps
// on the narrowest window (17 digits: the window stays at its 575 pixels).
constexpr const char* kWidestEntry = " C3-C0 ";
constexpr const char* kWidestTime = " 1.84467440737095516150000000000 ";
constexpr const char* kNarrowTime = " 18446744073709551 ";

}  // namespace

TKxCursorChoosers::TKxCursorChoosers(QWidget* parent) : QWidget(parent) {
  for (int i = 0; i < 2; ++i) {
    choosers_[i] = new QComboBox(this);
    choosers_[i]->setObjectName(QString("ComboBoxCursor%1").arg(i + 1));
    // A combo box selects the first item it gets by itself. The connection is made further down,
    // so this selection does not emit Changed.
    choosers_[i]->addItem(" ");
    labels_[i] = new QLabel(" ", this);
    labels_[i]->setObjectName(QString("LabelCursorValue%1").arg(i + 1));
    connect(choosers_[i], &QComboBox::currentIndexChanged, this, [this] { emit Changed(); });
  }
}

void TKxCursorChoosers::Fill(const std::vector<std::string>& items) {
  for (QComboBox* chooser : choosers_) {
    const QString chosen = chooser->currentText();
    // Clearing and refilling move the current index several times; without the block each move
    // would emit Changed while the list is half built.
    const QSignalBlocker block(chooser);
    chooser->clear();
    for (const std::string& item : items) chooser->addItem(QString::fromStdString(item));
    // findText gives -1 for an entry that is gone, which max turns into 0, the first entry.
    chooser->setCurrentIndex(std::max(0, chooser->findText(chosen)));
  }
}

void TKxCursorChoosers::Choose(int i, const std::string& entry) {
  const QSignalBlocker block(choosers_[i]);
  choosers_[i]->setCurrentIndex(std::max(0, choosers_[i]->findText(QString::fromStdString(entry))));
}

std::string TKxCursorChoosers::Choice(int i) const { return choosers_[i]->currentText().toStdString(); }

void TKxCursorChoosers::ShowValues(const std::function<std::string(const std::string&)>& text_of) {
  for (int i = 0; i < 2; ++i) {
    labels_[i]->setText(QString::fromStdString(text_of(choosers_[i]->currentText().toStdString())));
  }
}

void TKxCursorChoosers::LayoutFromTextHeight(int h) {
  const QFontMetrics metrics(font());
  const int list_width = metrics.horizontalAdvance(kWidestEntry) + 24;
  listHeight_ = choosers_[0]->sizeHint().height();
  // Two pixels more than the list's width, which leaves a gap between list and label.
  labelLeft_ = metrics.horizontalAdvance(kWidestEntry) + 26;
  labelHeight_ = h;
  for (int i = 0; i < 2; ++i) choosers_[i]->setGeometry(0, i * listHeight_, list_width, listHeight_);
  hint_ = QSize(labelLeft_ + metrics.horizontalAdvance(kWidestTime), 2 * listHeight_);
  minimum_ = QSize(labelLeft_ + metrics.horizontalAdvance(kNarrowTime), 2 * listHeight_);
  setFixedHeight(hint_.height());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  updateGeometry();
  PlaceLabels();
}

void TKxCursorChoosers::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceLabels();
}

void TKxCursorChoosers::PlaceLabels() {
  for (int i = 0; i < 2; ++i) {
    // A widget narrower than the lists would give a negative width, so it stops at 0.
    labels_[i]->setGeometry(labelLeft_, i * listHeight_ + 3, std::max(0, width() - labelLeft_), labelHeight_);
  }
}

}  // namespace Kelvox
