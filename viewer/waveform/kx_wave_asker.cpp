#include "viewer/waveform/kx_wave_asker.h"

#include <QInputDialog>
#include <QMessageBox>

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
  answer = dialog.textValue().toStdString();
  return true;
}

void TKxQtAsker::Tell(const std::string& message) {
  QMessageBox box(QMessageBox::Information, kWaveformCaption, Q(message), QMessageBox::Ok, parent_);
  box.setObjectName("WaveformMessageBox");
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
  return box.exec() == QMessageBox::Ok;
}

}  // namespace Kelvox
