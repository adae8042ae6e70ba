#include "viewer/waveform/kx_cursor_choosers.h"

#include <QComboBox>
#include <QLabel>

namespace Kelvox {

namespace {

// The widest entry and the widest time a label shows.
constexpr const char* kWidestEntry = " C3-C0 ";
constexpr const char* kWidestTime = " 1.84467440737095516150000000000 ";

}  // namespace

TKxCursorChoosers::TKxCursorChoosers(QWidget* parent) : QWidget(parent) {
  for (int i = 0; i < 2; ++i) {
    choosers_[i] = new QComboBox(this);
    choosers_[i]->setObjectName(QString("ComboBoxCursor%1").arg(i + 1));
    choosers_[i]->addItem(" ");
    labels_[i] = new QLabel(" ", this);
    labels_[i]->setObjectName(QString("LabelCursorValue%1").arg(i + 1));
    connect(choosers_[i], &QComboBox::currentIndexChanged, this, [this] { emit Changed(); });
  }
}

void TKxCursorChoosers::Fill(const std::vector<std::string>& items) {
  for (QComboBox* chooser : choosers_) {
    const QString chosen = chooser->currentText();
    const QSignalBlocker block(chooser);
    chooser->clear();
    for (const std::string& item : items) chooser->addItem(QString::fromStdString(item));
    chooser->setCurrentIndex(std::max(0, chooser->findText(chosen)));
  }
}

void TKxCursorChoosers::ShowValues(const std::function<std::string(const std::string&)>& text_of) {
  for (int i = 0; i < 2; ++i) {
    labels_[i]->setText(QString::fromStdString(text_of(choosers_[i]->currentText().toStdString())));
  }
}

void TKxCursorChoosers::LayoutFromTextHeight(int h) {
  const QFontMetrics metrics(font());
  const int list_width = metrics.horizontalAdvance(kWidestEntry) + 24;
  const int list_height = choosers_[0]->sizeHint().height();
  const int label_left = metrics.horizontalAdvance(kWidestEntry) + 26;
  const int label_width = metrics.horizontalAdvance(kWidestTime);
  for (int i = 0; i < 2; ++i) {
    choosers_[i]->setGeometry(0, i * list_height, list_width, list_height);
    labels_[i]->setGeometry(label_left, i * list_height + 3, label_width, h);
  }
  setFixedSize(label_left + label_width, 2 * list_height);
}

}  // namespace Kelvox
