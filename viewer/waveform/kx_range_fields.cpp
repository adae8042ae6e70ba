#include "viewer/waveform/kx_range_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace Kelvox {

TKxRangeFields::TKxRangeFields(QWidget* parent) : QWidget(parent) {
  setObjectName("PanelWfRange");
  from_ = new QLineEdit;
  from_->setObjectName("EditFrom");
  from_->setToolTip("The range's start: a time with its unit, 120 ns or 1.5us; Return shows it");
  to_ = new QLineEdit;
  to_->setObjectName("EditTo");
  to_->setToolTip("The range's end: a time with its unit, 120 ns or 1.5us; Return shows it");
  const int width = from_->fontMetrics().horizontalAdvance("0000000.000 ns") + 12;
  from_->setFixedWidth(width);
  to_->setFixedWidth(width);
  // A row of its own above the grid, at the right: the row under the grid
  // has no width to spare in a narrow window.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(4);
  row->addStretch(1);
  row->addWidget(new QLabel("From"));
  row->addWidget(from_);
  row->addWidget(new QLabel("To"));
  row->addWidget(to_);
  const auto typed = [this] { emit RangeTyped(from_->text(), to_->text()); };
  connect(from_, &QLineEdit::returnPressed, this, typed);
  connect(to_, &QLineEdit::returnPressed, this, typed);
}

void TKxRangeFields::Show(const std::string& from, const std::string& to) {
  if (!from_->hasFocus()) from_->setText(QString::fromStdString(from));
  if (!to_->hasFocus()) to_->setText(QString::fromStdString(to));
}

}  // namespace Kelvox
