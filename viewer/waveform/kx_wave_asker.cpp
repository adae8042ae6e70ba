/*
 * Puts questions to the user in modal Qt boxes and waits for each answer. The methods that fill a
 * reference share one contract: it is written when the user accepts, and on cancel it stays as it
 * was and false is returned. Callers deal in std::string and plain numbers; the conversion to and
 * from Qt's types happens here.
 */
#include "viewer/waveform/kx_wave_asker.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpinBox>

#include "kernel/text/kx_value_format.h"
#include "viewer/kx_colour.h"

#include "viewer/kx_dialog_title.h"

namespace Kelvox {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

bool TKxQtAsker::Ask(const TKxPrompt& prompt, std::string& answer) {
  QInputDialog dialog(parent_);
  dialog.setObjectName("WaveformInputBox");
  dialog.setWindowTitle(Q(prompt.caption));
  dialog.setLabelText(Q(prompt.prompt));
  dialog.setTextValue(Q(prompt.text));
  dialog.setInputMode(QInputDialog::TextInput);
  FitTitle(&dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  // An empty text accepted with OK still returns true, so the result alone tells it from a cancel.
  answer = dialog.textValue().toStdString();
  return true;
}

void TKxQtAsker::Tell(const std::string& message) {
  QMessageBox box(QMessageBox::Information, kWaveformCaption, Q(message), QMessageBox::Ok, parent_);
  box.setObjectName("WaveformMessageBox");
  // Under Qt's automatic detection, a message with angle brackets in it could be taken for rich
  // text and lose characters.
  box.setTextFormat(Qt::PlainText);
  FitTitle(&box);
  box.exec();
}

bool TKxQtAsker::Confirm(const std::string& question) {
  QMessageBox box(QMessageBox::Question, kWaveformCaption, Q(question), QMessageBox::Ok | QMessageBox::Cancel,
                  parent_);
  box.setObjectName("WaveformMessageBox");
  box.setTextFormat(Qt::PlainText);
  FitTitle(&box);
  // Escape or closing the box gives Cancel, and so false.
  return box.exec() == QMessageBox::Ok;
}

bool TKxQtAsker::AskFixedPoint(TKxFixedPoint& choice) {
  QDialog dialog(parent_);
  dialog.setObjectName("FixedPointDialog");
  dialog.setWindowTitle("Fixed point");
  auto* fraction = new QSpinBox;
  fraction->setObjectName("FractionBits");
  // The range goes first: a spin box starts at 0 to 99 and would cut a larger value. A choice
  // beyond the range is shown, and on OK written back, as the nearest limit.
  fraction->setRange(0, static_cast<int>(kMaxFractionBits));
  fraction->setValue(choice.fraction_bits);
  auto* is_signed = new QCheckBox("Signed (two's complement)");
  is_signed->setObjectName("FixedPointSigned");
  is_signed->setChecked(choice.is_signed);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The button box only emits signals; without these connections its buttons would not end exec().
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The form's layout makes the dialog the parent of the widgets, which are then deleted with it
  // on return.
  auto* form = new QFormLayout(&dialog);
  form->addRow("Fraction bits:", fraction);
  form->addRow(is_signed);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  choice.fraction_bits = fraction->value();
  choice.is_signed = is_signed->isChecked();
  return true;
}

bool TKxQtAsker::AskOpenFile(const std::string& caption, const std::string& filter, std::string& path) {
  // The path passed in is where the file dialog starts; an empty result means it was cancelled.
  const QString chosen = QFileDialog::getOpenFileName(parent_, Q(caption), Q(path), Q(filter));
  if (chosen.isEmpty()) return false;
  path = chosen.toStdString();
  return true;
}

bool TKxQtAsker::AskColour(uint32_t& colour) {
  const QColor chosen = QColorDialog::getColor(QtColour(static_cast<int32_t>(colour)), parent_, "Row colour");
  if (!chosen.isValid()) return false;
  colour = static_cast<uint32_t>(ColourWord(chosen));
  return true;
}

}  // namespace Kelvox
